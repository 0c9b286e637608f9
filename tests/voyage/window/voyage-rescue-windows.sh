#!/bin/sh
# The rescue in two real windows on one virtual X screen against a room server: the host offers
# the co-op voyage from the main menu and the guest joins it; they take the two side seats and
# fly to the derelict. Parked beside it with both dropships shuttling, each takes a picture out
# of its side: the objective bar with the rescue's crew line is checked on both, and the side
# that faces the derelict sees it and the dropships (left to the eye: the pictures stay in OUT).
# usage: voyage-rescue-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=VoyageRescue
. "$here/../../support/two-windows.sh"
read_box host host-rescue.png Match/Objective/RescueLine 'Crew|rescued'
read_box guest guest-rescue.png Match/Objective/RescueLine 'Crew|rescued'
for who in host guest; do
  grep -q 'rescue: on stage [0-9]* crew [0-9]*/200 bar 1 derelict 1 wreck 0 dropships 2' "$out/$who.out" ||
    { echo "$who: no derelict with both dropships out at the picture"; failed=1; }
done
[ $failed -eq 0 ] && echo "voyage rescue windows: PASS"
exit $failed
