#pragma once

#include "storage/Series.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kivo::FreeSpaceTrend {

// Where free space heads: the fall since space was last freed, or across small frees when the fall
// went on at the same rate, or the net fall across clean-ups that recur about daily.
struct Trend {
  double start = 0;        // seconds since 1970: where the fitted history begins
  double end = 0;          // where it ends (never after now)
  double current = 0;      // the newest row's average free bytes
  double bytesPerDay = 0;  // positive: falling
  double date = 0;         // when nothing is left, counted from now
  std::int64_t samples = 0;
  // Space freed again and again inside the span (about a day apart): the rate is then the net fall
  // across them. 0 otherwise.
  std::int64_t cleanups = 0;
};

struct Inputs {
  const Series* hours = nullptr;  // hour rows of free space, ascending
  // Finer rows (one series per hour, e.g. the minute rows) of hours whose level rose; they say where
  // in the hour space was freed. An hour holding a rise without them is left out.
  std::span<const Series> finer;
  std::optional<double> firstSample;  // the first reading inside the first hour row
  std::optional<double> lastSample;   // the newest reading; absent: the newest row's end
  double now = 0;
  double minSpan = 21600;  // the rows used must span this long (bucket starts)
};

// Absent when no fall of at least three rows spanning minSpan is found, or when the volume has had
// no reading in the last hour.
std::optional<Trend> find(const Inputs& inputs);

// The hour rows whose finer rows are worth reading: the level rose above the previous row's low
// somewhere in them. Bucket starts, ascending.
std::vector<double> hoursToRefine(const Series& hours);

// A spread of values that a few outliers do not widen: the interquartile range scaled to a normal
// deviation; 0 below four values.
double robustSpread(std::vector<double> values);

}  // namespace kivo::FreeSpaceTrend
