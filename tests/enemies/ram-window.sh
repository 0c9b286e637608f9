#!/bin/sh
# A suicider's ram in a real window on a virtual X screen: the run prints where the ram landed on
# screen, and the picture taken just after it differs there from the one taken during the run-in.
# usage: ram-window.sh SPACETD SHOT_CHECK SCRIPT OUT
set -u
game=$1 check=$2 script=$3 out=$4
rm -rf "$out" && mkdir -p "$out" || exit 1
cd "$out" || exit 1
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 5 --script "$script" --data-dir "$out/data" > run.out 2>&1
status=$?
grep -v '^ALSA' run.out
[ $status -eq 0 ] || { echo "the game exited with $status"; exit 1; }
# "ram on screen X Y", y from the bottom; the box around it, top-down.
set -- $(sed -n 's/^ram on screen \([0-9-]*\) \([0-9-]*\).*/\1 \2/p' run.out | head -n 1)
[ $# -eq 2 ] || { echo "no ram on screen"; exit 1; }
x=$(( $1 - 60 )) y=$(( 720 - $2 - 60 ))
[ $x -lt 0 ] && x=0
[ $y -lt 0 ] && y=0
[ $(( x + 120 )) -gt 1280 ] && x=1160
[ $(( y + 120 )) -gt 720 ] && y=600
"$check" differ ram-run.png ram-blast.png $x $y 120 120 && echo "the blast is drawn where the ram landed"
