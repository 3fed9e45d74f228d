# Sourced by the scripts that drive the program on a virtual display.

# within SECONDS COMMAND...: waits up to SECONDS for COMMAND to succeed. It runs anew on each
# try: what it checks must be counted inside it (a function or sh -c), never in a "$(...)"
# on the calling line, which is expanded once before the first try.
within() {
    local tries=$(($1 * 20))
    shift
    while ! "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# start_xvfb WORK [WIDTHxHEIGHT]: an Xvfb on a free display (it writes the number to
# WORK/display once it takes connections); sets xvfb_pid and exports DISPLAY. Returns 1 when
# it is not up within ten seconds; its own words are in WORK/xvfb.log. -noreset: without it
# the server resets whenever its last client leaves, losing the resources set with xrdb, and
# a client that connects meanwhile fails.
start_xvfb() {
    local work=$1 size=${2:-1600x1200}
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    within 10 test -s "$work/display" || return 1
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}
