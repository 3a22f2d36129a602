# What the whole-program test scripts share; sourced after they set $store (the settings file)
# and, once the program runs, $program_pid.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits (up to 60 s; a loaded machine can be slow to map windows) until the command succeeds.
wait_for() {
    local i
    for i in $(seq 1 600); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# A value of the settings file as the program wrote it.
stored() { sed -n "s/^\"$1\"=\"\(.*\)\"$/\1/p" "$store"; }
running() { kill -0 "$program_pid" 2>/dev/null; }

# Ends the program as a user does, through File > Exit of its main window $win, and checks that
# it exits, and exits cleanly.
exit_through_menu() {
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key e
    for _ in $(seq 1 600); do running || break; sleep 0.1; done
    running && fail "the program did not exit"
    wait "$program_pid" || fail "the program exited with an error"
}
