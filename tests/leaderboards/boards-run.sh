#!/bin/sh
# The game against a running spacetd-boards on a free loopback port: other players' entries are
# restored onto every board by the restore tool, the headless demo round uploads its score and
# its round record and shows the board's answer, the top-100 window lists every mode with the
# player's rows highlighted, and no write code reaches a log. The server is stopped at the end.
#   boards-run.sh <build dir> <source dir> <work dir>
set -eu
BIN=$1
SRC=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK/data" "$WORK/backup"

"$BIN/spacetd-boards" --db "$WORK/boards.sqlite" --port 0 --bind 127.0.0.1 \
  --write-config "$WORK/data/boards.json" >"$WORK/server.log" 2>&1 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  grep -q "listening on" "$WORK/server.log" && break
  sleep 0.05
done
grep "listening on" "$WORK/server.log"

ME=0123456789abcdef0123456789abcdef
printf '%s\n' "$ME" >"$WORK/data/device-id"
cat >"$WORK/backup/backup.txt" <<LINES
c100_0_aaa1_Top Gun|9000000|1|2_2|2026-01-01|0
c100_0_aaa2_Second|8000000|1|2_1|2026-01-01|1
u100_0_aaa3_Easy One|900|1|7|2026-01-01|0
u100_0_${ME}_Commander|800|1|5|2026-01-01|1
u100_1_${ME}_Commander|700|1|4|2026-01-01|0
u100_2_aaa4_Hard Case|600|1|9|2026-01-01|0
u100_2_${ME}_Commander|500|1|3|2026-01-01|1
m100_7_aaa5|3000|4|90_50_Crew Chief|2026-01-01|0
m100_7_${ME}|2000|3|81_40_Commander|2026-01-01|1
a100_100_${ME}|7000|12|60_30_ab0c_12_Commander|2026-01-01|0
LINES
restore() {
  "$BIN/spacetd-board-restore" --config "$WORK/data/boards.json" --assets "$WORK/backup" --board "$1" --prefix "$2"
}
restore campaign c100
restore easy u100_0
restore medium u100_1
restore hard u100_2
restore aurora m100
restore c2 a100

"$BIN/spacetd" --headless --scene 1 --script "$SRC/tests/leaderboards/BoardsDemo.txt" --data-dir "$WORK/data"
"$BIN/spacetd" --headless --scene 6 --script "$SRC/tests/leaderboards/TopWindow.txt" --data-dir "$WORK/data"

# A survival game at Medium, from another device, played to defeat: its score goes from the game
# to the Medium board (and to no other) and the defeat panel lists that board.
mkdir -p "$WORK/survival"
cp "$WORK/data/boards.json" "$WORK/survival/boards.json"
printf '%s\n' 5eed5eed5eed5eed5eed5eed5eed5eed >"$WORK/survival/device-id"
"$BIN/spacetd" --headless --scene 0 --script "$SRC/tests/leaderboards/SurvivalBoards.txt" --data-dir "$WORK/survival"
URL=$(sed -n 's/.*"dreamloURL": "\([^"]*\)".*/\1/p' "$WORK/data/boards.json")
board() { curl -s "$URL$(sed -n "s/.*\"$1\": \"\([^\"]*\)\".*/\1/p" "$WORK/data/boards.json")/pipe"; }
medium=$(board publicMediumCode | grep -c "^u100_1_5eed5eed" || true)
other=$( (board publicEasyCode; board publicHardCode) | grep -c 5eed5eed || true)
echo "medium board: $medium survival entry, other boards: $other"

# The write codes live in boards.json only.
for code in $(sed -n 's/.*"private[A-Za-z0-9]*": "\([^"]*\)".*/\1/p' "$WORK/data/boards.json"); do
  if grep -rqF -- "$code" "$WORK/data/game.log" "$WORK/server.log" 2>/dev/null; then
    echo "a write code was logged"
    exit 1
  fi
done
echo "no write code in the logs"
