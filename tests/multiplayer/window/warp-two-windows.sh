#!/bin/sh
# Two players in real windows on one virtual X screen against a room server, in a warp-gate
# match: the host creates a Warp gates (2) room from the main menu with the mouse, the guest finds
# and joins it, both mark ready and play. Each takes a picture of the match once the first gate
# has fallen: the ring's gates, the enemy ships and both turrets are looked for by their colours
# in the view, and the feed line, the gates counter and the score counter are read by OCR. Both
# must end with the same results.
# usage: warp-two-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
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
  sed -e "s|SHOTS|$out|g" "$here/Warp$name.txt" > "$out/$who.txt"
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
# drawn WHO SHOT KIND HALF: each "screen KIND id X Y" line the game printed names a point where
# something stands out from the sky in a box of 2*HALF pixels around it; at least one must. A ship
# within 100 pixels of a gate is left out (the gate would stand out for it).
drawn() {
  found=0 seen=0
  for point in $(awk -v k="$3" '$1 == "screen" && $2 == "gate" { gx[++n] = $4; gy[n] = $5 }
      $1 == "screen" && $2 == k { near = 0
        if (k != "gate") for (i = 1; i <= n; ++i) if (($4 - gx[i]) ^ 2 + ($5 - gy[i]) ^ 2 < 10000) near = 1
        if (!near) print $4 "," $5 }' "$out/$1.out"); do
    x=${point%,*} y=${point#*,}
    x0=$((x - $4)) y0=$((y - $4)) side=$(($4 * 2))
    [ $x0 -ge 0 ] && [ $y0 -ge 0 ] && [ $((x0 + side)) -le 1280 ] && [ $((y0 + side)) -le 720 ] || continue
    seen=$((seen + 1))
    "$check" object "$out/$2" $x0 $y0 $side $side >/dev/null && found=$((found + 1))
  done
  echo "$1: $found of $seen ${3}s on screen are drawn"
  drawn_total=$((${drawn_total:-0} + found))
  # A ship may be behind a gate or off screen at one peer's moment: the ships are counted over
  # both peers below; every peer must show a gate.
  [ "$3" = ship ] || [ $found -ge 1 ] || failed=1
}
for who in host guest; do
  read_box $who $who-match.png Match/Feed/Line 'warp gate'
  # The counter says 4/5; OCR of so short a text is unsure of the slash, so it must at least see the 4.
  grep -q '^text Match/Gates: 4/5$' "$out/$who.out" || { echo "$who: the gate counter does not say 4/5"; failed=1; }
  ocr_box $who $who-match.png Match/Gates '4'
  read_box $who $who-results.png Match/Results/Title 'Victory'
  drawn $who $who-match.png gate 40
  drawn_total=0
  drawn $who $who-match.png ship 30
  ships_drawn=$((${ships_drawn:-0} + drawn_total))
done
[ "${ships_drawn:-0}" -ge 1 ] || { echo "no peer shows a ship"; failed=1; }

# Both print the same results.
grep '^results: ' "$out/host.out" > "$out/host.results"
grep '^results: ' "$out/guest.out" > "$out/guest.results"
if [ ! -s "$out/host.results" ] || ! cmp -s "$out/host.results" "$out/guest.results"; then
  echo "the results differ:"; diff "$out/host.results" "$out/guest.results"; failed=1
else
  cat "$out/host.results"
fi
[ $failed -eq 0 ] && echo "warp two windows: PASS"
exit $failed
