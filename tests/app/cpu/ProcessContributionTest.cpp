/*
 * Checks ProcessContribution, which ranks the processes of a ProcessSample by CPU percent or by
 * memory, keeps at most seven of them and scales each bar against the largest. The static rows
 * function holds the ranking and scaling, and the flag given to it and to the constructor picks
 * memory when true. setSample feeds a sample to the widget, which keeps a row widget per pid and
 * reorders rows when the ranking changes. A new layout is asked for only when the number of rows
 * changes. Only the CPU list carries a note label.
 */
#include "design/ProcessContribution.h"

#include "design/BareLayout.h"

#include "CPUFeed.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <set>

namespace kivo {
namespace {

const ValueFormatter kFormat(QLocale(QLocale::English, QLocale::UnitedStates));

TEST(ProcessContribution, SevenLargestFootprintsFirstBarFull) {
  ProcessSample sample;
  for (int i = 0; i < 12; ++i) {
    ProcessRecord record;
    record.pid = 100 + i;
    record.name = QStringLiteral("p%1").arg(i);
    record.hasStatistics = true;
    // Process i uses (i + 1) MiB, so p11 has 12 MiB and leads.
    record.memory = static_cast<std::uint64_t>(i + 1) << 20;
    sample.processes.push_back(record);
  }
  const auto rows = ProcessContribution::rows(&sample, true, kFormat);
  ASSERT_EQ(rows.size(), 7u);
  // Seven of the twelve are kept, pids 111 down to 105.
  EXPECT_EQ(rows.front().pid, 111);
  EXPECT_EQ(rows.back().pid, 105);
  EXPECT_DOUBLE_EQ(rows.front().fraction, 1.0);
  // Each fraction is taken against the top process: 11 MiB / 12 MiB.
  EXPECT_DOUBLE_EQ(rows[1].fraction, 11.0 / 12.0);
  EXPECT_EQ(rows.front().figure, kFormat.bytes(12.0 * 1024 * 1024, true));
}

TEST(ProcessContribution, WhatQualifiesByCPUAndByMemory) {
  ProcessSample sample = test::busyProcesses();
  ProcessRecord hidden;
  hidden.pid = 9999;
  hidden.name = QStringLiteral("no-statistics");
  // This record has large figures, but hasStatistics is never set, so it must not rank in either
  // order.
  hidden.memory = 8ull << 30;
  hidden.cpuPercent = 400;
  sample.processes.push_back(hidden);

  const auto byCPU = ProcessContribution::rows(&sample, false, kFormat);
  ASSERT_EQ(byCPU.size(), 7u);
  EXPECT_EQ(byCPU.front().name, QStringLiteral("cc1plus"));
  EXPECT_EQ(byCPU.front().figure, kFormat.percent(99.5, 1));
  for (const auto& row : byCPU) {
    EXPECT_NE(row.pid, 9999);  // without statistics
    EXPECT_NE(row.pid, 2400);  // without a CPU figure
  }
  const auto byMemory = ProcessContribution::rows(&sample, true, kFormat);
  EXPECT_EQ(byMemory.front().name, QStringLiteral("firefox-esr"));
  // By memory a record without a CPU figure counts; one without a resident size (a kernel
  // thread) does not.
  const ProcessSample mixed =
      test::processSample({{1, "bash", std::nullopt, 5u << 20}, {2, "kworker/0:1", 1.0, std::nullopt}});
  const auto memoryRows = ProcessContribution::rows(&mixed, true, kFormat);
  ASSERT_EQ(memoryRows.size(), 1u);
  EXPECT_EQ(memoryRows.front().pid, 1);
  // By CPU it is the other way round: the kernel thread with 1.0 counts, and bash, which has no
  // CPU figure, does not.
  const auto cpuRows = ProcessContribution::rows(&mixed, false, kFormat);
  ASSERT_EQ(cpuRows.size(), 1u);
  EXPECT_EQ(cpuRows.front().pid, 2);
}

TEST(ProcessContribution, ScalesThatNeverDivideByZero) {
  // A top process below 1 % is scaled against 1 %.
  const ProcessSample quiet = test::processSample({{10, "idle-ish", 0.4, 1u << 20}});
  // 0.4 % scaled against the 1 % floor gives 0.4, not 1.0.
  EXPECT_DOUBLE_EQ(ProcessContribution::rows(&quiet, false, kFormat).front().fraction, 0.4);
  // Every footprint 0: empty bars, not NaN.
  const ProcessSample empty = test::processSample({{10, "a", 0.0, 0u}, {11, "b", 0.0, 0u}});
  for (const auto& row : ProcessContribution::rows(&empty, true, kFormat))
    EXPECT_DOUBLE_EQ(row.fraction, 0.0);
  // A null sample yields no rows.
  EXPECT_TRUE(ProcessContribution::rows(nullptr, true, kFormat).empty());
}

TEST(ProcessContribution, RowsAreKeptByPidAndTheNoteIsOnlyForCPU) {
  // false builds the CPU list, which has the note label; true builds the memory list without it.
  ProcessContribution list(false);
  auto* empty = list.findChild<QLabel*>(QStringLiteral("processContribution.empty"));
  ASSERT_TRUE(empty);
  // A null sample shows the empty label.
  list.setSample(nullptr, kFormat);
  EXPECT_FALSE(empty->isHidden());
  EXPECT_TRUE(list.findChild<QLabel*>(QStringLiteral("processContribution.note")));
  EXPECT_FALSE(ProcessContribution(true).findChild<QLabel*>(QStringLiteral("processContribution.note")));

  ProcessSample sample = test::busyProcesses();
  list.setSample(&sample, kFormat);
  EXPECT_TRUE(empty->isHidden());
  auto rowFor = [&](const QString& name) -> QWidget* {
    for (QWidget* child : list.findChildren<QWidget*>()) {
      if (child->accessibleName().startsWith(name + QStringLiteral(", "))) return child;
    }
    return nullptr;
  };
  QWidget* firefox = rowFor(QStringLiteral("firefox-esr"));
  ASSERT_TRUE(firefox);
  // Outside text stays text: the markup in a name is spoken and drawn as written.
  EXPECT_TRUE(rowFor(QStringLiteral("<b>Web Content</b>")));

  // firefox drops to the bottom, Xorg leaves the list: firefox's row is the same widget.
  sample.processes[2].cpuPercent = 0.5;
  sample.processes[1].cpuPercent = std::nullopt;
  list.setSample(&sample, kFormat);
  // Removed rows are deleted later, so deferred deletes are flushed before the lookups.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(rowFor(QStringLiteral("firefox-esr")), firefox);
  EXPECT_FALSE(rowFor(QStringLiteral("Xorg")));
  // Dropping Xorg still leaves seven qualifying processes.
  ASSERT_EQ(list.shownRows().size(), 7u);
  EXPECT_EQ(list.shownRows().front().name, QStringLiteral("cc1plus"));
}

// Counts the layout requests a widget and its ancestors are sent.
class LayoutCount : public QObject {
 public:
  int requests = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only LayoutRequest events are counted, and returning false lets every event still reach its
    // target.
    requests += event->type() == QEvent::LayoutRequest ? 1 : 0;
    return false;
  }
};

TEST(ProcessContribution, ANewOrderMovesRowsAndBuildsAndLaysOutNothing) {
  QWidget card;
  auto* list = new ProcessContribution(false);
  bareColumn(&card)->addWidget(list);
  card.resize(460, 300);
  card.show();
  // Seven busy processes; at each sample their order turns and two of them are new.
  int first = 100;
  // Pids start at first, which the loop raises by 2 on each turn, so five pids carry over and two
  // are new; CPU figures of 10 to 16 rotate with turn, so the order changes each time.
  const auto sample = [&first](int turn) {
    ProcessSample next;
    for (int i = 0; i < 7; ++i) {
      ProcessRecord record;
      record.pid = first + i;
      record.name = QStringLiteral("p%1").arg(record.pid);
      record.hasStatistics = true;
      record.cpuPercent = 10.0 + (i + turn) % 7;
      next.processes.push_back(record);
    }
    next.total = 7;
    return next;
  };
  ProcessSample now = sample(0);
  list->setSample(&now, kFormat);
  // The first build and layout settle before the row widgets are recorded.
  test::runEventsFor(50);
  const auto rows = [&] {
    std::set<QWidget*> shown;
    for (QWidget* child : list->findChildren<QWidget*>()) {
      // Row widgets are picked out by an accessible name containing ", ".
      if (child->isVisible() && child->accessibleName().contains(QStringLiteral(", "))) shown.insert(child);
    }
    return shown;
  };
  const std::set<QWidget*> before = rows();
  ASSERT_EQ(before.size(), 7u);

  LayoutCount count;
  // Filtering the list and every ancestor counts a layout request sent anywhere up the chain.
  for (QObject* at = list; at != nullptr; at = at->parent()) at->installEventFilter(&count);
  for (int turn = 1; turn <= 6; ++turn) {
    first += 2;
    now = sample(turn);
    list->setSample(&now, kFormat);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::runEventsFor(20);
    // Although pids change, the same seven widgets stay shown, so new processes take over the rows
    // of departed ones.
    EXPECT_EQ(rows(), before) << "turn " << turn;
  }
  // Six reorderings send no layout request, so rows are moved without redoing the layout.
  EXPECT_EQ(count.requests, 0);
  // The rows stand in the order of the list, the busiest on top.
  const auto& shown = list->shownRows();
  QWidget* top = nullptr;
  QWidget* bottom = nullptr;
  for (QWidget* row : before) {
    if (row->accessibleName().startsWith(shown.front().name + QStringLiteral(","))) top = row;
    if (row->accessibleName().startsWith(shown.back().name + QStringLiteral(","))) bottom = row;
  }
  ASSERT_TRUE(top && bottom);
  // The busiest row sits at the top, at y 0.
  EXPECT_EQ(top->y(), 0);
  EXPECT_GT(bottom->y(), top->y());

  // Fewer rows: the list is shorter, and the page is asked to lay itself out again.
  const int tall = list->sizeHint().height();
  // Two rows instead of seven change the height, so a layout request is expected this time.
  ProcessSample two = test::processSample({{1, "a", 5.0, 1u}, {2, "b", 4.0, 1u}});
  list->setSample(&two, kFormat);
  test::runEventsFor(50);
  EXPECT_GT(count.requests, 0);
  EXPECT_LT(list->sizeHint().height(), tall);
  EXPECT_EQ(rows().size(), 2u);
}

}  // namespace
}  // namespace kivo
