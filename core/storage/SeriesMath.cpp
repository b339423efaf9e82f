/*
 * Chooses the store tier and bucket width for a chart's range and finds the stretches its buckets
 * leave empty. tier and step depend only on their arguments; gaps expects points ascending by time
 * at bucket starts, as Series holds them; beginsLate reads a finished Series.
 */
#include "storage/SeriesMath.h"

#include <algorithm>
#include <cmath>

namespace kivo::SeriesMath {

StoreTier tier(double from, double to, double now, const RetentionPolicy& retention) {
  const double span = to - from;
  // With raw retention 21600, a one-hour range ending now is raw; a three-hour one goes on to the
  // minute test.
  if (span <= 7200 && from >= now - retention.raw) return StoreTier::raw;
  if (span <= 604800 && from >= now - retention.minute) return StoreTier::minute;
  return StoreTier::hour;
}

double step(double span, StoreTier tier, int maxPoints, double rawInterval) {
  double base = StoreTiers::step(tier);
  // A NaN, infinite or sub-second interval falls back to 1.
  if (tier == StoreTier::raw) base = (std::isfinite(rawInterval) && rawInterval > 1) ? rawInterval : 1;
  const double per = span / static_cast<double>(std::max(maxPoints, 1));
  // Raw interval 2, span 7200, 600 points: per is 12, step 2 × 6 = 12; per 13 gives 2 × ceil(6.5)
  // = 14.
  if (std::isfinite(per) && base < per) return base * std::ceil(per / base);
  return base;
}

std::vector<SeriesGap> gaps(std::span<const SeriesPoint> points, double from, double to, double step,
                            double tolerance) {
  std::vector<SeriesGap> result;
  if (!(step > 0) || !std::isfinite(step)) return result;
  // A range that starts after its end (say, one starting after now) has nothing to report.
  auto add = [&result](double start, double end) {
    if (end > start) result.push_back({start, end});
  };
  if (points.empty()) {
    add(from, to);
    return result;
  }
  // Step 60 with tolerance 2.5 gives a limit of 150: points at 0 and 180 differ by 180, so the gap
  // is 60 to 180.
  const double limit = tolerance * step;
  if (points.front().time - from > limit) add(from, points.front().time);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The gap opens a step after the earlier point because that point's bucket covers up to there.
    if (points[i].time - points[i - 1].time > limit) add(points[i - 1].time + step, points[i].time);
  }
  const double afterLast = points.back().time + step;
  if (to - afterLast > limit) add(afterLast, to);
  return result;
}

bool beginsLate(const Series& series) {
  if (series.points.empty()) return !series.gaps.empty();
  // A start of 0 (unknown) is never late; start 1000, step 60 and a first point at 1070 is late,
  // since 1070 > 1060.
  return series.start > 0 && series.points.front().time > series.start + series.step;
}

}  // namespace kivo::SeriesMath
