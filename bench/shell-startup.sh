#!/usr/bin/env bash
# Time from process start to the first painted main window, and the resident memory of the
# running monitor with its main window, beside the same time for a minimal Qt Widgets window
# (bench/minimal-window) on the same platform, so the ratio to that floor is printed as well as
# the absolute time. Build Release first:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/release kivo-monitor
# Usage: bench/shell-startup.sh [build/release/kivo-monitor] [runs] [history.sqlite]
# The first run creates the history; the later runs start on that existing database. With a
# history file (the 53 MB steady state: KIVO_KEEP_STEADY_STATE=/tmp/steady.sqlite kivo-bench
# --benchmark_filter=BM_StoreOpenSteadyState), every run starts on a fresh copy of it.
# Offscreen unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb DISPLAY=:N measures on an
# X server). The minimal window is the kivo-minimal-window beside the monitor where there is
# one, else it is built here from bench/minimal-window/main.cpp (needs g++ and pkg-config).
set -u
binary=${1:-build/release/kivo-monitor}
runs=${2:-5}
given=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work"
export KIVO_REPORT_FIRST_PAINT=1

minimal=$(dirname "$binary")/kivo-minimal-window
if [ ! -x "$minimal" ]; then
  minimal="$work/kivo-minimal-window"
  # shellcheck disable=SC2046
  if ! c++ -std=c++17 -O2 -fPIC -o "$minimal" "$(dirname "$0")/minimal-window/main.cpp" \
      $(pkg-config --cflags --libs Qt6Widgets); then
    echo "could not build the minimal window; the ratio is left out" >&2
    minimal=""
  fi
fi

# Starts a program and waits for its first paint: $took holds the milliseconds it took (empty
# when none was reported), $pid the running process.
painted_after() {
  local log=$1
  shift
  local start painted
  start=$(date +%s%3N)
  "$@" >/dev/null 2>"$log" &
  pid=$!
  for _ in $(seq 1 500); do
    grep -q '^kivo-first-paint' "$log" && break
    sleep 0.02
  done
  painted=$(sed -n 's/^kivo-first-paint //p' "$log")
  took=""
  [ -n "$painted" ] && took=$((painted - start))
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print (NR % 2) ? v[(NR+1)/2] : int((v[NR/2] + v[NR/2+1]) / 2)}'; }

monitor_times=""
floor_times=""
for run in $(seq 0 "$runs"); do
  if [ -n "$given" ]; then
    mkdir -p "$work/history"
    rm -f "$work/history"/telemetry.sqlite*
    cp "$given" "$work/history/telemetry.sqlite"
  fi
  painted_after "$work/run$run.log" "$binary" -KIVODataDir "$work/history"
  monitor=$took
  sleep 5
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  floor=""
  if [ -n "$minimal" ]; then
    painted_after "$work/floor$run.log" "$minimal"
    floor=$took
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
  fi
  label=$([ "$run" -eq 0 ] && [ -z "$given" ] && echo "first run (new history)" || echo "run $run")
  if [ -n "$monitor" ]; then
    line="$label: first paint after $monitor ms"
    [ -n "$floor" ] && line="$line (minimal window $floor ms, $(awk -v a="$monitor" -v b="$floor" 'BEGIN {printf "%.2f", a / b}')x)"
    echo "$line; resident $((rss / 1024)) MB after 5 s; exit $status"
    # The first run of a new history builds it; the medians are of runs on a history.
    if [ "$run" -gt 0 ] || [ -n "$given" ]; then
      monitor_times="$monitor_times $monitor"
      [ -n "$floor" ] && floor_times="$floor_times $floor"
    fi
  else
    echo "$label: no first paint reported; exit $status"
  fi
done
m=$(echo "$monitor_times" | tr ' ' '\n' | grep . | median)
f=$(echo "$floor_times" | tr ' ' '\n' | grep . | median)
if [ -n "$m" ] && [ -n "$f" ]; then
  echo "median: first paint after $m ms, minimal window $f ms: $(awk -v a="$m" -v b="$f" 'BEGIN {printf "%.2f", a / b}')x the floor"
fi
