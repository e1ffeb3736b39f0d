#!/bin/bash
# The bash completion of vnotebook offers the commands, the profiles, the property keys and
# the snapshot names of the machine, as the built command lists them.
#   completion_test.sh COMPLETION_FILE BIN_DIR
set -u
completion=$1
PATH="$2:$PATH"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export VNOTEBOOK="$scratch/machine"
# shellcheck source=/dev/null
. "$completion"
status=0

# The words offered for the command line "$@", the last word being the one completed.
offered() {
    COMP_WORDS=(vnotebook "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _vnotebook
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() { # description, expected words, command line...
    local what=$1 want=$2
    shift 2
    local got
    got=$(offered "$@")
    [ "$got" = "$want" ] || { echo "$what: offered '$got', expected '$want'"; status=1; }
}

expect "commands" "snapshot snapshots " sn
expect "options" "--help --version " --
expect "help topics" "map " help m
expect "profiles" "dovel-g1 dovel-g2 dovel-g3 dovel-g4 dovel-g5 dovel-g6 " init --profile dovel-
expect "no snapshots before the machine exists" "" restore ""
expect "keys without a machine" "ec.fault= ec.latency= " set ec.
[ -d "$VNOTEBOOK" ] && { echo "completing made the machine"; status=1; }
vnotebook init --profile layout-nv > /dev/null
vnotebook snapshot before-fix > /dev/null
expect "snapshot names" "before-fix " diff be
expect "snapshot names with origin" "origin " restore o
expect "the machine's own keys" "pci.01:00.0 " get pci.01
expect "tools" "dovel dovel14 " map --tool do
exit $status
