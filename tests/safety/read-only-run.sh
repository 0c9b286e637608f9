#!/bin/sh
# The game on a data folder it cannot write: it plays a battle round, says once that nothing is
# saved, and writes nothing; then a new folder asked for on the same read-only place plays too.
# As root the folder is a read-only mount in a mount namespace of its own (root may write any
# folder otherwise), falling back to a folder without write permission entered as "nobody";
# as any other user it is a folder without write permission.
#   read-only-run.sh <spacetd> <source dir> <work dir>
set -eu
GAME=$1
SRC=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK/data"
chmod 0555 "$WORK/data"

# Runs the game on $1 under whatever makes the data folder read-only for it.
play() {
  set -- "$GAME" --headless --scene 1 --script "$SRC/assets/Battle/DemoScript.txt" --data-dir "$1"
  if [ "$(id -u)" != 0 ]; then
    "$@"
  elif unshare -m true 2>/dev/null; then
    unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$WORK/data" "$@"
  else
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  fi
}

# Each run plays and says once, and only once, that nothing is saved.
for folder in "$WORK/data" "$WORK/data/new"; do
  echo "== $folder"
  play "$folder" >"$WORK/run.log" 2>&1 || { cat "$WORK/run.log"; echo "the run failed"; exit 1; }
  cat "$WORK/run.log"
  told=$(grep -c "nothing is saved this run" "$WORK/run.log" || true)
  if [ "$told" != 1 ] || grep -q "not written\|cannot save\|cannot store" "$WORK/run.log"; then
    echo "the run should say once that nothing is saved, and nothing more about saving"
    exit 1
  fi
done
if [ -n "$(ls -A "$WORK/data")" ]; then
  echo "the game wrote into the read-only folder:"
  ls -A "$WORK/data"
  exit 1
fi
echo "== nothing was written"
