#!/usr/bin/env bash
# The monitor's command line as a user meets it, without a display: help and version answer on
# standard output, a wrong option is one line on standard error with status 2, a start without
# a display says how to run headless, a display named but without a server is one line with
# status 1, and none of them starts the monitor (no settings or history folder appears). Then the open-file limit: one too low to run is said at start; a
# soft limit below what the hard limit allows is raised. Last, Qt's own option written with "=".
set -u
# shellcheck source=tests/monitor-process.sh
. "$(dirname "$0")/monitor-process.sh"
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0

# expect STATUS STDOUT-PATTERN STDERR-PATTERN ARGUMENTS...: an empty pattern means no output.
expect() {
  local status=$1 out=$2 err=$3
  shift 3
  "$binary" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local lines
  lines=$(wc -l <"$work/err")
  if [ "$got" -ne "$status" ]; then
    echo "FAIL [$*]: status $got, expected $status"
    failed=1
  fi
  if { [ -z "$out" ] && [ -s "$work/out" ]; } || { [ -n "$out" ] && ! grep -qE "$out" "$work/out"; }; then
    echo "FAIL [$*]: standard output was: $(head -c 300 "$work/out")"
    failed=1
  fi
  if { [ -z "$err" ] && [ -s "$work/err" ]; } || { [ -n "$err" ] && { ! grep -qE "$err" "$work/err" || [ "$lines" -ne 1 ]; }; }; then
    echo "FAIL [$*]: standard error was: $(cat "$work/err")"
    failed=1
  fi
}

expect 0 '^Usage: kivo-monitor \[options\]' '' --help
expect 0 '^Usage: kivo-monitor \[options\]' '' -h
expect 0 '^KIVO Monitor [0-9]+\.[0-9]+' '' --version
expect 0 '^KIVO Monitor [0-9]+\.[0-9]+' '' -v
expect 2 '' "^kivo-monitor: Unknown option 'bogus'" --bogus
expect 2 '' "^kivo-monitor: Missing value after '-KIVODataDir'" -KIVODataDir
expect 2 '' "^kivo-monitor: Unexpected argument 'stray'" stray
expect 2 '' "^kivo-monitor: Empty value after '-KIVODataDir'" -KIVODataDir ""
expect 1 '' 'QT_QPA_PLATFORM=offscreen kivo-monitor' -KIVODataDir "$work/history"
# A display that is named but has no server behind it: one line and status 1, not Qt's abort.
free=200
while [ -e "/tmp/.X$free-lock" ] || [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done
DISPLAY=":$free" expect 1 '' "^kivo-monitor: cannot connect to display :$free;" -KIVODataDir "$work/history"
# A Wayland socket left behind by a session that ended (a stale variable after ssh or sudo).
mkdir -p "$work/runtime"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/runtime/wayland-gone"
XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-gone \
  expect 1 '' "^kivo-monitor: cannot connect to the Wayland display wayland-gone nor to an X display" \
  -KIVODataDir "$work/history"
rm -rf "$work/runtime"
if [ -e "$work/config" ] || [ -e "$work/data" ] || [ -e "$work/history" ]; then
  echo "FAIL: a run that should not start made $(ls -d "$work"/config "$work"/data "$work"/history 2>/dev/null)"
  failed=1
fi

# A limit the monitor cannot raise far enough: said at start, status 1.
(
  ulimit -n 32
  QT_QPA_PLATFORM=offscreen exec "$binary" -KIVODataDir "$work/history" >"$work/out" 2>"$work/err"
)
status=$?
if [ "$status" -ne 1 ] || ! grep -q 'ulimit -n' "$work/err"; then
  echo "FAIL: with ulimit -n 32: status $status, standard error: $(cat "$work/err")"
  failed=1
fi

# A low soft limit under a higher hard one is raised, and the monitor runs.
hard=$(ulimit -Hn)
if [ "$hard" = unlimited ] || [ "$hard" -ge 256 ]; then
  (
    ulimit -Sn 32
    QT_QPA_PLATFORM=offscreen exec "$binary" -KIVOUITest YES -KIVOInterval 0.5 -KIVODataDir "$work/raised" 2>"$work/err"
  ) &
  pid=$!
  if wait_until_sampling "$pid" "$work/raised/telemetry.sqlite"; then
    soft=$(awk '/^Max open files/ { print $4 }' "/proc/$pid/limits")
    if [ "$soft" != unlimited ] && [ "$soft" -le 32 ]; then
      echo "FAIL: the soft limit of open files stayed at $soft"
      failed=1
    fi
  else
    echo "FAIL: with a soft limit of 32 under a hard limit of $hard: $(cat "$work/err")"
    failed=1
  fi
  kill -TERM "$pid" 2>/dev/null
  wait_until_quit "$pid" || failed=1
fi

# Qt's own option written with "=", as the launch options may be: Qt still gets the platform
# named, so without a display the monitor runs rather than Qt aborting.
"$binary" -platform=offscreen -KIVOUITest YES -KIVOInterval 0.5 -KIVODataDir "$work/qt-option" 2>"$work/err" &
pid=$!
if ! wait_until_sampling "$pid" "$work/qt-option/telemetry.sqlite"; then
  echo "FAIL: with -platform=offscreen: $(head -c 300 "$work/err")"
  failed=1
fi
kill -TERM "$pid" 2>/dev/null
wait_until_quit "$pid" || failed=1

[ "$failed" -eq 0 ] && echo "command line: every case as expected"
exit "$failed"
