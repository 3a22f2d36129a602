#!/usr/bin/env bash
# Whole-program check of the file pages (run through tests/with-xvfb --wm): the real binary
# opens a rich text, a plain text, a GIF and a ZIP from its command line, the user closes the
# visible pages one by one through the Window menu and switches one to the hex view through the
# View menu, and the history the program writes names each page in the view it showed.
# With PAGES_SCREENSHOTS set to a folder, a screenshot of each view is left there.
#   pages_program_test.sh ORBELANE_BINARY FIXTURES_DIR
set -euo pipefail
binary=$1
fixtures=$2
store="$XDG_CONFIG_HOME/orbelane/registry.reg"
rm -rf "$XDG_CONFIG_HOME/orbelane"
mkdir -p "$(dirname "$store")"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"InstalledVersion"="1.20"\n"WinLeft"="20"\n"WinTop"="20"\n"WinWidth"="760"\n"WinHeight"="520"\n' >"$store"

source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"
shot() {
    if [ -n "${PAGES_SCREENSHOTS:-}" ]; then
        mkdir -p "$PAGES_SCREENSHOTS"
        sleep 0.5
        import -window root "$PAGES_SCREENSHOTS/pages-$1.png"
    fi
}
menu() {
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers "alt+$1"
    sleep 0.3
    xdotool key "$2"
    sleep 0.5
    running || fail "the program ended after alt+$1 $2"
}
cleanup() { [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true; }
trap cleanup EXIT

rtf="$fixtures/readme.rtf"
txt="$fixtures/notes.txt"
gif="$fixtures/photo.gif"
zip="$fixtures/three.zip"
"$binary" "$rtf" "$txt" "$gif" "$zip" &
program_pid=$!
wait_for sh -c "xdotool search --name '^Orbelane for Windows 95' | grep -q ." || fail "no main window"
win=$(xdotool search --name '^Orbelane for Windows 95' | head -1)
sleep 1
running || fail "the program ended while opening its files"
shot 4-archive
menu w c   # close the archive: the image page, now the last, shows
shot 3-image
menu w c   # close the image: the text page shows
menu v h   # the text in hex
shot 2-hex
menu w c
shot 1-richtext
exit_through_menu

[ "$(stored LastFiles)" = 1 ] || fail "LastFiles: $(stored LastFiles)"
[ "$(stored File1)" = "|1||0|||0||||$rtf" ] || fail "File1: $(stored File1)"
[ "$(stored File2)" = "|5||0|||0||||$txt" ] || fail "File2: $(stored File2)"
[ "$(stored File3)" = "|2||0|||0||||$gif" ] || fail "File3: $(stored File3)"
[ "$(stored File4)" = "|8||0|||0||||$zip" ] || fail "File4: $(stored File4)"
echo "PASS: pages"
