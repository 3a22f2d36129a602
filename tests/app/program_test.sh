#!/usr/bin/env bash
# Whole-program checks of the real orbelane binary on an X server with a window manager
# (run through tests/with-xvfb --wm): the main window appears, minimises into a tray and comes
# back from it, falls back to a plain minimise without a tray, starts hidden (into the tray, or
# minimised without one, opening its command-line file once restored), and writes its settings
# when the user closes it through its menu.
#   program_test.sh ORBELANE_BINARY CASE     CASE: tray | no-tray | start-hidden | start-hidden-no-tray
set -euo pipefail
binary=$1
case_name=$2
store="$XDG_CONFIG_HOME/orbelane/registry.reg"
rm -rf "$XDG_CONFIG_HOME/orbelane"
# This version is installed already, so the setup wizard does not come.
mkdir -p "$(dirname "$store")"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"InstalledVersion"="1.20"\n' >"$store"
title='Orbelane for Windows 95\NT'

source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"

# Clicks BUTTON on the tray icon until CHECK holds (a few tries): a click that reaches the icon
# while the tray host is still embedding it is lost, and that is the host's doing, not ours.
click_icon_until() {
    local button=$1 try i
    shift
    for try in 1 2 3 4 5; do
        xdotool mousemove --window "$(tray_icon)" 10 10 click "$button"
        for i in $(seq 1 50); do
            if "$@" >/dev/null 2>&1; then return 0; fi
            sleep 0.1
        done
    done
    return 1
}


main_window() { xdotool search --name "^Orbelane for Windows 95" 2>/dev/null | head -1; }
window_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
is_state() { [ "$(window_state "$1")" = "$2" ]; }
is_withdrawn() { [ -z "$(window_state "$1")" ] || is_state "$1" Withdrawn; }
# The tray icon: the program's small window embedded in the tray host's panel.
tray_icon() {
    xwininfo -root -tree | awk '/\("orbelane" "Orbelane"\)/ && / 22x22\+/ {print $1}' | head -1
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }
# The top of the program's viewable popup menu (any mapped window of the program but the main
# window and the tray icon), or nothing.
popup_top() {
    local id
    for id in $(xwininfo -root -tree | awk '/"Orbelane": \("orbelane" "Orbelane"\)/ && !/ 22x22\+/ {print $1}'); do
        if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
            xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p'
            return 0
        fi
    done
}
popup_shown() { [ -n "$(popup_top)" ]; }
popup_closed() { [ -z "$(popup_top)" ]; }

start_tray_host() {
    trayer --edge bottom --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
    tray_pid=$!
    wait_for sh -c "xprop -root | grep -q 'window id'" || true
    wait_for sh -c "xwininfo -root -tree | grep -q '\"panel\": (\"panel\" \"trayer\")'" || fail "no tray host"
}

start_program() {
    "$binary" "$@" &
    program_pid=$!
    wait_for sh -c "xdotool search --name '^Orbelane for Windows 95' | grep -q ." || fail "no main window"
    win=$(main_window)
}


cleanup() {
    [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "${tray_pid:-}" ] && kill "$tray_pid" 2>/dev/null || true
}
trap cleanup EXIT

case $case_name in
tray)
    start_tray_host
    start_program
    [ "$(xprop -id "$win" WM_NAME | sed 's/^[^"]*"//; s/"$//')" = 'Orbelane for Windows 95\NT' ] || fail "title"
    wait_for is_state "$win" Normal || fail "main window not shown"
    xdotool windowminimize "$win"
    wait_for has_tray_icon || fail "no tray icon after minimising"
    wait_for is_withdrawn "$win" || fail "window still in the task list: $(window_state "$win")"
    # Right click: the capture popup opens (and Escape closes it); the window stays in the tray.
    click_icon_until 3 popup_shown || fail "right click did not open the popup"
    cursor_y=$(xdotool getmouselocation --shell | sed -n 's/^Y=//p')
    [ "$(popup_top)" -eq $((cursor_y - 100)) ] || fail "popup at y=$(popup_top), cursor at y=$cursor_y"
    xdotool key Escape
    wait_for popup_closed || fail "popup not closed"
    wait_for sh -c "! xwininfo -root -tree | grep -q '\"orbelane\": (\"orbelane\" \"Orbelane\")  [0-9]*x[0-9]*+[0-9]*+[0-9]*  +[0-9]'" || true
    is_withdrawn "$win" || fail "the popup restored the window"
    click_icon_until 1 is_state "$win" Normal || fail "left click did not restore the window"
    wait_for sh -c "! xwininfo -root -tree | awk '/\\(\"orbelane\" \"Orbelane\"\\)/ && / 22x22\\+/' | grep -q ." \
        || fail "tray icon not removed"
    exit_through_menu
    [ "$(stored LastFiles)" = 0 ] || fail "LastFiles: $(stored LastFiles)"
    [ "$(stored WinWidth)" = 597 ] || fail "WinWidth: $(stored WinWidth)"
    [ "$(stored WinHeight)" = 477 ] || fail "WinHeight: $(stored WinHeight)"
    [ -n "$(stored WinLeft)" ] && [ "$(stored WinLeft)" != 0 ] || fail "WinLeft: $(stored WinLeft)"
    ;;
no-tray)
    start_program
    wait_for is_state "$win" Normal || fail "main window not shown"
    xdotool windowminimize "$win"
    # The message box carries the application's title too: two windows of that name.
    wait_for sh -c "[ \$(xdotool search --name '^Orbelane for Windows 95' | wc -l) -ge 2 ]" || fail "no message"
    box=$(xdotool search --name '^Orbelane for Windows 95' | grep -vx "$win" | head -1)
    is_state "$win" Iconic || fail "window not minimised normally: $(window_state "$win")"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_for sh -c "[ \$(xdotool search --name '^Orbelane for Windows 95' | wc -l) -eq 1 ]" || fail "message not closed"
    is_state "$win" Iconic || fail "window lost after the message: $(window_state "$win")"
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap "$win"
    wait_for is_state "$win" Normal || fail "window cannot be restored"
    exit_through_menu
    ;;
start-hidden)
    mkdir -p "$(dirname "$store")"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"StartAs"="1"\n"InstalledVersion"="1.20"\n' >"$store"
    start_tray_host
    start_program
    # Parked off screen, then minimised into the tray a second later.
    wait_for has_tray_icon || fail "no tray icon after a hidden start"
    wait_for is_withdrawn "$win" || fail "hidden start left the window in the task list: $(window_state "$win") $(xwininfo -id "$win" | grep "Map State")"
    click_icon_until 1 is_state "$win" Normal || fail "left click did not restore the window"
    x=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
    [ "$x" -gt -1000 ] || fail "window still parked at x=$x"
    exit_through_menu
    [ "$(stored WinLeft)" != -3000 ] || fail "stored the parked Left"
    [ "$(stored StartAs)" = 1 ] || fail "StartAs changed"
    ;;
start-hidden-no-tray)
    # As the setup wizard's default choice leaves it: start hidden, no tray icon.
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vesk Software\\Orbelane\\Config]\n"StartAs"="1"\n"IconType"="0"\n"InstalledVersion"="1.20"\n' >"$store"
    file="$HOME/hidden start.txt"
    printf 'opened once the window is back\n' >"$file"
    start_program "$file"
    wait_for is_state "$win" Iconic || fail "hidden start not minimised: $(window_state "$win")"
    # A window manager that shows the window again on its own does so at once.
    sleep 2
    is_state "$win" Iconic || fail "the hidden start did not stay minimised: $(window_state "$win")"
    running || fail "the program ended while minimised"
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap "$win"
    wait_for is_state "$win" Normal || fail "window cannot be restored"
    x=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
    [ "$x" -gt -1000 ] || fail "window still parked at x=$x"
    sleep 0.5
    exit_through_menu
    [ "$(stored LastFiles)" = 1 ] || fail "the command-line file did not open: LastFiles $(stored LastFiles)"
    [ "$(stored File1)" = "|1||0|||0||||$file" ] || fail "File1: $(stored File1)"
    [ "$(stored WinLeft)" != -3000 ] || fail "stored the parked Left"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
