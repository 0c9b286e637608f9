# The two-window match checks share this: it starts a room server, runs the host's and the guest's
# games from SCRIPTS<Host|Guest>.txt beside the calling script, and gives read_box and ocr_box.
# Sourced by a check that has set game, server, check, out, here and SCRIPTS.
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
  sed -e "s|SHOTS|$out|g" "$here/$SCRIPTS$name.txt" > "$out/$who.txt"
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
