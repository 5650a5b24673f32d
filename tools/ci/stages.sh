# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by tools/check.sh and .ci/run (sourced, not run): the stages of a
# run with the time each began, and work done side by side in the
# background with its output kept in a log.

stages_started=$(date +%s)

# stage TEXT: a heading with the time since the run began.
stage() {
    echo "== $(date +%H:%M:%S) (+$(( $(date +%s) - stages_started )) s) $*"
}

background_pids=""
background_names=""

# in_background NAME LOG COMMAND...: runs the command with its output in LOG.
in_background() {
    name=$1
    log=$2
    shift 2
    mkdir -p "$(dirname "$log")"
    "$@" >"$log" 2>&1 &
    background_pids="$background_pids $!"
    background_names="$background_names $name:$log"
}

# Waits for everything in_background started; shows the log of each that
# failed and fails if any did.
wait_for_background() {
    failed=0
    set -- $background_names
    for pid in $background_pids; do
        name=${1%%:*}
        log=${1#*:}
        shift
        if wait "$pid"; then
            echo "   $name: done (+$(( $(date +%s) - stages_started )) s; $log)"
        else
            echo "   $name: FAILED; the end of $log:"
            tail -n 80 "$log"
            failed=1
        fi
    done
    background_pids=""
    background_names=""
    return $failed
}

# From this many cores CI runs its two stages side by side.
BESIDE_CORES=8

# How many tests ctest runs at once: most of them wait on a real-time clock,
# a window or a sound server rather than on a core, so twice the cores
# (EARTHGUARD_TEST_JOBS sets it, as CI does when two stages share the cores).
test_jobs() {
    if [ -n "${EARTHGUARD_TEST_JOBS:-}" ]; then
        echo "$EARTHGUARD_TEST_JOBS"
        return
    fi
    jobs=$((2 * $(nproc)))
    [ "$jobs" -ge 4 ] || jobs=4
    echo "$jobs"
}
