// With a screen reader listening, a sample of the same figures tells it nothing, and one figure
// that moves is told once, by the element that shows it.

#include "../shell/IdleSupport.h"
#include "ScreenReaderFixture.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace kivo {
namespace {

using test::Idle;
using test::Surface;
using test::Tally;

class ScreenReaderQuiet : public test::ScreenReaderFixture {};

// The names, descriptions and values told while it lives, by object.
class Told {
 public:
  Told() {
    heard().clear();
    previous_ = QAccessible::installUpdateHandler(record);
  }
  ~Told() {
    QAccessible::installUpdateHandler(previous_);
    heard().clear();
  }
  Told(const Told&) = delete;
  Told& operator=(const Told&) = delete;

  static std::map<QObject*, int>& heard() {
    static std::map<QObject*, int> told;
    return told;
  }
  static std::string summary() {
    std::string text;
    for (const auto& [object, count] : heard())
      text += "\n  " + Tally::describe(object) + " x" + std::to_string(count);
    return text;
  }

 private:
  static void record(QAccessibleEvent* event) {
    const QAccessible::Event type = event->type();
    if (type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged ||
        type == QAccessible::ValueChanged)
      ++heard()[event->object()];
  }
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(ScreenReaderQuiet, SamplesOfTheSameFiguresTellNothing) {
  Idle idle;
  for (const Surface& surface : test::surfaces()) {
    SCOPED_TRACE(surface.name);
    QPointer<QWidget> window = surface.show(idle);
    Idle::settle();
    idle.feed(2);
    Idle::settle();
    {
      Told told;
      for (int i = 0; i < 5; ++i) {
        idle.feed(1);
        test::settle();
      }
      Idle::settle();
      EXPECT_TRUE(Told::heard().empty()) << "five samples of the same figures:" << Told::summary();
    }
    if (window && window != idle.rig.shell->mainWindow()) window->close();
    Idle::settle();
  }
}

// The memory in use moves: each element that shows it says so once, and no row or card around
// it repeats what its own child already said.
TEST_F(ScreenReaderQuiet, AMovedFigureIsToldOnceByItsElement) {
  Idle idle;
  for (const Surface& surface : test::surfaces()) {
    SCOPED_TRACE(surface.name);
    QPointer<QWidget> window = surface.show(idle);
    Idle::settle();
    idle.feed(2);
    Idle::settle();
    {
      Told told;
      idle.rig.model->ingest(test::figures(idle.tick++, 7ULL << 30));
      Idle::settle();
      for (const auto& [object, count] : Told::heard()) {
        EXPECT_LE(count, 1) << Tally::describe(object) << " was told " << count << " times";
        for (QObject* above = object->parent(); above != nullptr; above = above->parent()) {
          if (Told::heard().contains(above))
            ADD_FAILURE() << Tally::describe(above) << " repeats what " << Tally::describe(object) << " told";
        }
      }
    }
    // Back to the figures before, so the next window starts from the same state.
    idle.feed(1);
    Idle::settle();
    if (window && window != idle.rig.shell->mainWindow()) window->close();
    Idle::settle();
  }
}

}  // namespace
}  // namespace kivo
