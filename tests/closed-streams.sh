#!/usr/bin/env bash
# Started with standard input, output and error closed, the monitor puts /dev/null there before
# it opens anything: otherwise the X connection (or the history) takes descriptor 2 and the first
# warning, here about a setting that is not valid, goes into it and freezes the window. With a
# second argument "xcb" it runs on the X server it is given (the ctest entry's Xvfb), else on the
# offscreen platform.
set -u
# shellcheck source=tests/monitor-process.sh
. "$(dirname "$0")/monitor-process.sh"
binary=$1 platform=${2:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work"
export QT_QPA_PLATFORM=$platform
mkdir -p "$work/config/kivo-monitor"
echo '{"showMenuBar": "maybe"}' >"$work/config/kivo-monitor/settings.json"
database="$work/history/telemetry.sqlite"
sh -c 'exec "$0" -KIVODataDir "$1" <&- >&- 2>&-' "$binary" "$work/history" &
pid=$!
wait_until_sampling "$pid" "$database" || {
  kill -KILL "$pid" 2>/dev/null
  exit 1
}
failed=0
for fd in 0 1 2; do
  target=$(readlink "/proc/$pid/fd/$fd")
  if [ "$target" != /dev/null ]; then
    echo "descriptor $fd is $target, not /dev/null"
    failed=1
  fi
done
kill -TERM "$pid"
wait_until_quit "$pid" || {
  echo "kivo-monitor did not quit on SIGTERM in $quit_limit s"
  exit 1
}
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "kivo-monitor exited with $status"; exit 1; }
exit "$failed"
