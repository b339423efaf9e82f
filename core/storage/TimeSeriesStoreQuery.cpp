/*
 * Reads the stored history back: tiered series with their gaps, file and row statistics, the time
 * of the oldest usable sample, and filtered event listings. Each public reader returns an empty
 * result when the folder does not answer, then holds connectionMutex for all its statements.
 * series and statistics flush the queued writes first, and events writes only the queued events,
 * so what was appended or recorded is read back. Tier, step and retention are read under
 * stateMutex. earliestSample serves both series (gap start) and statistics (oldest date).
 */
#include "storage/SeriesMath.h"
#include "storage/StoreSql.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStoreImpl.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

// Reading the history: series, statistics, and the event log.

namespace kivo {

using namespace StoreDetail;
using namespace StoreSql;

namespace {

// A failed stat counts as 0 bytes, so a missing "-wal" file adds nothing to the total.
std::uint64_t fileSize(const QByteArray& path) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

// Any parse error, a document that is not an object, or a single non-string value yields an empty
// map, never a partial one.
QMap<QString, QString> decodePayload(const QByteArray& text) {
  QMap<QString, QString> payload;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return payload;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isString()) return {};
    payload.insert(it.key(), it.value().toString());
  }
  return payload;
}

}  // namespace

// Flushes first, so samples still queued in memory show up in the result; when no tier is given,
// SeriesMath picks one from the span, now and the retention.
Series TimeSeriesStore::series(MetricID metric, const QDateTime& from, const QDateTime& to, int maxPoints,
                               std::optional<StoreTier> tier, const QDateTime& now) {
  const double f = StoreTime::seconds(from);
  const double e = StoreTime::seconds(to);
  const double n = StoreTime::seconds(now);

  Series result;
  result.metric = metric;
  if (!d->folderAnswers()) return result;
  std::lock_guard connection(d->connectionMutex);
  d->flushLocked(n);

  {
    std::lock_guard state(d->stateMutex);
    result.tier = tier ? *tier : SeriesMath::tier(f, e, n, d->retention);
    result.step = SeriesMath::step(e - f, result.tier, maxPoints, d->rawInterval);
  }

  SQLiteStatement& query = result.tier == StoreTier::raw      ? d->database->seriesRaw
                           : result.tier == StoreTier::minute ? d->database->seriesMinute
                                                              : d->database->seriesHour;
  const bool raw = result.tier == StoreTier::raw;
  // The raw table keys on milliseconds, the summaries on seconds: a 0.5 s raw step binds as 500,
  // and a 0.5 s minute step truncates to 0 and is raised to 1.
  const std::int64_t step = raw ? std::max<std::int64_t>(rounded(result.step * 1000.0), 1)
                                : std::max<std::int64_t>(truncated(result.step), 1);
  const double scale = raw ? 1000.0 : 1.0;
  const Metric::ValueRange range = Metric::range(metric);
  const double latest = latestRecordable(n);
  {
    StatementReset guard(query);
    query.bind(1, step);
    query.bind(2, static_cast<std::int64_t>(Metric::rawValue(metric)));
    query.bind(3, truncated(f * scale));
    query.bind(4, truncated(e * scale));
    query.bind(5, range.low);
    query.bind(6, range.high);
    // Binds 7 and 8 limit rows to times the recording can hold: from when the tier is usable
    // (rounded up) up to the latest recordable time.
    query.bind(7, truncated(std::ceil(d->usableFrom(result.tier) * scale)));
    query.bind(8, truncated(latest * scale));
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) {
      // Rows left out by the value or time bounds are counted even in buckets that have no usable
      // row.
      result.unusable += query.columnInt64(5);
      const std::int64_t count = query.columnInt64(4);
      if (count <= 0) continue;  // nothing usable in this bucket
      const double time = raw ? static_cast<double>(query.columnInt64(0)) / 1000.0
                              : static_cast<double>(query.columnInt64(0));
      result.points.push_back(
          {time, query.columnDouble(1), query.columnDouble(2), query.columnDouble(3), count});
    }
    // A failed step clears what was already read, so callers never get half a series.
    if (rc != SQLITE_DONE) {
      d->failSql("cannot read history");
      result.points.clear();
      result.unusable = 0;
    }
  }

  // Time before the metric's first value is not a gap: the monitor was not away, the metric had not
  // yet come (an interface added later), or the history had not yet begun. A metric without any
  // value starts with the history's first sample; a history without any sample (new, or just
  // erased) has no gap at all.
  auto began = d->earliestSample(n, metric);
  if (!began) began = d->earliestSample(n);
  // With from=0 and to=200, a first sample at 100 gives start 100, one at 300 gives 200, and one
  // at -50 gives 0.
  result.start = began ? std::max(f, std::min(*began, e)) : f;
  if (began && *began >= f && *began <= e) result.firstSample = *began;
  // A point earlier than the first sample found moves the start back, but never before from.
  if (!result.points.empty()) result.start = std::min(result.start, std::max(f, result.points.front().time));
  if (began || !result.points.empty())
    result.gaps = SeriesMath::gaps(result.points, result.start, std::min(n, e), result.step);
  return result;
}

StoreStatistics TimeSeriesStore::statistics() {
  const double now = StoreTime::seconds(QDateTime::currentDateTimeUtc());
  StoreStatistics statistics;
  if (!d->folderAnswers()) return statistics;
  std::lock_guard connection(d->connectionMutex);
  d->flushLocked(now);

  if (const auto earliest = d->earliestSample(now)) statistics.earliest = StoreTime::date(*earliest);
  if (d->path) {
    const QByteArray file = QFile::encodeName(*d->path);
    // The write-ahead log is counted with the database, since rows can sit there before a
    // checkpoint.
    statistics.fileBytes = fileSize(file) + fileSize(file + "-wal");
  }
  // A count that fails records its error and reports 0; the remaining counts still run.
  auto count = [this](const char* sql) -> std::int64_t {
    SQLiteStatement statement(d->db(), sql);
    if (statement.step() != SQLITE_ROW) {
      d->failSql("cannot count history rows");
      return 0;
    }
    return statement.columnInt64(0);
  };
  statistics.rawRows = count("SELECT COUNT(*) FROM raw");
  statistics.minuteRows = count("SELECT COUNT(*) FROM minute");
  statistics.hourRows = count("SELECT COUNT(*) FROM hour");
  statistics.events = count("SELECT COUNT(*) FROM events");
  return statistics;
}

// The time of the oldest sample still known: the oldest hour summary says only its hour, so
// it is narrowed to the oldest minute summary, then the oldest raw sample, as long as they
// fall within it (the finer tiers are pruned sooner). Only rows of known metrics, with a value
// the metric can take and a time the recording can hold (from when the history began), count.
std::optional<double> TimeSeriesStore::Impl::earliestSample(double now, std::optional<MetricID> only) {
  const double latest = latestRecordable(now);
  auto oldest = [this, latest, only](int tier) -> std::optional<double> {
    SQLiteStatement first(db(), kFirstOfMetric[tier]);
    if (!first.ok()) return std::nullopt;
    // Tier 0 is raw and stored in milliseconds.
    const double scale = tier == 0 ? 1000.0 : 1.0;
    const double from = usableFrom(tier == 0   ? StoreTier::raw
                                   : tier == 1 ? StoreTier::minute
                                               : StoreTier::hour);
    std::optional<std::int64_t> found;
    const std::vector<std::int64_t> metrics =
        only ? std::vector<std::int64_t>{Metric::rawValue(*only)} : metricsIn(kNextMetric[tier]);
    for (std::int64_t raw : metrics) {
      const auto metric = Metric::fromRawValue(raw);
      // Raw values that name no known metric are skipped, so their rows never set the earliest
      // time.
      if (!metric) continue;
      const Metric::ValueRange range = Metric::range(*metric);
      first.bind(1, raw);
      first.bind(2, truncated(std::ceil(from * scale)));
      first.bind(3, truncated(latest * scale));
      first.bind(4, range.low);
      first.bind(5, range.high);
      if (first.step() == SQLITE_ROW) {
        const std::int64_t ts = first.columnInt64(0);
        // Keeps the smallest timestamp across all the metrics.
        if (!found || ts < *found) found = ts;
      }
      first.reset();
    }
    if (!found) return std::nullopt;
    return static_cast<double>(*found) / scale;
  };
  // Hour oldest 7200: a minute oldest of 7260 lies in [7200, 10800) and becomes the answer with a
  // 60 s window, then a raw oldest of 7265 lies in [7260, 7320) and wins. A minute oldest of 12000
  // lies outside, so raw is then checked against the hour window.
  std::optional<double> earliest = oldest(2);
  double within = 3600;
  for (const auto& [tier, width] : {std::pair{1, 60.0}, std::pair{0, 0.0}}) {
    const auto finer = oldest(tier);
    if (!finer) continue;
    // When no coarser row exists, the first finer tier that has one is taken as it is.
    if (!earliest || (*finer >= *earliest && *finer < *earliest + within)) {
      earliest = finer;
      within = width;
    }
  }
  return earliest;
}

std::vector<StoredEvent> TimeSeriesStore::events(const std::vector<EventKind>& kinds, const QDateTime& from,
                                                 const QDateTime& to, int limit, std::int64_t* leftOut) {
  std::vector<StoredEvent> result;
  if (leftOut) *leftOut = 0;
  // An empty kind list or a limit of zero or less returns nothing, with leftOut already 0.
  if (kinds.empty() || limit <= 0 || !d->folderAnswers()) return result;
  // The kinds are our own fixed names, so they can stand in the statement text.
  QByteArray where = "FROM events WHERE kind IN (";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) where += ',';
    const std::string_view name = EventKinds::rawValue(kinds[i]);
    where += '\'';
    where.append(name.data(), static_cast<qsizetype>(name.size()));
    where += '\'';
  }
  where += ") AND ts>=?1 AND ts<=?2";
  const QByteArray sql =
      "SELECT id, ts, kind, severity, metric, code, payload " + where + " ORDER BY ts DESC LIMIT ?3";

  std::lock_guard connection(d->connectionMutex);
  // Queued events are written before the listing only while this instance may write, so a read
  // never writes to a history another instance holds.
  if (d->mayWrite()) {
    const Impl::WriteMark marking{*d};
    d->writePendingEventsLocked();
  }
  // An event dated before the history began (1970 among them) or far ahead of the clock was not
  // recorded by this monitor.
  const double asked = StoreTime::seconds(from);
  const double until = StoreTime::seconds(to);
  // The asked range is narrowed to the times this monitor can have recorded: no earlier than the
  // raw tier's usable start and no later than latestRecordable.
  const double f = std::max(asked, d->usableFrom(StoreTier::raw));
  const double e = std::min(until, latestRecordable(std::nan("")));
  if (leftOut) {
    // leftOut counts the events inside the asked range that the narrowing excludes; if this count
    // fails, leftOut stays 0.
    SQLiteStatement count(d->db(), "SELECT COUNT(*) " + where + " AND NOT (ts>=?3 AND ts<=?4)");
    count.bind(1, asked);
    count.bind(2, until);
    count.bind(3, f);
    count.bind(4, e);
    if (count.step() == SQLITE_ROW) *leftOut = count.columnInt64(0);
  }
  SQLiteStatement query(d->db(), sql);
  if (!query.ok()) {
    d->failSql("cannot list events");
    return result;
  }
  query.bind(1, f);
  query.bind(2, e);
  // Newest first, at most limit rows.
  query.bind(3, static_cast<std::int64_t>(limit));
  int rc = SQLITE_ROW;
  while ((rc = query.step()) == SQLITE_ROW) {
    StoredEvent event;
    event.id = query.columnInt64(0);
    event.date = StoreTime::date(query.columnDouble(1));
    // Kind text that matches no known kind is listed as a system event.
    event.kind = EventKinds::fromRawValue(query.columnText(2)).value_or(EventKind::system);
    // Stored severity 2 is critical, 1 is warning, and any other number is info.
    switch (query.columnInt64(3)) {
      case 2:
        event.severity = Severity::critical;
        break;
      case 1:
        event.severity = Severity::warning;
        break;
      default:
        event.severity = Severity::info;
        break;
    }
    if (!query.columnIsNull(4)) event.metric = Metric::fromRawValue(query.columnInt64(4));
    event.code = query.columnText(5);
    event.payload = decodePayload(query.columnBytes(6));
    result.push_back(std::move(event));
  }
  // Unlike series, the events read before a failed step are still returned.
  if (rc != SQLITE_DONE) d->failSql("cannot list events");
  return result;
}

}  // namespace kivo
