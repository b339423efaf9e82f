// With a screen reader already listening when the windows are built: every change a widget
// announces while it is being made reaches the accessibility bridge at once.

#include "../shell/ShellTestSupport.h"
#include "ScreenReaderFixture.h"
#include "TestSupport.h"

#include "WaitUntil.h"

#include "features/alerts/RuleEditor.h"
#include "features/history/HistoryChart.h"
#include "features/processes/ProcessesPage.h"
#include "features/settings/IntervalSlider.h"
#include "features/tray/MenuBarPanel.h"
#include "shell/DashboardWindow.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"
#include "shell/SidebarRow.h"
#include "storage/TimeSeriesStore.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {
namespace {

class ScreenReader : public test::ScreenReaderFixture {};

TEST_F(ScreenReader, WindowsAndTheSidebarKeepTheirRoles) {
  test::ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  rig.model->shutdown();
  rig.shell->showMainWindow();
  MainWindow* window = rig.shell->mainWindow();
  rig.shell->openSettings();
  DashboardWindow* dashboard = rig.shell->openDashboardWindow();
  MenuBarPanel panel(*rig.model, {});
  panel.setAttribute(Qt::WA_DontShowOnScreen);
  panel.show();
  test::settle();

  auto* row = window->findChild<SidebarRow*>(QStringLiteral("sidebar.cpu"));
  ASSERT_TRUE(row);
  struct Case {
    const char* what;
    QWidget* widget;
    QAccessible::Role role;
  };
  const Case cases[] = {
      {"sidebar row", row, QAccessible::PageTab},
      {"sidebar", row->parentWidget(), QAccessible::PageTabList},
      {"settings", rig.shell->settingsWindow(), QAccessible::Dialog},
      {"dashboard window", dashboard, QAccessible::Window},
      {"tray panel", &panel, QAccessible::Window},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.widget) << c.what;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.widget);
    ASSERT_TRUE(iface) << c.what;
    EXPECT_EQ(iface->role(), c.role) << c.what;
  }
  // Every section, not only the one above.
  const QList<SidebarRow*> rows = window->findChildren<SidebarRow*>();
  EXPECT_EQ(rows.size(), qsizetype(AppSections::allCases().size()));
  for (SidebarRow* each : rows) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(each)->role(), QAccessible::PageTab)
        << each->objectName().toStdString();
  }
}

struct Heard {
  QAccessible::Event type;
  QObject* object;
  int child;
  QString text;   // the value or the text inserted, where the event carries one
  bool textRead;  // the object offers its text: the bridge passes on a text event only then
};

std::vector<Heard>& heard() {
  static std::vector<Heard> list;
  return list;
}

void record(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  Heard h{event->type(),
          event->object(),
          event->child(),
          {},
          iface != nullptr && iface->textInterface() != nullptr};
  if (event->type() == QAccessible::ValueChanged)
    h.text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
  if (event->type() == QAccessible::TextInserted)
    h.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
  heard().push_back(h);
}

// Takes what the widgets post, in place of the bridge, while it lives.
class Listening {
 public:
  Listening() {
    heard().clear();
    previous_ = QAccessible::installUpdateHandler(record);
  }
  ~Listening() {
    QAccessible::installUpdateHandler(previous_);
    heard().clear();
  }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

 private:
  QAccessible::UpdateHandler previous_ = nullptr;
};

struct Spoken {
  test::ShellRig rig{{{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}}};
  MainWindow* main = nullptr;

  Spoken() {
    rig.model->shutdown();  // only the scripted snapshots
    rig.model->ingest(test::snapshotWithWorkers());
    rig.shell->showMainWindow();
    main = rig.shell->mainWindow();
    test::settle();
  }
  QWidget* show(AppSection section) {
    main->root()->select(section);
    test::settle();
    return main->root()->page();
  }
};

// A closed combo box changed by Down or Up: the screen reader reads it as its label with the
// current item, and hears the new item as it is chosen.
void checkCombo(QComboBox* box, const QString& label) {
  ASSERT_NE(box, nullptr) << label.toStdString();
  SCOPED_TRACE(box->objectName().toStdString());
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::ComboBox);
  EXPECT_EQ(iface->text(QAccessible::Name), label);
  const bool last = box->currentIndex() + 1 >= box->count();
  const int before = box->currentIndex();
  heard().clear();
  QTest::keyClick(box, last ? Qt::Key_Up : Qt::Key_Down);
  ASSERT_NE(box->currentIndex(), before) << "the key changed nothing";
  const QString now = box->currentText();
  EXPECT_EQ(iface->text(QAccessible::Name), label);
  EXPECT_EQ(iface->text(QAccessible::Value), now);
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr) << "no text a screen reader reads the value from";
  EXPECT_EQ(text->text(0, text->characterCount()), now);
  bool announced = false;
  for (const Heard& h : heard()) {
    if (h.object == box && h.type == QAccessible::TextInserted && h.text == now) announced = true;
  }
  EXPECT_TRUE(announced) << "no event names " << now.toStdString();
}

TEST_F(ScreenReader, ACombosLabelAndItsNewItemAreSpoken) {
  Spoken spoken;
  Listening listening;
  struct Case {
    const char* where;
    std::function<void(Spoken&)> run;
  };
  const Case cases[] = {
      {"rule editor",
       [](Spoken& s) {
         QWidget* page = s.show(AppSection::alerts);
         bool ran = false;
         QTimer::singleShot(0, page, [&] {
           auto* editor = page->window()->findChild<RuleEditor*>();
           ASSERT_NE(editor, nullptr);
           ran = true;
           checkCombo(editor->findChild<QComboBox*>(QStringLiteral("ruleEditor.metric")),
                      QStringLiteral("Metric"));
           // The metric chosen above may have put a level in place of the condition.
           auto* metric = editor->findChild<QComboBox*>(QStringLiteral("ruleEditor.metric"));
           metric->setCurrentIndex(0);
           emit metric->activated(0);
           checkCombo(editor->findChild<QComboBox*>(QStringLiteral("ruleEditor.condition")),
                      QStringLiteral("Condition"));
           checkCombo(editor->findChild<QComboBox*>(QStringLiteral("ruleEditor.severity")),
                      QStringLiteral("Severity"));
           editor->findChild<QPushButton*>(QStringLiteral("ruleEditor.cancel"))->click();
         });
         page->findChild<QPushButton*>(QStringLiteral("alerts.add"))->click();
         EXPECT_TRUE(ran);
       }},
      {"history",
       [](Spoken& s) {
         QWidget* page = s.show(AppSection::history);
         checkCombo(page->findChild<QComboBox*>(QStringLiteral("history.metric")), QStringLiteral("Metric"));
         checkCombo(page->findChild<QComboBox*>(QStringLiteral("history.compare")),
                    QStringLiteral("Compare with"));
       }},
      {"settings",
       [](Spoken& s) {
         s.rig.shell->openSettings();
         test::settle();
         QWidget* window = s.rig.shell->settingsWindow();
         ASSERT_NE(window, nullptr);
         checkCombo(window->findChild<QComboBox*>(QStringLiteral("settings.appearance")),
                    QStringLiteral("Appearance"));
         checkCombo(window->findChild<QComboBox*>(QStringLiteral("settings.density")),
                    QStringLiteral("Density"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    c.run(spoken);
  }
}

// Typing in the search field filters the table under it; the table may move its current row,
// but must not announce one while the focus is in the field.
TEST_F(ScreenReader, TypingASearchAnnouncesNoRowOfTheTable) {
  Spoken spoken;
  auto* page = static_cast<ProcessesPage*>(spoken.show(AppSection::processes));
  page->findChild<QAbstractButton*>(QStringLiteral("processes.scope.all"))->click();
  QTableView* table = page->tableView();
  auto* search = page->findChild<QLineEdit*>(QStringLiteral("processes.search"));
  ASSERT_NE(search, nullptr);
  QApplication::setActiveWindow(spoken.main);
  struct Case {
    const char* typed;
    int rows;
  };
  const Case cases[] = {
      {"worker-1", 1},  // keeps the current row
      {"worker-3", 1},  // removes it
      {"zzqq", 0},      // empties the list
  };
  Listening listening;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    search->clear();
    page->select(101);
    ASSERT_TRUE(table->currentIndex().isValid());
    search->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return search->hasFocus(); }));
    heard().clear();
    QTest::keyClicks(search, QString::fromLatin1(c.typed));
    EXPECT_EQ(table->model()->rowCount(), c.rows);
    EXPECT_TRUE(search->hasFocus());
    for (const Heard& h : heard()) {
      EXPECT_FALSE(h.type == QAccessible::Focus && (h.object == table || h.object == table->viewport()))
          << "the table announced row " << h.child;
    }
  }
}

// A sample posts a name or a description only where it changed: a row whose figure moved says
// its new description, not its name again.
TEST_F(ScreenReader, ASamplePostsOnlyNamesAndDescriptionsThatChanged) {
  Spoken spoken;
  for (AppSection section : {AppSection::overview, AppSection::cpu, AppSection::processes}) {
    SCOPED_TRACE(AppSections::rawValue(section).toStdString());
    QWidget* page = spoken.show(section);
    (void)page;
    std::map<QObject*, std::pair<QString, QString>> before;
    for (QWidget* widget : spoken.main->findChildren<QWidget*>())
      before[widget] = {widget->accessibleName(), widget->accessibleDescription()};
    const TelemetrySnapshot next =
        test::snapshotWithWorkers(2.0 * (int(section) + 1), 20.0 + 7 * (int(section) + 1));
    Listening listening;
    spoken.rig.model->ingest(next);
    test::settle();
    for (const Heard& h : heard()) {
      const auto at = before.find(h.object);
      if (at == before.end()) continue;
      auto* widget = static_cast<QWidget*>(h.object);
      if (h.type == QAccessible::NameChanged && widget->accessibleName() == at->second.first)
        ADD_FAILURE() << "the name of " << widget->objectName().toStdString() << " posted unchanged";
      if (h.type == QAccessible::DescriptionChanged && widget->accessibleDescription() == at->second.second)
        ADD_FAILURE() << "the description of " << widget->objectName().toStdString() << " posted unchanged";
    }
  }
}

// Arrowing through the sidebar: the new tab takes the focus before the tab left changes its
// state, so a screen reader reads the new page's tab, not the old one again.
TEST_F(ScreenReader, ArrowingTheSidebarFocusesTheNewTabFirst) {
  Spoken spoken;
  spoken.show(AppSection::alerts);
  auto* from = spoken.main->findChild<SidebarRow*>(QStringLiteral("sidebar.alerts"));
  ASSERT_NE(from, nullptr);
  QApplication::setActiveWindow(spoken.main);
  from->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitUntil([&] { return from->hasFocus(); }));
  Listening listening;
  QTest::keyClick(from, Qt::Key_Down);
  auto* to = qobject_cast<SidebarRow*>(QApplication::focusWidget());
  ASSERT_NE(to, nullptr);
  ASSERT_NE(to, from);
  EXPECT_TRUE(to->isChecked());
  std::optional<std::size_t> focused;
  std::optional<std::size_t> left;
  for (std::size_t i = 0; i < heard().size(); ++i) {
    const Heard& h = heard()[i];
    if (!focused && h.type == QAccessible::Focus && h.object == to) focused = i;
    if (!left && h.type == QAccessible::StateChanged && h.object == from) left = i;
  }
  ASSERT_TRUE(focused) << "the new tab was not focused";
  ASSERT_TRUE(left) << "the old tab did not change";
  EXPECT_LT(*focused, *left);
}

// A text field reached by Tab is announced before its caret moves or its text is selected, so
// a screen reader reads it, empty or not; left, it drops its selection without a word.
TEST_F(ScreenReader, ATextFieldIsFocusedBeforeItsCaretMoves) {
  Spoken spoken;
  QApplication::setActiveWindow(spoken.main);
  struct Case {
    AppSection section;
    const char* field;
    QString text;
  };
  const Case cases[] = {
      {AppSection::processes, "processes.search", QString()},
      {AppSection::processes, "processes.search", QStringLiteral("worker")},
      {AppSection::history, "history.metric", QString()},  // no caret: the focus alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    QWidget* page = spoken.show(c.section);
    auto* field = page->findChild<QWidget*>(QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(c.text);
    spoken.main->setFocus();
    test::settle();
    Listening listening;
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    std::optional<QAccessible::Event> first;
    for (const Heard& h : heard()) {
      if (h.object != field) continue;
      first = h.type;
      break;
    }
    ASSERT_TRUE(first) << "nothing said of the field";
    EXPECT_EQ(*first, QAccessible::Focus);
    // Leaving it, the field does not say it dropped its selection before the new focus is told.
    heard().clear();
    auto* next = spoken.main->findChild<SidebarRow*>(QStringLiteral("sidebar.cpu"));
    next->setFocus(Qt::TabFocusReason);
    for (const Heard& h : heard()) {
      if (h.type == QAccessible::Focus) break;
      EXPECT_FALSE(h.object == field && h.type == QAccessible::TextSelectionChanged)
          << "selection dropped aloud";
      EXPECT_FALSE(h.object == field && h.type == QAccessible::TextCaretMoved) << "caret moved aloud";
    }
  }
}

// Tab into the process table reads the row it makes current: the cell is announced after the
// table, so a screen reader ends on the row.
TEST_F(ScreenReader, TabIntoTheProcessTableReadsItsCurrentRow) {
  Spoken spoken;
  auto* page = static_cast<ProcessesPage*>(spoken.show(AppSection::processes));
  page->findChild<QAbstractButton*>(QStringLiteral("processes.scope.all"))->click();
  QTableView* table = page->tableView();
  QApplication::setActiveWindow(spoken.main);
  for (const std::optional<std::int32_t> pid :
       {std::optional<std::int32_t>(), std::optional<std::int32_t>(103)}) {
    SCOPED_TRACE(pid ? "a selected row" : "no row selected");
    page->select(pid);
    spoken.main->findChild<QLineEdit*>(QStringLiteral("processes.search"))->setFocus(Qt::TabFocusReason);
    test::settle();
    Listening listening;
    table->setFocus(Qt::TabFocusReason);
    test::settle();
    ASSERT_TRUE(table->currentIndex().isValid());
    std::optional<Heard> last;
    bool tableSaid = false;
    for (const Heard& h : heard()) {
      if (h.type != QAccessible::Focus) continue;
      last = h;
      if (h.object == table && h.child < 0) tableSaid = true;
      // The row chosen as the table takes the focus is read once, after the table.
      EXPECT_TRUE(tableSaid || h.object != table) << "row " << h.child << " read before the table";
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->object, table);
    EXPECT_GE(last->child, 0) << "the table, not its row, was announced last";
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(table)->child(last->child);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), table->currentIndex().row());
  }
}

// A stepper of the rule editor says each step once, as its value, and takes a number typed in
// its unit (digits and Backspace) as a spin box does.
TEST_F(ScreenReader, AStepperSaysEachStepOnceAndTakesTypedNumbers) {
  AlertRule rule;
  rule.duration = 120;
  rule.cooldown = 900;
  std::optional<AlertRule> saved;
  RuleEditor editor(rule, 0, [&](const AlertRule& edited) { saved = edited; });
  editor.show();
  QApplication::setActiveWindow(&editor);
  test::settle();
  struct Case {
    const char* name;
    QString stepped;  // after Up
    QString typed;    // the keys, "<" for Backspace
    QString shown;
    double seconds;
  };
  const Case cases[] = {
      {"ruleEditor.duration", QStringLiteral("130 s"), QStringLiteral("4\b47"), QStringLiteral("50 s"), 50},
      {"ruleEditor.cooldown", QStringLiteral("16 min"), QStringLiteral("50\b"), QStringLiteral("5 min"), 300},
  };
  Listening listening;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* stepper = editor.findChild<QAbstractSpinBox*>(QString::fromLatin1(c.name));
    ASSERT_NE(stepper, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(stepper);
    stepper->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return stepper->hasFocus(); }));
    heard().clear();
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(stepper->text(), c.stepped);
    int values = 0;
    for (const Heard& h : heard()) {
      if (h.type == QAccessible::ValueChanged) ++values;
      // The line read again as its caret moves is a second saying of the same value.
      EXPECT_FALSE(h.type == QAccessible::TextCaretMoved && h.textRead);
    }
    EXPECT_EQ(values, 1);
    QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
    for (const QChar key : c.typed) {
      if (key == QLatin1Char('<')) {
        QTest::keyClick(stepper, Qt::Key_Backspace);
      } else {
        QTest::keyClick(stepper, key.toLatin1());
      }
    }
    QTest::keyClick(stepper, Qt::Key_Tab);
    EXPECT_EQ(stepper->text(), c.shown);
    EXPECT_EQ(iface->valueInterface()->currentValue().toDouble(), c.seconds);
  }
  editor.save();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->duration, 50);
  EXPECT_EQ(saved->cooldown, 300);
}

// A sampling slider is read with its unit: Qt's bridge passes a slider's bare number, so the
// description carries the value as the screen shows it ("8 s"), read after the number, and
// posted as news only when the value moved.
TEST_F(ScreenReader, ASlidersValueIsReadWithItsUnit) {
  Spoken spoken;
  spoken.rig.shell->openSettings();
  test::settle();
  QWidget* window = spoken.rig.shell->settingsWindow();
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    const char* label;
    double TelemetryConfiguration::*field;
  };
  const Case cases[] = {
      {"settings.interval", "While a window is visible", &TelemetryConfiguration::interval},
      {"settings.backgroundInterval", "Tray only", &TelemetryConfiguration::backgroundInterval},
      {"settings.processInterval", "Process list", &TelemetryConfiguration::processInterval},
      {"settings.slowInterval", "Volumes and battery", &TelemetryConfiguration::slowInterval},
  };
  Listening listening;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* slider = window->findChild<QSlider*>(QString::fromLatin1(c.name));
    ASSERT_NE(slider, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(c.label));
    const auto withUnit = [&] { return IntervalSlider::text(spoken.rig.settings->telemetry().*c.field); };
    EXPECT_EQ(iface->text(QAccessible::Description), withUnit());

    // To one end, then a step back: each moves the value, and each is told with its unit after
    // the number.
    // Moved by keys, as a person moves it: with the focus, where its news is told.
    window->activateWindow();
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return slider->hasFocus(); })) << "the slider took no focus";
    const Qt::Key end = slider->value() != slider->minimum() ? Qt::Key_Home : Qt::Key_End;
    const Qt::Key back = end == Qt::Key_Home ? Qt::Key_Right : Qt::Key_Left;
    for (const Qt::Key key : {end, back}) {
      heard().clear();
      const double before = spoken.rig.settings->telemetry().*c.field;
      QTest::keyClick(slider, key);
      ASSERT_NE(spoken.rig.settings->telemetry().*c.field, before) << "the key changed nothing";
      const QString now = withUnit();
      EXPECT_TRUE(now.contains(QString::number(slider->value()))) << now.toStdString();
      EXPECT_NE(now, QString::number(slider->value())) << "no unit";
      EXPECT_EQ(iface->text(QAccessible::Description), now);
      int value = -1, description = -1;
      for (int i = 0; i < int(heard().size()); ++i) {
        const Heard& h = heard()[std::size_t(i)];
        if (h.object != slider) continue;
        if (h.type == QAccessible::ValueChanged && value < 0) value = i;
        if (h.type == QAccessible::DescriptionChanged) {
          EXPECT_LT(description, 0) << "told twice";
          description = i;
        }
      }
      EXPECT_GE(value, 0) << "no value news";
      EXPECT_GT(description, value) << "the description is not told after the number";
    }
    // At the end, the same key again moves nothing: nothing to tell.
    QTest::keyClick(slider, end);
    heard().clear();
    QTest::keyClick(slider, end);
    for (const Heard& h : heard())
      EXPECT_FALSE(h.object == slider && h.type == QAccessible::DescriptionChanged);
  }
}

// News the focus does not reach is told once, as a notification that shows: an analysis the
// user started, and not again when the page is left and shown again. A chart's point stepped to
// with the keys is told as the focus moving to it.
TEST_F(ScreenReader, NewsIsToldOnceAndAChartsPointsAsTheFocus) {
  test::ShellRig rig{{{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}}};
  // Half an hour of a busy CPU: points for the chart.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int s = 1800; s > 60; s -= 10) {
    const MetricValue values[] = {{MetricID::cpuTotal, 90.0 + s % 7}};
    test::store(*rig.model)->append(values, now.addSecs(-s));
  }
  test::store(*rig.model)->flush(now);
  rig.shell->showMainWindow();
  MainWindow* main = rig.shell->mainWindow();
  QApplication::setActiveWindow(main);
  main->root()->select(AppSection::insights);
  test::settle();
  const auto shown = [](const QString& prefix) {
    int count = 0;
    for (const Heard& h : heard()) {
      auto* widget = qobject_cast<QWidget*>(h.object);
      if (h.type != QAccessible::ObjectShow || widget == nullptr) continue;
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
      if (iface->role() == QAccessible::Notification && iface->text(QAccessible::Name).startsWith(prefix))
        ++count;
    }
    return count;
  };
  {
    Listening listening;
    main->root()->page()->findChild<QPushButton*>(QStringLiteral("insights.refresh"))->click();
    test::waitForWorker(*rig.model);
    test::settle();
    EXPECT_EQ(shown(QStringLiteral("Analysis finished")), 1);
    // An analysis that runs on its own is not told.
    heard().clear();
    rig.model->refreshFindings();
    test::waitForWorker(*rig.model);
    test::settle();
    EXPECT_EQ(shown(QStringLiteral("Analysis finished")), 0);
  }

  main->root()->select(AppSection::history);
  test::waitForWorker(*rig.model);
  test::settle();
  auto* chart = main->findChild<HistoryChart*>(QStringLiteral("history.chart"));
  ASSERT_TRUE(chart);
  chart->setFocus(Qt::TabFocusReason);
  test::settle();
  ASSERT_GE(chart->series().points.size(), 2U);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chart);
  ASSERT_TRUE(iface->focusChild());
  const QString latest = iface->focusChild()->text(QAccessible::Name);
  Listening listening;
  QTest::keyClick(chart, Qt::Key_Left);
  test::settle();
  ASSERT_TRUE(iface->focusChild());
  const QString before = iface->focusChild()->text(QAccessible::Name);
  EXPECT_NE(before, latest);
  EXPECT_TRUE(before.contains(QStringLiteral("Average "))) << before.toStdString();
  const auto focusEvents = std::count_if(heard().begin(), heard().end(),
                                         [](const Heard& h) { return h.type == QAccessible::Focus; });
  EXPECT_EQ(focusEvents, 1);
}

}  // namespace
}  // namespace kivo
