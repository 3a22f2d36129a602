# Shared by scripts/run and scripts/test: install what is missing, then build.
set -euo pipefail
ORBELANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORBELANE_BUILD=${ORBELANE_BUILD:-$ORBELANE_ROOT/build}
ORBELANE_JOBS=${ORBELANE_JOBS:-$(nproc)}

orbelane_packages() {
    grep -v '^[[:space:]]*#' "$ORBELANE_ROOT/scripts/packages.txt" | grep -v '^[[:space:]]*$'
}

orbelane_install_packages() {
    local missing=() pkg
    while read -r pkg; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < <(orbelane_packages)
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "These Debian packages are missing. Install them, then run this command again:"
        echo "  sudo apt-get install --no-install-recommends ${missing[*]}"
        exit 1
    fi
}

orbelane_build() {
    cmake -S "$ORBELANE_ROOT" -B "$ORBELANE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ORBELANE_BUILD" -j "$ORBELANE_JOBS"
}
