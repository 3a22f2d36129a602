#!/usr/bin/env bash
# Whole-program check of rich text whose numbers once kept the text layout busy for ever (run
# through tests/with-xvfb --wm): the real binary opens each file from its command line in the
# default view, its window then still answers the user (File > Exit ends it), and the history it
# writes names every file in the rich-text view.
#   rich_text_layout_program_test.sh ORBELANE_BINARY RTF_FILE...
set -euo pipefail
binary=$1
shift
store="$XDG_CONFIG_HOME/orbelane/registry.reg"
rm -rf "$XDG_CONFIG_HOME/orbelane"
mkdir -p "$(dirname "$store")"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"InstalledVersion"="1.20"\n"WinLeft"="20"\n"WinTop"="20"\n"WinWidth"="760"\n"WinHeight"="520"\n' >"$store"

source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"
cleanup() { [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true; }
trap cleanup EXIT

"$binary" "$@" &
program_pid=$!
wait_for sh -c "xdotool search --name '^Orbelane for Windows 95' | grep -q ." || fail "no main window"
win=$(xdotool search --name '^Orbelane for Windows 95' | head -1)
sleep 1
running || fail "the program ended while opening its files"
[ "$(xdotool search --name '^Orbelane for Windows 95' | wc -l)" -eq 1 ] || fail "an unexpected window is open"
# A window still laying its text out takes no key: the program would not exit.
exit_through_menu

[ "$(stored LastFiles)" = $# ] || fail "LastFiles: $(stored LastFiles)"
for file in "$@"; do
    found=0
    for i in $(seq 1 $#); do
        [ "$(stored "File$i")" = "|1||0|||0||||$file" ] && found=1
    done
    [ $found = 1 ] || fail "no page of $file in the rich-text view: $(grep '^"File' "$store" | tr '\n' ' ')"
done
echo "PASS: rich text layout"
