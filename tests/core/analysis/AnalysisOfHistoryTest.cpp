#include "analysis/IntelligenceEngine.h"
#include "analysis/StoredEvents.h"
#include "storage/RetentionPolicy.h"
#include "storage/TimeSeriesStore.h"

#include "TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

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
// the program does. Each says how fast the disk truly fills and when it is full, or that there is
// nothing to tell; the finding must be within a tenth of both, whatever was freed before.
TEST(AnalysisOfHistory, FillingDiskIsFoundWhateverWasFreedBefore) {
  constexpr double GB = 1e9;
  constexpr double kStart = 1'700'006'400;  // a whole hour
  constexpr double kNow = kStart + 86400;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  // Hours since the start of the day to free gigabytes; NaN: no reading.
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
  // Filling 50 GB a day with 105 GB left now; one 5-GB file deleted `ago` hours before now.
  const auto fileDeleted = [](double ago) {
    return [=](double h) { return 105 + 50 * (24 - h) / 24 - (h < 24 - ago ? 5 : 0); };
  };
  struct Case {
    const char* title;
    Day day;
    bool minuteRows;  // false: rows older than an hour are kept only as hour rows
    double perDay;    // GB a day; NaN: no finding
  };
  const Case cases[] = {
      {"falling all day", fallingBy(240, 300), true, 240},
      {"falling slowly, full beyond the horizon", fallingBy(5, 300), true, kNone},
      {"flat", [](double) { return 200.0; }, true, kNone},
      {"rising", [](double h) { return 100 + h; }, true, kNone},
      {"young history: five hours", [](double h) { return h < 19 ? kNone : 300 - 10 * (h - 19); }, true,
       kNone},
      {"flat, then filling late", [](double h) { return h < 14 ? 200 : 200 - 5 * (h - 14); }, true, 45.1},
      {"freed three hours ago, flat since", [](double h) { return h < 21 ? 300 - 10 * h : 290; }, true,
       kNone},
      {"freed eight hours ago, flat since", [](double h) { return h < 16 ? 300 - 12.5 * h : 290; }, true,
       kNone},
      {"freed twice, then 40 GB in 7.5 h", freedTwice(40), true, 128},
      {"freed twice, then 80 GB in 7.5 h", freedTwice(80), true, 256},
      {"freed twice, no minute rows", freedTwice(40), false, 128},
      {"freed at :00", freedAtMinute(0), true, 100},
      {"freed at :05", freedAtMinute(5), true, 100},
      {"freed at :10", freedAtMinute(10), true, 100},
      {"freed at :20", freedAtMinute(20), true, 100},
      {"freed at :30", freedAtMinute(30), true, 100},
      {"freed at :20, no minute rows", freedAtMinute(20), false, 100},
      {"freed at :40, no minute rows", freedAtMinute(40), false, 100},
      {"5 GB deleted an hour ago", fileDeleted(1), true, 50},
      {"5 GB deleted three hours ago", fileDeleted(3), true, 50},
      {"5 GB deleted 5 h 20 min ago", fileDeleted(5 + 1 / 3.0), true, 50},
      {"5 GB deleted three hours ago, no minute rows", fileDeleted(3), false, 50},
      {"readings stopped twelve hours ago", [](double h) { return h < 12 ? 300 - 10 * h : kNone; }, true,
       kNone},
      {"readings stopped 70 minutes ago", [](double h) { return h < 24 - 70 / 60.0 ? 300 - 10 * h : kNone; },
       true, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const RetentionPolicy retention{3600, c.minuteRows ? 1209600.0 : 3600.0, 63072000};
    TimeSeriesStore store(std::nullopt, retention);
    store.setRawInterval(20);
    for (double t = kStart; t < kNow; t += 20) {
      const double free = c.day((t - kStart) / 3600);
      if (std::isnan(free)) continue;
      const MetricValue value[] = {{MetricID::diskFree, free * GB}};
      store.append(value, at(t));
    }
    ASSERT_TRUE(store.flush(at(kNow)));
    ASSERT_TRUE(store.prune(at(kNow)));
    std::vector<Finding> disk;
    for (const Finding& f : IntelligenceEngine::findings(store, 86400, IntelligenceThresholds{}, at(kNow)))
      if (f.kind == FindingKind::diskExhaustion) disk.push_back(f);
    if (std::isnan(c.perDay)) {
      EXPECT_TRUE(disk.empty()) << disk.front().mean / GB << " GB a day";
      continue;
    }
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_NEAR(disk[0].mean / GB, c.perDay, c.perDay / 10);
    ASSERT_TRUE(disk[0].projected);
    const double daysLeft = (disk[0].projected->toSecsSinceEpoch() - kNow) / 86400;
    const double truth = c.day(24) / c.perDay;
    EXPECT_NEAR(daysLeft, truth, truth / 10);
  }
}

}  // namespace
