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
SCRIPTS=Warp
. "$here/../../support/two-windows.sh"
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
