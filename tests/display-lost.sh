#!/usr/bin/env bash
# The display server under the monitor dies: Qt ends the process at once (an X server: exit(1);
# a Wayland compositor: _exit(1) from its reading thread), and what the engine queued for the
# history since its last write must be written first, as a quit writes it. The newest stored
# sample is within a tick of the moment the server was killed. Runs its own server: the second
# argument is Xvfb (on a free display, or on KIVO_TEST_DISPLAY when given) or weston (headless).
set -u
# shellcheck source=tests/monitor-process.sh
. "$(dirname "$0")/monitor-process.sh"
binary=$1 server_program=$2
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill -KILL "$server" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work"
chmod 700 "$work"
display=
case "$(basename "$server_program")" in
  weston)
    export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-kivo-test
    unset DISPLAY
    "$server_program" --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 >/dev/null 2>&1 &
    server=$!
    until [ -S "$work/$WAYLAND_DISPLAY" ] || ! kill -0 "$server" 2>/dev/null; do sleep 0.1; done
    ;;
  *)
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    if [ -n "${KIVO_TEST_DISPLAY:-}" ]; then
      "$server_program" "$KIVO_TEST_DISPLAY" -screen 0 1280x860x24 -nolisten tcp 2>/dev/null &
      server=$!
      display=$KIVO_TEST_DISPLAY
      until [ -e "/tmp/.X11-unix/X${display#:}" ] || ! kill -0 "$server" 2>/dev/null; do sleep 0.1; done
    else
      exec 3>"$work/display"
      "$server_program" -displayfd 3 -screen 0 1280x860x24 -nolisten tcp 2>/dev/null &
      server=$!
      exec 3>&-
      until [ -s "$work/display" ] || ! kill -0 "$server" 2>/dev/null; do sleep 0.1; done
      display=:$(head -n 1 "$work/display")
    fi
    export DISPLAY=$display
    ;;
esac
kill -0 "$server" 2>/dev/null || { echo "$server_program did not start"; exit 1; }
database="$work/history/telemetry.sqlite"
"$binary" -KIVOUITest YES -KIVOInterval 0.5 -KIVODataDir "$work/history" 2>"$work/err" &
pid=$!
wait_until_sampling "$pid" "$database" || {
  kill -KILL "$pid" 2>/dev/null
  cat "$work/err"
  exit 1
}
# The engine writes at its first tick and then every 30 s: these seconds' ticks wait in memory.
first=$(sqlite3 -readonly "$database" "SELECT max(ts) FROM raw" 2>/dev/null)
first=${first:-$(date +%s%3N)}
while (($(date +%s%3N) < first + 5000)); do
  sleep 0.1
done
killed=$(date +%s%3N)
kill -KILL "$server"
wait "$server" 2>/dev/null
server=
# Killed, an X server leaves its lock and socket behind.
[ -z "$display" ] || rm -f "/tmp/.X${display#:}-lock" "/tmp/.X11-unix/X${display#:}"
wait_until_quit "$pid" || {
  echo "kivo-monitor did not end in $quit_limit s after its display server went"
  exit 1
}
wait "$pid"
status=$?
newest=$(sqlite3 "$database" "SELECT coalesce(max(ts), 0) FROM raw WHERE metric = 1")
echo "kivo-monitor exited with $status; newest CPU sample at $newest ms, display killed at $killed ms"
failed=0
[ "$status" -ne 0 ] || { echo "a lost display ended the monitor with status 0"; failed=1; }
# A tick lasts at most a while longer than its half second on a loaded machine.
[ $((killed - newest)) -le 1500 ] || { echo "$((killed - newest)) ms of samples before the kill were lost"; failed=1; }
exit "$failed"
