// Every field that takes text, written as dictation, voice control and on-screen keyboards write:
// through the accessible editable-text interface, which sets the text without a key press. What
// the field stands for must follow: the filter, the stored rule, the host tested, the note, the
// layout's name, the incident moment.

#include "../shell/ShellTestSupport.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include "design/KeyedGrid.h"
#include "features/alerts/RuleEditor.h"
#include "features/dashboard/DashboardPage.h"
#include "features/network/LatencyRunner.h"
#include "features/network/NetworkPage.h"
#include "features/processes/ProcessesPage.h"
#include "features/reports/ReportsPage.h"
#include "settings/AppSettings.h"
#include "shell/BookmarkDialog.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kivo {
namespace {

using test::ShellRig;

// Replaces the whole text, as AT-SPI's SetTextContents does.
void write(QWidget* field, const QString& text) {
  // ASSERT_* inside this void helper returns only from it, so on a missing field or interface the
  // caller goes on after the failure has been recorded.
  ASSERT_NE(field, nullptr);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
  ASSERT_NE(iface, nullptr);
  QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
  ASSERT_NE(editable, nullptr) << field->objectName().toStdString();
  // The range runs from 0 to the current character count, so the old text is swapped for the new
  // one in a single edit. An empty string clears the field.
  editable->replaceText(0, iface->textInterface()->characterCount(), text);
}

// The quiet machine with two rows in its capability table, for the filter to choose between.
MonitorModel::Environment withCapabilities() {
  // Only the capabilities source of the quiet environment is replaced. It yields exactly two
  // sensors in two categories, which is the count the thermal case asserts before it filters.
  MonitorModel::Environment environment = test::quietEnvironment();
  environment.capabilities = [] {
    SensorCapability frequency;
    frequency.id = QStringLiteral("cpu.frequency");
    frequency.name = QStringLiteral("CPU frequency");
    frequency.category = QStringLiteral("CPU");
    SensorCapability fans;
    fans.id = QStringLiteral("fans");
    fans.name = QStringLiteral("Fan speed");
    fans.category = QStringLiteral("Thermal");
    return std::vector<SensorCapability>{frequency, fans};
  };
  return environment;
}

// Each test gets a fresh shell with the UI-test flag and the two-sensor environment. Every page
// shown here reads from that one model and settings store.
struct Fields : ::testing::Test {
  ShellRig rig{{{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}}, withCapabilities()};
  MainWindow* main = nullptr;

  void SetUp() override {
    rig.model->shutdown();  // only the scripted snapshots
    rig.model->ingest(test::snapshotWithWorkers());
    rig.shell->showMainWindow();
    main = rig.shell->mainWindow();
    test::settle();
  }
  // Settling after the selection lets the page be built and laid out before its children are
  // looked up.
  QWidget* show(AppSection section) {
    main->root()->select(section);
    test::settle();
    return main->root()->page();
  }
  template <typename T>
  T* find(QWidget* in, const char* name) {
    // EXPECT, not ASSERT: a missing child records a failure naming it and returns null to the
    // caller.
    auto* found = in->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(Fields, TextWrittenByAssistiveToolsIsActedOn) {
  struct Case {
    const char* field;
    std::function<void(Fields&)> run;
  };
  // The cases run in order on one fixture, so each starts from the window and settings the one
  // before left.
  const Case cases[] = {
      {"processes.search",
       [](Fields& f) {
         QWidget* page = f.show(AppSection::processes);
         // The "all" scope lists every process in the scripted snapshot, six by the next
         // assertion, so the search has rows to narrow.
         f.find<QAbstractButton>(page, "processes.scope.all")->click();
         QAbstractItemModel* rows = static_cast<ProcessesPage*>(page)->tableView()->model();
         ASSERT_EQ(rows->rowCount(), 6);
         write(f.find<QLineEdit>(page, "processes.search"), QStringLiteral("zzqq-no-such-process"));
         EXPECT_EQ(rows->rowCount(), 0);
         write(f.find<QLineEdit>(page, "processes.search"), QStringLiteral("worker-3"));
         EXPECT_EQ(rows->rowCount(), 1);
         // Writing an empty text must undo the filter, bringing back all six rows.
         write(f.find<QLineEdit>(page, "processes.search"), QString());
         EXPECT_EQ(rows->rowCount(), 6);
       }},
      {"thermal.filter",
       [](Fields& f) {
         QWidget* page = f.show(AppSection::thermal);
         auto* grid = f.find<KeyedGrid>(page, "thermal.grid");
         const qsizetype all = grid->ids().size();
         ASSERT_EQ(all, 2);
         // "fan" matches the "fans" sensor (name "Fan speed") and not "CPU frequency", so one id
         // is left.
         write(f.find<QLineEdit>(page, "thermal.filter"), QStringLiteral("fan"));
         EXPECT_EQ(grid->ids(), QStringList{QStringLiteral("fans")});
         write(f.find<QLineEdit>(page, "thermal.filter"), QStringLiteral("zzqq"));
         EXPECT_EQ(grid->ids().size(), 0);
         write(f.find<QLineEdit>(page, "thermal.filter"), QString());
         EXPECT_EQ(grid->ids().size(), all);
       }},
      {"ruleEditor.threshold",
       [](Fields& f) {
         QWidget* page = f.show(AppSection::alerts);
         const std::size_t before = f.rig.settings->rules().size();
         // Two passes. 150 must leave Save disabled and is cancelled; 55 enables Save and is
         // stored. The rule count therefore grows by exactly one.
         for (const auto& [written, saved] :
              {std::pair{QStringLiteral("150"), false}, {QStringLiteral("55"), true}}) {
           bool ran = false;
           // The timer is queued before the click and fires from the event loop the click leads
           // into. It finds the editor by type under the page's window, and `ran` shows after the
           // click that it did.
           QTimer::singleShot(0, page, [&, written = written, saved = saved] {
             auto* editor = page->window()->findChild<RuleEditor*>();
             ASSERT_NE(editor, nullptr);
             ran = true;
             write(f.find<QLineEdit>(editor, "ruleEditor.threshold"), written);
             auto* save = f.find<QPushButton>(editor, "ruleEditor.save");
             EXPECT_EQ(save->isEnabled(), saved) << written.toStdString();
             if (saved)
               save->click();
             else
               f.find<QPushButton>(editor, "ruleEditor.cancel")->click();
           });
           f.find<QPushButton>(page, "alerts.add")->click();
           EXPECT_TRUE(ran);
         }
         ASSERT_EQ(f.rig.settings->rules().size(), before + 1);
         // The added rule keeps the editor's metric (cpuTotal) and takes the written threshold.
         EXPECT_EQ(f.rig.settings->rules().back().metric, MetricID::cpuTotal);
         EXPECT_EQ(f.rig.settings->rules().back().threshold, 55);
       }},
      {"network.latencyHost",
       [](Fields& f) {
         // The stub answers at once with the host it was given, so the result shows which host the
         // run used.
         auto* runner = new LatencyRunner([](const QString& host) {
           return LatencyResult{host, 443, {}, 5};
         });
         NetworkPage page(*f.rig.model, *f.rig.settings, runner);
         auto* host = f.find<QLineEdit>(&page, "network.latencyHost");
         // The host is typed key by key first, then overwritten through the accessible interface.
         // The setting must then end up with the written host, not the typed one.
         host->clear();
         QTest::keyClicks(host, QStringLiteral("127.0.0.1"));
         write(host, QStringLiteral("localhost"));
         EXPECT_EQ(f.rig.settings->latencyHost(), QStringLiteral("localhost"));
         f.find<QPushButton>(&page, "network.latencyRun")->click();
         // The run finishes off the calling thread, so the test polls for it, for up to 30
         // seconds.
         ASSERT_TRUE(test::waitUntil([&] { return !runner->isRunning(); }, 30'000));
         ASSERT_TRUE(runner->result());
         EXPECT_EQ(runner->result()->host, QStringLiteral("localhost"));
         // The setting changed elsewhere shows in the field and is not written back as an edit.
         f.rig.settings->setLatencyHost(QStringLiteral("example.org"));
         EXPECT_EQ(host->text(), QStringLiteral("example.org"));
         EXPECT_EQ(f.rig.settings->latencyHost(), QStringLiteral("example.org"));
         // Waits for every runner thread to end before the stack-allocated page and its runner go
         // out of scope.
         ASSERT_TRUE(test::waitUntil([] { return LatencyRunner::activeThreads() == 0; }, 30'000));
       }},
      {"bookmark.note",
       [](Fields& f) {
         f.main->promptForBookmark();
         auto* dialog = f.main->findChild<BookmarkDialog*>();
         ASSERT_NE(dialog, nullptr);
         QString noted;
         // Catches the note the dialog emits when Add is pressed.
         QObject::connect(dialog, &BookmarkDialog::bookmarkRequested,
                          [&](const QString& note) { noted = note; });
         write(f.find<QLineEdit>(dialog, "bookmark.note"), QStringLiteral("after the upgrade"));
         f.find<QPushButton>(dialog, "bookmark.add")->click();
         EXPECT_EQ(noted, QStringLiteral("after the upgrade"));
       }},
      {"dashboard.saveName",
       [](Fields& f) {
         auto* page = static_cast<DashboardPage*>(f.show(AppSection::overview));
         // The prompt comes back open without blocking, so its fields can be written straight
         // away.
         QDialog* prompt = page->openSavePrompt();
         write(f.find<QLineEdit>(prompt, "dashboard.saveName"), QStringLiteral("Evening"));
         f.find<QPushButton>(prompt, "dashboard.save")->click();
         const auto& presets = f.rig.settings->presets();
         EXPECT_TRUE(std::any_of(presets.begin(), presets.end(), [](const DashboardPreset& p) {
           return p.name == QStringLiteral("Evening");
         }));
       }},
      {"reports.incidentDate",
       [](Fields& f) {
         auto* page = static_cast<ReportsPage*>(f.show(AppSection::reports));
         auto* kind = f.find<QComboBox>(page, "reports.kind");
         const int incident = static_cast<int>(ReportKind::incident);
         // setCurrentIndex does not emit activated, so the test emits it itself to run the page's
         // handler as a user's choice would.
         kind->setCurrentIndex(incident);
         emit kind->activated(incident);
         // The model's worker builds the report; the test waits for it before and after the date
         // is written.
         test::waitForWorker(*f.rig.model);
         // Two hours ago to the minute (the field shows minutes), on the local clock.
         const QDateTime now = QDateTime::currentDateTime();
         const QDateTime moment(now.date(), QTime(now.time().hour(), now.time().minute()));
         const QDateTime chosen = moment.addSecs(-7200);
         auto* edit = f.find<QDateTimeEdit>(page, "reports.incidentDate");
         // The local figures are relabelled as UTC so that toString prints them unchanged. For
         // example, with the local clock at 14:37:52, moment is 14:37, chosen is 12:37, and the
         // field text reads 12:37.
         const QDateTime figures(chosen.date(), chosen.time(), Qt::UTC);
         write(edit, QLocale().toString(figures, edit->displayFormat()));
         test::waitForWorker(*f.rig.model);
         test::settle();
         ASSERT_TRUE(page->report());
         // The report starts 30 minutes before the chosen moment: 12:37 local gives 12:07 local,
         // compared here in UTC.
         EXPECT_EQ(page->report()->from, chosen.toUTC().addSecs(-30 * 60));
       }},
  };
  // SCOPED_TRACE tags each failure with the case's field. A failed ASSERT ends only that case's
  // lambda, so the later cases still run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    c.run(*this);
  }
}

}  // namespace
}  // namespace kivo
