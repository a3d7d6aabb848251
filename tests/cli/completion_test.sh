#!/usr/bin/env bash
# The bash completion as the shell runs it: sourced, then asked to complete command lines of the
# real programs. Usage: completion_test.sh COMPLETION_FILE QTMUTIL_CLI QTM_SIM
set -u
completion=$1 cli=$2 sim=$3
failures=0

bash -n "$completion" || { echo "FAIL: bash -n $completion"; exit 1; }
# shellcheck source=/dev/null
source "$completion"

# expect "WANTED WORDS" PROGRAM WORD... : completes the last word of the line.
expect()
{
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _qtm_complete
    local got="${COMPREPLY[*]}"
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: '${COMP_WORDS[*]}' completes to '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
}

# Table: what is wanted, then the command line whose last word is completed.
expect "monitor" "$cli" mon
expect "monitor move modbus-poll" "$cli" --json mo
expect "--cycles" "$cli" monitor --cyc
expect "--json --json-lines" "$cli" modbus-poll --jso    # a global option after the command, and the command's own
expect "en pl" "$cli" --lang ""
expect "excel-pl" "$cli" monitor --csv-format e
expect "onewire" "$cli" counters --reset o
expect "--reset" "$cli" --port /dev/null counters --re
expect "auto kernel rts off" "$cli" monitor --rs485 ""
expect "" "$cli" monitor --cycles ""                    # a number: nothing to offer
expect "modbus" "$sim" --mode mo
expect "--steady" "$sim" --ste
expect "--link" "$sim" --li

[[ $failures -eq 0 ]] && echo "completion: all lines complete as expected"
exit $((failures > 0))
