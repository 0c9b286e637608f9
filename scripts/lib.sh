# Shared by scripts/run and scripts/test: installs missing Debian packages and configures a build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ensure_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$ROOT/scripts/packages.txt"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_build <dir> <build type> [extra cmake args...]
configure_build() {
  local dir="$1" type="$2"; shift 2
  if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
  build_quietly "$dir"
}

# build_quietly <dir> [cmake --build options, e.g. --target spacetd]: builds, showing only
# warnings and errors; fails when the build fails.
build_quietly() {
  # The filter may print nothing, which must not hide the build's own status.
  cmake --build "$1" "${@:2}" -- --quiet 2>&1 | { grep -v '^ninja: no work to do' || true; }
  return "${PIPESTATUS[0]}"
}
