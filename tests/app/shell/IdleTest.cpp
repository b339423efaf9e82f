// A window that shows figures costs nothing while they stay the same: once laid out, it asks
// for no layout and paints nothing until a figure it shows changes, and then only that figure.

#include "IdleSupport.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

namespace kivo {
namespace {

using test::figures;
using test::Idle;
using test::Surface;
using test::surfaces;
using test::Tally;

TEST(Idle, ASettledWindowAsksForNoLayoutAndPaintsNothing) {
  Idle idle;
  for (const Surface& surface : surfaces()) {
    SCOPED_TRACE(surface.name);
    QPointer<QWidget> window = surface.show(idle);
    ASSERT_NE(window, nullptr);
    Idle::settle();
    idle.feed(2);
    Idle::settle();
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
    if (window && window != idle.rig.shell->mainWindow()) window->close();
    Idle::settle();
  }
}

// One figure that moves paints anew only the widgets that show it.
TEST(Idle, AChangedFigureIsPaintedAlone) {
  Idle idle;
  for (const Surface& surface : surfaces()) {
    SCOPED_TRACE(surface.name);
    QPointer<QWidget> window = surface.show(idle);
    Idle::settle();
    idle.feed(2);
    Idle::settle();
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
    if (window && window != idle.rig.shell->mainWindow()) window->close();
    Idle::settle();
  }
}

}  // namespace
}  // namespace kivo
