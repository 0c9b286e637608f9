#!/bin/sh
# Two players in real windows on one virtual X screen against a room server fly the co-op voyage
# from the main menu to its boss: the boss warps in beside the ship (both screens), two of its
# modules are broken and burn, then the rest, and both see the victory. The boss shots are kept
# for a look; the host's prints show the boss before and after two modules go, both peers log
# every module going, the radio line of its arrival is read, and each sees one victory.
# usage: voyage-boss-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=VoyageBoss
. "$here/../../support/two-windows.sh"
read_box host host-boss.png Match/VoyageRadio/Line '[A-Za-z]{4}'
# The host breaks two modules between its prints; the guest follows the announcements.
grep -q 'voyage: step [0-9]* .* boss 5/5' "$out/host.out" || { echo "host: no boss of five modules in the boss step"; failed=1; }
grep -q 'voyage: step [0-9]* .* boss [0-3]/5' "$out/host.out" || { echo "host: the boss did not lose two modules"; failed=1; }
grep -q 'voyage: step [0-9]* .* boss [0-5]/5' "$out/guest.out" || { echo "guest: no boss in the boss step"; failed=1; }
for who in host guest; do
  for module in 0 1; do
    grep -q "boss module $module destroyed" "$out/$who.out" || { echo "$who: boss module $module did not go"; failed=1; }
  done
  grep -q 'destroyed, 0 left' "$out/$who.out" || { echo "$who: the boss's last module did not go"; failed=1; }
  [ "$(grep -c 'results: victory' "$out/$who.out")" -ge 1 ] || { echo "$who: no victory"; failed=1; }
  grep -q 'results: defeat' "$out/$who.out" && { echo "$who: a defeat"; failed=1; }
done
[ $failed -eq 0 ] && echo "voyage boss windows: PASS"
exit $failed
