#include "features/history/HistoryLoad.h"

#include "analysis/StoredEvents.h"
#include "features/history/HistoryPresenter.h"
#include "storage/SeriesMath.h"
#include "storage/TimeSeriesStore.h"

#include <cmath>

namespace kivo {

std::vector<double> HistoryLoad::bookmarkTimes() const {
  std::vector<double> times;
  times.reserve(bookmarks.size());
  for (const StoredEvent& bookmark : bookmarks)
    times.push_back(static_cast<double>(bookmark.date.toMSecsSinceEpoch()) / 1000);
  return times;
}

HistoryLoad HistoryLoad::read(TimeSeriesStore& store, HistoryRange range,
                              const std::vector<MetricID>& metrics, const QDateTime& to) {
  HistoryLoad load;
  load.loaded = true;
  load.range = range;
  const QDateTime from = to.addSecs(-static_cast<qint64>(std::llround(HistoryRanges::seconds(range))));
  load.from = static_cast<double>(from.toMSecsSinceEpoch()) / 1000;
  load.to = static_cast<double>(to.toMSecsSinceEpoch()) / 1000;
  for (MetricID metric : metrics) {
    Series series = store.series(metric, from, to, HistoryPresenter::kMaxPoints, std::nullopt, to);
    // The store picks the tier from the retention, and its rows may begin later than the history
    // (a retention raised since): a coarser tier that holds the time before is read instead, so
    // no stretch another tier holds is shaded as a hole.
    for (StoreTier coarser : {StoreTier::minute, StoreTier::hour}) {
      if (coarser <= series.tier || !SeriesMath::beginsLate(series)) continue;
      Series other = store.series(metric, from, to, HistoryPresenter::kMaxPoints, coarser, to);
      if (!other.points.empty() &&
          (series.points.empty() || other.points.front().time < series.points.front().time))
        series = std::move(other);
    }
    load.series.push_back(std::move(series));
  }
  load.bookmarks = store.events({EventKind::bookmark}, from, to, HistoryPresenter::kMaxBookmarks);
  // From a day before: a set-back recorded earlier may have written the range's first minutes twice.
  load.clockSetBacks =
      StoredEvents::clockSetBacks(store.events({EventKind::system}, from.addDays(-1), to, 2000), from, to);
  return load;
}

}  // namespace kivo
