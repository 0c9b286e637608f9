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
rm -rf "$out" && mkdir -p "$out" || exit 1
"$server" --port 0 --bind 127.0.0.1 > "$out/server.log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null' EXIT
port=""
for i in $(seq 1 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the room server did not start"; exit 1; }
echo "eu 127.0.0.1:$port" > "$out/regions.txt"
export SPACETD_REGIONS="$out/regions.txt"
for who in host guest; do
  name=$(echo "$who" | sed 's/^./\U&/')
  sed -e "s|SHOTS|$out|g" "$here/Voyage$name.txt" > "$out/$who.txt"
done
# Both games on one display; each one's exit status lands in OUT/<who>.status.
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
  game=$1 out=$2
  for who in host guest; do
    ( "$game" --scene 0 --script "$out/$who.txt" --data-dir "$out/$who" > "$out/$who.out" 2>&1; echo $? > "$out/$who.status" ) &
  done
  wait' sh "$game" "$out"
failed=0
for who in host guest; do
  status=$(cat "$out/$who.status" 2>/dev/null || echo none)
  if [ "$status" != 0 ]; then
    echo "$who: exit $status"
    grep -v '^\[ENet\|^net: ' "$out/$who.out" | tail -n 8
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1

# The run's boxes ("rect PATH x y w h", y from the bottom), turned top-down for the checks.
box() { awk -v p="rect $2 " 'index($0, p) == 1 { print $(NF-3), 720 - $(NF-2) - $NF, $(NF-1), $NF; exit }' "$out/$1.out"; }
# read WHO SHOT PATH PATTERN: the box holds drawn text and OCR reads the pattern in it.
read_box() {
  set -- "$1" "$2" "$3" "$4" $(box "$1" "$3")
  if [ $# -ne 8 ] || ! "$check" text "$out/$2" "$5" "$6" "$7" "$8" >/dev/null; then
    echo "$1: nothing drawn in $3 on $2"; failed=1; return
  fi
  ocr_box "$1" "$2" "$3" "$4"
}
# ocr_box WHO SHOT PATH PATTERN: OCR reads the pattern in the box.
ocr_box() {
  set -- "$1" "$2" "$3" "$4" $(box "$1" "$3")
  [ $# -eq 8 ] || { echo "$1: no box for $3"; failed=1; return; }
  crop="$out/$2-$(echo "$3" | tr '/' '-').png"
  "$check" crop "$out/$2" "$5" "$6" "$7" "$8" "$crop" >/dev/null || { failed=1; return; }
  ocr=$(tesseract "$crop" - --psm 6 -l eng 2>/dev/null | tr '\n' ' ')
  echo "$1: $3 reads: $ocr"
  echo "$ocr" | grep -qE "$4" || { echo "$1: $3 does not read /$4/"; failed=1; }
}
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
