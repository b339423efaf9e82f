#include "reporting/ReportGaps.h"

#include "storage/SeriesMath.h"

#include <algorithm>
#include <cmath>

namespace kivo::ReportGaps {

std::vector<SeriesGap> holes(const Series& fine, double to) {
  if (!(fine.step > 0) || !std::isfinite(fine.step) || !std::isfinite(to)) return {};
  double tolerance = 1;
  if (fine.tier == StoreTier::raw) {
    tolerance = 2.5;
    std::vector<double> spacings;
    spacings.reserve(fine.points.size());
    for (std::size_t i = 1; i < fine.points.size(); ++i)
      spacings.push_back(fine.points[i].time - fine.points[i - 1].time);
    if (!spacings.empty()) {
      const auto usual = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() * 9 / 10);
      std::nth_element(spacings.begin(), usual, spacings.end());
      tolerance = std::max(tolerance, 1.5 * *usual / fine.step);
    }
  }
  const double from = fine.start > 0 ? fine.start : (fine.points.empty() ? to : fine.points.front().time);
  return SeriesMath::gaps(fine.points, from, to, fine.step, tolerance);
}

}  // namespace kivo::ReportGaps
