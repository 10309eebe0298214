# Sourced by the scripts that need an X server: starts Xvfb on the first free
# display with one screen of $1 (1280x1024x24 when not given), exports
# DISPLAY, waits until the server listens and stops it on any exit.
# -noreset: a server that resets when its last client leaves refuses the
# connections of a client that starts just then.
start_private_display() {
    display=99
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT INT TERM
    export DISPLAY=":$display"
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.5; done
}
