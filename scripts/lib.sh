# Shared by scripts/play and scripts/test: install missing system packages, configure, build.
set -euo pipefail
FH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FH_BUILD="${FH_BUILD_DIR:-$FH_ROOT/build}"

fh_install_packages() {
  local missing=()
  while read -r pkg; do
    pkg="${pkg%%#*}"; pkg="$(echo "$pkg" | xargs)"
    [ -z "$pkg" ] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$FH_ROOT/deps/debian-packages.txt"
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

fh_build() {
  local generator=()
  [ -f "$FH_BUILD/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$FH_ROOT" -B "$FH_BUILD" "${generator[@]}" ${FH_CMAKE_ARGS:-}
  cmake --build "$FH_BUILD" --parallel "${FH_JOBS:-$(nproc)}"
}
