#!/bin/sh
# Two players in real windows on one virtual X screen against a room server: the host creates a
# station fight room from the main menu, the guest finds and joins it, both mark ready, the match
# counts in and runs, the host ends it and both show the results. The guest's room screen and
# both results windows are checked on their screenshots, and both must print the same results.
# usage: match-two-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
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
  sed -e "s|SHOTS|$out|g" "$here/Match$name.txt" > "$out/$who.txt"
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
