# Shared by scripts/run and scripts/test: install what is missing, then build.
set -euo pipefail
ORBELANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORBELANE_BUILD=${ORBELANE_BUILD:-$ORBELANE_ROOT/build}
ORBELANE_JOBS=${ORBELANE_JOBS:-$(nproc)}
# CI sets ORBELANE_WERROR=1: every tree it builds then treats warnings as errors.
ORBELANE_WERROR=${ORBELANE_WERROR:-0}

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

# orbelane_configure TREE [CMAKE ARGS...]
orbelane_configure() {
    local tree=$1
    shift
    local werror=OFF
    [ "$ORBELANE_WERROR" = 1 ] && werror=ON
    cmake -S "$ORBELANE_ROOT" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORBELANE_WERROR=$werror "$@" >/dev/null
}

# orbelane_build [TARGET...]: the main tree, all of it or the targets named.
orbelane_build() {
    orbelane_configure "$ORBELANE_BUILD"
    if [ $# -gt 0 ]; then
        cmake --build "$ORBELANE_BUILD" -j "$ORBELANE_JOBS" --target "$@"
    else
        cmake --build "$ORBELANE_BUILD" -j "$ORBELANE_JOBS"
    fi
}
