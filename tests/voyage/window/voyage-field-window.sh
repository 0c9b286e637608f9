#!/bin/sh
# One player in a real window on a virtual X screen against a room server: from the main menu's
# multiplayer screen into the co-op voyage with bots, through the warp to the asteroid field's
# edge (the cloud bank ahead, the commander's warning), into the fog and inside the field, where
# a rock in view is shot to pieces. The screenshots must show the cloud bank outside and the
# field's sky inside, the warning must read on the radio line, and the run's prints must show
# rocks round the ship and the blasts paid.
# usage: voyage-field-window.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out" || exit 1
"$server" --port 0 --bind 127.0.0.1 --threads 1 > "$out/server.log" 2>&1 &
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
sed -e "s|SHOTS|$out|g" "$here/VoyageFieldHost.txt" > "$out/host.txt"
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 0 --script "$out/host.txt" --data-dir "$out/host" > "$out/host.out" 2>&1
status=$?
failed=0
if [ $status -ne 0 ]; then
  echo "host: exit $status"
  grep -v '^\[ENet\|^net: \|^ALSA' "$out/host.out" | tail -n 8
  exit 1
fi

box() { awk -v p="rect $1 " 'index($0, p) == 1 { print $(NF-3), 720 - $(NF-2) - $NF, $(NF-1), $NF; exit }' "$out/host.out"; }
# The field's edge: the commander's warning on the radio line.
set -- $(box Match/VoyageRadio/Line)
if [ $# -ne 4 ] || ! "$check" text "$out/field-edge.png" "$1" "$2" "$3" "$4" >/dev/null; then
  echo "nothing drawn on the radio line at the field's edge"; failed=1
else
  "$check" crop "$out/field-edge.png" "$1" "$2" "$3" "$4" "$out/line.png" >/dev/null
  ocr=$(tesseract "$out/line.png" - --psm 6 -l eng 2>/dev/null | tr '\n' ' ')
  echo "radio line reads: $ocr"
  echo "$ocr" | grep -qE 'asteroid|Nebula' || { echo "the radio line does not warn of the field"; failed=1; }
fi
# The cloud bank above the horizon outside, the field's sky there inside.
"$check" differ "$out/field-edge.png" "$out/field-inside.png" 300 120 680 220 || { echo "the sky did not change inside the field"; failed=1; }
"$check" object "$out/field-edge.png" 300 120 680 220 || { echo "no cloud bank at the field's edge"; failed=1; }
grep -q 'voyage: rockahead' "$out/host.out" || { echo "no rock came into view"; failed=1; }
blasts=$(sed -n 's/.* blasts \([0-9]*\)$/\1/p' "$out/host.out" | sort -n | tail -n 1)
[ "${blasts:-0}" -gt 0 ] || { echo "no rock was blasted"; failed=1; }
first=$(sed -n 's/.* credits \([0-9]*\) .*/\1/p' "$out/host.out" | head -n 1)
last=$(sed -n 's/.* credits \([0-9]*\) .*/\1/p' "$out/host.out" | tail -n 1)
[ "${last:-0}" -gt "${first:-0}" ] || { echo "the blasts paid nothing"; failed=1; }
[ $failed -eq 0 ] && echo "voyage field window: PASS"
exit $failed
