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
