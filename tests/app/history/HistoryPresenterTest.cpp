/*
 * Checks HistoryPresenter's pure functions: the key of a history load, which metrics are fetched,
 * how metrics are grouped by family, the statistics, gap and summary texts drawn from a Series,
 * the pointer readout and the fixed texts of the history page. Most cases start from threeGaps, a
 * two-point series with three gaps, so each expected figure can be traced by hand. Every text goes
 * through a ValueFormatter, which is default-built except where a locale is under test.
 */
#include "features/history/HistoryPresenter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

namespace P = HistoryPresenter;

// The key joins range name, primary metric, comparison metric and revision with "|". The expected
// strings give cpuTotal as 1, memCompressed as 13 and netUp as 41, and an absent comparison as 0.
TEST(HistoryPresenter, LoadIdentityNamesRangeMetricsAndRevision) {
  EXPECT_EQ(P::loadIdentity(HistoryRange::hour, MetricID::cpuTotal, std::nullopt, 0),
            QStringLiteral("hour|1|0|0"));
  EXPECT_EQ(P::loadIdentity(HistoryRange::sixHours, MetricID::memCompressed, MetricID::netUp, 12),
            QStringLiteral("sixHours|13|41|12"));
}

// A comparison that is absent or equal to the primary adds nothing to the list. A different one
// follows the primary, so the primary's series stays first.
TEST(HistoryPresenter, AComparisonEqualToThePrimaryIsNotLoadedTwice) {
  EXPECT_EQ(P::metricsToLoad(MetricID::cpuTotal, std::nullopt), std::vector<MetricID>{MetricID::cpuTotal});
  EXPECT_EQ(P::metricsToLoad(MetricID::cpuTotal, MetricID::cpuTotal),
            std::vector<MetricID>{MetricID::cpuTotal});
  EXPECT_EQ(P::metricsToLoad(MetricID::netUp, MetricID::cpuTotal),
            (std::vector<MetricID>{MetricID::netUp, MetricID::cpuTotal}));
}

// Eight families; the groups checked by index fix both the family order and the order of metrics
// inside a group.
TEST(HistoryPresenter, MetricGroupsFollowTheFamilyOrderAndHoldEveryMetricOnce) {
  const auto groups = P::metricGroups();
  ASSERT_EQ(groups.size(), 8u);
  EXPECT_EQ(groups[0].family, MetricFamily::cpu);
  EXPECT_EQ(groups[0].metrics, (std::vector<MetricID>{MetricID::cpuTotal, MetricID::cpuUser,
                                                      MetricID::cpuSystem, MetricID::loadAverage1}));
  EXPECT_EQ(groups[1].metrics, std::vector<MetricID>{MetricID::gpuUtilization});
  EXPECT_EQ(groups[6].metrics, (std::vector<MetricID>{MetricID::batteryTemperature, MetricID::thermalState}));
  std::size_t total = 0;
  for (const auto& group : groups) total += group.metrics.size();
  // The group sizes must add up to kMetricCount, so a metric left out of every group or listed
  // twice changes the total and fails.
  EXPECT_EQ(total, static_cast<std::size_t>(kMetricCount));
  EXPECT_EQ(P::familyName(MetricFamily::thermal), QStringLiteral("Thermal"));
}

// Each point reads as time, minimum, maximum, average and sample count, as the readout test below
// shows for the point at 1000. The gaps last 60, 120 and 10 s, so 190 s in all.
Series threeGaps() {
  Series series;
  series.metric = MetricID::cpuTotal;
  series.step = 8;
  series.points = {{1000, 10, 30, 20, 4}, {1008, 40, 60, 50, 4}};
  // The first gap starts at time 0, before any point, so gaps are counted whether or not they sit
  // between points.
  series.gaps = {{0, 60}, {1100, 1220}, {2000, 2010}};
  return series;
}

TEST(HistoryPresenter, StatisticsAndGaps) {
  const ValueFormatter format;
  Series series = threeGaps();
  // Only the first two gaps are kept here: 60 s plus 120 s is 180 s, which is the "2 · 3 min" of
  // the sixth statistic.
  series.gaps = {{0, 60}, {1100, 1220}};
  const auto stats = P::statistics(series, format);
  EXPECT_STREQ(stats[0].label, "Minimum");
  // The rows run Minimum, Average, Maximum, sample count, step and gaps. The minimum is the lower
  // of the point minimums (10 and 40), and the maximum the higher of the point maximums (30 and
  // 60).
  EXPECT_EQ(stats[0].value, QStringLiteral("10.0%"));
  // The two averages 20 and 50 both carry 4 samples, so a plain and a weighted mean both give 35.
  EXPECT_EQ(stats[1].value, QStringLiteral("35.0%"));
  EXPECT_EQ(stats[2].value, QStringLiteral("60.0%"));
  // The sample count is 4 + 4 = 8, written without a unit; the next row is the series step of 8 s.
  EXPECT_EQ(stats[3].value, QStringLiteral("8"));
  EXPECT_EQ(stats[4].value, QStringLiteral("8 s"));
  EXPECT_EQ(stats[5].value, QStringLiteral("2 · 3 min"));

  series.gaps.clear();
  EXPECT_EQ(P::gapsText(series, format), QStringLiteral("None"));

  // With no points, the minimum, average and maximum have no value, while the count still reads 0.
  // The one 3600 s gap reads "1 · 1 h".
  Series empty;
  empty.step = 8;
  empty.gaps = {{0, 3600}};
  const auto none = P::statistics(empty, format);
  EXPECT_EQ(none[0].value, std::nullopt);
  EXPECT_EQ(none[1].value, std::nullopt);
  EXPECT_EQ(none[2].value, std::nullopt);
  EXPECT_EQ(none[3].value, QStringLiteral("0"));
  EXPECT_EQ(none[5].value, QStringLiteral("1 · 1 h"));
}

TEST(HistoryPresenter, StoredValuesLeftOutAreCounted) {
  Series series = threeGaps();
  // No text is returned while the series has no unusable values. The sentence then switches
  // between singular ("value", "it is", "figure") and plural forms with the count.
  EXPECT_EQ(P::unusableText(series), std::nullopt);
  series.unusable = 1;
  EXPECT_EQ(P::unusableText(series),
            QStringLiteral("1 stored value could not be used: it is no figure this metric can take"));
  series.unusable = 3;
  EXPECT_EQ(P::unusableText(series),
            QStringLiteral("3 stored values could not be used: they are no figures this metric can take"));
}

TEST(HistoryPresenter, CountsAreWrittenWithTheLocalesSeparators) {
  Series series = threeGaps();
  // The extra point adds 15,764,399 samples to the 8 already there, giving 15,764,407. Only the
  // group separator differs between the two locales.
  series.points.push_back({1016, 10, 30, 20, 15'764'399});
  const struct {
    QLocale locale;
    const char* samples;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "15,764,407"},
      {QLocale(QLocale::German, QLocale::Germany), "15.764.407"},
  };
  for (const auto& c : cases) {
    const ValueFormatter format(c.locale);
    EXPECT_EQ(P::statistics(series, format)[3].value, QString::fromUtf8(c.samples)) << c.samples;
  }
}

// A metric this computer never produces has nothing to chart and no gap to count; one it can
// produce shows the time the monitor was away as a gap, and a series that has points is drawn.
TEST(HistoryPresenter, ANeverProducedMetricDrawsNoChartAndCountsNoGap) {
  const ValueFormatter format;
  Series empty;
  empty.metric = MetricID::gpuUtilization;
  empty.step = 8;
  empty.gaps = {{0, 3600}};
  const struct {
    const char* name;
    Series series;
    bool producible;
    bool drawn;
    std::optional<QString> gaps;
  } cases[] = {
      {"never produced, no point", empty, false, false, std::nullopt},
      {"producible, no point yet", empty, true, true, QStringLiteral("1 · 1 h")},
      {"never produced here, points from before", threeGaps(), false, true, QStringLiteral("3 · 3 min 10 s")},
  };
  for (const auto& c : cases) {
    // Whether a chart is drawn depends on points first and producibility second. With no point, it
    // follows producibility; with points, it is drawn even if the metric can no longer be
    // produced.
    EXPECT_EQ(P::drawsChart(c.series, c.producible), c.drawn) << c.name;
    // The gap row is left empty only for a metric that is never produced and has no point. The
    // third case counts all three gaps of threeGaps, 190 s, as "3 min 10 s".
    EXPECT_EQ(P::statistics(c.series, format, c.producible)[5].value, c.gaps) << c.name;
  }
}

// The summary starts with the latest point and its time, which a person reading the chart looks
// at first, and ends with the gaps.
TEST(HistoryPresenter, SummaryEndsWithTheGapCount) {
  const ValueFormatter format;
  const struct {
    std::size_t gaps;
    const char* ending;
  } cases[] = {{3, ". 3 gaps."}, {1, ". 1 gap."}, {0, ". 0 gaps."}};
  for (const auto& c : cases) {
    Series series = threeGaps();
    // resize only shortens the gap list here, so the three cases keep the first 3, 1 or 0 gaps of
    // threeGaps.
    series.gaps.resize(c.gaps);
    // "Latest" is the average of the last point, 50.0%, at its time of 1008 s, which is 16 min 48
    // s after the epoch. Statistics and gap count follow; only the count's plural form changes
    // with the number.
    EXPECT_EQ(P::summary(series, format),
              QStringLiteral("Latest 50.0% at Jan 1, 1970, 12:16:48 AM. Minimum 10.0%, Average 35.0%, "
                             "Maximum 60.0%") +
                  QLatin1String(c.ending));
  }
  EXPECT_EQ(P::summary(Series{}, format), QStringLiteral("No stored sample in this range yet."));
  // The third argument marks the metric as not producible. An empty series then gets the
  // unavailable text instead of the waiting one, and the default argument is taken as producible.
  EXPECT_EQ(P::summary(Series{}, format, false), QStringLiteral("Not available on this computer."));
}

TEST(HistoryPresenter, AnEmptyChartSaysWhetherThisComputerCanEverFillIt) {
  const auto row = [](const char* id, bool present) {
    SensorCapability capability;
    capability.id = QString::fromLatin1(id);
    capability.present = present;
    return capability;
  };
  // A desktop that lacks battery, thermal state and GPU use but reports memory pressure. A row
  // with present false is what makes a metric not producible.
  const std::vector<SensorCapability> desktop = {row("power.battery", false), row("thermal.state", false),
                                                 row("gpu.utilization", false), row("memory.pressure", true)};
  const struct {
    MetricID metric;
    bool producible;
  } cases[] = {
      {MetricID::batteryCharge, false},
      {MetricID::thermalState, false},
      {MetricID::gpuUtilization, false},
      {MetricID::memPressure, true},
      {MetricID::cpuTotal, true},
      {MetricID::batteryPower, true},  // no row to judge by: assumed possible
  };
  for (const auto& c : cases) {
    EXPECT_EQ(producible(c.metric, desktop), c.producible) << Metric::key(c.metric);
    EXPECT_EQ(P::emptyText(producible(c.metric, desktop)),
              c.producible ? QStringLiteral("No stored sample in this range yet.")
                           : QStringLiteral("Not available on this computer."));
  }
}

TEST(HistoryPresenter, ReadoutShowsTheNearestPointOrTheHint) {
  const ValueFormatter format;
  const Series series = threeGaps();
  // A readout with no pointer position is the hint, whatever the series holds. An empty series
  // gives the hint text even with a position.
  EXPECT_TRUE(P::readout(series, std::nullopt, format).hint);
  EXPECT_EQ(P::readout(Series{}, 1000, format).text,
            QStringLiteral("Move the pointer over the chart to read a point."));
  // Half-way between the two points: the earlier one.
  const auto readout = P::readout(series, 1004, format);
  EXPECT_FALSE(readout.hint);
  EXPECT_EQ(readout.text, format.date(QDateTime::fromSecsSinceEpoch(1000)) +
                              QStringLiteral(" — Average 20.0% · Minimum 10.0% · Maximum 30.0%"));
}

TEST(HistoryPresenter, TextsOfThePage) {
  const ValueFormatter format;
  StoredEvent bookmark;
  EXPECT_EQ(P::bookmarkNote(bookmark), QStringLiteral("No note"));
  bookmark.payload.insert(QStringLiteral("note"), QString());
  EXPECT_EQ(P::bookmarkNote(bookmark), QStringLiteral("No note"));
  // A note with markup comes back as given: this function neither escapes nor strips it.
  bookmark.payload.insert(QStringLiteral("note"), QStringLiteral("<b>build</b>"));
  EXPECT_EQ(P::bookmarkNote(bookmark), QStringLiteral("<b>build</b>"));

  EXPECT_EQ(P::subtitle(std::nullopt, format),
            QStringLiteral("Collected locally since KIVO Monitor was first opened"));
  StoreStatistics statistics;
  // Statistics without an earliest time fall back to the same text as no statistics at all.
  EXPECT_EQ(P::subtitle(statistics, format),
            QStringLiteral("Collected locally since KIVO Monitor was first opened"));
  statistics.earliest = QDateTime::fromSecsSinceEpoch(1'765'000'000);
  EXPECT_EQ(P::subtitle(statistics, format),
            QStringLiteral("Collected locally since ") + format.date(*statistics.earliest));

  EXPECT_EQ(P::unavailable(QStringLiteral("file is not a database")),
            QStringLiteral("History is not available: file is not a database"));
  // Before the first attempt has ended the history is opening, not missing.
  EXPECT_EQ(P::notOpenText(false, std::nullopt), QStringLiteral("Opening the history…"));
  // Before the history is open, an error turns the opening text into the unavailable text. Once it
  // is open, notOpenText has nothing to say, with or without an error.
  EXPECT_EQ(P::notOpenText(false, QStringLiteral("file is not a database")),
            QStringLiteral("History is not available: file is not a database"));
  EXPECT_EQ(P::notOpenText(true, std::nullopt), std::nullopt);
  EXPECT_EQ(P::notOpenText(true, QStringLiteral("The disk is full.")), std::nullopt);
  // Only an open history's error is a write failure; without one the charts' place says why.
  const QString full = QStringLiteral("The disk is full: 4 samples are waiting to be written.");
  EXPECT_EQ(P::writeFailure(true, full), full);
  EXPECT_FALSE(P::writeFailure(true, std::nullopt));
  EXPECT_FALSE(P::writeFailure(false, QStringLiteral("file is not a database")));
  // Only the start of the retention text is checked; the default policy keeps raw samples 6 h,
  // minute summaries 14 d and hour summaries 730 d.
  EXPECT_TRUE(
      P::retentionText(RetentionPolicy{}, format)
          .startsWith(QStringLiteral("Every sample is kept for 6 h, one-minute summaries (minimum, average, "
                                     "maximum) for 14 d and one-hour summaries for 730 d.")));
}

}  // namespace
}  // namespace kivo
