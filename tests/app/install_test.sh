#!/usr/bin/env bash
# The install step: `cmake --install` into a scratch prefix puts the program and its MAPI module
# into one folder with a link to the program in bin, and the installed program, started through
# that link (offscreen), loads the module from its own folder, not from the build tree.
#   install_test.sh CMAKE BUILD_DIR SCRATCH PROGRAM_FOLDER
# PROGRAM_FOLDER is the program's folder below the prefix (lib/orbelane).
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
cmake_command=$1
build_dir=$2
scratch=$3
folder=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/prefix with blanks"
"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
[ -d "$prefix/$folder" ] || fail "no folder $prefix/$folder after the install"
program_folder=$(realpath "$prefix/$folder")

# Exactly the files the setup wizard's UNINSTAL.BAT deletes besides itself: the program and the
# module. A file added here needs its line in the batch, or its RD line fails.
files=$(cd "$program_folder" && ls -A | sort | tr '\n' ' ')
[ "$files" = "liborbelane_mapi.so orbelane " ] || fail "the program's folder holds: $files"
[ -x "$program_folder/orbelane" ] || fail "the installed program is not executable"
[ -L "$prefix/bin/orbelane" ] || fail "no link $prefix/bin/orbelane"
[ "$(realpath "$prefix/bin/orbelane")" = "$program_folder/orbelane" ] ||
    fail "bin/orbelane leads to $(realpath "$prefix/bin/orbelane")"
# The installed program carries no path into the build tree.
if readelf -d "$program_folder/orbelane" | grep -qE 'R(UN)?PATH'; then
    fail "the installed program keeps a run path: $(readelf -d "$program_folder/orbelane" | grep -E 'R(UN)?PATH')"
fi

# Its own settings, with this version installed already so that the setup wizard does not come.
home="$scratch/home"
mkdir -p "$home/config/orbelane" "$home/run"
chmod 700 "$home/run"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"InstalledVersion"="1.20"\n' \
    >"$home/config/orbelane/registry.reg"
printf 'Installed.\n' >"$scratch/note.txt"

# Started from another folder, so that nothing is found through the working directory.
(cd / && HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
    exec "$prefix/bin/orbelane" "$scratch/note.txt") >"$scratch/program.log" 2>&1 &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null || true' EXIT

# The module is loaded at start-up, before the main window is made; its mapping in the running
# program shows where it came from. Up to 60 s on a loaded machine.
module="$program_folder/liborbelane_mapi.so"
loaded=0
for _ in $(seq 1 600); do
    kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the installed program ended"; }
    if grep -qF "$module" "/proc/$program_pid/maps" 2>/dev/null; then
        loaded=1
        break
    fi
    sleep 0.1
done
[ "$loaded" -eq 1 ] || { cat "$scratch/program.log" >&2; fail "the installed program did not load $module"; }
if grep -F liborbelane_mapi.so "/proc/$program_pid/maps" | grep -vqF "$module"; then
    fail "a module from elsewhere is loaded: $(grep -F liborbelane_mapi.so "/proc/$program_pid/maps")"
fi
# Still running with it: the main window is up and waits for the user.
sleep 1
kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the installed program ended"; }
echo "installed into $prefix; the program loaded $module"
