/*
 * Checks the texts the CPU page shows, as worked out by static functions of CPUPagePresenter from
 * a model, a SystemInfo with its topology, a scope or a ring of samples. A PageRig holds a model
 * built from a scripted system. Feeding the model a tick through ingest gives it a snapshot, and
 * state then reads its figures from that snapshot. Most expected texts are built with the same
 * ValueFormatter the model or presenter uses, so only the tests that make a US English formatter
 * pin down exact strings.
 */
#include "features/cpu/CPUPagePresenter.h"

#include "CPUFeed.h"
#include "PageShots.h"

#include <gtest/gtest.h>

#include <limits>

namespace kivo {
namespace {

using test::PageRig;

const QString kDash = QStringLiteral("—");

TEST(CPUPagePresenter, BeforeTheFirstSnapshotEveryFigureIsADash) {
  PageRig rig(test::plainSystem());
  const CPUPageState state = CPUPagePresenter::state(*rig.model);
  EXPECT_FALSE(state.hasCPU);
  // All nine figure fields are listed, including the load average and both intervals, so each must
  // fall back to the dash, not only the percentages.
  for (const QString& text : {state.total, state.user, state.system, state.idle, state.loadAverage,
                              state.peak, state.average, state.samplingInterval, state.measuredInterval}) {
    EXPECT_EQ(text, kDash);
  }
}

TEST(CPUPagePresenter, FiguresOfAScriptedTick) {
  PageRig rig(test::plainSystem());
  // A single tick is enough to make a snapshot, which turns hasCPU true.
  rig.model->ingest(test::cpuTick(0, 4));
  const CPUPageState state = CPUPagePresenter::state(*rig.model);
  EXPECT_TRUE(state.hasCPU);
  EXPECT_EQ(state.loadAverage, QStringLiteral("1.23   0.50   2.00"));
  EXPECT_EQ(state.samplingInterval, QStringLiteral("2.0 s"));
  EXPECT_EQ(state.measuredInterval, QStringLiteral("2.00 s"));
  const CPULoad total = rig.model->snapshot()->cpu->total;
  const ValueFormatter& format = rig.model->format();
  // The total is user plus system; shares are fractions, so they are scaled by 100 and shown with
  // one decimal, and idle is shown on its own.
  EXPECT_EQ(state.total, format.percent((total.user + total.system) * 100, 1));
  EXPECT_EQ(state.idle, format.percent(total.idle * 100, 1));
}

TEST(CPUPagePresenter, SubtitleLeavesOutACoreCountItCouldNotRead) {
  SystemInfo system = test::plainSystem();
  EXPECT_EQ(CPUPagePresenter::subtitle(system),
            QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor · 8 cores"));
  system.topology.physicalCores = 0;  // unreadable topology: never "· 0 cores"
  EXPECT_EQ(CPUPagePresenter::subtitle(system), QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor"));
}

// In a group with a CPU limit, the subtitle says the figures are the whole machine's and names the
// limit; a memory limit or a PID namespace alone change nothing here.
TEST(CPUPagePresenter, SubtitleNamesTheGroupsCPULimit) {
  const SystemInfo system = test::plainSystem();
  const ValueFormatter format{QLocale(QLocale::English, QLocale::UnitedStates)};
  const QString plain = QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor · 8 cores");
  OwnScope limited;
  // A limit of 2 is written with one decimal, as "2.0 CPUs".
  limited.cpuLimit = 2;
  OwnScope memoryOnly;
  memoryOnly.memoryLimit = 1ULL << 30;
  memoryOnly.pidNamespace = true;
  const struct {
    const char* name;
    OwnScope scope;
    QString expected;
  } cases[] = {
      {"no limit", OwnScope{}, plain},
      {"two CPUs", limited, plain + QStringLiteral(" · whole machine; this group may use 2.0 CPUs")},
      {"memory only", memoryOnly, plain},
  };
  // The case name is streamed into the failure message, so a mismatch names its row.
  for (const auto& c : cases)
    EXPECT_EQ(CPUPagePresenter::subtitle(system, c.scope, format), c.expected) << c.name;
}

TEST(CPUPagePresenter, LevelLineOnlyForHybridProcessors) {
  EXPECT_EQ(CPUPagePresenter::levelLine(test::hybridSystem().topology),
            QStringLiteral("8 Performance cores · 8 Efficiency cores"));
  // For a processor without two kinds of cores, levelLine returns a value that tests false.
  EXPECT_FALSE(CPUPagePresenter::levelLine(test::plainSystem().topology));
}

TEST(CPUPagePresenter, PercentAndLoadTexts) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  // The share 0.1234 is a fraction, so percent scales it to 12.34 before formatting it with one
  // decimal.
  EXPECT_EQ(CPUPagePresenter::percent(0.1234, format), format.percent(12.34, 1));
  EXPECT_EQ(CPUPagePresenter::percent(std::numeric_limits<double>::quiet_NaN(), format), kDash);
  // An empty load average gives the dash; three values are printed with two decimals, three spaces
  // apart.
  EXPECT_EQ(CPUPagePresenter::loadAverage({}, format), kDash);
  EXPECT_EQ(CPUPagePresenter::loadAverage({1.234, 0.5, 2}, format), QStringLiteral("1.23   0.50   2.00"));
}

TEST(CPUPagePresenter, PeakAndAverageOfTheNewestPoints) {
  LiveRing ring;
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  // An empty ring gives neither a peak nor an average, even with a window of 150.
  EXPECT_FALSE(CPUPagePresenter::peakAndAverage(ring, 150).peak);
  EXPECT_FALSE(CPUPagePresenter::peakAndAverage(ring, 150).average);
  int second = 0;
  // Points are one second apart, oldest first: 90, 10, 30, 20.
  for (double value : {90.0, 10.0, 30.0, 20.0}) ring.append(start.addSecs(second++), value);
  // Only the newest three count: the 90 is older.
  const PeakAndAverage figures = CPUPagePresenter::peakAndAverage(ring, 3);
  // Of 10, 30 and 20 the peak is 30 and the mean is 60 / 3 = 20.
  EXPECT_DOUBLE_EQ(*figures.peak, 30);
  EXPECT_DOUBLE_EQ(*figures.average, 20);
  ring.append(start.addSecs(second++), std::numeric_limits<double>::quiet_NaN());
  // The window is now 10, 30, 20 and NaN, and the average stays 20, so NaN points are skipped
  // rather than counted.
  EXPECT_DOUBLE_EQ(*CPUPagePresenter::peakAndAverage(ring, 4).average, 20);
}

TEST(CPUPagePresenter, FrequencyReasonComesFromTheCapabilityTable) {
  SensorCapability frequency;
  frequency.id = QStringLiteral("cpu.frequency");
  frequency.note = QStringLiteral("The kernel publishes it under /sys/devices/system/cpu/cpufreq.");
  // The reason is the note of the capability whose id is cpu.frequency.
  EXPECT_EQ(CPUPagePresenter::frequencyReason({frequency}), frequency.note);
  // With no matching entry, a non-empty fallback text is still returned.
  EXPECT_FALSE(CPUPagePresenter::frequencyReason({}).isEmpty());
}

}  // namespace
}  // namespace kivo
