// With a screen reader listening, a sample of the same figures tells it nothing, and one figure
// that moves is told once, by the element that shows it, and only where the focus is.

#include "../shell/IdleSupport.h"
#include "ScreenReaderFixture.h"

#include "design/Accessibility.h"
#include "design/Announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo {
namespace {

using test::Idle;
using test::onEverySettledSurface;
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
  onEverySettledSurface(idle, [&](QWidget*) {
    Told told;
    for (int i = 0; i < 5; ++i) {
      idle.feed(1);
      test::settle();
    }
    Idle::settle();
    EXPECT_TRUE(Told::heard().empty()) << "five samples of the same figures:" << Told::summary();
  });
}

// The memory in use moves: the element that shows it with the focus says so once, one away from
// the focus says nothing, and no row or card around it repeats what its own child already said.
TEST_F(ScreenReaderQuiet, AMovedFigureIsToldOnceByItsElement) {
  Idle idle;
  onEverySettledSurface(idle, [&](QWidget*) {
    {
      Told told;
      idle.rig.model->ingest(test::figures(idle.tick++, 7ULL << 30));
      Idle::settle();
      for (const auto& [object, count] : Told::heard()) {
        EXPECT_LE(count, 1) << Tally::describe(object) << " was told " << count << " times";
        // Away from the focus nothing is told: a screen reader speaks only what the focus is
        // on, and would ask back for every change it is told. A window and news are told.
        auto* widget = qobject_cast<QWidget*>(object);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        EXPECT_TRUE(widget == nullptr || widget->hasFocus() || widget->isWindow() ||
                    (iface != nullptr && iface->role() == QAccessible::Notification))
            << Tally::describe(object) << " was told away from the focus";
        for (QObject* above = object->parent(); above != nullptr; above = above->parent()) {
          if (Told::heard().contains(above))
            ADD_FAILURE() << Tally::describe(above) << " repeats what " << Tally::describe(object) << " told";
        }
      }
    }
    // Back to the figures before, so the next window starts from the same state.
    idle.feed(1);
    Idle::settle();
  });
}

// The news held back away from the focus is told when the focus arrives, before the focus
// itself, so a reader that keeps names reads the new one there.
TEST_F(ScreenReaderQuiet, NewsHeldBackIsToldWhenTheFocusArrives) {
  static std::vector<std::pair<QObject*, QAccessible::Event>> told;
  const auto record = [](QAccessibleEvent* event) {
    const QAccessible::Event type = event->type();
    if (type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged ||
        type == QAccessible::Focus)
      told.emplace_back(event->object(), type);
  };
  QWidget window;
  auto* away = new QWidget(&window);
  auto* focused = new QWidget(&window);
  auto* announcer = new Announcer(&window);
  QWidget built;
  for (QWidget* element : {away, focused}) element->setFocusPolicy(Qt::StrongFocus);
  window.show();
  window.activateWindow();
  focused->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return focused->hasFocus(); })) << "no focus on an X server";

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::pair<QObject*, QAccessible::Event>> expected;
  };
  const std::vector<Case> cases = {
      {"a name away from the focus",
       [&] { Accessibility::setName(away, QStringLiteral("Memory, 7 GB")); },
       {}},
      {"a description away from the focus",
       [&] { Accessibility::setDescription(away, QStringLiteral("7 GB")); },
       {}},
      {"the same name again", [&] { Accessibility::setName(away, QStringLiteral("Memory, 7 GB")); }, {}},
      {"a name where the focus is",
       [&] { Accessibility::setName(focused, QStringLiteral("CPU, 12%")); },
       {{focused, QAccessible::NameChanged}}},
      {"a window's title",
       [&] { Accessibility::setName(&window, QStringLiteral("KIVO Monitor")); },
       {{&window, QAccessible::NameChanged}}},
      {"a widget still being built, with no parent yet",
       [&] { Accessibility::setName(&built, QStringLiteral("Swap, 0 B")); },
       {}},
      {"news",
       [&] { announcer->announce(QStringLiteral("Saved")); },
       {{announcer, QAccessible::NameChanged}}},
      {"the focus reaching the element held back",
       [&] { away->setFocus(); },
       {{away, QAccessible::NameChanged},
        {away, QAccessible::DescriptionChanged},
        {away, QAccessible::Focus}}},
      {"the focus coming back", [&] { focused->setFocus(); }, {{focused, QAccessible::Focus}}},
  };
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(record);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    told.clear();
    row.change();
    EXPECT_EQ(told, row.expected);
  }
  QAccessible::installUpdateHandler(previous);
  told.clear();
}

}  // namespace
}  // namespace kivo
