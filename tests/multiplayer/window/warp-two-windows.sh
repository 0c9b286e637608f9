#!/bin/sh
# Two players in real windows on one virtual X screen against a room server, in a warp-gate
# match: the host creates a Warp gates (2) room from the main menu with the mouse, the guest finds
# and joins it, both mark ready and play. Each takes a picture of the match once the first gate
# has fallen, and a second one a frame later with the turrets and ships hidden: the ring's gates
# are looked for by their colours in the view, the enemy ships and each player's own turret by
# what hiding them takes away, and the feed line, the gates counter and the score counter are
# read by OCR. Both must end with the same results.
# usage: warp-two-windows.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
set -u
game=$1 server=$2 check=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=Warp
. "$here/../../support/two-windows.sh"
# gates_drawn WHO HALF: each "screen gate id X Y" line the game printed names a point where
# something stands out from the sky in a box of 2*HALF pixels around it; at least one must.
gates_drawn() {
  found=0 seen=0
  for point in $(awk '$1 == "screen" && $2 == "gate" { print $4 "," $5 }' "$out/$1.out"); do
    x=${point%,*} y=${point#*,}
    x0=$((x - $2)) y0=$((y - $2)) side=$(($2 * 2))
    [ $x0 -ge 0 ] && [ $y0 -ge 0 ] && [ $((x0 + side)) -le 1280 ] && [ $((y0 + side)) -le 720 ] || continue
    seen=$((seen + 1))
    "$check" object "$out/$1-match.png" $x0 $y0 $side $side >/dev/null && found=$((found + 1))
  done
  echo "$1: $found of $seen gates on screen are drawn"
  [ $found -ge 1 ] || failed=1
}
# ships_drawn WHO HALF: each "screen ship id X Y" point changes its box of 2*HALF pixels between
# the match's picture and the one taken a frame later with the ships hidden (a ship coming out of
# a gate counts too: the gate stays in both). A ship may be off screen at one peer's moment, so the
# ships are counted over both peers below.
ships_drawn() {
  found=0 seen=0
  for point in $(awk '$1 == "screen" && $2 == "ship" { print $4 "," $5 }' "$out/$1.out"); do
    x=${point%,*} y=${point#*,}
    x0=$((x - $2)) y0=$((y - $2)) side=$(($2 * 2))
    [ $x0 -ge 0 ] && [ $y0 -ge 0 ] && [ $((x0 + side)) -le 1280 ] && [ $((y0 + side)) -le 720 ] || continue
    seen=$((seen + 1))
    "$check" differ "$out/$1-match.png" "$out/$1-hidden.png" $x0 $y0 $side $side >/dev/null && found=$((found + 1))
  done
  echo "$1: $found of $seen ships on screen are drawn"
  ships_total=$((${ships_total:-0} + found))
}
# turret_drawn WHO HALF SPOT: the player's own turret on SPOT, where the game printed it on screen
# ("screen turret SPOT X Y", placed by the aim view), must change its box of 2*HALF pixels between
# the match's picture and the one taken a frame later with the turrets hidden. Each player
# sees its own turret below the aim view, so the two peers' pictures show both turrets.
turret_drawn() {
  point=$(awk -v s="$3" '$1 == "screen" && $2 == "turret" && $3 == s { print $4 "," $5; exit }' "$out/$1.out")
  [ -n "$point" ] || { echo "$1: its turret on spot $3 is not on screen"; failed=1; return; }
  x=${point%,*} y=${point#*,}
  x0=$((x - $2)) y0=$((y - $2)) side=$(($2 * 2))
  [ $x0 -lt 0 ] && x0=0
  [ $y0 -lt 0 ] && y0=0
  [ $((x0 + side)) -gt 1280 ] && x0=$((1280 - side))
  [ $((y0 + side)) -gt 720 ] && y0=$((720 - side))
  if "$check" differ "$out/$1-match.png" "$out/$1-hidden.png" $x0 $y0 $side $side; then
    echo "$1: its turret on spot $3 is drawn"
  else
    echo "$1: its turret on spot $3 is not drawn"; failed=1
  fi
}
for who in host guest; do
  read_box $who $who-match.png Match/Feed/Line 'warp gate'
  if [ $who = host ]; then turret_drawn host 40 0; else turret_drawn guest 40 1; fi
  # The counter says 4/5; OCR of so short a text is unsure of the slash, so it must at least see the 4.
  grep -q '^text Match/Gates: 4/5$' "$out/$who.out" || { echo "$who: the gate counter does not say 4/5"; failed=1; }
  ocr_box $who $who-match.png Match/Gates '4'
  read_box $who $who-results.png Match/Results/Title 'Victory'
  gates_drawn $who 40
  ships_drawn $who 30
done
[ "${ships_total:-0}" -ge 1 ] || { echo "no peer shows a ship"; failed=1; }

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
