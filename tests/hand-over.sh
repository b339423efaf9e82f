#!/usr/bin/env bash
# A second launch on a running history, as a user types it: it says on standard output that the
# running window came forward, names on standard error the options it could not pass on, and
# exits 0 while the first keeps running. Needs a session bus (with-private-bus.sh). Given an Xvfb
# (second argument), the same over two X displays on the one bus, as a local and a remote desktop
# of one user: a launch on the other display is told where the monitor runs, and nothing claims
# a window it cannot see (KIVO_TEST_DISPLAYS="A B" names the displays, else free ones are taken).
set -u
# shellcheck source=tests/monitor-process.sh
. "$(dirname "$0")/monitor-process.sh"
binary=$1 xvfb=${2:-}
work=$(mktemp -d)
servers=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  local server
  for server in "${servers[@]}"; do { kill -TERM "$server" && wait "$server"; } 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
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
[ -n "$xvfb" ] || exit "$failed"

# start_x NAME [DISPLAY]: an Xvfb on DISPLAY, or on a free display; its name goes into NAME.
start_x() {
  local out="$work/$1" display=${2:-}
  if [ -n "$display" ]; then
    "$xvfb" "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
    servers+=($!)
    until [ -e "/tmp/.X11-unix/X${display#:}" ] || ! kill -0 "$!" 2>/dev/null; do sleep 0.1; done
    echo "$display" >"$out"
  else
    "$xvfb" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out.fd" 2>/dev/null &
    servers+=($!)
    until [ -s "$out.fd" ] || ! kill -0 "$!" 2>/dev/null; do sleep 0.1; done
    echo ":$(head -n 1 "$out.fd")" >"$out"
  fi
}
read -r -a named <<<"${KIVO_TEST_DISPLAYS:-}"
start_x first "${named[0]:-}"
start_x second "${named[1]:-}"
first=$(cat "$work/first") second=$(cat "$work/second")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
DISPLAY=$first "$binary" -KIVODataDir "$work/x-history" 2>/dev/null &
pid=$!
wait_until_sampling "$pid" "$work/x-history/telemetry.sqlite" || {
  kill -KILL "$pid" 2>/dev/null
  exit 1
}
DISPLAY=$second "$binary" -KIVODataDir "$work/x-history" -KIVOSection processes >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || { echo "a launch on $second exited with $status"; failed=1; }
[ ! -s "$work/out" ] || { echo "a launch on $second said on standard output: $(cat "$work/out")"; failed=1; }
expected_err="KIVO Monitor is already running on display $first; its window cannot be shown on display $second."
[ "$(cat "$work/err")" = "$expected_err" ] || { echo "a launch on $second said: $(cat "$work/err")"; failed=1; }
if command -v xwininfo >/dev/null && ! xwininfo -display "$second" -root -children | grep -q '^ *0 children'; then
  echo "a window appeared on $second: $(xwininfo -display "$second" -root -children)"
  failed=1
fi
DISPLAY=$first "$binary" -KIVODataDir "$work/x-history" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 0 ] || [ "$(cat "$work/out")" != "$expected_out" ]; then
  echo "a launch on $first: status $status, said: $(cat "$work/out" "$work/err")"
  failed=1
fi
kill -0 "$pid" 2>/dev/null || { echo "the instance on $first ended"; failed=1; }
kill -TERM "$pid"
wait_until_quit "$pid" || failed=1
exit "$failed"
