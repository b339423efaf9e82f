#include "HostileFigures.h"
#include "StoreTestSupport.h"
#include "WriteFailures.h"

#include "analysis/IntelligenceEngine.h"
#include "analysis/StoredEvents.h"
#include "reporting/ReportGenerator.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace kivo;
using namespace kivo::test;

namespace {

// What another program may write into a history: text, a blob, numbers no metric takes.
const char* const kHostileValues[] = {"'NaN'", "'abc'",  "1e308", "-1e308",
                                      "1e999", "-1e999", "-50",   "X'00ff'"};

struct Planted {
  MetricID metric;
  double first;  // two good samples, as the monitor wrote them
  double second;
};
const Planted kMetrics[] = {
    {MetricID::cpuTotal, 30, 34.2},
    {MetricID::memUsed, 4e9, 5e9},
    {MetricID::netDown, 1000, 3000},
    {MetricID::processCount, 300, 310},
};

}  // namespace

// Rows planted in every tier beside what the monitor wrote: whatever they hold, each series,
// its statistics and the report keep to what the metric can take, say how many rows were left
// out, and write every figure short; the rows themselves stay in the file.
TEST(StoreHostileRows, AreLeftOutOfEveryFigureAndCounted) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  TimeSeriesStore store(path);
  const double t0 = recentHour();
  for (const Planted& p : kMetrics) {
    store.append(std::vector<MetricValue>{{p.metric, p.first}}, at(t0 + 10));
    store.append(std::vector<MetricValue>{{p.metric, p.second}}, at(t0 + 20));
  }
  ASSERT_TRUE(store.flush(at(t0 + 21)));
  const QDateTime earliestBefore = *store.statistics().earliest;

  RawDatabase db(path);
  const auto hostileCount = static_cast<std::int64_t>(std::size(kHostileValues));
  const auto plant = [&db](const char* table, long long metric, long long ts, const std::string& rest) {
    const std::string statement = std::string("INSERT INTO ") + table + " VALUES(" + std::to_string(metric) +
                                  ", " + std::to_string(ts) + ", " + rest + ")";
    EXPECT_EQ(db.exec(statement), "") << statement;
  };
  const auto seconds = [](double value) { return static_cast<long long>(value); };
  for (const Planted& p : kMetrics) {
    const long long m = Metric::rawValue(p.metric);
    for (std::int64_t i = 0; i < hostileCount; ++i) {
      const std::string v = kHostileValues[i];
      // Raw rows inside the hour, minute rows in the minutes after it, hour rows in the hours before.
      plant("raw", m, seconds(t0 + 30 + static_cast<double>(i)) * 1000, v);
      plant("minute", m, seconds(t0 + 60 * (2 + static_cast<double>(i))), v + ", " + v + ", " + v + ", 1");
      // An hour row with the figure in one of its columns, the others good, is no more usable.
      std::string figures[] = {"1", "1", "1"};
      figures[i % 3] = v;
      plant("hour", m, seconds(t0 - 3600 * (1 + static_cast<double>(i))),
            figures[0] + ", " + figures[1] + ", " + figures[2] + ", 1");
    }
    // Good values at times no recording holds, and summaries whose count is not a count.
    plant("raw", m, -86400000LL, "1");
    plant("raw", m, seconds(t0 + 86400.0 * 365 * 20) * 1000, "1");
    plant("minute", m, seconds(t0 + 60 * (2 + static_cast<double>(hostileCount))), "1, 1, 1, 1e308");
    plant("hour", m, seconds(t0 - 3600 * (1 + static_cast<double>(hostileCount))), "1, 1, 1, 'abc'");
    plant("hour", m, seconds(t0 - 3600 * (2 + static_cast<double>(hostileCount))), "1, 1, 1, 10000000000");
  }
  // Rows of metrics that do not exist, older than anything the monitor wrote.
  for (const long long unknown : {99999LL, 0LL, -1LL})
    plant("hour", unknown, seconds(t0 - 7200), "1, 1, 1, 1");
  // (Rows from before 1970 are older than any retention: pruning may take them.)
  const auto rows = [&db] {
    return db.value("SELECT COUNT(*) FROM raw WHERE ts >= 0") + "," +
           db.value("SELECT COUNT(*) FROM minute") + "," +
           db.value("SELECT COUNT(*) FROM hour WHERE ts >= 0");
  };
  const std::string rowsBefore = rows();

  const ValueFormatter format{QLocale(QLocale::English, QLocale::UnitedStates)};
  const Localize same = [](const QString& text) { return text; };
  const QDateTime now = at(t0 + 3600);
  const struct {
    const char* name;
    StoreTier tier;
    double from;
    double to;
    std::int64_t extra;  // unusable rows beside the hostile figures: good values, no usable count
  } queries[] = {
      {"raw", StoreTier::raw, t0, t0 + 3600, 0},
      {"minute", StoreTier::minute, t0, t0 + 3600, 1},
      {"hour", StoreTier::hour, t0 - 86400, t0 + 3600, 2},
  };
  for (const auto& query : queries) {
    SCOPED_TRACE(query.name);
    std::vector<Series> series;
    for (const Planted& p : kMetrics) {
      SCOPED_TRACE(Metric::key(p.metric));
      const Series s = store.series(p.metric, at(query.from), at(query.to), 480, query.tier, now);
      series.push_back(s);
      // Series query: what the monitor wrote, nothing else, every point within the metric's range.
      const Metric::ValueRange range = Metric::range(p.metric);
      for (const SeriesPoint& point : s.points) {
        EXPECT_TRUE(range.contains(point.min) && range.contains(point.max) && range.contains(point.avg))
            << point.min << " " << point.avg << " " << point.max;
      }
      EXPECT_EQ(s.sampleCount(), 2);
      EXPECT_EQ(s.unusable, hostileCount + query.extra);
      // Statistics.
      EXPECT_EQ(s.minimum(), p.first);
      EXPECT_EQ(s.maximum(), p.second);
      EXPECT_DOUBLE_EQ(s.average().value_or(-1), (p.first + p.second) / 2);
    }

    // Report: the summaries are those figures, each written short, and the count is told.
    ReportInputs inputs{.kind = ReportKind::system,
                        .from = at(query.from),
                        .to = at(query.to),
                        .samplingInterval = 2,
                        .system = {},
                        .includeHostName = false,
                        .series = series,
                        .volumes = {},
                        .interfaces = {},
                        .processes = {},
                        .power = std::nullopt,
                        .findings = {},
                        .events = {},
                        .eventsLeftOut = 0,
                        .asleep = {},
                        .finerDetailFrom = std::nullopt,
                        .appVersion = "1"};
    const Report report = ReportGenerator::build(inputs, format, same);
    for (const ReportSeriesSummary& summary : report.series) {
      const Metric::ValueRange range = Metric::range(summary.metric);
      for (const auto& figure : {summary.minimum, summary.average, summary.maximum}) {
        ASSERT_TRUE(figure);
        EXPECT_TRUE(range.contains(*figure)) << *figure;
        const QString text = ReportGenerator::display(*figure, summary.metric, summary.unit, format, same);
        EXPECT_LE(text.size(), 12) << text.toStdString();
      }
    }
    const std::int64_t told = 4 * (hostileCount + query.extra);
    EXPECT_TRUE(
        report.limitations.filter(QString::number(told) + " stored values could not be used").size() == 1)
        << report.limitations.join('\n').toStdString();
  }

  // The oldest sample is still the monitor's own, and nothing was taken out of the file.
  EXPECT_EQ(store.statistics().earliest, earliestBefore);
  EXPECT_EQ(rows(), rowsBefore);
}

// Events dated before 1970 or years ahead were not recorded by this monitor: no list shows them.
TEST(StoreHostileRows, EventsOutsideTheRecordingAreNotListed) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  TimeSeriesStore store(path);
  const double t0 = recentHour();
  ASSERT_TRUE(store.record({0, at(t0), EventKind::bookmark, Severity::info, std::nullopt, "bookmark", {}}));
  RawDatabase db(path);
  for (const char* ts : {"-3600", "'abc'", "X'00'", "1e308", "1e999", "4102444800000"})
    ASSERT_EQ(db.exec(std::string("INSERT INTO events(ts, kind, severity, code, payload) VALUES(") + ts +
                      ", 'bookmark', 0, 'bookmark', '{}')"),
              "");
  const auto events =
      store.events({EventKind::bookmark}, StoreTime::distantPast(), StoreTime::distantFuture(), 10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].date, at(t0));
}

// Figures no spike or alert of the monitor's could hold, beside what it wrote (one spike stored
// twice): the finding counts only what the monitor wrote, the report lists each spike once and
// shows no such figure, and both keep to the figures' ranges; the report says how many it left out.
TEST(StoreHostileRows, EventFiguresAreLeftOutAndCounted) {
  QTemporaryDir dir;
  TimeSeriesStore store(dir.path() + "/telemetry.sqlite");
  const double t0 = recentHour();
  // Three occasions of "xz" (peaks 80, 90, 70; one minute each), the first stored twice.
  const auto spike = [](double start, double peak) {
    return StoredEvents::spike({QStringLiteral("xz"), 7, at(start), 60, peak});
  };
  const StoredEvent first = spike(t0, 80);
  AlertTransition transition;
  transition.rule = AlertRule::defaults().front();  // CPU usage above 90% for 2 min
  transition.value = 95;
  transition.date = at(t0 + 30);
  const StoredEvent fired = StoredEvents::alert(transition);
  for (const StoredEvent& e : {first, first, spike(t0 + 600, 90), spike(t0 + 1200, 70), fired})
    ASSERT_TRUE(store.record(e));
  const auto with = [](StoredEvent e, const char* key, const char* figure, double start) {
    e.payload.insert(QString::fromLatin1(key), QString::fromUtf8(figure));
    e.date = at(start);
    return e;
  };
  double i = 0;
  for (const char* figure : kHostileFigures) {
    ++i;
    // A spike without a peak inside the second occasion; one of no length it could have between
    // the first two.
    ASSERT_TRUE(store.record(with(spike(t0, 90), "peak", figure, t0 + 600 + i)));
    ASSERT_TRUE(store.record(with(spike(t0, 90), "duration", figure, t0 + 300 + i)));
    for (const char* key : {"value", "threshold", "duration"})
      ASSERT_TRUE(store.record(with(fired, key, figure, t0 + 40 + i)));
  }
  const auto hostile = static_cast<std::int64_t>(std::size(kHostileFigures));

  // Insights.
  const auto findings = IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, at(t0 + 3600));
  ASSERT_EQ(findings.size(), 1u);
  const Finding& spikes = findings[0];
  EXPECT_EQ(spikes.kind, FindingKind::processSpikes);
  EXPECT_EQ(spikes.occurrences, 3);
  EXPECT_EQ(spikes.sampleCount, 3 + hostile);
  EXPECT_EQ(spikes.concurrent, std::nullopt);
  EXPECT_EQ(spikes.end, at(t0 + 1260));
  EXPECT_EQ(spikes.peak, 90);
  EXPECT_EQ(spikes.mean, 80);

  // The report's events.
  const ValueFormatter format{QLocale(QLocale::English, QLocale::UnitedStates)};
  const Localize same = [](const QString& text) { return text; };
  ReportInputs inputs{
      .kind = ReportKind::system,
      .from = at(t0),
      .to = at(t0 + 3600),
      .samplingInterval = 2,
      .system = {},
      .includeHostName = false,
      .series = {},
      .volumes = {},
      .interfaces = {},
      .processes = {},
      .power = std::nullopt,
      .findings = {},
      .events = store.events({EventKind::alert, EventKind::process}, at(t0), at(t0 + 3600), 300),
      .eventsLeftOut = 0,
      .asleep = {},
      .finerDetailFrom = std::nullopt,
      .appVersion = "1"};
  ASSERT_EQ(inputs.events.size(), static_cast<std::size_t>(5 + 5 * hostile));
  const Report report = ReportGenerator::build(inputs, format, same);
  const auto table = std::find_if(report.tables.begin(), report.tables.end(),
                                  [](const ReportTable& t) { return t.title == QStringLiteral("Events"); });
  ASSERT_NE(table, report.tables.end());
  const QString start = format.date(at(t0));
  std::int64_t spikeRows = 0;
  std::int64_t firstRows = 0;
  for (const QStringList& row : table->rows) {
    SCOPED_TRACE(row.join(" | ").toStdString());
    ASSERT_EQ(row.size(), 4);
    if (row[2] == QStringLiteral("Process spike")) {
      ++spikeRows;
      if (row[0] == start) ++firstRows;
      // The name and pid, then only figures a spike can have.
      static const QRegularExpression detail(
          QStringLiteral("^“xz”, PID 7: (up to (80|90|70)\\.0% of one core for 1 min|up to 90\\.0% of one "
                         "core|for 1 min)$"));
      EXPECT_TRUE(detail.match(row[3]).hasMatch());
      continue;
    }
    // An alert whose threshold is no figure of CPU usage names no condition; one whose hold is no
    // time names its threshold alone; a value no figure of CPU usage is not shown.
    const QStringList events = {QStringLiteral("CPU usage, above 90.0% for 2 min — Fired"),
                                QStringLiteral("CPU usage, above 90.0% — Fired"),
                                QStringLiteral("CPU usage — Fired")};
    EXPECT_TRUE(events.contains(row[2]));
    EXPECT_TRUE(row[3] == QStringLiteral("95.0%") || row[3].isEmpty());
  }
  EXPECT_EQ(spikeRows, 3 + 2 * hostile);
  EXPECT_EQ(firstRows, 1) << "a spike stored twice is listed once";
  // Five places for each figure; an alert's value "nan" is a rule resolved without a reading.
  const QString told = QString::number(5 * hostile - 1) + " stored values could not be used";
  EXPECT_EQ(report.limitations.filter(told).size(), 1) << report.limitations.join('\n').toStdString();
}

// Another program planted plausible rows two hours and ten minutes before the monitor's first
// sample: in a history that keeps when it began they are no samples of it (its oldest sample is the
// monitor's; the chart of the hour starts at the first sample with no hole before it, and counts the
// planted row in its range) and no events of it (left out and counted). A history from before that
// was kept reads as it always did; a clock set back after the file was made moves the beginning
// back with the monitor's own samples.
TEST(StoreHostileRows, RowsFromBeforeTheHistoryBeganAreNoPartOfIt) {
  struct Case {
    const char* name;
    bool legacy;       // the file was written before the beginning was kept
    double clockBack;  // the monitor's samples are dated this long before the file was made
    bool plantedCount;
    std::int64_t unusable, listed, leftOut;
    std::size_t gaps;
  };
  const Case cases[] = {
      {"a new history", false, 0, false, 1, 1, 2, 0},
      {"a history from before its beginning was kept", true, 0, true, 0, 3, 0, 2},
      {"a clock set back two hours after the file was made", false, 7200, false, 1, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    const double now = std::floor(StoreTime::seconds(QDateTime::currentDateTimeUtc()));
    const double first = std::floor((now - 120 - c.clockBack) / 60) * 60;
    const double planted = first - 7200;
    {
      TimeSeriesStore store(path);
      for (double t = first; t < first + 60; t += 2)
        store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 50}}, at(t));
      ASSERT_TRUE(store.record(
          {0, at(first + 10), EventKind::alert, Severity::warning, MetricID::cpuTotal, "alert.fired", {}}));
      ASSERT_TRUE(store.flush(at(now)));
    }
    {
      RawDatabase db(path);
      if (c.legacy) {
        ASSERT_EQ(db.exec("PRAGMA user_version=0"), "");
      }
      const auto text = [](double t) { return std::to_string(static_cast<long long>(t)); };
      const std::string fired = ", 'alert', 1, 1, 'alert.fired', '{}')";
      for (const std::string& statement :
           {"INSERT INTO raw VALUES(1, " + text(planted * 1000) + ", 50)",
            "INSERT INTO minute VALUES(1, " + text(planted) + ", 50, 50, 50, 1)",
            "INSERT INTO hour VALUES(1, " + text(std::floor(planted / 3600) * 3600) + ", 50, 50, 50, 1)",
            "INSERT INTO raw VALUES(1, " + text((first - 600) * 1000) + ", 50)",
            "INSERT INTO events(ts, kind, severity, metric, code, payload) VALUES(" + text(planted) + fired,
            "INSERT INTO events(ts, kind, severity, metric, code, payload) VALUES(" + text(first - 600) +
                fired})
        ASSERT_EQ(db.exec(statement), "") << statement;
    }
    TimeSeriesStore store(path);
    EXPECT_EQ(store.statistics().earliest, at(c.plantedCount ? planted : first));

    const double end = first + 60;
    const Series hour =
        store.series(MetricID::cpuTotal, at(end - 3600), at(end), 480, StoreTier::raw, at(end));
    EXPECT_EQ(hour.unusable, c.unusable);
    EXPECT_EQ(hour.gaps.size(), c.gaps);
    if (!c.plantedCount) {
      EXPECT_LE(hour.start, first);
      EXPECT_GT(hour.start, first - hour.step);
    }

    std::int64_t leftOut = -1;
    const auto alerts =
        store.events({EventKind::alert}, StoreTime::distantPast(), StoreTime::distantFuture(), 10, &leftOut);
    EXPECT_EQ(static_cast<std::int64_t>(alerts.size()), c.listed);
    EXPECT_EQ(leftOut, c.leftOut);

    // The incident report of that hour tells the planted sample and events it left out.
    ReportInputs inputs{.kind = ReportKind::incident,
                        .from = at(end - 3600),
                        .to = at(end),
                        .samplingInterval = 2,
                        .system = {},
                        .includeHostName = false,
                        .series = {hour},
                        .volumes = {},
                        .interfaces = {},
                        .processes = {},
                        .power = std::nullopt,
                        .findings = {},
                        .events = {},
                        .eventsLeftOut = 0,
                        .asleep = {},
                        .finerDetailFrom = std::nullopt,
                        .appVersion = "1"};
    inputs.events = store.events({EventKind::alert}, inputs.from, inputs.to, 10, &inputs.eventsLeftOut);
    const Report report = ReportGenerator::build(inputs, ValueFormatter{QLocale(QLocale::English)},
                                                 [](const QString& text) { return text; });
    const QString told = QString::number(c.unusable + inputs.eventsLeftOut) + " stored value";
    EXPECT_EQ(report.limitations.filter(told).size(), c.plantedCount ? 0 : 1)
        << report.limitations.join('\n').toStdString();
  }
}

// Samples kept while the history could not open are older than its beginning, and the first
// write of them may fail at its commit (the disk still full): the beginning the file keeps moves
// back with the write that lands, so the next start still counts them as the history's.
TEST(StoreHostileRows, AFailedWriteLeavesTheBeginningWhereTheFileKeepsIt) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  const double now = std::floor(StoreTime::seconds(QDateTime::currentDateTimeUtc()));
  const double kept = std::floor((now - 600) / 60) * 60;
  {
    TimeSeriesStore store(path);
    store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 50}}, at(kept));
    {
      // The log cannot grow: the commit fails, after every statement of the write went through.
      const FileSizeLimit full(static_cast<rlim_t>(QFileInfo(path + "-wal").size()));
      ASSERT_FALSE(store.flush(at(now)));
    }
    ASSERT_TRUE(store.flush(at(now))) << store.lastError()->toStdString();
    EXPECT_EQ(store.statistics().earliest, at(kept));
  }
  RawDatabase db(path);
  EXPECT_EQ(db.value("PRAGMA user_version"), std::to_string(static_cast<std::int64_t>(kept / 60)));
  TimeSeriesStore store(path);
  EXPECT_EQ(store.statistics().earliest, at(kept));
  // An erase whose commit fails leaves the history, and its beginning, as they were.
  {
    const FileSizeLimit full(static_cast<rlim_t>(QFileInfo(path + "-wal").size()));
    ASSERT_FALSE(store.eraseAll());
  }
  EXPECT_EQ(store.statistics().earliest, at(kept));
}

// Erasing begins the history anew: a row planted at an earlier time afterwards is no part of it.
TEST(StoreHostileRows, AnErasedHistoryBeginsWhenErased) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  TimeSeriesStore store(path);
  const double t0 = recentHour();
  store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 50}}, at(t0));
  ASSERT_TRUE(store.flush(at(t0 + 1)));
  EXPECT_EQ(store.statistics().earliest, at(t0));
  ASSERT_TRUE(store.eraseAll());
  RawDatabase db(path);
  ASSERT_EQ(db.exec("INSERT INTO raw VALUES(1, " + std::to_string(static_cast<long long>(t0)) + "000, 50)"),
            "");
  EXPECT_FALSE(store.statistics().earliest);
}

// A byte rate no link or disk of this era carries (a wrapped counter, a planted row up to 2^63)
// is no reading: left out of the series, its statistics and the findings, and counted.
TEST(StoreHostileRows, ByteRatesBeyondAnyLinkOrDiskAreLeftOutAndCounted) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  TimeSeriesStore store(path);
  const double t0 = recentHour();
  const MetricID rates[] = {MetricID::diskRead, MetricID::diskWrite, MetricID::netDown, MetricID::netUp};
  // Forty minutes of an ordinary megabyte a second, so the network detector has its points.
  for (int minute = 0; minute < 40; ++minute) {
    std::vector<MetricValue> values;
    for (const MetricID metric : rates) values.push_back({metric, 1e6});
    store.append(values, at(t0 + 60.0 * minute + 5));
  }
  ASSERT_TRUE(store.flush(at(t0 + 2400)));
  RawDatabase db(path);
  const struct {
    const char* figure;
    bool usable;
  } planted[] = {{"9223372036854775807.0", false},
                 {"2e12", false},
                 {"1000000000001", false},
                 {"1000000000000", true},
                 {"5e10", true}};
  int minute = 41;
  for (const auto& p : planted) {
    for (const MetricID metric : rates) {
      db.exec("INSERT INTO minute VALUES(" + std::to_string(Metric::rawValue(metric)) + ", " +
              std::to_string(static_cast<long long>(t0) + 60 * minute) + ", " + p.figure + ", " + p.figure +
              ", " + p.figure + ", 30)");
    }
    ++minute;
  }
  const QDateTime now = at(t0 + 3600);
  for (const MetricID metric : rates) {
    SCOPED_TRACE(Metric::key(metric));
    const Series s = store.series(metric, at(t0), now, 120, StoreTier::minute, now);
    EXPECT_EQ(s.unusable, 3);
    EXPECT_EQ(s.points.size(), 42u);
    EXPECT_EQ(s.maximum(), 1e12);
  }
  for (const Finding& finding : IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, now)) {
    if (finding.kind == FindingKind::networkAnomaly) {
      EXPECT_LE(finding.peak, 1e12);
    }
  }
}
