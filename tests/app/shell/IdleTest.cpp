// A window that shows figures costs nothing while they stay the same: once laid out, it asks
// for no layout and paints nothing until a figure it shows changes, and then only that figure.

#include "IdleSupport.h"

#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>

namespace kivo {
namespace {

using test::figures;
using test::Idle;
using test::onEverySettledSurface;
using test::Tally;

TEST(Idle, ASettledWindowAsksForNoLayoutAndPaintsNothing) {
  Idle idle;
  onEverySettledSurface(idle, [&](QWidget*) {
    {
      Tally tally;
      test::runEventsFor(2000);
      EXPECT_TRUE(tally.layouts.empty() && tally.paints.empty())
          << "two seconds without a sample:" << tally.summary();
    }
    {
      Tally tally;
      for (int i = 0; i < 5; ++i) {
        idle.feed(1);
        test::settle();
      }
      Idle::settle();
      EXPECT_TRUE(tally.layouts.empty()) << "five samples of the same figures:" << tally.summary();
    }
  });
}

// One figure that moves paints anew only the widgets that show it.
TEST(Idle, AChangedFigureIsPaintedAlone) {
  Idle idle;
  onEverySettledSurface(idle, [&](QWidget* window) {
    std::set<QWidget*> sameFigures;
    {
      Tally tally;
      idle.feed(1);
      Idle::settle();
      sameFigures = tally.painted;
    }
    std::map<QLabel*, QString> before;
    for (QLabel* label : window->findChildren<QLabel*>()) before[label] = label->text();
    Tally tally;
    idle.rig.model->ingest(figures(idle.tick++, 7ULL << 30));
    Idle::settle();
    std::vector<QRect> changed;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      const auto at = before.find(label);
      if (at == before.end() || at->second != label->text())
        changed.push_back(QRect(label->mapToGlobal(QPoint(0, 0)), label->size()));
    }
    for (QWidget* widget : tally.painted) {
      if (sameFigures.contains(widget) || !widget->isVisible()) continue;
      const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
      const bool underAChange =
          std::any_of(changed.begin(), changed.end(), [&](const QRect& r) { return r.intersects(area); });
      // Widgets that paint their figure themselves (a readout, a bar) have no label to show it.
      if (!underAChange && qobject_cast<QLabel*>(widget) != nullptr)
        ADD_FAILURE() << Tally::describe(widget) << " painted though its text stayed the same";
    }
  });
}

// Figures that swing between narrow and wide (3 % and 100 %, 12 bytes/s and 1.2 MB/s) lay out
// the whole page or panel only while they reach a new width; after that each stays in the room
// it took, and only its own card's insides move.
TEST(Idle, FiguresThatSwingInWidthLayTheWholePageOutOnlyWhileTheyWiden) {
  const auto swing = [](int tick, bool wide) {
    TelemetrySnapshot snapshot = figures(tick, wide ? (15ULL << 30) : (1ULL << 30));
    const double busy = wide ? 1.0 : 0.03;
    snapshot.cpu->total = CPULoad{busy * 0.7, busy * 0.3, 1 - busy};
    snapshot.selfCPU = busy * 100;
    snapshot.values = {{MetricID::cpuTotal, busy * 100},
                       {MetricID::cpuUser, busy * 70},
                       {MetricID::cpuSystem, busy * 30},
                       {MetricID::memUsed, double(snapshot.memory->used)},
                       {MetricID::batteryCharge, wide ? 100.0 : 7.0},
                       {MetricID::thermalState, 0},
                       {MetricID::netDown, wide ? 1234567.0 : 12.0},
                       {MetricID::netUp, wide ? 45678.0 : 0.0},
                       {MetricID::diskRead, wide ? 4567890.0 : 0.0},
                       {MetricID::diskWrite, wide ? 987654.0 : 3.0}};
    return snapshot;
  };
  Idle idle;
  onEverySettledSurface(idle, [&](QWidget* window) {
    // What is laid out when the whole page (or the whole window) is.
    QWidget* whole = window;
    if (window == idle.rig.shell->mainWindow()) {
      whole = idle.rig.shell->mainWindow()->root()->page();
      if (auto* scroll = qobject_cast<QScrollArea*>(whole); scroll && scroll->widget())
        whole = scroll->widget();
    }
    for (bool wide : {false, true}) {
      idle.rig.model->ingest(swing(idle.tick++, wide));
      test::runEventsFor(150);
    }
    Tally tally;
    for (int i = 0; i < 4; ++i) {
      idle.rig.model->ingest(swing(idle.tick++, i % 2 == 1));
      test::runEventsFor(150);
    }
    for (QWidget* widget : tally.laidOut) {
      if (widget == whole || widget->isAncestorOf(whole))
        ADD_FAILURE() << Tally::describe(widget)
                      << " laid out again for a figure that only swung back:" << tally.summary();
    }
  });
}

}  // namespace
}  // namespace kivo
