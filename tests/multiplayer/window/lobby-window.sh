#!/bin/sh
# The lobby in a real window on a virtual X screen: a room server, a headless player keeping a
# room, and a window player who finds and joins it, in each language; screenshots of the room
# list and the room screen go to OUT/<language>/.
# usage: lobby-window.sh SPACETD SPACETD_SERVER SHOT_CHECK OUT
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
failed=0
# language button, the mode's name in that language
for entry in "English|Warp gates" "Russian|Варп-врата" "German|Warp-Tore" "Italian|Portali warp"; do
  lang=${entry%%|*} mode=${entry#*|}
  dir="$out/$lang"
  mkdir -p "$dir"
  { echo "tap \"Menu/Languages/$lang\""; sed -e "s|SHOTS|$dir|g" -e "s|ROOMNAME|$mode|g" "$here/LobbyWindow.txt"; } > "$dir/window.txt"
  "$game" --headless --scene 0 --script "$here/RoomKeeper.txt" --data-dir "$dir/keeper" > "$dir/keeper.out" 2>&1 &
  keeper=$!
  xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene 0 --script "$dir/window.txt" --data-dir "$dir/window" > "$dir/window.out" 2>&1
  window_status=$?
  # A window that failed leaves the keeper waiting for a player who will not come.
  [ $window_status -ne 0 ] && kill $keeper 2>/dev/null
  wait $keeper
  keeper_status=$?
  if [ $window_status -ne 0 ] || [ $keeper_status -ne 0 ] || [ ! -s "$dir/list.png" ] || [ ! -s "$dir/room.png" ]; then
    echo "$lang: window $window_status, keeper $keeper_status"
    grep -v '^\[ENet\|^net: ' "$dir/window.out" | tail -n 5
    grep -v '^\[ENet\|^net: ' "$dir/keeper.out" | tail -n 5
    failed=1
  else
    # The run's boxes ("rect PATH x y w h", y from the bottom), turned top-down for the checks.
    box() { awk -v p="rect $1 " 'index($0, p) == 1 { print $(NF-3), 720 - $(NF-2) - $NF, $(NF-1), $NF; exit }' "$dir/window.out"; }
    shown=1
    for part in "list.png|Menu/Multiplayer/Lobbies/Rooms/$mode/Name" "room.png|Menu/Multiplayer/Lobby/Title" "room.png|Menu/Multiplayer/Lobby/Chat"; do
      shot=${part%%|*} path=${part#*|}
      set -- $(box "$path")
      if [ $# -ne 4 ] || ! "$check" text "$dir/$shot" "$1" "$2" "$3" "$4" >/dev/null; then
        echo "$lang: nothing drawn in $path on $shot"
        shown=0 failed=1
      fi
    done
    [ $shown -eq 1 ] && echo "$lang: list and room shown"
  fi
done
[ $failed -eq 0 ] && echo "lobby window: PASS"
exit $failed
