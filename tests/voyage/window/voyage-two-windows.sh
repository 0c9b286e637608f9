#!/bin/sh
# Two players in real windows on one virtual X screen against a room server: the host offers the
# co-op voyage from the main menu, the guest finds and joins it; in the match the host picks a
# commander, opens the seat view and claims the front seat by clicking its marker, and fires;
# the guest claims a side seat from the seat window; both hear the commander's lines. The
# commander chooser, the seat markers, the seat window and the speech line are checked on
# their screenshots, the seats, the heat of the fired turret and the lines in both runs' prints.
# usage: voyage-two-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=Voyage
. "$here/../../support/two-windows.sh"
read_box host host-commanders.png Match/Commanders/Title 'ommander'
read_box host host-commanders.png Match/Commanders/Hero1/Name 'Mordane'
read_box host host-seats.png Match/SeatView/Marker1 'Twin|Blaster'
read_box host host-seats.png Match/SeatView/Marker2 'Twin|Blaster'
read_box host host-speech.png Match/VoyageRadio/Line '[A-Za-z]{4}'
read_box guest guest-window.png Match/Seats/Title 'seat'
read_box guest guest-window.png Match/Seats/Seat1 'Alpha'
read_box guest guest-speech.png Match/VoyageRadio/Line '[A-Za-z]{4}'

# The seats as both see them, the fired turret's heat, and the lines spoken and written.
grep -q 'voyage: step [0-9] seats 0:p1 .*2:p2' "$out/guest.out" || { echo "guest: the seats are not 0:p1 2:p2"; failed=1; }
grep -q 'voyage: step [0-9] seats 0:p1 .*2:p2' "$out/host.out" || { echo "host: the seats are not 0:p1 2:p2"; failed=1; }
heat=$(sed -n 's/.* heat \([0-9]*\) .*/\1/p' "$out/host.out" | sort -n | tail -n 1)
[ "${heat:-0}" -gt 0 ] || { echo "host: the front turret did not heat up while firing"; failed=1; }
grep -q 'the commander says' "$out/host.out" || { echo "host: the chosen commander said nothing"; failed=1; }
grep -q "captain's line" "$out/guest.out" || { echo "guest: no captain's line without a voice"; failed=1; }
[ $failed -eq 0 ] && echo "voyage two windows: PASS"
exit $failed
