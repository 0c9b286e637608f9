#!/bin/sh
# Two players in real windows on one virtual X screen against a room server: the host creates a
# Warp gates (3) room from the main menu, the guest finds and joins it, both mark ready, the match
# counts in and runs with a bot on the third place, the host clears the ring and both show the
# results. The guest's room screen and
# both results windows are checked on their screenshots, and both must print the same results.
# usage: match-two-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=Match
. "$here/../../support/two-windows.sh"
read_box guest guest-room.png Menu/Multiplayer/Lobby/PlayersCount 'Players \(2/[0-9]+\)'
# The names are drawn in the players' random colours, some too dark for OCR on the rows; they are
# checked through the results both games print.
for who in host guest; do
  read_box $who $who-results.png Match/Results/Title 'Victory|Defeat'
  read_box $who $who-results.png Match/Results/Content '1\..*2\..*3\.'
done

# Both print the same results.
grep '^results: ' "$out/host.out" > "$out/host.results"
grep '^results: ' "$out/guest.out" > "$out/guest.results"
if [ ! -s "$out/host.results" ] || ! cmp -s "$out/host.results" "$out/guest.results"; then
  echo "the results differ:"; diff "$out/host.results" "$out/guest.results"; failed=1
else
  cat "$out/host.results"
fi
[ $failed -eq 0 ] && echo "match two windows: PASS"
exit $failed
