# Sourced by every boot script: `run COMMAND...` shows the command line, its output (stdout and
# stderr together, stdin empty, control characters made visible as ^X) and its exit status, so
# one expected file states all three.
run() {
    echo "\$ $*"
    "$@" </dev/null >/tmp/run.out 2>&1
    status=$?
    cat -v /tmp/run.out
    echo "exit $status"
}

# `same COMMAND...`: runs the command on the real machine and on the machine captured from it
# ($VNOTEBOOK), each with a screen transcript; shows the first run, then whether the second
# printed the same, recorded the same screens and ended alike.
same() {
    echo "\$ $*"
    rm -f /tmp/hardware.screen /tmp/capture.screen
    PC_BACKEND=hardware VNOTEBOOK_SCREEN=/tmp/hardware.screen "$@" </dev/null >/tmp/hardware.out 2>&1
    on_hardware=$?
    PC_BACKEND=virtual VNOTEBOOK_SCREEN=/tmp/capture.screen "$@" </dev/null >/tmp/capture.out 2>&1
    on_capture=$?
    cat -v /tmp/hardware.out
    echo "exit $on_hardware"
    if [ "$on_hardware" = "$on_capture" ] && cmp -s /tmp/hardware.out /tmp/capture.out &&
        cmp -s /tmp/hardware.screen /tmp/capture.screen; then
        echo "capture: the same"
    else
        echo "capture: differs"
        cat -v /tmp/capture.out
        echo "exit $on_capture"
        diff /tmp/hardware.screen /tmp/capture.screen
    fi
}

# `events FILE`: the trace FILE with each line's time (real time on the machine) shown as T.
events() {
    sed 's/^[0-9][0-9]* /T /' "$1"
}
