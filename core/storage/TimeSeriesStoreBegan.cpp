#include "storage/TimeSeriesStoreImpl.h"

#include <QDateTime>

// When the history began: the lower bound of every row the monitor wrote into it. A row dated
// before it (1970, with a plausible figure, from another program) is no sample of this history:
// it neither starts the history's time nor counts among its figures or events.

namespace kivo {

using namespace StoreDetail;

void TimeSeriesStore::Impl::loadBegan(double now) {
  began.reset();
  {
    SQLiteStatement version(db(), "PRAGMA user_version");
    if (version.step() == SQLITE_ROW && version.columnInt64(0) > 0) {
      began = static_cast<double>(version.columnInt64(0)) * 60;
      return;
    }
  }
  // A history written before the beginning was kept is left unbounded, as it was; one that holds
  // no row yet begins now.
  for (const char* any : {"SELECT 1 FROM raw LIMIT 1", "SELECT 1 FROM minute LIMIT 1",
                          "SELECT 1 FROM hour LIMIT 1", "SELECT 1 FROM events LIMIT 1"}) {
    SQLiteStatement row(db(), any);
    if (row.step() != SQLITE_DONE) return;
  }
  stampBegan(now);
}

bool TimeSeriesStore::Impl::stampBegan(double t) {
  if (!std::isfinite(t)) return false;
  // Whole minutes fit the file's 32-bit field for millennia; 0 there means "not known".
  const double minutes = std::clamp(std::floor(t / 60), 0.0, 2147483647.0);
  began = minutes > 0 ? std::optional<double>(minutes * 60) : std::nullopt;
  // Kept in memory even when it cannot be written; a later write tries again.
  return connection().exec(QByteArray("PRAGMA user_version=")
                               .append(QByteArray::number(static_cast<qint64>(minutes)))
                               .constData()) == SQLITE_OK;
}

double TimeSeriesStore::Impl::usableFrom(StoreTier tier) const {
  if (!began) return 0;
  switch (tier) {
    case StoreTier::raw:
      return *began;
    case StoreTier::minute:
      return periodStart(*began, kMinuteSeconds);
    case StoreTier::hour:
      return periodStart(*began, kHourSeconds);
  }
  return 0;
}

}  // namespace kivo
