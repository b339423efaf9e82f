/*
 * Checks ProcessHistory, which keeps dated CPU and memory points for one selected process. Each
 * test first calls reset with an identity, then feeds record calls with an identity, a record
 * pointer or null, and an optional snapshot date. It then reads cpu() and memory() for the dated
 * points, or cpuValues() and memoryValues() for the bare figures. The expectations show a window
 * capped at 120 points that drops the oldest. A point is added only when its figure exists, the
 * identity is the kept one and a date is given.
 */
#include "ProcessFixtures.h"

#include "features/processes/ProcessHistory.h"

#include <gtest/gtest.h>

using namespace kivo;
using test::process;

namespace {

// The identity of the fixture record for `pid`, so it matches any record that process() builds
// with the same pid.
ProcessIdentity id(std::int32_t pid) {
  return process(pid, QString()).identity();
}

QDateTime at(int seconds) {
  return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, QTimeZone::utc());
}

}  // namespace

TEST(ProcessHistory, KeepsTheNewest120PointsOfTheSelectedPid) {
  ProcessHistory history;
  history.reset(id(42));
  // 121 points go into a 120-point window, so the first one (CPU 0, memory 1000, at(0)) falls out.
  // The front then holds CPU 1 at at(1), and the back holds CPU 120 and memory 1000 + 120 = 1120.
  for (int i = 0; i < 121; ++i) {
    ProcessRecord record = process(42, QStringLiteral("worker"), static_cast<double>(i));
    record.memory = static_cast<std::uint64_t>(1000 + i);
    history.record(id(42), &record, at(i));
  }
  ASSERT_EQ(history.cpu().size(), 120u);
  ASSERT_EQ(history.memory().size(), 120u);
  EXPECT_EQ(history.cpu().front().value, 1);
  EXPECT_EQ(history.cpu().front().date, at(1));
  EXPECT_EQ(history.cpu().back().value, 120);
  EXPECT_EQ(history.memoryValues().back(), 1120);
  EXPECT_EQ(history.cpuValues().size(), 120u);

  // Selecting another row and then this one again starts from empty.
  history.reset(id(7));
  history.reset(id(42));
  EXPECT_TRUE(history.cpu().empty());
  EXPECT_TRUE(history.memory().empty());
}

TEST(ProcessHistory, RecordsOnlyFiguresThatExist) {
  ProcessHistory history;
  history.reset(id(5));
  ProcessRecord noCpu = process(5, QStringLiteral("new"), std::nullopt);
  history.record(id(5), &noCpu, at(0));
  EXPECT_TRUE(history.cpu().empty());
  EXPECT_EQ(history.memory().size(), 1u);

  ProcessRecord noMemory = process(5, QStringLiteral("kthread"), 2.0);
  noMemory.memory.reset();
  history.record(id(5), &noMemory, at(1));
  EXPECT_EQ(history.cpu().size(), 1u);
  EXPECT_EQ(history.memory().size(), 1u);  // no made-up zero

  ProcessRecord restricted = process(5, QStringLiteral("other"), 2.0);
  restricted.hasStatistics = false;
  history.record(id(5), &restricted, at(2));
  history.record(id(5), nullptr, at(3));    // left the sample
  history.record(id(6), &noMemory, at(4));  // not the kept pid
  const ProcessRecord successor = test::reused(noMemory);
  history.record(id(5), &successor, at(5));        // the kept pid, now another process's
  history.record(id(5), &noMemory, std::nullopt);  // no snapshot date
  EXPECT_EQ(history.cpu().size(), 1u);
  EXPECT_EQ(history.memory().size(), 1u);
}
