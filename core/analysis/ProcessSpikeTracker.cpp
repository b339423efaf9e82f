/*
 * Tracks runs of samples in which a pid's CPU share meets the threshold, and reports each run only
 * once the pid drops out of a sample by falling below the threshold, vanishing or losing its
 * reading. Each update call first extends or starts runs from the records, then closes every run
 * whose pid was not high, so calls must come in sample order with a forward-moving monotonic now.
 */
#include "analysis/ProcessSpikeTracker.h"

#include <algorithm>
#include <cmath>

namespace kivo {

ProcessSpikeTracker::ProcessSpikeTracker(double threshold, double minDuration)
    : threshold_(threshold), minDuration_(minDuration) {}

std::vector<ProcessSpikeTracker::Spike> ProcessSpikeTracker::update(std::span<const ProcessRecord> records,
                                                                    const QDateTime& date, double now) {
  std::vector<Spike> spikes;
  if (!date.isValid() || !std::isfinite(now)) return spikes;
  const bool canBeHigh = std::isfinite(threshold_);

  // Only pids high in this very sample keep their runs open; entries left from the last call would
  // keep ended runs alive.
  seen_.clear();
  for (const ProcessRecord& record : records) {
    if (!canBeHigh || !record.cpuPercent) continue;
    const double share = *record.cpuPercent;
    if (!(share >= threshold_)) continue;  // NaN is never high
    seen_.insert(record.pid);
    const auto it = runs_.find(record.pid);
    if (it != runs_.end() && it->second.name == record.name) {
      it->second.last = now;
      it->second.peak = std::max(it->second.peak, share);
    } else {
      // A reused pid starts over; the other process's run is dropped unreported.
      runs_[record.pid] = Run{record.name, date, now, now, share};
    }
  }

  const bool canReport = std::isfinite(minDuration_);
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (seen_.contains(it->first)) {
      ++it;
      continue;
    }
    const Run& run = it->second;
    // The monotonic clock never steps back; a run cannot last less than nothing.
    const double duration = std::max(run.last - run.start, 0.0);
    if (canReport && minDuration_ <= duration) {
      spikes.push_back(Spike{run.name, it->first, run.date, duration, run.peak});
    }
    it = runs_.erase(it);
  }
  // Ties on the start date fall back to pid, so the order does not depend on the unordered map's
  // iteration.
  std::sort(spikes.begin(), spikes.end(), [](const Spike& a, const Spike& b) {
    return a.start != b.start ? a.start < b.start : a.pid < b.pid;
  });
  return spikes;
}

}  // namespace kivo
