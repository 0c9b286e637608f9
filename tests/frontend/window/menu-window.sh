#!/usr/bin/env bash
# The main menu path in a window under Xvfb with real mouse clicks, then checks on its
# screenshots: the menu's captions are drawn, Russian redraws a caption, and OCR reads
# "Loading" and a percentage on the loading screen.
#   menu-window.sh SPACETD SHOT_CHECK SCRIPT WORKDIR
set -uo pipefail
game=$1 check=$2 script=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 0 --script "$script" --data-dir "$work/data" >run.log 2>&1
status=$?
grep -v '^ALSA' run.log
[ $status -eq 0 ] || { echo "FAIL: the run ended with $status"; exit 1; }
fail=0
expect() { grep -qE "$1" run.log || { echo "FAIL: the run did not print /$1/"; fail=1; }; }
expect '^text Menu/NewGame/Name: Tester$'
expect '^text Hud/Caption: Outer Belt, Round #1$'
expect '^PauseCanvas/PauseMenu: active=yes visible=yes$'
expect '^load list: "1 - 1 After finish" by Tester'
expect '^text Hud/Caption: Outer Belt, Round #2$'
expect '^round: level 1 \(Level01\), round 2 of 3, new'

# Boxes from the run's own reports ("rect PATH x y w h", y from the bottom), turned top-down.
box() { awk -v p="$1" '$1 == "rect" && $2 == p { print $3, 720 - $4 - $6, $5, $6; exit }' run.log; }
read -r nx ny nw nh <<<"$(box Menu/Main/NewGame)"
read -r cx cy cw ch <<<"$(box CanvasFader/DarkFader/Continue/Text)"
[ -n "${nx:-}" ] && [ -n "${cx:-}" ] || { echo "FAIL: no rect reports"; exit 1; }
"$check" text menu.png "$nx" "$ny" "$nw" "$nh" || { echo "FAIL: the NEW GAME caption is not drawn"; fail=1; }
"$check" differ menu.png menu-ru.png "$nx" "$ny" "$nw" "$nh" || { echo "FAIL: Russian did not redraw the caption"; fail=1; }
"$check" crop loading.png "$cx" "$cy" "$cw" "$ch" loading-button.png || fail=1
ocr=$(tesseract loading-button.png - --psm 7 -l eng 2>/dev/null)
echo "loading screen reads: $ocr"
echo "$ocr" | grep -qE 'Loading: ?[0-9]{1,3} ?%' || { echo "FAIL: the loading screen does not read \"Loading: N%\""; fail=1; }
[ $fail -eq 0 ] && echo "menu window path: PASS"
exit $fail
