/*
 * Exercises the event log and upkeep of the time-series store: recording and listing events newest
 * first with kind, range and limit filters, fallbacks for malformed stored rows, failed inserts,
 * deletion, retention pruning of each tier and of events, statistics, erasing, and calls from
 * several threads. FileStore pairs a store with a direct RawDatabase connection on the same
 * temporary file, so tests can plant or inspect rows behind the store's back; the other tests
 * build a store from std::nullopt, which has no file.
 */
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace kivo;
using namespace kivo::test;

namespace {

// Members are built in declaration order: the directory exists before the path is formed, and the
// store opens the file before the raw connection, so the tables the tests write into are there
// when the raw connection uses them.
struct FileStore {
  QTemporaryDir dir;
  QString path = dir.path() + "/telemetry.sqlite";
  TimeSeriesStore store{path};
  RawDatabase db{path};
};

// Builds an info-level event with no metric and id 0; record ignores the given id.
StoredEvent event(double t, EventKind kind, QString code, QMap<QString, QString> payload = {}) {
  return {0, at(t), kind, Severity::info, std::nullopt, std::move(code), std::move(payload)};
}

// Reduces a listing to its codes so order and filtering compare as plain strings.
std::vector<std::string> codes(const std::vector<StoredEvent>& events) {
  std::vector<std::string> result;
  for (const StoredEvent& e : events) result.push_back(e.code.toStdString());
  return result;
}

// Every known kind, for listings that should not filter by kind.
const std::vector<EventKind> kAllKinds(EventKinds::allCases().begin(), EventKinds::allCases().end());

}  // namespace

TEST(StoreEvents, RecordedEventsComeBackIntactNewestFirst) {
  TimeSeriesStore store(std::nullopt);
  const double t = recentHour();
  StoredEvent alert{
      42,
      at(t + 0.25),
      EventKind::alert,
      Severity::critical,
      MetricID::cpuTotal,
      "alert.fired",
      {{"rule", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"}, {"value", "97.5"}, {"comparison", "above"}}};
  const auto alertId = store.record(alert);
  ASSERT_TRUE(alertId);
  EXPECT_NE(*alertId, 42);  // the given id is ignored
  // The note mixes quotes, an apostrophe and non-ASCII characters to check the payload comes back
  // unchanged.
  StoredEvent note = event(t + 10, EventKind::bookmark, "bookmark", {{"note", "it's \"slow\" — again ✓"}});
  const auto noteId = store.record(note);
  ASSERT_TRUE(noteId);
  // Ids grow with each insert.
  EXPECT_GT(*noteId, *alertId);

  // distantPast to distantFuture covers every stored time, and a limit of 100 is well above the
  // two rows.
  const auto listed = store.events(kAllKinds, StoreTime::distantPast(), StoreTime::distantFuture(), 100);
  ASSERT_EQ(listed.size(), 2u);
  // The ids are filled in from what record returned; equality then covers every other field,
  // including the quarter second in the alert's time.
  alert.id = *alertId;
  note.id = *noteId;
  EXPECT_EQ(listed[0], note);
  EXPECT_EQ(listed[1], alert);
}

TEST(StoreEvents, ListingFiltersByKindAndInclusiveRangeWithALimit) {
  TimeSeriesStore store(std::nullopt);
  const double t = recentHour();
  store.record(event(t + 1, EventKind::system, "system.gap"));
  store.record(event(t + 2, EventKind::network, "network.offline"));
  store.record(event(t + 3, EventKind::system, "system.sleep"));
  store.record(event(t + 4, EventKind::system, "system.wake"));

  // Both bounds are inclusive: t+1 and t+3 are kept, t+4 is outside, the network event is filtered
  // out by kind, and the result is newest first.
  EXPECT_EQ(codes(store.events({EventKind::system}, at(t + 1), at(t + 3), 10)),
            (std::vector<std::string>{"system.sleep", "system.gap"}));
  // With both kinds, a limit of 2 keeps the two newest matches.
  EXPECT_EQ(codes(store.events({EventKind::system, EventKind::network}, at(t), at(t + 10), 2)),
            (std::vector<std::string>{"system.wake", "system.sleep"}));
  // An empty kind set, a zero limit, or a kind with no rows each give nothing.
  EXPECT_TRUE(store.events({}, at(t), at(t + 10), 10).empty());
  EXPECT_TRUE(store.events({EventKind::system}, at(t), at(t + 10), 0).empty());
  EXPECT_TRUE(store.events({EventKind::finding}, at(t), at(t + 10), 10).empty());
}

TEST(StoreEvents, BadStoredRowsTakeTheirFallbacks) {
  FileStore s;
  // After the history began, so that only their other faults count.
  const double t = std::ceil(StoreTime::seconds(QDateTime::currentDateTimeUtc()));
  // Each row breaks some column: an unknown kind with severity 7, metric 999 and an array payload;
  // an alert whose payload value is a number; a process event whose payload is not JSON.
  ASSERT_EQ(s.db.exec("INSERT INTO events(ts, kind, severity, metric, code, payload) VALUES"
                      "(" +
                      std::to_string(t) +
                      ", 'bogus', 7, 999, 'x.1', '[1,2]'),"
                      "(" +
                      std::to_string(t + 1) +
                      ", 'alert', 1, 16, 'x.2', '{\"a\":1}'),"
                      "(" +
                      std::to_string(t + 2) + ", 'process', 2, NULL, 'x.3', 'not json')"),
            "");
  const auto listed = s.store.events(kAllKinds, StoreTime::distantPast(), StoreTime::distantFuture(), 10);
  ASSERT_EQ(listed.size(), 2u);  // a kind this version does not know is never asked for
  // Newest first, so the process row leads; its stored severity 2 reads as critical.
  EXPECT_EQ(listed[0].kind, EventKind::process);
  EXPECT_EQ(listed[0].severity, Severity::critical);
  EXPECT_TRUE(listed[0].payload.isEmpty());
  EXPECT_EQ(listed[1].severity, Severity::warning);
  // Metric column 16 maps to memPressure, and severity 1 read as warning.
  EXPECT_EQ(listed[1].metric, MetricID::memPressure);
  EXPECT_TRUE(listed[1].payload.isEmpty());  // not all values are text

  // Renaming the unknown kind to system brings the first row into view: severity 7 falls back to
  // info, metric 999 to none, and the array payload to empty.
  ASSERT_EQ(s.db.exec("UPDATE events SET kind='system' WHERE code='x.1'"), "");
  const auto system =
      s.store.events({EventKind::system}, StoreTime::distantPast(), StoreTime::distantFuture(), 10);
  ASSERT_EQ(system.size(), 1u);
  EXPECT_EQ(system[0].severity, Severity::info);
  EXPECT_FALSE(system[0].metric);
  EXPECT_TRUE(system[0].payload.isEmpty());
}

TEST(StoreEvents, FailedInsertGivesNoId) {
  FileStore s;
  const double t = recentHour();
  const auto first = s.store.record(event(t, EventKind::system, "system.gap", {{"seconds", "40"}}));
  ASSERT_TRUE(first);
  // The trigger makes every insert into events fail, and the store must pass its message on
  // through lastError.
  ASSERT_EQ(
      s.db.exec("CREATE TRIGGER fault BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT, 'no room'); END"),
      "");
  EXPECT_FALSE(s.store.record(event(t + 1, EventKind::system, "system.gap")));
  ASSERT_TRUE(s.store.lastError());
  EXPECT_TRUE(s.store.lastError()->contains("no room"));
  // With the trigger gone, the next failure comes from the invalid date alone.
  ASSERT_EQ(s.db.exec("DROP TRIGGER fault"), "");
  // An invalid date cannot be stored either.
  EXPECT_FALSE(s.store.record(
      StoredEvent{0, QDateTime(), EventKind::bookmark, Severity::info, std::nullopt, "bookmark", {}}));
  // Only the first event was written.
  EXPECT_EQ(s.db.value("SELECT COUNT(*) FROM events"), "1");
}

TEST(StoreEvents, DeletingByIdAndByKind) {
  TimeSeriesStore store(std::nullopt);
  const double t = recentHour();
  const auto a = store.record(event(t + 1, EventKind::alert, "alert.fired"));
  store.record(event(t + 2, EventKind::alert, "alert.resolved"));
  store.record(event(t + 3, EventKind::bookmark, "bookmark"));
  store.record(event(t + 4, EventKind::network, "network.online"));
  ASSERT_TRUE(a);
  EXPECT_TRUE(store.deleteEvent(*a));
  EXPECT_TRUE(store.deleteEvent(12345));  // nothing to delete is no failure
  // An empty kind set deletes nothing and still succeeds.
  EXPECT_TRUE(store.deleteEvents({}));
  EXPECT_EQ(codes(store.events(kAllKinds, at(t), at(t + 10), 10)),
            (std::vector<std::string>{"network.online", "bookmark", "alert.resolved"}));
  // Deleting by kinds removes every row of each listed kind, leaving only the bookmark.
  EXPECT_TRUE(store.deleteEvents({EventKind::alert, EventKind::network}));
  EXPECT_EQ(codes(store.events(kAllKinds, at(t), at(t + 10), 10)), (std::vector<std::string>{"bookmark"}));
}

TEST(StoreRetention, PruneCutsEveryTierAndEventsAtTheirRetention) {
  FileStore s;
  const double now = recentHour() + 3600;
  // Raw keeps 600 s, minutes 7200 s, hours 86400 s; the event rows below are cut at 86400 s as
  // well.
  s.store.setRetention({600, 7200, 86400});
  // Raw times are in milliseconds, summaries and events in seconds. Each tier gets a row older
  // than its cut and one at or inside it; the rows of metrics 999 and 80 are older than the cut
  // and go regardless of metric.
  ASSERT_EQ(s.db.exec("INSERT INTO raw VALUES"
                      "(1, " +
                      std::to_string(std::int64_t(now - 601) * 1000) +
                      ", 1),"
                      "(1, " +
                      std::to_string(std::int64_t(now - 600) * 1000) +
                      ", 2),"
                      "(999, " +
                      std::to_string(std::int64_t(now - 700) * 1000) +
                      ", 3);"
                      "INSERT INTO minute VALUES(1, " +
                      std::to_string(std::int64_t(now) - 7260) +
                      ", 1, 1, 1, 1),"
                      "(1, " +
                      std::to_string(std::int64_t(now) - 7200) +
                      ", 1, 1, 1, 1),"
                      "(80, " +
                      std::to_string(std::int64_t(now) - 9000) +
                      ", 1, 1, 1, 1);"
                      "INSERT INTO hour VALUES(1, " +
                      std::to_string(std::int64_t(now) - 90000) +
                      ", 1, 1, 1, 1),"
                      "(1, " +
                      std::to_string(std::int64_t(now) - 82800) +
                      ", 1, 1, 1, 1);"
                      "INSERT INTO events(ts, kind, severity, code, payload) VALUES"
                      "(" +
                      std::to_string(now - 86401) +
                      ", 'system', 0, 'old', '{}'),"
                      "(" +
                      std::to_string(now - 86000) + ", 'system', 0, 'kept', '{}')"),
            "");
  ASSERT_TRUE(s.store.flush(at(now)));  // the first flush of a run prunes
  // The row at exactly now-600 stays, so the cut keeps its boundary.
  EXPECT_EQ(s.db.rows("SELECT metric, v FROM raw"), (std::vector<std::vector<std::string>>{{"1", "2.0"}}));
  EXPECT_EQ(s.db.value("SELECT COUNT(*) FROM minute"), "1");
  EXPECT_EQ(s.db.value("SELECT ts FROM hour"), std::to_string(std::int64_t(now) - 82800));
  EXPECT_EQ(s.db.value("SELECT code FROM events"), "kept");
}

TEST(StoreRetention, PruneRunsHourlyAfterARetentionChangeAndAfterTheClockWentBack) {
  FileStore s;
  const double now = recentHour() + 3600;
  auto plantRaw = [&s](double t) {
    return s.db.exec("INSERT INTO raw VALUES(1, " + std::to_string(std::int64_t(t * 1000)) + ", 1)");
  };
  auto rawRows = [&s] { return s.db.value("SELECT COUNT(*) FROM raw"); };

  // This first flush prunes and starts the hourly count from now.
  ASSERT_TRUE(s.store.flush(at(now)));
  ASSERT_EQ(plantRaw(now - 30000), "");
  ASSERT_TRUE(s.store.flush(at(now + 3600)));  // not more than an hour since the last prune
  EXPECT_EQ(rawRows(), "1");
  // One second past the hour, the planted row, older than the raw retention, is pruned.
  ASSERT_TRUE(s.store.flush(at(now + 3601)));
  EXPECT_EQ(rawRows(), "0");

  ASSERT_EQ(plantRaw(now - 1000), "");
  // Changing the policy makes the next flush prune.
  s.store.setRetention({600, 1209600, 63072000});
  ASSERT_TRUE(s.store.flush(at(now + 3602)));  // a minute after the last prune, but the policy changed
  EXPECT_EQ(rawRows(), "0");

  // The clock had run a day ahead and is set right: pruning must not wait a day.
  ASSERT_TRUE(s.store.flush(at(now + 86400)));
  ASSERT_EQ(plantRaw(now - 1000), "");
  // A flush at a time before the last prune counts as the clock going back and prunes at once; the
  // row 1000 s old goes under the 600 s raw retention.
  ASSERT_TRUE(s.store.flush(at(now)));
  EXPECT_EQ(rawRows(), "0");
}

TEST(StoreRetention, UnusableRetentionKeepsItsTier) {
  FileStore s;
  const double now = recentHour() + 3600;
  // Both rows are near the epoch, far older than any usable retention.
  ASSERT_EQ(s.db.exec("INSERT INTO raw VALUES(1, 1000, 1); INSERT INTO hour VALUES(1, 3600, 1, 1, 1, 1)"),
            "");
  // Infinite and NaN retentions are unusable, so raw and hour keep their ancient rows.
  s.store.setRetention(
      {std::numeric_limits<double>::infinity(), 600, std::numeric_limits<double>::quiet_NaN()});
  ASSERT_TRUE(s.store.flush(at(now)));
  EXPECT_EQ(s.db.value("SELECT COUNT(*) FROM raw"), "1");
  EXPECT_EQ(s.db.value("SELECT COUNT(*) FROM hour"), "1");
}

TEST(StoreStatisticsAndErase, CountsRowsSizesAndTheEarliestSample) {
  FileStore s;
  const double h = recentHour();
  const std::vector<MetricValue> values{{MetricID::cpuTotal, 1}, {MetricID::memUsed, 2}};
  // Two ticks an hour apart, for two metrics, give four raw rows and four minute and hour rows.
  s.store.append(values, at(h - 3600 + 5));
  s.store.append(values, at(h + 5));
  s.store.record(event(h, EventKind::bookmark, "bookmark"));
  const StoreStatistics statistics = s.store.statistics();  // flushes first
  EXPECT_EQ(statistics.rawRows, 4);
  EXPECT_EQ(statistics.minuteRows, 4);
  EXPECT_EQ(statistics.hourRows, 4);
  EXPECT_EQ(statistics.events, 1);
  // The oldest sample itself, not the start of its hour.
  EXPECT_EQ(statistics.earliest, at(h - 3600 + 5));
  const auto main = QFileInfo(s.path).size();
  const auto wal = QFileInfo(s.path + "-wal").size();
  // The writes still sit in the write-ahead log, so the reported size must count it.
  EXPECT_GT(wal, 0);
  EXPECT_EQ(statistics.fileBytes, static_cast<std::uint64_t>(main + wal));

  TimeSeriesStore memory(std::nullopt);
  memory.append(values, at(h));
  // A store without a file reports zero bytes but still counts its rows.
  EXPECT_EQ(memory.statistics().fileBytes, 0u);
  EXPECT_EQ(memory.statistics().rawRows, 2);
}

TEST(StoreStatisticsAndErase, EraseAllEmptiesTablesAndQueuesButNeverReusesIds) {
  FileStore s;
  const double h = recentHour();
  const std::vector<MetricValue> values{{MetricID::cpuTotal, 1}};
  s.store.append(values, at(h + 1));
  ASSERT_TRUE(s.store.flush(at(h + 2)));
  const auto before = s.store.record(event(h, EventKind::bookmark, "bookmark"));
  s.store.append(values, at(h + 3));  // queued, not yet written
  const std::uint64_t sizeBefore = s.store.statistics().fileBytes;
  ASSERT_TRUE(s.store.eraseAll());
  // The compacted file went through the log, which is folded back and emptied.
  EXPECT_EQ(QFileInfo(s.path + "-wal").size(), 0);
  // Compaction leaves the main file smaller than main plus log were before.
  EXPECT_LT(static_cast<std::uint64_t>(QFileInfo(s.path).size()), sizeBefore);
  const StoreStatistics statistics = s.store.statistics();
  // Every count is zero and there is no earliest sample, so the queued append was dropped too; the
  // size is taken as reported.
  EXPECT_EQ(statistics, (StoreStatistics{0, 0, 0, 0, statistics.fileBytes, std::nullopt}));
  const auto after = s.store.record(event(h, EventKind::bookmark, "bookmark"));
  ASSERT_TRUE(before && after);
  // Event ids keep rising across the erase.
  EXPECT_GT(*after, *before);
  // Summaries start afresh.
  s.store.append(values, at(h + 4));
  ASSERT_TRUE(s.store.flush(at(h + 5)));
  // A count of 1 shows the minute summary kept nothing from before the erase.
  EXPECT_EQ(s.db.value("SELECT n FROM minute"), "1");
}

TEST(StoreThreads, CallsFromSeveralThreadsAllLand) {
  TimeSeriesStore store(std::nullopt);
  const double h = recentHour();
  constexpr int kThreads = 4;
  constexpr int kTicks = 200;
  std::atomic<int> recorded{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kThreads; ++w) {
    threads.emplace_back([&, w] {
      // Each thread writes its own metric, so no two threads append the same metric and time.
      const MetricID metric = Metric::allCases()[static_cast<std::size_t>(w)];
      for (int i = 0; i < kTicks; ++i) {
        const std::vector<MetricValue> values{{metric, static_cast<double>(i)}};
        store.append(values, at(h + i));
        if (i % 50 == 0) {
          store.flush(at(h + i));
          store.series(metric, at(h), at(h + kTicks), 100, std::nullopt, at(h + i));
        }
        // Only successful records are counted, and all must succeed: 4 threads × 200 ticks / 20
        // gives 40.
        if (i % 20 == 0 && store.record(event(h + i, EventKind::system, "system.gap"))) ++recorded;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // statistics flushes first, so every appended value is counted.
  const StoreStatistics statistics = store.statistics();
  // 800 raw rows: each thread's 200 values at distinct times.
  EXPECT_EQ(statistics.rawRows, kThreads * kTicks);
  EXPECT_EQ(statistics.events, recorded.load());
  EXPECT_EQ(recorded.load(), kThreads * kTicks / 20);
}
