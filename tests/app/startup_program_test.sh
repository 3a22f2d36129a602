#!/usr/bin/env bash
# Whole-program checks of the start-up files on an X server with a window manager (run through
# tests/with-xvfb --wm): every argument names a file, even one that looks like an option of the
# toolkit; a file that cannot be opened leaves the files after it to open; a tool panel shown
# during start-up leaves the window where and as large as it was.
#   startup_program_test.sh ORBELANE_BINARY FIXTURES CASE     CASE: dash-names | bad-first | tool-panel
set -euo pipefail
binary=$1
fixtures=$2
case_name=$3
store="$XDG_CONFIG_HOME/orbelane/registry.reg"
rm -rf "$XDG_CONFIG_HOME/orbelane"
mkdir -p "$(dirname "$store")"
work=$(mktemp -d "${TMPDIR:-/tmp}/orbelane-startup-XXXXXX")
settings() {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"InstalledVersion"="1.20"\n%s' "$1" >"$store"
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"
windows() { xdotool search --name '^Orbelane for Windows 95' 2>/dev/null | wc -l; }
cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_program() {
    (cd "$work" && exec "$binary" "$@") &
    program_pid=$!
    wait_for sh -c "xdotool search --name '^Orbelane for Windows 95' | grep -q ." || fail "no main window"
    win=$(xdotool search --name '^Orbelane for Windows 95' | head -1)
}
# Answers the one message box (it carries the application's title too) with Return.
answer_box() {
    wait_for sh -c "[ \$(xdotool search --name '^Orbelane for Windows 95' | wc -l) -ge 2 ]" || fail "no message box"
    box=$(xdotool search --name '^Orbelane for Windows 95' | grep -vx "$win" | head -1)
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_for sh -c "[ \$(xdotool search --name '^Orbelane for Windows 95' | wc -l) -eq 1 ]" || fail "message not closed"
}
close_through_menu() {
    sleep 1
    running || fail "the program ended while opening its files"
    [ "$(windows)" -eq 1 ] || fail "an unexpected window is open"
    exit_through_menu
}

case $case_name in
dash-names)
    settings ''
    printf 'reversed?\n' >"$work/-reverse"
    printf 'a dash\n' >"$work/-"
    start_program -reverse -
    close_through_menu
    [ "$(stored LastFiles)" = 2 ] || fail "LastFiles: $(stored LastFiles)"
    [ "$(stored File1)" = "|1||0|||0||||$work/-" ] || fail "File1: $(stored File1)"
    [ "$(stored File2)" = "|1||0|||0||||$work/-reverse" ] || fail "File2: $(stored File2)"
    ;;
bad-first)
    settings ''
    printf 'BM not a bitmap' >"$work/broken.bmp"
    start_program "$work/broken.bmp" "$fixtures/notes.txt"
    answer_box
    close_through_menu
    [ "$(stored LastFiles)" = 2 ] || fail "LastFiles: $(stored LastFiles)"
    [ "$(stored File1)" = "|1||0|||0||||$fixtures/notes.txt" ] || fail "File1: $(stored File1)"
    # The picture that failed to load is no view of its page.
    [ "$(stored File2)" = "|99||0|||0||||$work/broken.bmp" ] || fail "File2: $(stored File2)"
    ;;
tool-panel)
    # The record-length view reopens from the history, so its tool panel shows during start-up.
    settings '"StartWith"="1"
[HKEY_CURRENT_USER\Software\Vesk Software\Orbelane\History]
"File1"="|6||40|||0||||'"$fixtures/records.txt"'"
'
    start_program
    close_through_menu
    [ "$(stored File1)" = "|6||40|||0||||$fixtures/records.txt" ] || fail "File1: $(stored File1)"
    geometry="$(stored WinLeft),$(stored WinTop) $(stored WinWidth)x$(stored WinHeight)"
    [ "$geometry" = "100,100 597x477" ] || fail "geometry: $geometry"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
