#!/usr/bin/env bash
# A second launch on a running history, as a user types it: it says on standard output that the
# running window came forward, names on standard error the options it could not pass on, and
# exits 0 while the first keeps running. Needs a session bus (with-private-bus.sh).
set -u
# shellcheck source=tests/monitor-process.sh
. "$(dirname "$0")/monitor-process.sh"
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work"
"$binary" -KIVODataDir "$work/history" 2>/dev/null &
pid=$!
wait_until_sampling "$pid" "$work/history/telemetry.sqlite" || {
  kill -KILL "$pid" 2>/dev/null
  exit 1
}
failed=0
"$binary" -KIVODataDir "$work/history" -KIVOSection processes -showMenuBar NO >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { echo "the second launch exited with $status"; failed=1; }
expected_out="KIVO Monitor is already running; brought its window forward."
[ "$(cat "$work/out")" = "$expected_out" ] || { echo "standard output: $(cat "$work/out")"; failed=1; }
expected_err="Not passed on to the running KIVO Monitor, as they apply only when it starts: -showMenuBar."
[ "$(cat "$work/err")" = "$expected_err" ] || { echo "standard error: $(cat "$work/err")"; failed=1; }
kill -0 "$pid" 2>/dev/null || { echo "the first instance ended"; failed=1; }
kill -TERM "$pid"
wait_until_quit "$pid" || failed=1
exit "$failed"
