#pragma once

// The statements of the history store, kept apart so that tests can check how SQLite
// runs them (every metric-table statement must search the (metric, ts) key).

namespace kivo::StoreSql {

inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS raw(metric INTEGER NOT NULL, ts INTEGER NOT NULL, v REAL NOT NULL, "
    "PRIMARY KEY(metric, ts)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS minute(metric INTEGER NOT NULL, ts INTEGER NOT NULL, mn REAL, mx REAL, av "
    "REAL, "
    "n INTEGER, PRIMARY KEY(metric, ts)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS hour(metric INTEGER NOT NULL, ts INTEGER NOT NULL, mn REAL, mx REAL, av "
    "REAL, "
    "n INTEGER, PRIMARY KEY(metric, ts)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, ts REAL NOT NULL, kind TEXT NOT "
    "NULL, "
    "severity INTEGER NOT NULL, metric INTEGER, code TEXT NOT NULL, payload TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS events_ts ON events(ts)",
};

struct TableLayout {
  const char* table;
  const char* columns;
};
inline constexpr TableLayout kLayout[] = {
    {"raw", "metric,ts,v"},
    {"minute", "metric,ts,mn,mx,av,n"},
    {"hour", "metric,ts,mn,mx,av,n"},
    {"events", "id,ts,kind,severity,metric,code,payload"},
};

inline constexpr const char* kInsertRaw = "INSERT OR REPLACE INTO raw(metric, ts, v) VALUES(?,?,?)";
// A summary row only ever grows: a period seen again (a restart within it, or the
// clock stepping back into it) adds its new samples to what is already stored. A stored
// row without a positive count or without its figures (changed behind the store's back)
// holds no usable samples and is started afresh.
#define KIVO_SUMMARY_MERGE(table)                                                      \
  "INSERT INTO " table                                                                 \
  "(metric, ts, mn, mx, av, n) VALUES(?,?,?,?,?,?) ON CONFLICT(metric, ts) DO UPDATE " \
  "SET mn=CASE WHEN " KIVO_WHOLE                                                       \
  " THEN min(mn, excluded.mn) ELSE excluded.mn END, "                                  \
  "mx=CASE WHEN " KIVO_WHOLE                                                           \
  " THEN max(mx, excluded.mx) ELSE excluded.mx END, "                                  \
  "av=CASE WHEN " KIVO_WHOLE                                                           \
  " THEN (av * n + excluded.av * excluded.n) / (n + excluded.n) "                      \
  "ELSE excluded.av END, "                                                             \
  "n=CASE WHEN " KIVO_WHOLE " THEN n + excluded.n ELSE excluded.n END"
#define KIVO_WHOLE "n>0 AND mn IS NOT NULL AND mx IS NOT NULL AND av IS NOT NULL"
inline constexpr const char* kMergeMinute = KIVO_SUMMARY_MERGE("minute");
inline constexpr const char* kMergeHour = KIVO_SUMMARY_MERGE("hour");
#undef KIVO_WHOLE
#undef KIVO_SUMMARY_MERGE
inline constexpr const char* kInsertEvent =
    "INSERT INTO events(ts, kind, severity, metric, code, payload) VALUES(?,?,?,?,?,?)";
// What a stored row must hold to count, given the parameters of the values the metric can take
// (low, high) and of the times the recording can hold (first, last): a number in range at an integer
// time in range; a summary row only whole, a positive count and all three figures usable. The series
// and the oldest sample share them, so a row the one leaves out cannot count for the other.
#define KIVO_USABLE_RAW(low, high, first, last)                       \
  "(typeof(v) IN ('real', 'integer') AND v BETWEEN " low " AND " high \
  " AND typeof(ts) = 'integer' "                                      \
  "AND ts BETWEEN " first " AND " last ")"
#define KIVO_USABLE_SUMMARY(low, high, first, last)                                                          \
  "(typeof(n) = 'integer' AND n BETWEEN 1 AND 1000000000 AND typeof(mn) IN ('real', 'integer') AND "         \
  "typeof(mx) IN ('real', 'integer') AND typeof(av) IN ('real', 'integer') AND mn BETWEEN " low " AND " high \
  " AND mx BETWEEN " low " AND " high " AND av BETWEEN " low " AND " high                                    \
  " AND typeof(ts) = 'integer' "                                                                             \
  "AND ts BETWEEN " first " AND " last ")"

// Parameters: ?1 the step, ?2 the metric, ?3 and ?4 the range, ?5 and ?6 the values the metric can
// take, ?7 and ?8 the times the recording can hold. A stored row that is not a number the metric can
// take, at a time the recording can hold (text, a blob, infinity, a negative share or a row from
// before 1970, put there by another program), is left out of the figures and counted in the last
// column. A mean is kept within its bucket's bounds, which its rounding can step past.
inline constexpr const char* kSeriesRaw =
    "SELECT (ts / ?1) * ?1, MIN(u), MAX(u), max(MIN(u), min(MAX(u), AVG(u))), COUNT(u), COUNT(*) - COUNT(u) "
    "FROM (SELECT ts, CASE WHEN " KIVO_USABLE_RAW("?5", "?6", "?7", "?8") " THEN v END AS u FROM raw WHERE "
    "metric=?2 AND ts>=?3 AND ts<?4) GROUP BY 1 ORDER BY 1";
#define KIVO_SUMMARY_SERIES(table)                                                                          \
  "SELECT (ts / ?1) * ?1, MIN(a), MAX(b), max(MIN(a), min(MAX(b), SUM(c * k) / SUM(k))), SUM(k), "          \
  "COUNT(*) - COUNT(k) FROM (SELECT ts, CASE WHEN " KIVO_USABLE " THEN mn END AS a, CASE WHEN " KIVO_USABLE \
  " THEN mx END AS b, CASE WHEN " KIVO_USABLE " THEN av END AS c, CASE WHEN " KIVO_USABLE                   \
  " THEN n END AS k FROM " table " WHERE metric=?2 AND ts>=?3 AND ts<?4) GROUP BY 1 ORDER BY 1"
#define KIVO_USABLE KIVO_USABLE_SUMMARY("?5", "?6", "?7", "?8")
inline constexpr const char* kSeriesMinute = KIVO_SUMMARY_SERIES("minute");
inline constexpr const char* kSeriesHour = KIVO_SUMMARY_SERIES("hour");
#undef KIVO_USABLE
#undef KIVO_SUMMARY_SERIES

// Pruning walks the metrics present and deletes each one's old rows down the key,
// instead of scanning the whole table for old timestamps.
inline constexpr const char* kNextMetric[] = {
    "SELECT metric FROM raw WHERE metric>? ORDER BY metric LIMIT 1",
    "SELECT metric FROM minute WHERE metric>? ORDER BY metric LIMIT 1",
    "SELECT metric FROM hour WHERE metric>? ORDER BY metric LIMIT 1",
};
inline constexpr const char* kPrune[] = {
    "DELETE FROM raw WHERE metric=? AND ts<?",
    "DELETE FROM minute WHERE metric=? AND ts<?",
    "DELETE FROM hour WHERE metric=? AND ts<?",
};
// The oldest row of one metric (?1) that the series would count, at a time the recording can hold
// (?2 to ?3) with figures the metric can take (?4 to ?5), down the key.
inline constexpr const char* kFirstOfMetric[] = {
    "SELECT ts FROM raw WHERE metric=?1 AND " KIVO_USABLE_RAW("?4", "?5", "?2", "?3") " ORDER BY ts LIMIT 1",
    "SELECT ts FROM minute WHERE metric=?1 AND " KIVO_USABLE_SUMMARY("?4", "?5", "?2",
                                                                     "?3") " ORDER BY ts LIMIT 1",
    "SELECT ts FROM hour WHERE metric=?1 AND " KIVO_USABLE_SUMMARY("?4", "?5", "?2",
                                                                   "?3") " ORDER BY ts LIMIT 1",
};
#undef KIVO_USABLE_RAW
#undef KIVO_USABLE_SUMMARY
inline constexpr const char* kPruneEvents = "DELETE FROM events WHERE ts < ?";

}  // namespace kivo::StoreSql
