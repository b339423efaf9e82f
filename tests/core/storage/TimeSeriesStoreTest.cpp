#include "storage/TimeSeriesStore.h"

#include "storage/StoreTime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kivo;

namespace {

QDateTime at(double seconds) {
  return StoreTime::date(seconds);
}

}  // namespace

TEST(TimeSeriesStore, InMemoryStoreTakesSamplesAndAnswersQueries) {
  TimeSeriesStore store(std::nullopt);
  const double t0 = std::floor(StoreTime::seconds(QDateTime::currentDateTimeUtc()) / 60) * 60 - 120;
  for (int i = 0; i < 10; ++i) {
    const std::vector<MetricValue> values{{MetricID::cpuTotal, double(i)}, {MetricID::memUsed, 100.0 + i}};
    store.append(values, at(t0 + 2 * i));
  }
  EXPECT_TRUE(store.flush(at(t0 + 20)));
  const Series series = store.series(MetricID::cpuTotal, at(t0), at(t0 + 20), 100, std::nullopt, at(t0 + 20));
  EXPECT_EQ(series.tier, StoreTier::raw);
  EXPECT_EQ(series.sampleCount(), 10);
  const auto id = store.record(
      {0, at(t0), EventKind::bookmark, Severity::info, std::nullopt, "bookmark", {{"note", "x"}}});
  ASSERT_TRUE(id);
  const auto events =
      store.events({EventKind::bookmark}, StoreTime::distantPast(), StoreTime::distantFuture(), 10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload.value("note"), "x");
  const StoreStatistics statistics = store.statistics();
  EXPECT_EQ(statistics.rawRows, 20);
  EXPECT_EQ(statistics.minuteRows, 2);
  EXPECT_EQ(statistics.fileBytes, 0u);
}

// A history begun a minute ago, seen over the last hour: the time before its first sample is no
// gap, and its series start there; a metric that came later (an interface added) starts at its own
// first value, with no hole before it. Before the first sample (a new or erased history) there is
// no gap at all.
TEST(TimeSeriesStore, TimeBeforeTheFirstSampleIsNoGap) {
  TimeSeriesStore store(std::nullopt);
  const double now = std::floor(StoreTime::seconds(QDateTime::currentDateTimeUtc()));
  const double first = now - 60;
  const Series none = store.series(MetricID::cpuTotal, at(now - 3600), at(now), 480, std::nullopt, at(now));
  EXPECT_TRUE(none.points.empty());
  EXPECT_TRUE(none.gaps.empty()) << none.gaps.front().start << " " << none.gaps.front().end;
  for (double t = first; t < now; t += 2) {
    std::vector<MetricValue> values{{MetricID::cpuTotal, 10}};
    if (t >= first + 40) values.push_back({MetricID::memUsed, 1e9});
    store.append(values, at(t));
  }
  const Series cpu = store.series(MetricID::cpuTotal, at(now - 3600), at(now), 480, std::nullopt, at(now));
  ASSERT_FALSE(cpu.points.empty());
  EXPECT_TRUE(cpu.gaps.empty()) << cpu.gaps.front().start << " " << cpu.gaps.front().end;
  EXPECT_DOUBLE_EQ(cpu.start, cpu.points.front().time);
  EXPECT_LE(cpu.start, first);
  EXPECT_GT(cpu.start, first - cpu.step);

  const Series memory = store.series(MetricID::memUsed, at(now - 3600), at(now), 480, std::nullopt, at(now));
  ASSERT_FALSE(memory.points.empty());
  EXPECT_TRUE(memory.gaps.empty()) << memory.gaps.front().start << " " << memory.gaps.front().end;
  EXPECT_DOUBLE_EQ(memory.start, memory.points.front().time);
  EXPECT_GE(memory.start, first + 40 - memory.step);
}
