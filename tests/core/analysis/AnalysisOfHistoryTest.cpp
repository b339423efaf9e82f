#include "analysis/IntelligenceEngine.h"
#include "analysis/StoredEvents.h"
#include "storage/RetentionPolicy.h"
#include "storage/TimeSeriesStore.h"

#include "TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace kivo;

namespace {

QDateTime at(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000), QTimeZone::utc());
}

TEST(AnalysisOfHistory, ReadsTheWindowFromTheStore) {
  const double now = 1'700'006'400;  // a whole hour
  TimeSeriesStore store(std::nullopt);
  // Twenty minutes of busy CPU ending two minutes before now.
  for (double t = now - 1320; t < now - 120; t += 10) {
    const MetricValue values[] = {{MetricID::cpuTotal, 95}, {MetricID::thermalState, 0}};
    store.append(values, at(t));
  }
  ASSERT_TRUE(store.flush(at(now)));
  // Three spikes of one process inside the window, one long before it.
  for (double t : {now - 3000, now - 2000, now - 1000, now - 200000}) {
    store.record(StoredEvents::spike({QStringLiteral("encoder"), 7, at(t), 40, 90}));
  }
  StoredEvent bookmark;
  bookmark.date = at(now - 100);
  bookmark.kind = EventKind::bookmark;
  bookmark.code = QStringLiteral("process.spike");
  bookmark.payload.insert(QStringLiteral("name"), QStringLiteral("encoder"));
  store.record(bookmark);  // not a process event: never read

  const auto findings = IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, at(now));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].kind, FindingKind::sustainedCPU);
  EXPECT_EQ(findings[0].severity, Severity::warning);
  EXPECT_EQ(findings[0].start, at(now - 1320));
  EXPECT_EQ(findings[0].end, at(now - 120));
  EXPECT_EQ(findings[0].sampleCount, 120);
  EXPECT_EQ(findings[1].kind, FindingKind::processSpikes);
  EXPECT_EQ(findings[1].occurrences, 3);

  // A shorter window sees two of the spikes only.
  const auto hour = IntelligenceEngine::findings(store, 2500, IntelligenceThresholds{}, at(now));
  ASSERT_EQ(hour.size(), 1u);
  EXPECT_EQ(hour[0].kind, FindingKind::sustainedCPU);

  EXPECT_TRUE(IntelligenceEngine::findings(store, std::numeric_limits<double>::quiet_NaN(),
                                           IntelligenceThresholds{}, at(now))
                  .empty());
  EXPECT_TRUE(IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, QDateTime()).empty());
}

// Planted days of free space on the boot volume, read every 20 s into a history and analysed as
// the program does, at the minute and time of day the row names. Each says how fast the disk truly
// fills and when it is full, or that there is nothing to tell; the finding must be within a tenth
// of the rate and a day (or a tenth, when nearer) of the date, whatever was freed before.
TEST(AnalysisOfHistory, FillingDiskIsFoundWhateverWasFreedBefore) {
  constexpr double GB = 1e9;
  constexpr double kStart = 1'700'006'400;  // midnight
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  // Hours since kStart to free gigabytes; NaN: no reading.
  using Day = std::function<double(double)>;
  const auto fallingBy = [](double gbPerDay, double from) {
    return [=](double h) { return from - gbPerDay * h / 24; };
  };
  // Falls 150 GB in 8 h, freed to 280, falls to 200 by 16:30, freed to 290, then falls `last` GB
  // in the last 7.5 h.
  const auto freedTwice = [](double last) {
    return [=](double h) {
      if (h < 8) return 300 - 150 * h / 8;
      if (h < 16.5) return 280 - 80 * (h - 8) / 8.5;
      return 290 - last * (h - 16.5) / 7.5;
    };
  };
  // Falls slowly to minute `m` of hour 14, is freed by 100 GB, then falls 100 GB a day.
  const auto freedAtMinute = [](double m) {
    const double at = 14 + m / 60;
    return
        [=](double h) { return h < at ? 200 - 20 * h / 24 : 200 - 20 * at / 24 + 100 - 100 * (h - at) / 24; };
  };
  // Filling 50 GB a day with 105 GB left at hour `now`; a file of `gb` deleted `ago` hours before.
  const auto fileDeleted = [](double ago, double gb = 5, double now = 24) {
    return [=](double h) { return 105 + 50 * (now - h) / 24 - (h < now - ago ? gb : 0); };
  };
  // 25 GB used each day from 08:00 to 20:00, `freedGB` freed each night at 03:00, 120 GB left at
  // hour `now`: 20 GB freed is a net fall of 5 GB a day.
  const auto nightlyCleanUp = [](double now, double freedGB = 20) {
    const auto used = [](double h) {
      const double day = std::floor(h / 24);
      return 25 * day + 25 * std::clamp((h - 24 * day - 8) / 12, 0.0, 1.0);
    };
    const auto freed = [=](double h) { return freedGB * std::floor((h - 3) / 24); };
    return [=](double h) { return 120 + used(now) - freed(now) - used(h) + freed(h); };
  };
  constexpr Severity critical = Severity::critical;
  constexpr Severity warning = Severity::warning;
  struct Case {
    const char* title;
    Day day;
    bool minuteRows;  // false: rows older than an hour are kept only as hour rows
    double perDay;    // GB a day; NaN: no finding
    Severity severity = Severity::info;
    double from = 0;  // hours since kStart: the first reading
    double to = 24;   // the analysis
    // Where the span the sentence names begins, in hours since kStart, when the row says.
    double since = kNone;
    bool cleanUps = false;  // the rate is a net fall across daily clean-ups
  };
  const Case cases[] = {
      {"falling all day", fallingBy(240, 300), true, 240, critical},
      {"falling slowly, full beyond the horizon", fallingBy(5, 300), true, kNone},
      {"flat", [](double) { return 200.0; }, true, kNone},
      {"rising", [](double h) { return 100 + h; }, true, kNone},
      {"young history: five hours", [](double h) { return h < 19 ? kNone : 300 - 10 * (h - 19); }, true,
       kNone},
      {"flat, then filling late", [](double h) { return h < 14 ? 200 : 200 - 5 * (h - 14); }, true, 45.1,
       critical},
      {"freed three hours ago, flat since", [](double h) { return h < 21 ? 300 - 10 * h : 290; }, true,
       kNone},
      {"freed eight hours ago, flat since", [](double h) { return h < 16 ? 300 - 12.5 * h : 290; }, true,
       kNone},
      {"freed twice, then 40 GB in 7.5 h", freedTwice(40), true, 128, critical},
      {"freed twice, then 80 GB in 7.5 h", freedTwice(80), true, 256, critical},
      {"freed twice, no minute rows", freedTwice(40), false, 128, critical},
      {"freed at :00", freedAtMinute(0), true, 100, critical},
      {"freed at :05", freedAtMinute(5), true, 100, critical},
      {"freed at :10", freedAtMinute(10), true, 100, critical},
      {"freed at :20", freedAtMinute(20), true, 100, critical},
      {"freed at :30", freedAtMinute(30), true, 100, critical},
      {"freed at :20, no minute rows", freedAtMinute(20), false, 100, critical},
      {"freed at :40, no minute rows", freedAtMinute(40), false, 100, critical},
      {"5 GB deleted an hour ago", fileDeleted(1), true, 50, critical},
      {"5 GB deleted three hours ago", fileDeleted(3), true, 50, critical},
      {"5 GB deleted 5 h 20 min ago", fileDeleted(5 + 1 / 3.0), true, 50, critical},
      {"5 GB deleted three hours ago, no minute rows", fileDeleted(3), false, 50, critical},
      {"readings stopped twelve hours ago", [](double h) { return h < 12 ? 300 - 10 * h : kNone; }, true,
       kNone},
      {"readings stopped 70 minutes ago", [](double h) { return h < 24 - 70 / 60.0 ? 300 - 10 * h : kNone; },
       true, kNone},
      // The newest hour row holds only the minutes of the hour gone by.
      {"5 GB deleted three hours ago, analysed at :05", fileDeleted(3, 5, 24 + 5 / 60.0), true, 50, critical,
       5 / 60.0, 24 + 5 / 60.0},
      {"5 GB deleted three hours ago, analysed at :13", fileDeleted(3, 5, 24 + 13 / 60.0), true, 50, critical,
       13 / 60.0, 24 + 13 / 60.0},
      {"5 GB deleted three hours ago, analysed at :55", fileDeleted(3, 5, 24 + 55 / 60.0), true, 50, critical,
       55 / 60.0, 24 + 55 / 60.0},
      {"10 GB deleted an hour ago, analysed at :05", fileDeleted(1, 10, 24 + 5 / 60.0), true, 50, critical,
       5 / 60.0, 24 + 5 / 60.0},
      {"10 GB deleted an hour ago, analysed at :55", fileDeleted(1, 10, 24 + 55 / 60.0), true, 50, critical,
       55 / 60.0, 24 + 55 / 60.0},
      // Ten days of a daily clean-up: the net fall, whatever the time of day.
      {"nightly clean-up, analysed at 11:24", nightlyCleanUp(240 + 11.4), true, 5, warning, 11.4, 240 + 11.4,
       11.4, true},
      {"nightly clean-up, analysed at 22:31", nightlyCleanUp(240 + 22 + 31 / 60.0), true, 5, warning,
       22 + 31 / 60.0, 240 + 22 + 31 / 60.0, 22 + 31 / 60.0, true},
      // A free at 15:24 is no clean-up of the nightly kind: the span starts after it.
      {"nightly clean-up, 60 GB freed once four days ago",
       [night = nightlyCleanUp(240 + 11.4)](double h) { return night(h) - (h < 159.4 ? 60 : 0); }, true, 5,
       warning, 11.4, 240 + 11.4, 159.4, true},
      // Each night's clean-up frees in two steps, at 03:00 and 03:30 (and the first night, too).
      {"nightly clean-up in two steps",
       [night = nightlyCleanUp(240 + 11.4, 10)](double h) {
         return night(h) + 10 * (std::floor((h - 3.5) / 24) - std::floor((240 + 11.4 - 3.5) / 24));
       },
       true, 5, warning, 11.4, 240 + 11.4, 11.4, true},
      {"nightly clean-up freeing more than each day uses", nightlyCleanUp(240 + 11.4, 30), true, kNone,
       Severity::info, 11.4, 240 + 11.4},
      {"20 GB every two hours", [](double h) { return 600 - 20 * std::floor((h + 0.5) / 2); }, true, 240,
       critical},
      // A fill that slows is judged by the straight line through the day, as a steady one is.
      {"filling ever slower", [](double h) { return 300 - 40 * std::log1p(h); }, true, 96.5, critical},
      {"full in 29 days", fallingBy(10, 300), true, 10, warning},
      {"full in 31 days", fallingBy(10, 320), true, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const double first = kStart + c.from * 3600;
    const double now = kStart + c.to * 3600;
    const RetentionPolicy retention{3600, c.minuteRows ? 1209600.0 : 3600.0, 63072000};
    TimeSeriesStore store(std::nullopt, retention);
    store.setRawInterval(20);
    for (double t = first; t < now; t += 20) {
      const double free = c.day((t - kStart) / 3600);
      if (std::isnan(free)) continue;
      const MetricValue value[] = {{MetricID::diskFree, free * GB}};
      store.append(value, at(t));
    }
    ASSERT_TRUE(store.flush(at(now)));
    ASSERT_TRUE(store.prune(at(now)));
    std::vector<Finding> disk;
    for (const Finding& f : IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, at(now)))
      if (f.kind == FindingKind::diskExhaustion) disk.push_back(f);
    if (std::isnan(c.perDay)) {
      EXPECT_TRUE(disk.empty()) << disk.front().mean / GB << " GB a day";
      continue;
    }
    // Every row is judged, so one wrong row does not hide another.
    if (disk.size() != 1 || !disk[0].projected) {
      ADD_FAILURE() << disk.size() << " findings, expected one";
      continue;
    }
    EXPECT_EQ(disk[0].severity, c.severity);
    EXPECT_EQ(disk[0].occurrences > 1, c.cleanUps) << disk[0].occurrences;
    if (!std::isnan(c.since)) {
      EXPECT_NEAR((disk[0].start.toSecsSinceEpoch() - kStart) / 3600.0, c.since, 1) << "the span named";
    }
    EXPECT_NEAR(disk[0].mean / GB, c.perDay, c.perDay / 10);
    const double daysLeft = (disk[0].projected->toSecsSinceEpoch() - now) / 86400;
    const double truth = c.day(c.to) / c.perDay;
    EXPECT_NEAR(daysLeft, truth, std::min(truth / 10, 1.0));
  }
}

}  // namespace
