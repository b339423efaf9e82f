// Each window with the keyboard alone: keys pressed as the window system delivers them, so
// shortcuts and mnemonics take part.

#include "../shell/ShellTestSupport.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include "design/Appearance.h"
#include "design/Card.h"
#include "design/FocusOrder.h"
#include "design/FocusRing.h"
#include "design/SegmentedControl.h"
#include "design/Tokens.h"
#include "features/network/LatencyRunner.h"
#include "features/network/NetworkPage.h"
#include "features/tray/MenuBarPanel.h"
#include "settings/AppSettings.h"
#include "settings/AppearanceChoice.h"
#include "shell/BookmarkDialog.h"
#include "shell/DashboardWindow.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"
#include "shell/SidebarRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kivo {
namespace {

using test::ShellRig;

MainWindow* openMain(ShellRig& rig) {
  rig.shell->showMainWindow();
  MainWindow* window = rig.shell->mainWindow();
  QApplication::setActiveWindow(window);
  test::settle();
  return window;
}

// Presses Tab until `name` has the focus; the names of the stops passed on the way otherwise.
QString tabTo(QWidget* window, const QString& name, int limit = 400) {
  QStringList passed;
  for (int i = 0; i < limit; ++i) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->objectName() == name) return {};
    QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Tab);
    if (QApplication::focusWidget() != nullptr) passed << QApplication::focusWidget()->objectName();
  }
  return passed.join(QLatin1Char(' '));
}

QMenu* openMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void closePopups() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  test::settle();
}

TEST(Keyboard, TheMainWindowsToolbarMenusAndSidebarAnswerKeys) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  MainWindow* window = openMain(rig);
  ASSERT_EQ(QApplication::activeWindow(), window);

  // Tab reaches both toolbar buttons; Space on the bookmark asks for its note.
  EXPECT_EQ(tabTo(window, QStringLiteral("toolbar.bookmark")), QString());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("toolbar.pause"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  test::settle();
  auto* dialog = window->findChild<BookmarkDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  dialog->reject();
  test::settle();
  QApplication::setActiveWindow(window);

  // F10, Alt+F, Alt+M and Alt+H open the menus; Alt alone puts the bar in keyboard mode.
  const QList<QAction*> menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  struct Case {
    QKeyCombination keys;
    QAction* menu;
  };
  for (const Case& c : {Case{QKeyCombination(Qt::Key_F10), menus[0]},
                        Case{QKeyCombination(Qt::AltModifier, Qt::Key_F), menus[0]},
                        Case{QKeyCombination(Qt::AltModifier, Qt::Key_M), menus[1]},
                        Case{QKeyCombination(Qt::AltModifier, Qt::Key_H), menus[2]}}) {
    QTest::keyClick(window, c.keys.key(), c.keys.keyboardModifiers());
    test::settle();
    QMenu* open = openMenu();
    EXPECT_TRUE(open != nullptr && open == c.menu->menu()) << c.menu->text().toStdString();
    closePopups();
  }
  QWidget* row = window->findChild<SidebarRow*>(QStringLiteral("sidebar.cpu"));
  row->setFocus(Qt::TabFocusReason);
  QTest::keyPress(row, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(row, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(window->menuBar()->activeAction(), menus[0]);
  QTest::keyClick(window->menuBar(), Qt::Key_Down);
  test::settle();
  EXPECT_TRUE(openMenu() != nullptr && openMenu() == menus[0]->menu());
  closePopups();
  QTest::keyClick(window, Qt::Key_Escape);

  // Return opens a focused row; the arrow keys move from any focused row, not just the open one.
  auto rowOf = [window](const char* section) {
    return window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + QLatin1String(section));
  };
  rowOf("cpu")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rowOf("cpu"), Qt::Key_Return);
  EXPECT_EQ(window->root()->section(), AppSection::cpu);
  rowOf("memory")->setFocus(Qt::TabFocusReason);  // focused, not opened
  EXPECT_EQ(window->root()->section(), AppSection::cpu);
  QTest::keyClick(rowOf("memory"), Qt::Key_Down);
  test::settle();
  EXPECT_EQ(window->root()->section(), AppSection::disk);
  EXPECT_EQ(QApplication::focusWidget(), rowOf("disk"));
  QTest::keyClick(rowOf("disk"), Qt::Key_Up);
  QTest::keyClick(rowOf("memory"), Qt::Key_Up);
  test::settle();
  EXPECT_EQ(window->root()->section(), AppSection::gpu);
  EXPECT_EQ(QApplication::focusWidget(), rowOf("gpu"));
}

// Opened on a section, the window has the focus on that section's row, not on the first; Home
// and End open the first and the last page, and the row opened is scrolled into view in a
// window too short for the whole list.
TEST(Keyboard, TheChosenSectionHasTheFocusAndHomeAndEndGoToTheEnds) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")},
                {QStringLiteral("KIVOSection"), QStringLiteral("insights")}});
  MainWindow* window = openMain(rig);
  window->resize(1000, 330);
  test::settle();
  auto rowOf = [window](AppSection section) {
    return window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + AppSections::rawValue(section));
  };
  EXPECT_EQ(QApplication::focusWidget(), rowOf(AppSection::insights));
  const AppSection last = AppSections::analysis().back();
  const struct {
    Qt::Key key;
    AppSection opened;
  } cases[] = {{Qt::Key_End, last},
               {Qt::Key_End, last},
               {Qt::Key_Home, AppSection::overview},
               {Qt::Key_Home, AppSection::overview},
               {Qt::Key_End, last}};
  for (const auto& c : cases) {
    QTest::keyClick(QApplication::focusWidget(), c.key);
    test::settle();
    SidebarRow* row = rowOf(c.opened);
    EXPECT_EQ(window->root()->section(), c.opened);
    EXPECT_EQ(QApplication::focusWidget(), row);
    auto* scroll = qobject_cast<QScrollArea*>(row->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    const QRect shown = QRect(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << AppSections::rawValue(c.opened).toStdString() << " at " << shown.y() << " of "
        << scroll->viewport()->height();
  }
}

TEST(Keyboard, EscapeClosesTheSettingsWindow) {
  ShellRig rig;
  rig.shell->openSettings();
  QPointer<SettingsWindow> settings = rig.shell->settingsWindow();
  QApplication::setActiveWindow(settings);
  test::settle();
  ASSERT_TRUE(settings && settings->isVisible());
  QTest::keyClick(settings->currentWidget(), Qt::Key_Escape);
  test::settle();
  EXPECT_TRUE(settings.isNull() || !settings->isVisible());
}

TEST(Keyboard, TabReachesTheDashboardWindowsButtonsAndTheTrayPanels) {
  ShellRig rig;
  DashboardWindow* dashboard = rig.shell->openDashboardWindow();
  QApplication::setActiveWindow(dashboard);
  test::settle();
  for (const char* name : {"dashboard.layout", "dashboard.edit"}) {
    EXPECT_EQ(tabTo(dashboard, QLatin1String(name)), QString()) << name;
  }
  dashboard->close();

  MenuBarPanel panel(*rig.model, {});
  panel.show();
  QApplication::setActiveWindow(&panel);
  test::settle();
  for (const char* name : {"menubar.pause", "menubar.open", "menubar.settings", "menubar.quit"}) {
    EXPECT_EQ(tabTo(&panel, QLatin1String(name)), QString()) << name;
  }
}

Card* cardOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* card = qobject_cast<Card*>(w)) return card;
  }
  return nullptr;
}

// Tab lands on a segmented control's chosen segment, not its first, and leaves the control with
// the next Tab; the arrow keys choose the neighbours, as in a group of radio buttons.
TEST(Keyboard, TabLandsOnTheChosenSegmentAndArrowsChoose) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  window->resize(1100, 900);
  window->root()->select(AppSection::history);
  test::settle();
  QWidget* page = window->root()->page();
  auto* ranges = page->findChild<QWidget*>(QStringLiteral("history.range"));
  ASSERT_TRUE(ranges);
  page->findChild<QAbstractButton*>(QStringLiteral("history.range.day"))->click();
  test::settle();
  const QList<QAbstractButton*> segments =
      ranges->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  window->findChild<SidebarRow*>(QStringLiteral("sidebar.history"))->setFocus(Qt::TabFocusReason);
  QWidget* landed = nullptr;
  for (int i = 0; i < 60 && landed == nullptr; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (ranges->isAncestorOf(QApplication::focusWidget())) landed = QApplication::focusWidget();
  }
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->objectName(), QStringLiteral("history.range.day"));
  QTest::keyClick(landed, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history.range.week"));
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->isChecked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history.range.sixHours"));
  EXPECT_TRUE(segments.at(1)->isChecked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_FALSE(ranges->isAncestorOf(QApplication::focusWidget())) << "one stop for the whole control";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("history.range.sixHours"));
}

// Tab walks each page as it reads, top to bottom: within a card the focus never moves to a
// control above the one it leaves (a row's controls share a line and go left to right).
TEST(Keyboard, TabFollowsEachPageTopToBottom) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  window->resize(1100, 900);
  for (AppSection section : AppSections::allCases()) {
    const std::string raw = AppSections::rawValue(section).toStdString();
    window->root()->select(section);
    test::settle();
    QWidget* page = window->root()->page();
    window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + AppSections::rawValue(section))
        ->setFocus(Qt::TabFocusReason);
    // Into the page, then through it until the focus leaves it.
    std::vector<QWidget*> stops;
    for (int i = 0; i < 400; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_TRUE(focus) << raw;
      const bool inside = page->isAncestorOf(focus);
      if (!inside && !stops.empty()) break;
      if (inside) {
        if (std::find(stops.begin(), stops.end(), focus) != stops.end()) break;  // round again
        stops.push_back(focus);
      }
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
      Card* card = cardOf(stops[i]);
      if (card == nullptr || card != cardOf(stops[i - 1])) continue;
      const QRect before(stops[i - 1]->mapTo(card, QPoint(0, 0)), stops[i - 1]->size());
      const QRect after(stops[i]->mapTo(card, QPoint(0, 0)), stops[i]->size());
      EXPECT_GT(after.bottom(), before.top())
          << raw << ": " << stops[i - 1]->objectName().toStdString() << " then "
          << stops[i]->objectName().toStdString() << " above it in " << card->objectName().toStdString();
    }
  }
}

// Return, or Enter on the keypad, presses the focused button of the main window as Space does.
TEST(Keyboard, ReturnPressesTheFocusedButton) {
  ShellRig rig({{QStringLiteral("KIVOSection"), QStringLiteral("alerts")},
                {QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  struct Case {
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(const std::vector<AlertRule>& before)> pressed;
  };
  const Case cases[] = {
      {"alerts.rule.delete", Qt::Key_Enter, Qt::KeypadModifier,
       [&rig](const std::vector<AlertRule>& before) {
         return rig.settings->rules().size() + 1 == before.size();
       }},
      {"alerts.restoreDefaults", Qt::Key_Return, Qt::NoModifier,
       [&rig](const std::vector<AlertRule>& before) {
         return rig.settings->rules().front().id != before.front().id;
       }},
  };
  for (const Case& c : cases) {
    const std::vector<AlertRule> before = rig.settings->rules();
    auto* button = window->root()->page()->findChild<QAbstractButton*>(QLatin1String(c.button));
    ASSERT_TRUE(button) << c.button;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, c.key, c.modifiers);
    test::settle();
    EXPECT_TRUE(c.pressed(before)) << c.button;
  }
}

// A sidebar row draws its ring only for keyboard focus. Started on another section, that
// section's row holds the focus, without a ring until a key moves it.
TEST(Keyboard, ASidebarRowRingsOnlyKeyboardFocus) {
  ShellRig rig({{QStringLiteral("KIVOSection"), QStringLiteral("history")},
                {QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  auto row = [window](const char* section) {
    return window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + QLatin1String(section));
  };
  ASSERT_TRUE(row("history")->isChecked());
  // The row as drawn with the focus, against the same row without it.
  auto ringed = [](SidebarRow* focused) {
    const QImage with = focused->grab().toImage();
    focused->clearFocus();
    return with != focused->grab().toImage();
  };
  ASSERT_TRUE(row("history")->hasFocus());
  EXPECT_FALSE(ringed(row("history")));

  struct Case {
    const char* how;
    std::function<void(SidebarRow*)> focus;
    bool ring;
  };
  const Case cases[] = {
      {"click", [](SidebarRow* r) { QTest::mouseClick(r, Qt::LeftButton); }, false},
      {"Tab", [](SidebarRow* r) { r->setFocus(Qt::TabFocusReason); }, true},
      {"arrow key", [row](SidebarRow*) { QTest::keyClick(row("cpu"), Qt::Key_Down); }, true},
  };
  for (const Case& c : cases) {
    SidebarRow* target = std::string(c.how) == "arrow key" ? row("gpu") : row("memory");
    row("cpu")->setFocus(Qt::TabFocusReason);
    c.focus(target);
    test::settle();
    ASSERT_TRUE(target->hasFocus()) << c.how;
    EXPECT_EQ(ringed(target), c.ring) << c.how;
  }
}

// The ring's left edge, halfway down: the accent where the ring is.
QColor ringPixel(const QImage& shot, QWidget* window, QWidget* focused) {
  const QPoint topLeft = focused->mapTo(window, QPoint(0, 0));
  const QRect inWindow(topLeft, focused->size());
  QRect ring = inWindow.adjusted(-3, -3, 3, 3) & focused->parentWidget()->rect().translated(
                                                     focused->parentWidget()->mapTo(window, QPoint(0, 0)));
  const qreal ratio = shot.devicePixelRatio();
  return shot.pixelColor(QPoint(qRound((ring.left() + 1) * ratio), qRound(ring.center().y() * ratio)));
}

// A keyboard-focused control on three pages, in light and dark: a ring in the accent colour
// that a person can see, under <accessibility>/focus-<page>-<light|dark>.png.
TEST(Keyboard, AKeyboardFocusedControlShowsItsRing) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  window->resize(1100, 760);
  auto* ring = rig.shell->findChild<FocusRing*>();
  ASSERT_TRUE(ring);
  struct Case {
    AppSection section;
    const char* focus;  // object name; empty: the page itself, a scroll area
  };
  const Case cases[] = {{AppSection::overview, "dashboard.edit"},
                        {AppSection::history, "history.metric"},
                        {AppSection::memory, ""}};
  const QString folder = test::outputDir() + QStringLiteral("/accessibility");
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    rig.settings->setAppearance(dark ? AppearanceChoice::dark : AppearanceChoice::light);
    for (const Case& c : cases) {
      const QString raw = AppSections::rawValue(c.section);
      window->root()->select(c.section);
      test::settle();
      QWidget* page = window->root()->page();
      QWidget* focused = *c.focus ? page->findChild<QWidget*>(QLatin1String(c.focus)) : page;
      ASSERT_TRUE(focused) << c.focus;
      focused->setFocus(Qt::TabFocusReason);
      test::settle();
      EXPECT_EQ(ring->ringed(), focused) << raw.toStdString();
      const QImage shot = window->grab().toImage();
      shot.save(folder + QStringLiteral("/focus-%1-%2.png")
                             .arg(raw, dark ? QStringLiteral("dark") : QStringLiteral("light")));
      const QColor accent = Palette::accent.resolve(dark);
      const QColor seen = ringPixel(shot, window, focused);
      EXPECT_LT(std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) +
                    std::abs(seen.blue() - accent.blue()),
                60)
          << raw.toStdString() << (dark ? " dark " : " light ") << seen.name().toStdString() << " for "
          << accent.name().toStdString();
    }
  }
  // Focus given with the pointer shows no ring.
  QWidget* page = window->root()->page();
  page->clearFocus();
  page->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(ring->ringed(), nullptr);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Whether the widget looks different with the focus than without it: a focus mark of the style
// or of the widget itself. The focus stays where it was.
bool drawsFocus(QWidget* focused) {
  const QImage with = focused->grab().toImage();
  focused->clearFocus();
  const QImage without = focused->grab().toImage();
  focused->setFocus(Qt::OtherFocusReason);
  return with != without;
}

// The ring is for the keyboard's focus: a click on a control, even one the keys reached first,
// leaves neither the ring nor the style's own focus mark.
TEST(Keyboard, APointerClickLeavesNoRing) {
  ShellRig rig({{QStringLiteral("KIVOSection"), QStringLiteral("reports")},
                {QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  auto* ring = rig.shell->findChild<FocusRing*>();
  ASSERT_TRUE(ring);
  // Run Test is disabled by its click until the test ends, which waits here until let go.
  auto letGo = std::make_shared<std::atomic<bool>>(false);
  QWidget network;
  (new QVBoxLayout(&network))
      ->addWidget(new NetworkPage(*rig.model, *rig.settings, new LatencyRunner([letGo](const QString& host) {
        while (!letGo->load()) QThread::msleep(1);
        return LatencyResult{host, LatencyRunner::kPort, {4.0}, 5};
      })));
  network.resize(1000, 800);
  struct Case {
    QWidget* window;
    const char* control;
    const char* elsewhere;  // a stop the focus is on for the second click
  };
  const Case cases[] = {
      {window, "reports.refresh", "sidebar.reports"},
      {window, "reports.includeHost", "sidebar.reports"},
      {&network, "network.latencyRun", "network.latencyHost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    c.window->show();
    QApplication::setActiveWindow(c.window);
    test::settle();
    auto* control = c.window->findChild<QAbstractButton*>(QLatin1String(c.control));
    ASSERT_TRUE(control);
    // Reached by Tab: ringed.
    EXPECT_EQ(tabTo(c.window, QLatin1String(c.control)), QString());
    EXPECT_EQ(ring->ringed(), control);
    EXPECT_TRUE(FocusRing::keyboardFocus());
    // Clicked where it has the focus already, and clicked from elsewhere.
    for (const bool fromElsewhere : {false, true}) {
      if (fromElsewhere)
        c.window->findChild<QWidget*>(QLatin1String(c.elsewhere))->setFocus(Qt::TabFocusReason);
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
      test::settle();
      if (!control->isEnabled()) {
        // The toolkit moved the focus on as Tab would: still no ring.
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, control);
        EXPECT_EQ(ring->ringed(), nullptr) << fromElsewhere;
        EXPECT_FALSE(FocusRing::keyboardFocus()) << fromElsewhere;
        if (next != nullptr) {
          EXPECT_FALSE(drawsFocus(next)) << fromElsewhere;
        }
        letGo->store(true);
        ASSERT_TRUE(test::waitUntil([&] { return control->isEnabled(); }));
        letGo->store(false);
        continue;
      }
      ASSERT_TRUE(control->hasFocus());
      EXPECT_EQ(ring->ringed(), nullptr) << fromElsewhere;
      EXPECT_FALSE(drawsFocus(control)) << fromElsewhere;
    }
    // Tab brings the ring back.
    if (control->hasFocus()) {
      QTest::keyClick(control, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    } else {
      EXPECT_EQ(tabTo(c.window, QLatin1String(c.control)), QString());
    }
    EXPECT_EQ(ring->ringed(), control);
  }
  EXPECT_TRUE(test::waitUntil([] { return LatencyRunner::activeThreads() == 0; }));
}

// A page switched by other means than the keys (a screen reader's or voice control's action on a
// sidebar row) hides the focused control; the focus moves on as Tab would, but shows no ring.
TEST(Keyboard, APageSwitchThatHidesTheFocusLeavesNoRing) {
  ShellRig rig({{QStringLiteral("KIVOSection"), QStringLiteral("history")},
                {QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  auto* ring = rig.shell->findChild<FocusRing*>();
  auto* metric = window->root()->page()->findChild<QWidget*>(QStringLiteral("history.metric"));
  ASSERT_TRUE(metric);
  QTest::mouseClick(window->findChild<SidebarRow*>(QStringLiteral("sidebar.history")), Qt::LeftButton);
  metric->setFocus(Qt::MouseFocusReason);
  test::settle();
  QAccessibleInterface* cpu =
      QAccessible::queryAccessibleInterface(window->findChild<SidebarRow*>(QStringLiteral("sidebar.cpu")));
  ASSERT_TRUE(cpu && cpu->actionInterface());
  cpu->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  test::settle();
  ASSERT_EQ(window->root()->section(), AppSection::cpu);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  EXPECT_EQ(ring->ringed(), nullptr) << focused->objectName().toStdString();
  EXPECT_FALSE(FocusRing::keyboardFocus());
  EXPECT_FALSE(drawsFocus(focused)) << focused->objectName().toStdString();
}

// A segment chosen another way than by the keys while a segment has the focus takes the focus, so
// the arrows step from the chosen one; with the focus elsewhere, the choice leaves it there.
TEST(Keyboard, TheFocusFollowsASegmentChosenByThePointerOrAnAction) {
  struct Case {
    const char* way;
    std::function<void(QAbstractButton*)> choose;
  };
  const Case cases[] = {
      {"click", [](QAbstractButton* segment) { QTest::mouseClick(segment, Qt::LeftButton); }},
      {"action",
       [](QAbstractButton* segment) {
         QAccessibleActionInterface* actions =
             QAccessible::queryAccessibleInterface(segment)->actionInterface();
         ASSERT_TRUE(actions);
         ASSERT_FALSE(actions->actionNames().isEmpty());
         actions->doAction(actions->actionNames().first());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* control = new SegmentedControl(&window);
    for (int id = 0; id < 4; ++id)
      control->addSegment(id, QStringLiteral("Segment %1").arg(id), QStringLiteral("segment.%1").arg(id));
    control->setCurrent(0);
    column->addWidget(field);
    column->addWidget(control);
    window.show();
    QApplication::setActiveWindow(&window);
    test::settle();

    control->segment(0)->setFocus(Qt::TabFocusReason);
    c.choose(control->segment(2));
    ASSERT_EQ(control->current(), 2);
    EXPECT_TRUE(control->segment(2)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(control->current(), 3);
    EXPECT_TRUE(control->segment(3)->hasFocus());

    field->setFocus(Qt::TabFocusReason);
    c.choose(control->segment(1));
    ASSERT_EQ(control->current(), 1);
    EXPECT_TRUE(field->hasFocus());
  }
}

// A scrolling page whose controls are all disabled is a Tab stop itself, so the keys still reach
// it; once one is enabled, Tab goes past the page to it.
TEST(Keyboard, APageWhoseControlsAreDisabledIsAStop) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  auto* page = new QScrollArea(&window);
  page->setFocusPolicy(Qt::StrongFocus);
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  auto* first = new QPushButton(QStringLiteral("First"), content);
  auto* second = new QPushButton(QStringLiteral("Second"), content);
  rows->addWidget(first);
  rows->addWidget(second);
  first->setEnabled(false);
  second->setEnabled(false);
  page->setWidget(content);
  column->addWidget(before);
  column->addWidget(page);
  window.show();
  QApplication::setActiveWindow(&window);
  test::settle();

  auto tabFromBefore = [&] {
    FocusOrder::followScreen(page);  // as the windows do before each Tab
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tabFromBefore(), page);
  second->setEnabled(true);
  EXPECT_EQ(tabFromBefore(), second);
  EXPECT_FALSE(page->focusPolicy() & Qt::TabFocus);
  second->setEnabled(false);
  EXPECT_EQ(tabFromBefore(), page);
}

// Whether something under the widget takes Tab.
bool holdsTabStop(const QWidget* root) {
  for (const QWidget* child : root->findChildren<QWidget*>()) {
    if (child->isVisibleTo(root) && (child->focusPolicy() & Qt::TabFocus) && child->isEnabled()) return true;
  }
  return false;
}

// Tab goes from the sidebar straight to a page's first control, and through a settings pane
// without stopping on the pane: a page or pane is a stop of its own only when it holds none (so
// the keys can still scroll it).
TEST(Keyboard, PagesAndPanesAreNoStopsBeforeTheirControls) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  MainWindow* window = openMain(rig);
  window->resize(1100, 900);
  for (AppSection section : AppSections::allCases()) {
    const std::string raw = AppSections::rawValue(section).toStdString();
    window->root()->select(section);
    test::settle();
    QWidget* page = window->root()->page();
    bool reachedPage = false;
    bool reachedInside = false;
    window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + AppSections::rawValue(section))
        ->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 60; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reachedPage = reachedPage || QApplication::focusWidget() == page;
      reachedInside = reachedInside || (QApplication::focusWidget() != page &&
                                        page->isAncestorOf(QApplication::focusWidget()));
    }
    if (reachedInside) {
      EXPECT_FALSE(reachedPage) << raw;
    } else if (!holdsTabStop(page)) {
      EXPECT_TRUE(reachedPage) << raw;
    }
  }

  rig.shell->openSettings();
  SettingsWindow* settings = rig.shell->settingsWindow();
  QApplication::setActiveWindow(settings);
  test::settle();
  for (int tab = 0; tab < settings->count(); ++tab) {
    settings->setCurrentIndex(tab);
    test::settle();
    QWidget* pane = settings->currentWidget();
    settings->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settings->tabBar(), Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    if (holdsTabStop(pane)) {
      EXPECT_NE(first, pane) << pane->objectName().toStdString();
      EXPECT_TRUE(pane->isAncestorOf(first)) << pane->objectName().toStdString();
    } else {
      EXPECT_EQ(first, pane) << pane->objectName().toStdString();
    }
  }
}

// Ctrl+F goes to the page's search or filter field, its text selected to type over; a page
// without one keeps the focus where it is.
TEST(Keyboard, ControlFGoesToThePagesSearchField) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  MainWindow* window = openMain(rig);
  struct Case {
    AppSection section;
    const char* field;  // none: the focus stays
  };
  const Case cases[] = {
      {AppSection::processes, "processes.search"},
      {AppSection::thermal, "thermal.filter"},
      {AppSection::cpu, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AppSections::rawValue(c.section).toStdString());
    window->root()->select(c.section);
    test::settle();
    QWidget* row =
        window->findChild<SidebarRow*>(QStringLiteral("sidebar.") + AppSections::rawValue(c.section));
    ASSERT_NE(row, nullptr);
    row->setFocus(Qt::TabFocusReason);
    auto* field = c.field ? window->root()->page()->findChild<QLineEdit*>(QLatin1String(c.field)) : nullptr;
    if (field) field->setText(QStringLiteral("abc"));
    QTest::keyClick(row, Qt::Key_F, Qt::ControlModifier);
    test::settle();
    if (c.field == nullptr) {
      EXPECT_EQ(QApplication::focusWidget(), row);
      continue;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
  }
}

// A page chosen through a sidebar tab's accessible action: the focus, held by the page left,
// goes to the tab pressed, on the page shown, not to the first tab.
TEST(Keyboard, APageChosenByAnActionKeepsTheFocusWithIt) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  MainWindow* window = openMain(rig);
  window->root()->select(AppSection::alerts);
  test::settle();
  auto* held = window->root()->page()->findChild<QAbstractButton*>(QStringLiteral("alerts.add"));
  ASSERT_NE(held, nullptr);
  held->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(held->hasFocus());
  auto* tab = window->findChild<SidebarRow*>(QStringLiteral("sidebar.insights"));
  ASSERT_NE(tab, nullptr);
  QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(tab)->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  test::settle();
  EXPECT_EQ(window->root()->section(), AppSection::insights);
  EXPECT_EQ(QApplication::focusWidget(), tab);
}

}  // namespace
}  // namespace kivo
