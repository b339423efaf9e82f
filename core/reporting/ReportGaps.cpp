/*
 * Finds and combines time stretches without samples or with the computer asleep, for report
 * coverage. holes derives the gaps of one series, with a tolerance that depends on its tier.
 * asleep pairs sleep and wake events into stretches. isSleep and sleptThrough weigh a hole against
 * those stretches. shared intersects the hole lists of several series, which yields the time
 * nothing was recorded.
 */
#include "reporting/ReportGaps.h"

#include "storage/SeriesMath.h"
#include "storage/StoreTime.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kivo::ReportGaps {

std::vector<SeriesGap> holes(const Series& fine, double to) {
  if (!(fine.step > 0) || !std::isfinite(fine.step) || !std::isfinite(to)) return {};
  // Tolerance is counted in steps. On minute and hour tiers, one empty bucket is enough to make a
  // hole.
  double tolerance = 1;
  if (fine.tier == StoreTier::raw) {
    tolerance = 2.5;
    std::vector<double> spacings;
    spacings.reserve(fine.points.size());
    for (std::size_t i = 1; i < fine.points.size(); ++i)
      spacings.push_back(fine.points[i].time - fine.points[i - 1].time);
    if (!spacings.empty()) {
      // This index is the 90th-percentile spacing: for 100 spacings, index 90 is the tenth
      // longest. With a 1 s step and a usual spacing of 4 s, the tolerance becomes max(2.5, 6) = 6
      // steps.
      const auto usual = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() * 9 / 10);
      std::nth_element(spacings.begin(), usual, spacings.end());
      tolerance = std::max(tolerance, 1.5 * *usual / fine.step);
    }
  }
  // The history starts at the series' start if it has one, else at its first point. With neither,
  // it starts at `to`, which leaves nothing to search.
  const double from = fine.start > 0 ? fine.start : (fine.points.empty() ? to : fine.points.front().time);
  return SeriesMath::gaps(fine.points, from, to, fine.step, tolerance);
}

std::vector<SeriesGap> asleep(const std::vector<StoredEvent>& events) {
  std::vector<std::pair<double, bool>> changes;  // time, fell asleep
  for (const StoredEvent& e : events) {
    if (e.kind != EventKind::system) continue;
    const bool sleep = e.code == QLatin1String("system.sleep");
    if (!sleep && e.code != QLatin1String("system.wake")) continue;
    const double at = StoreTime::seconds(e.date);
    if (std::isfinite(at)) changes.emplace_back(at, sleep);
  }
  // A stable sort keeps the input order of events that share a time stamp.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SeriesGap> stretches;
  std::optional<double> fell;
  for (const auto& [at, sleep] : changes) {
    if (sleep) {
      // A second sleep before a wake (a wake not recorded) starts the stretch again.
      fell = at;
    } else if (fell) {
      // A wake with no sleep before it is skipped, and a wake at the very moment of the sleep
      // gives no stretch.
      if (at > *fell) stretches.push_back({*fell, at});
      fell.reset();
    }
  }
  return stretches;
}

bool isSleep(const SeriesGap& hole, const std::vector<SeriesGap>& asleep) {
  if (!(hole.end > hole.start)) return false;
  double within = 0;
  for (const SeriesGap& stretch : asleep)
    within += std::max(0.0, std::min(hole.end, stretch.end) - std::max(hole.start, stretch.start));
  // Example: a hole from 100 to 200 and a stretch from 150 to 300 overlap by 50, and 50 * 2 >=
  // 100, so the hole counts as sleep.
  return within * 2 >= hole.duration();
}

double sleptThrough(const SeriesGap& hole, const std::vector<SeriesGap>& asleep, double from, double to) {
  double slept = 0;
  for (const SeriesGap& stretch : asleep) {
    if (stretch.end <= hole.start || stretch.start >= hole.end) continue;
    // Each meeting stretch is clipped to [from, to) rather than to the hole. A hole from 100 to
    // 160 with sleep from 110 to 150 gives 40 s.
    slept += std::max(0.0, std::min(stretch.end, to) - std::max(stretch.start, from));
  }
  return slept;
}

std::vector<SeriesGap> shared(const std::vector<std::vector<SeriesGap>>& lists, double from, double to) {
  if (lists.empty() || !(to > from)) return {};
  std::vector<SeriesGap> common{{from, to}};
  for (const std::vector<SeriesGap>& list : lists) {
    std::vector<SeriesGap> next;
    for (const SeriesGap& a : common) {
      for (const SeriesGap& b : list) {
        const double start = std::max(a.start, b.start);
        const double end = std::min(a.end, b.end);
        // Each stretch in common is cut by each stretch in the list. [0,100] against
        // {[10,20],[50,70]} leaves both of the list's stretches, and the sort then orders them by
        // start.
        if (end > start) next.push_back({start, end});
      }
    }
    std::sort(next.begin(), next.end(),
              [](const SeriesGap& a, const SeriesGap& b) { return a.start < b.start; });
    common = std::move(next);
    if (common.empty()) break;
  }
  return common;
}

}  // namespace kivo::ReportGaps
