#include "analysis/FreeSpaceTrend.h"

#include "analysis/Detectors.h"

#include <algorithm>
#include <cmath>

namespace kivo::FreeSpaceTrend {

namespace {

// Below this a rise is rounding and block accounting, not space freed.
constexpr double kLeast = 1048576;
// Two stretches fall at the same rate when their rates differ by less than this share, beyond noise.
constexpr double kSameRate = 0.1;
constexpr double kDay = 86400;
// How far from a whole day apart two clean-ups may come and still be the same daily habit.
constexpr double kDayLeeway = 4 * 3600;

// A row of free space, or part of one split where space was freed inside it.
struct Piece {
  double time = 0;    // bucket start (the span of the rows used is measured on these)
  double start = 0;   // its first reading
  double end = 0;     // its last reading's bucket end, never after now
  double center = 0;  // the middle of the readings it holds: where its average stands
  double avg = 0;
  double max = 0;
  std::int64_t count = 0;
  bool checked = false;  // finer rows said where in it space was freed, or that it was not
};

using Stretch = std::vector<Piece>;

double middle(std::vector<double> values) {
  return Detectors::median(values).value_or(0);
}

std::vector<double> steps(std::span<const Piece> pieces) {
  std::vector<double> out;
  for (std::size_t i = 1; i < pieces.size(); ++i) out.push_back(pieces[i].avg - pieces[i - 1].avg);
  return out;
}

// The largest rise between neighbours that stands out of the noise of the neighbours' own
// changes; 0 when none does.
template <typename Row>
std::size_t largestRise(std::span<const Row> rows) {
  std::vector<double> changes;
  for (std::size_t i = 1; i < rows.size(); ++i) changes.push_back(rows[i].avg - rows[i - 1].avg);
  if (changes.empty()) return 0;
  const double usual = middle(changes);
  const double cut = std::max(3 * robustSpread(changes), kLeast);
  std::size_t best = 0;
  double bestExcess = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double change = changes[i - 1];
    const double excess = change - usual;
    if (change > 0 && excess > cut && excess > bestExcess) {
      best = i;
      bestExcess = excess;
    }
  }
  return best;
}

Piece merged(std::span<const SeriesPoint> rows, double step, double now) {
  Piece piece;
  piece.time = piece.start = rows.front().time;
  piece.end = std::max(std::min(rows.back().time + step, now), piece.start);
  piece.max = rows.front().max;
  piece.checked = true;
  double weights = 0;
  double sum = 0;
  double centers = 0;
  for (const SeriesPoint& row : rows) {
    const double weight = static_cast<double>(std::max<std::int64_t>(row.count, 1));
    weights += weight;
    sum += weight * row.avg;
    centers += weight * (row.time + step / 2);
    piece.max = std::max(piece.max, row.max);
    piece.count += row.count;
  }
  piece.avg = sum / weights;
  piece.center = centers / weights;
  return piece;
}

const Series* finerRows(std::span<const Series> finer, double hour, double step) {
  for (const Series& s : finer) {
    if (!s.points.empty() && s.points.front().time >= hour && s.points.front().time < hour + step) return &s;
  }
  return nullptr;
}

// The hour rows as pieces; an hour whose finer rows show space freed inside it becomes two.
std::vector<Piece> pieces(const Inputs& in) {
  const Series& hours = *in.hours;
  std::vector<Piece> out;
  out.reserve(hours.points.size() + in.finer.size());
  for (std::size_t i = 0; i < hours.points.size(); ++i) {
    const SeriesPoint& row = hours.points[i];
    Piece whole;
    whole.time = whole.start = row.time;
    if (i == 0 && in.firstSample && *in.firstSample >= row.time && *in.firstSample < row.time + hours.step)
      whole.start = *in.firstSample;
    whole.end = std::max(std::min(row.time + hours.step, in.now), row.time);
    // A row holds readings from its first to its last: the newest one only part of its hour, the
    // first one from the history's start. Its average stands in their middle, not its bucket's.
    double last = row.time + hours.step;
    if (i + 1 == hours.points.size() && in.lastSample && *in.lastSample >= row.time && *in.lastSample < last)
      last = *in.lastSample;
    whole.center = (whole.start + last) / 2;
    whole.avg = row.avg;
    whole.max = row.max;
    whole.count = row.count;
    if (const Series* finer = finerRows(in.finer, row.time, hours.step)) {
      const std::span<const SeriesPoint> rows = finer->points;
      const std::size_t rise = largestRise(rows);
      if (rise > 0) {
        out.push_back(merged(rows.first(rise), finer->step, in.now));
        out.push_back(merged(rows.subspan(rise), finer->step, in.now));
        if (i == 0) out[out.size() - 2].start = std::max(out[out.size() - 2].start, whole.start);
        continue;
      }
      whole.checked = true;
    }
    out.push_back(whole);
  }
  return out;
}

// Cuts the pieces at every rise that stands out of the noise of its own stretch: the largest
// first, then within each side with that side's own noise, so a rise elsewhere widens nothing.
void cut(std::span<const Piece> all, std::size_t from, std::size_t to, std::vector<std::size_t>& cuts) {
  if (to - from < 2) return;
  const std::size_t rise = largestRise(all.subspan(from, to - from));
  if (rise == 0) return;
  cut(all, from, from + rise, cuts);
  cuts.push_back(from + rise);
  cut(all, from + rise, to, cuts);
}

struct Sums {
  double sxx = 0;
  double sxy = 0;
};

// Spread of time and covariance of a stretch around its own means.
Sums sums(std::span<const Piece> stretch) {
  Sums s;
  if (stretch.empty()) return s;
  double mt = 0;
  double mv = 0;
  for (const Piece& p : stretch) {
    mt += p.center;
    mv += p.avg;
  }
  mt /= static_cast<double>(stretch.size());
  mv /= static_cast<double>(stretch.size());
  for (const Piece& p : stretch) {
    s.sxx += (p.center - mt) * (p.center - mt);
    s.sxy += (p.center - mt) * (p.avg - mv);
  }
  return s;
}

// A clean-up recurs when another comes about a day, or two, after or before it.
bool recurs(std::span<const double> times, std::size_t k) {
  const auto dayApart = [](double gap) {
    const double days = std::round(gap / kDay);
    return (days == 1 || days == 2) && std::fabs(gap - days * kDay) <= kDayLeeway;
  };
  return (k > 0 && dayApart(times[k] - times[k - 1])) ||
         (k + 1 < times.size() && dayApart(times[k + 1] - times[k]));
}

// Absent when no clean-up recurs since the last one-off free; otherwise the net fall across them,
// or no trend when there is none.
std::optional<std::optional<Trend>> netFall(std::span<const Piece> all, const std::vector<bool>& left,
                                            std::span<const std::size_t> cuts, const Inputs& in) {
  // Frees within a few hours of each other are one clean-up (one that freed in steps, or a free
  // that fell across the edge of a minute row): its first cut and that cut's time.
  std::vector<std::size_t> firsts;
  std::vector<double> times;
  for (const std::size_t c : cuts) {
    if (times.empty() || all[c].start - all[firsts.back()].start > kDayLeeway) {
      firsts.push_back(c);
      times.push_back(all[c].start);
    }
  }
  // A one-off free still starts a new stretch; the recurring ones after it do not.
  std::size_t from = 0;
  std::int64_t cleanups = 0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (recurs(times, k)) {
      ++cleanups;
    } else {
      from = firsts[k];
      cleanups = 0;
    }
  }
  if (cleanups < 2) return std::nullopt;
  const std::optional<Trend> none;
  std::vector<Piece> stretch;
  for (std::size_t i = from; i < all.size(); ++i)
    if (!left[i]) stretch.push_back(all[i]);
  if (stretch.size() < 3) return none;
  const Piece& oldest = stretch.front();
  const Piece& last = stretch.back();
  if (last.time - oldest.time < in.minSpan) return none;

  // The mean level of the first day against that of the last: whole days hold the same share of
  // each day's fill and clean-up, so their difference is the net fall. A shorter history is fitted
  // with a straight line through all of it.
  double slope = 0;
  if (last.end - oldest.start >= kDay + in.minSpan) {
    struct Mean {
      double weight = 0;
      double time = 0;
      double level = 0;
    } first, latest;
    for (const Piece& p : stretch) {
      const double w = static_cast<double>(std::max<std::int64_t>(p.count, 1));
      if (p.center < oldest.start + kDay)
        first = {first.weight + w, first.time + w * p.center, first.level + w * p.avg};
      if (p.center > last.end - kDay)
        latest = {latest.weight + w, latest.time + w * p.center, latest.level + w * p.avg};
    }
    const double span = latest.time / latest.weight - first.time / first.weight;
    if (!(span > 0)) return none;
    slope = (latest.level / latest.weight - first.level / first.weight) / span;
  } else {
    const Sums s = sums(stretch);
    if (!(s.sxx > 0)) return none;
    slope = s.sxy / s.sxx;
  }
  if (!(slope < 0)) return none;
  const double seconds = last.avg / -slope;
  if (!std::isfinite(seconds) || !(seconds > 0)) return none;
  Trend trend;
  trend.start = oldest.start;
  trend.end = std::min(last.end, in.now);
  trend.current = last.avg;
  trend.bytesPerDay = -slope * kDay;
  trend.date = in.now + seconds;
  for (const Piece& p : stretch) trend.samples += p.count;
  trend.cleanups = cleanups;
  return std::optional<Trend>(trend);
}

}  // namespace

double robustSpread(std::vector<double> values) {
  std::erase_if(values, [](double v) { return !std::isfinite(v); });
  if (values.size() < 4) return 0;
  std::sort(values.begin(), values.end());
  const auto quantile = [&](double q) {
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
  };
  return (quantile(0.75) - quantile(0.25)) / 1.349;
}

std::vector<double> hoursToRefine(const Series& hours) {
  std::vector<double> out;
  for (std::size_t i = 1; i < hours.points.size(); ++i) {
    if (hours.points[i].max > hours.points[i - 1].min) out.push_back(hours.points[i].time);
  }
  return out;
}

std::optional<Trend> find(const Inputs& in) {
  if (!in.hours || in.hours->points.empty() || !std::isfinite(in.now) || !std::isfinite(in.minSpan))
    return std::nullopt;
  // A volume that stopped answering (unmounted, gone) has no current level to project from.
  const double newest = in.lastSample.value_or(in.hours->points.back().time + in.hours->step);
  if (!(newest >= in.now - 3600)) return std::nullopt;

  const std::vector<Piece> all = pieces(in);
  std::vector<std::size_t> cuts;
  cut(all, 0, all.size(), cuts);

  // An hour row that holds a rise without finer rows mixes both levels: its high lies far above
  // its average, further than the other rows' do. It is left out.
  std::vector<bool> left(all.size(), false);
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const std::size_t c = cuts[k];
    const double rise = all[c].avg - all[c - 1].avg;
    const std::size_t from = k == 0 ? 0 : cuts[k - 1];
    const std::size_t to = k + 1 < cuts.size() ? cuts[k + 1] : all.size();
    std::vector<double> highs;
    for (std::size_t i = from; i < to; ++i) highs.push_back(all[i].max - all[i].avg);
    const double usual = middle(highs);
    for (const std::size_t i : {c - 1, c}) {
      if (!all[i].checked && all[i].max - all[i].avg - usual > rise / 20) left[i] = true;
    }
  }
  std::vector<Stretch> stretches(1);
  for (std::size_t i = 0, k = 0; i < all.size(); ++i) {
    if (k < cuts.size() && cuts[k] == i) {
      stretches.emplace_back();
      ++k;
    }
    if (!left[i]) stretches.back().push_back(all[i]);
  }
  std::erase_if(stretches, [](const Stretch& s) { return s.empty(); });
  if (stretches.empty()) return std::nullopt;

  // Space freed again and again about a day apart (a nightly clean-up) is part of how the volume
  // is used: what it heads for is the net fall across the clean-ups, not the fill between them.
  if (auto net = netFall(all, left, cuts, in)) return *net;

  // The newest stretch, joined by older ones that fell at the same rate: space freed inside a
  // steady fall does not end it when the fall goes on as before. Each keeps its own level.
  Sums pooled = sums(stretches.back());
  std::size_t first = stretches.size() - 1;
  while (first > 0) {
    const Stretch& older = stretches[first - 1];
    const Sums own = sums(older);
    if (older.size() < 3 || !(own.sxx > 0)) break;
    const double rate = own.sxy / own.sxx;
    if (!(rate < 0)) break;
    if (pooled.sxx > 0) {
      const double noise = robustSpread(steps(older)) / std::sqrt(2.0);
      const double allowed = kSameRate * -rate + 3 * noise / std::sqrt(pooled.sxx);
      if (!(std::fabs(pooled.sxy / pooled.sxx - rate) <= allowed)) break;
    }
    pooled.sxx += own.sxx;
    pooled.sxy += own.sxy;
    --first;
  }

  std::size_t count = 0;
  std::int64_t samples = 0;
  for (std::size_t s = first; s < stretches.size(); ++s) {
    count += stretches[s].size();
    for (const Piece& p : stretches[s]) samples += p.count;
  }
  const Piece& oldest = stretches[first].front();
  const Piece& last = stretches.back().back();
  if (count < 3 || last.time - oldest.time < in.minSpan || !(pooled.sxx > 0)) return std::nullopt;
  const double slope = pooled.sxy / pooled.sxx;
  if (!(slope < 0)) return std::nullopt;
  const double seconds = last.avg / -slope;
  if (!std::isfinite(seconds) || !(seconds > 0)) return std::nullopt;
  Trend trend;
  trend.start = oldest.start;
  trend.end = std::min(last.end, in.now);
  trend.current = last.avg;
  trend.bytesPerDay = -slope * 86400;
  trend.date = in.now + seconds;
  trend.samples = samples;
  return trend;
}

}  // namespace kivo::FreeSpaceTrend
