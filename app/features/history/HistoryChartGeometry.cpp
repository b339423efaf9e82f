/*
 * Pure helpers for the history chart: they split a series into joined segments, settle the time
 * and value ranges, pick round time ticks aligned to the local calendar, find the point nearest an
 * instant and convert between seconds, values and pixels. x, y and timeAt share the plot rectangle
 * plotRect returns, so a position timeAt reads maps back to the instant x drew there. Values are
 * clamped to ChartGeometry::kValueLimit before they are mapped or reported.
 */
#include "features/history/HistoryChartGeometry.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kivo::HistoryChartGeometry {

namespace {

constexpr double kLimit = ChartGeometry::kValueLimit;

double clean(double value) {
  return std::clamp(value, -kLimit, kLimit);
}

constexpr double kDay = 86400;

QDateTime localTime(double seconds) {
  // Floors first so a fractional instant falls in its own second: -0.5 becomes -1, where a plain
  // cast would give 0.
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds))).toLocalTime();
}

// Local midnights from the first inside the domain: every `days` days since 1 January 1970, or the
// first of every `months` months since January of year 0.
std::vector<double> calendarTicks(ChartRange domain, int days, int months) {
  std::vector<double> ticks;
  const QDate epoch(1970, 1, 1);
  QDate date = localTime(domain.lower).date();
  if (months > 0) {
    date = QDate(date.year(), date.month(), 1);
    while ((date.year() * 12 + date.month() - 1) % months != 0) date = date.addMonths(1);
  } else {
    // Aligns up to a multiple of days since 1970, and a negative remainder (before 1970) moves
    // forward by its size. E.g. days 2 and 1970-01-04, 3 days in with remainder 1, moves to
    // 1970-01-05. The aligned midnight may still lie before domain.lower and is skipped below.
    const qint64 offset = epoch.daysTo(date) % days;
    date = date.addDays(offset == 0 ? 0 : (offset > 0 ? days - offset : -offset));
  }
  // At most 400 candidates and 64 ticks, so a domain far longer than the step still ends.
  for (int guard = 0; guard < 400 && ticks.size() < 64; ++guard) {
    // A midnight the clocks skip has no tick.
    const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
    // The date advances before the checks, so a skipped midnight still moves on to the next.
    date = months > 0 ? date.addMonths(months) : date.addDays(days);
    if (!midnight.isValid() || midnight.time() != QTime(0, 0)) continue;
    const auto tick = static_cast<double>(midnight.toSecsSinceEpoch());
    if (tick > domain.upper) break;
    if (tick >= domain.lower) ticks.push_back(tick);
  }
  return ticks;
}

}  // namespace

std::vector<int> segments(const Series& series) {
  std::vector<int> numbers;
  numbers.reserve(series.points.size());
  int segment = 0;
  for (std::size_t i = 0; i < series.points.size(); ++i) {
    // E.g. step 60: a gap over 2.5 * 60 = 150 seconds starts a segment, so times 0, 60, 120, 300
    // are numbered 0, 0, 0, 1.
    if (i > 0 && series.points[i].time - series.points[i - 1].time > kBreakSteps * series.step) ++segment;
    numbers.push_back(segment);
  }
  return numbers;
}

ChartRange timeDomain(double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to)) return {0, 1};
  ChartRange range{std::min(from, to), std::max(from, to)};
  // E.g. from = to = 100 widens to 99.5 to 100.5.
  if (range.upper - range.lower < 1) {
    const double middle = (range.lower + range.upper) / 2;
    range = {middle - 0.5, middle + 0.5};
  }
  return range;
}

std::optional<ChartRange> valueExtent(const Series& series) {
  bool any = false;
  double low = 0;
  double high = 0;
  for (const SeriesPoint& point : series.points) {
    for (double value : {point.min, point.max, point.avg}) {
      // Non-finite figures are skipped, so a series of only such figures has no extent.
      if (!std::isfinite(value)) continue;
      low = any ? std::min(low, value) : value;
      high = any ? std::max(high, value) : value;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return ChartRange{clean(low), clean(high)};
}

double timeStep(double span, int desired) {
  static constexpr std::array<double, 25> kSteps = {
      1,    2,     5,     10,    15,    30,    60,     120,    300,    600,     900,     1800,   3600,
      7200, 10800, 14400, 21600, 43200, 86400, 172800, 432000, 604800, 1209600, 2592000, 5184000};
  // A zero, negative or NaN span gets the smallest step.
  if (!(span > 0) || !std::isfinite(span)) return kSteps.front();
  double best = kSteps.front();
  double bestMiss = std::numeric_limits<double>::infinity();
  for (double step : kSteps) {
    const double miss = std::abs(span / step - desired);
    // <= lets the later, larger step win a tie. E.g. span 4500 with desired 6: 600 s gives 7.5
    // ticks, a miss of 1.5, while 900 s gives 5, a miss of 1, so 900 is chosen.
    if (miss <= bestMiss) {
      best = step;
      bestMiss = miss;
    }
  }
  return best;
}

std::vector<double> timeTicks(ChartRange domain, int desired) {
  const double step = timeStep(domain.upper - domain.lower, desired);
  // 2592000 rounds to one month and 5184000 to two; steps of whole days go to day-counted
  // midnights.
  if (step >= kMonthStep) return calendarTicks(domain, 0, static_cast<int>(std::lround(step / kMonthStep)));
  if (step >= kDay) return calendarTicks(domain, static_cast<int>(std::lround(step / kDay)), 0);
  std::vector<double> ticks;
  // The UTC offset at the domain's start puts sub-day ticks on local multiples of the step. E.g.
  // offset 3600, step 900, lower 1000: ceil(4600 / 900) * 900 - 3600 = 1800.
  const double offset = localTime(domain.lower).offsetFromUtc();
  double tick = std::ceil((domain.lower + offset) / step) * step - offset;
  for (; tick <= domain.upper && ticks.size() < 64; tick += step) ticks.push_back(tick);
  return ticks;
}

std::optional<std::size_t> nearestPoint(const Series& series, double time) {
  const auto& points = series.points;
  if (points.empty() || !std::isfinite(time)) return std::nullopt;
  // lower_bound needs the points in time order; after is the first point at or past time.
  const auto after = std::lower_bound(points.begin(), points.end(), time,
                                      [](const SeriesPoint& point, double t) { return point.time < t; });
  if (after == points.begin()) return 0;
  if (after == points.end()) return points.size() - 1;
  const auto before = after - 1;
  const auto index = static_cast<std::size_t>(before - points.begin());
  // <= sends a tie to the earlier point.
  return time - before->time <= after->time - time ? index : index + 1;
}

double x(double time, ChartRange domain, const QRectF& plot) {
  const double span = domain.upper - domain.lower;
  if (!(span > 0)) return plot.left();
  // Not clamped to the plot: a time outside the domain lands outside the plot.
  return plot.left() + (clean(time) - domain.lower) / span * plot.width();
}

double y(double value, ChartRange domain, const QRectF& plot) {
  const double span = domain.upper - domain.lower;
  if (!(span > 0)) return plot.center().y();
  // Values beyond the domain are pinned to the plot's bottom or top edge.
  const double fraction = std::clamp((clean(value) - domain.lower) / span, 0.0, 1.0);
  return plot.bottom() - fraction * plot.height();
}

std::optional<double> timeAt(double position, ChartRange domain, const QRectF& plot) {
  if (!std::isfinite(position) || position < plot.left() || position > plot.right() || plot.width() <= 0) {
    return std::nullopt;
  }
  // The inverse of x for positions on the plot.
  return domain.lower + (position - plot.left()) / plot.width() * (domain.upper - domain.lower);
}

QRectF plotRect(const QRectF& canvas, double labelWidth, double textScale) {
  // A bad scale falls back to 1 and a negative label width to 0; width and height never drop below
  // one pixel. E.g. canvas 400 × 230 at the origin, labels 40, scale 1: left 46, top 12, size 346
  // × 198.
  const double scale = std::isfinite(textScale) && textScale > 0 ? textScale : 1;
  const double left = canvas.left() + std::max(labelWidth, 0.0) + kLabelGap;
  const double top = canvas.top() + kTopMargin * scale;
  return {left, top, std::max(canvas.right() - kRightMargin - left, 1.0),
          std::max(canvas.bottom() - kBottomMargin * scale - top, 1.0)};
}

}  // namespace kivo::HistoryChartGeometry
