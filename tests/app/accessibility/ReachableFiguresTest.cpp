// Every figure a page shows is reached by the keyboard and read with its header or unit: from the
// page's sidebar row, Tab goes to the list or chart that holds it and the arrow keys walk it.

#include "../reports/ReportsTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "TestSupport.h"

#include "design/Announcer.h"
#include "features/history/HistoryChart.h"
#include "features/reports/ReportsPage.h"
#include "features/tray/MenuBarPanel.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "storage/TimeSeriesStore.h"

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kivo {
namespace {

using test::ShellRig;

// What a screen reader reads of the focus: its name and description, or those of the focused
// part inside it (a chart's point).
QString spokenFocus() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return {};
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
  if (iface == nullptr) return {};
  if (QAccessibleInterface* part = iface->focusChild()) iface = part;
  return iface->text(QAccessible::Name) + QStringLiteral(" | ") + iface->text(QAccessible::Description);
}

bool within(const QWidget* widget, const QString& name) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w->objectName() == name) return true;
  }
  return false;
}

// From `start`, Tab until the focus is inside `holder`, then `arrow` until what is read matches
// every pattern. Empty when reached; else what was heard on the way.
QString reach(QWidget* start, const QString& holder, Qt::Key arrow, const QStringList& patterns) {
  start->setFocus(Qt::TabFocusReason);
  QStringList heard;
  for (int i = 0; i < 150; ++i) {
    const QString spoken = spokenFocus();
    const bool all = std::all_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
      return QRegularExpression(pattern).match(spoken).hasMatch();
    });
    if (all) return {};
    heard << spoken;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) break;
    const bool inside = within(focus, holder);
    QTest::keyClick(focus, inside ? arrow : Qt::Key_Tab);
    test::settle();
    // At the end of the list the arrows move nothing: what is sought is not in it.
    if (inside && QApplication::focusWidget() == focus && spokenFocus() == spoken) break;
  }
  return heard.join(QLatin1Char('\n'));
}

// Half an hour of a CPU at 97 % and memory under pressure: enough for findings.
void storeBusyHalfHour(TimeSeriesStore& store) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int s = 1800; s > 60; s -= 2) {
    const MetricValue values[] = {{MetricID::cpuTotal, 97.0}, {MetricID::memPressure, 1.0}};
    store.append(values, now.addSecs(-s));
  }
  store.flush(now);
}

void storeFiredAlert(TimeSeriesStore& store) {
  StoredEvent event;
  event.date = QDateTime::currentDateTimeUtc().addSecs(-120);
  event.kind = EventKind::alert;
  event.severity = Severity::critical;
  event.metric = MetricID::cpuTotal;
  event.code = QStringLiteral("alert.fired");
  event.payload.insert(QStringLiteral("value"), QStringLiteral("93.5"));
  store.record(event);
}

struct Case {
  const char* name;
  AppSection section;
  // Fills the history or the model before the page is shown; may script the page after.
  std::function<void(ShellRig&)> before;
  std::function<void(ShellRig&, QWidget* page)> after;
  const char* holder;
  Qt::Key arrow;
  QStringList patterns;
};

TEST(ReachableFigures, TabAndArrowsReachEachFigureReadWithItsHeaderOrUnit) {
  QTemporaryDir out;
  const auto reports = [&](ShellRig& rig) {
    test::fillHistory(*test::store(*rig.model), QDateTime::currentDateTimeUtc());
  };
  const Case cases[] = {
      {"finding",
       AppSection::insights,
       [](ShellRig& rig) {
         storeBusyHalfHour(*test::store(*rig.model));
         rig.model->refreshFindings();
         test::waitForWorker(*rig.model);
       },
       {},
       "insights.findings",
       Qt::Key_Down,
       {QStringLiteral("Metric CPU"), QStringLiteral("Samples \\d")}},
      {"log row",
       AppSection::alerts,
       [](ShellRig& rig) {
         storeFiredAlert(*test::store(*rig.model));
         emit rig.model->eventsRevisionChanged(1);
       },
       {},
       "alerts.history",
       Qt::Key_Down,
       {QStringLiteral("^CPU usage, .*Fired, Critical, 93\\.5%")}},
      {"rule switch",
       AppSection::alerts,
       {},
       {},
       "alerts.rules",
       Qt::Key_Tab,
       {QStringLiteral("^Enable CPU usage, above 90\\.0% for .* rule, Warning")}},
      {"preview row",
       AppSection::reports,
       reports,
       {},
       "reports.metrics",
       Qt::Key_Down,
       {QStringLiteral("CPU usage"), QStringLiteral("Average \\d+(\\.\\d)?%")}},
      {"comparison row",
       AppSection::reports,
       reports,
       [&](ShellRig& rig, QWidget* page) {
         auto dialogs = std::make_shared<test::ScriptedDialogs>();
         auto* reportsPage = qobject_cast<ReportsPage*>(page);
         reportsPage->setFileDialogs(dialogs);
         const QString a = out.filePath(QStringLiteral("a.json"));
         const QString b = out.filePath(QStringLiteral("b.json"));
         for (const QString& path : {a, b}) {
           dialogs->saves.push_back(path);
           reportsPage->exportReport(ReportFormat::json);
           test::waitUntil([&] {
             test::waitForWorker(*rig.model);
             QCoreApplication::processEvents();
             return QFile::exists(path);
           });
         }
         dialogs->choices.push_back(QStringList{a, b});
         reportsPage->compareReports();
         // The comparison that appears is told.
         auto* announcer = reportsPage->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
         ASSERT_TRUE(announcer);
         EXPECT_TRUE(announcer->said().startsWith(QStringLiteral("Comparison shown: ")))
             << announcer->said().toStdString();
       },
       "reports.comparisonTable",
       Qt::Key_Down,
       {QStringLiteral("CPU usage"), QStringLiteral("\\d%")}},
      {"History chart",
       AppSection::history,
       [](ShellRig& rig) { storeBusyHalfHour(*test::store(*rig.model)); },
       {},
       "history.chart",
       Qt::Key_Left,
       {QStringLiteral("Average 97\\.0%"), QStringLiteral("Maximum 97\\.0%")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
    if (c.before) c.before(rig);
    rig.shell->showMainWindow();
    MainWindow* window = rig.shell->mainWindow();
    window->resize(1280, 860);
    QApplication::setActiveWindow(window);
    window->root()->select(c.section);
    test::settle();
    test::waitForWorker(*rig.model);
    test::settle();
    if (c.after) c.after(rig, window->root()->page());
    test::waitForWorker(*rig.model);
    test::settle();
    auto* row = window->findChild<QWidget*>(QStringLiteral("sidebar.") + AppSections::rawValue(c.section));
    ASSERT_TRUE(row);
    EXPECT_EQ(reach(row, QLatin1String(c.holder), c.arrow, c.patterns), QString());
  }
}

// The chart is named with its metric and range, and says its latest point and time first.
TEST(ReachableFigures, TheHistoryChartSaysItsRangeAndLatestPoint) {
  ShellRig rig({{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  storeBusyHalfHour(*test::store(*rig.model));
  rig.shell->showMainWindow();
  MainWindow* window = rig.shell->mainWindow();
  QApplication::setActiveWindow(window);
  window->root()->select(AppSection::history);
  test::waitForWorker(*rig.model);
  test::settle();
  auto* chart = window->findChild<HistoryChart*>(QStringLiteral("history.chart"));
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->accessibleName(), QStringLiteral("CPU usage, 1 hour"));
  const QRegularExpression summary(QStringLiteral(
      "^Latest \\d+\\.\\d% at [^.]+\\. Minimum [\\d.]+%, Average [\\d.]+%, Maximum 97\\.0%\\."));
  EXPECT_TRUE(summary.match(chart->accessibleDescription()).hasMatch())
      << chart->accessibleDescription().toStdString();
}

// The tray panel's figures and processes are reached from its first button.
TEST(ReachableFigures, TheTrayPanelsFiguresAreReachedFromItsFirstButton) {
  ShellRig rig;
  rig.model->shutdown();
  rig.model->ingest(test::snapshotAt(0, {{MetricID::cpuTotal, 42.0}}));
  MenuBarPanel panel(*rig.model, {});
  panel.show();
  QApplication::setActiveWindow(&panel);
  panel.refresh();
  test::settle();
  auto* pause = panel.findChild<QWidget*>(QStringLiteral("menubar.pause"));
  EXPECT_EQ(reach(pause, QStringLiteral("menubar.figures"), Qt::Key_Down, {QStringLiteral("^CPU, 42%")}),
            QString());
}

}  // namespace
}  // namespace kivo
