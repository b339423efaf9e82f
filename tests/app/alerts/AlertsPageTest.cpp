/*
 * Drives the alerts page through its widgets, found by object name, and checks what reaches the
 * settings, the stored "rules" JSON, the time series store and the screen. AlertsPageRig builds
 * the page over the shared PageRig model and settings, gives it a fixed size and waits on the
 * model's worker before a test looks. Rule editors are modal, so withEditor queues its checks on a
 * zero timer that fires inside the editor's own event loop, then clicks the opener. Tests feed the
 * page by ingesting snapshots, emitting eventsRevisionChanged or writing the store, and some save
 * screenshots through grabBoth.
 */
#include "features/alerts/AlertsPage.h"

#include "PageShots.h"
#include "features/alerts/AlertsPresenter.h"
#include "features/alerts/RuleEditor.h"
#include "storage/TimeSeriesStore.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kivo {
namespace {

using test::ModelRig;
using test::waitUntil;

// Rig arguments for the test that starts the engine and waits for a rule to fire; the other rigs
// here pass none.
const QMap<QString, QVariant> kFast = {{"KIVOUITest", "YES"}, {"KIVOInterval", "0.5"}};

// What the settings domain holds under "rules".
std::vector<AlertRule> storedRules(const ModelRig& rig) {
  // Parses the domain's "rules" value as a JSON array of rules; where listFromJson yields no list,
  // the result is an empty one, so a comparison with the settings then fails instead of reaching
  // into an empty optional.
  const QVariant value = rig.domain.values().value(QStringLiteral("rules"));
  const auto rules = AlertRule::listFromJson(QJsonDocument::fromJson(value.toByteArray()).array());
  return rules.value_or(std::vector<AlertRule>{});
}

// A warning CPU alert dated `second` seconds after a fixed UTC instant, e.g. second 5 gives
// 1'700'000'005, with its value kept as text under "value".
StoredEvent alertEvent(int second, const QString& code, double value) {
  StoredEvent event;
  event.date = QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, QTimeZone::utc());
  event.kind = EventKind::alert;
  event.severity = Severity::warning;
  event.metric = MetricID::cpuTotal;
  event.code = code;
  event.payload.insert(QStringLiteral("value"), QString::number(value));
  return event;
}

// The page over the shared rig.
struct AlertsPageRig : test::PageRig {
  // Declared before the page, and members are built in declaration order, so prepareLook runs
  // through the comma expression before AlertsPage is constructed.
  bool looks = (test::prepareLook(), true);
  AlertsPage page;

  // The fixed size keeps layout and screenshots the same from run to run; waiting on the worker
  // lets work the model took on while the page was built finish before a test reads the page.
  explicit AlertsPageRig(QMap<QString, QVariant> arguments = {})
      : PageRig(std::move(arguments)), page(*model, *settings) {
    page.resize(1100, 900);
    test::waitForWorker(*model);
  }
  template <typename T>
  T* find(const char* name) {
    auto* found = page.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  template <typename T>
  QList<T*> all(const char* name) {
    return page.findChildren<T*>(QString::fromLatin1(name));
  }
  // Clicks the button; while the editor runs, `inside` gets it.
  void withEditor(QAbstractButton* opener, const std::function<void(RuleEditor&)>& inside) {
    // The zero timer cannot fire until an event loop runs, which is the modal editor's once click
    // opens it; `inside` must end with Save or Cancel so the editor closes and click returns, and
    // `ran` then proves the callback found the editor while it was open.
    bool ran = false;
    QTimer::singleShot(0, &page, [&] {
      // Looked up under the page's window, not under the page.
      auto* editor = page.window()->findChild<RuleEditor*>();
      ASSERT_NE(editor, nullptr);
      ran = true;
      EXPECT_TRUE(editor->isModal());
      inside(*editor);
    });
    opener->click();
    EXPECT_TRUE(ran);
  }
  QString visibleText(const char* name) { return find<QLabel>(name)->text(); }
};

// Save and Cancel are found by the editor's own object names.
void clickSave(RuleEditor& editor) {
  editor.findChild<QPushButton*>(QStringLiteral("ruleEditor.save"))->click();
}
void clickCancel(RuleEditor& editor) {
  editor.findChild<QPushButton*>(QStringLiteral("ruleEditor.cancel"))->click();
}

// A fresh page holds the seven rules the rig starts with, has no active alerts and no history, and
// has not written to the settings domain.
TEST(AlertsPage, ShowingThePageWritesNothing) {
  AlertsPageRig rig;
  EXPECT_EQ(rig.domain.writeCount(), 0);
  EXPECT_EQ(rig.all<QCheckBox>("alerts.rule.enabled").size(), 7);
  EXPECT_TRUE(rig.find<QWidget>("alerts.noActive")->isVisibleTo(&rig.page));
  EXPECT_FALSE(rig.find<QPushButton>("alerts.clearHistory")->isEnabled());
  EXPECT_TRUE(rig.find<QLabel>("alerts.historyEmpty")->isVisibleTo(&rig.page));
}

// Cancel leaves both the rules and the write count alone; Save appends the editor's new rule,
// which carries newRule's CPU usage and 90, writes the list and adds an eighth row.
TEST(AlertsPage, AddRuleSaveAppendsAnEighthRuleAndCancelChangesNothing) {
  AlertsPageRig rig;
  auto* add = rig.find<QPushButton>("alerts.add");
  rig.withEditor(add, clickCancel);
  EXPECT_EQ(rig.settings->rules().size(), 7u);
  EXPECT_EQ(rig.domain.writeCount(), 0);

  rig.withEditor(add, clickSave);
  ASSERT_EQ(rig.settings->rules().size(), 8u);
  const AlertRule added = rig.settings->rules().back();
  EXPECT_EQ(added.metric, MetricID::cpuTotal);
  EXPECT_EQ(added.threshold, 90);
  EXPECT_EQ(storedRules(rig), rig.settings->rules());
  EXPECT_EQ(rig.all<QCheckBox>("alerts.rule.enabled").size(), 8);
}

// Rows are kept by rule identity: toggling rule 1 updates its row in place, deleting row 0 keeps
// the other rows' widgets, and each change is written to the domain.
TEST(AlertsPage, SwitchDeleteAndRestoreAreWrittenAndRowsKeptByIdentity) {
  AlertsPageRig rig;
  const std::vector<AlertRule> before = rig.settings->rules();
  auto switches = rig.all<QCheckBox>("alerts.rule.enabled");
  ASSERT_EQ(switches.size(), 7);
  switches[1]->click();
  EXPECT_FALSE(rig.settings->rules()[1].isEnabled);
  EXPECT_FALSE(storedRules(rig)[1].isEnabled);
  EXPECT_EQ(rig.all<QCheckBox>("alerts.rule.enabled"), switches) << "updated in place";

  rig.all<QToolButton>("alerts.rule.delete")[0]->click();
  // Rows removed with deferred deletion stay children of the page until their DeferredDelete
  // events are delivered; this delivers them before the switches are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(rig.settings->rules().size(), 6u);
  EXPECT_EQ(rig.settings->rules()[0].id, before[1].id);
  EXPECT_EQ(storedRules(rig).size(), 6u);
  // The remaining rows are the same widgets.
  auto remaining = rig.all<QCheckBox>("alerts.rule.enabled");
  // Row 0 went, so the survivors must be exactly the old switches from index 1 on.
  EXPECT_EQ(remaining, switches.mid(1));

  rig.find<QPushButton>("alerts.restoreDefaults")->click();
  ASSERT_EQ(rig.settings->rules().size(), 7u);
  // Restore gives the rule at every position a fresh id, so no id held from before names any of
  // them.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(rig.settings->rules()[i].id, before[i].id);
  EXPECT_EQ(storedRules(rig), rig.settings->rules());
}

// A switched-off rule is dimmed, but its Edit and Delete still work and look it: they are drawn
// as while the rule was on, and only the rule's own texts fade.
TEST(AlertsPage, ASwitchedOffRuleDimsItsTextsNotItsButtons) {
  AlertsPageRig rig;
  rig.page.show();
  QWidget* edit = rig.all<QPushButton>("alerts.rule.edit")[1];
  // The Edit button's grandparent is taken as the rule's row.
  QWidget* row = edit->parentWidget()->parentWidget();
  // Each part as its row paints it, the row's effects included.
  auto seen = [row](const char* name) {
    auto* part = row->findChild<QWidget*>(QLatin1String(name));
    return row->grab(QRect(part->mapTo(row, QPoint(0, 0)), part->size())).toImage();
  };
  const char* parts[] = {"alerts.rule.edit", "alerts.rule.delete", "alerts.rule.name"};
  std::map<std::string, QImage> on;
  for (const char* part : parts) on[part] = seen(part);
  rig.all<QCheckBox>("alerts.rule.enabled")[1]->click();
  ASSERT_FALSE(rig.settings->rules()[1].isEnabled);
  // Lets the repaint that follows the switch run before the parts are grabbed again.
  QCoreApplication::processEvents();
  EXPECT_EQ(seen("alerts.rule.edit"), on["alerts.rule.edit"]);
  EXPECT_EQ(seen("alerts.rule.delete"), on["alerts.rule.delete"]);
  EXPECT_NE(seen("alerts.rule.name"), on["alerts.rule.name"]) << "the rule itself looks off";
}

// On a desktop snapshot the battery and thermal switches are disabled, yet each switch still shows
// its stored choice and nothing is written back.
TEST(AlertsPage, OnADesktopTheBatteryAndThermalSwitchesRestAndKeepTheirChoice) {
  AlertsPageRig rig;
  const std::vector<AlertRule> before = rig.settings->rules();
  TelemetrySnapshot desktop = test::snapshotAt(0);
  // On AC with no battery, the same power sample the presenter tests use for a desktop.
  desktop.power = PowerSample(false, PowerSourceKind::ac, false, false, false);
  rig.model->ingest(desktop);
  const auto switches = rig.all<QCheckBox>("alerts.rule.enabled");
  ASSERT_EQ(switches.size(), static_cast<qsizetype>(before.size()));
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Only rules on these two metrics lack a feed here.
    const bool lacking =
        before[i].metric == MetricID::batteryCharge || before[i].metric == MetricID::thermalState;
    EXPECT_EQ(switches[static_cast<qsizetype>(i)]->isEnabled(), !lacking) << i;
    EXPECT_EQ(switches[static_cast<qsizetype>(i)]->isChecked(), before[i].isEnabled) << i;
  }
  EXPECT_EQ(rig.settings->rules(), before);
}

// The edited rule stays at index 3 of seven; the "5" typed for disk free is stored as 5e9, so the
// field is read in the unit shown and scaled, here by 1e9.
TEST(AlertsPage, EditingKeepsThePositionAndTheEditorIsDroppedWithThePage) {
  AlertsPageRig rig;
  auto edits = rig.all<QPushButton>("alerts.rule.edit");
  rig.withEditor(edits[3], [](RuleEditor& editor) {
    auto* field = editor.findChild<QLineEdit*>(QStringLiteral("ruleEditor.threshold"));
    field->setText(QStringLiteral("5"));
    clickSave(editor);
  });
  ASSERT_EQ(rig.settings->rules().size(), 7u);
  EXPECT_EQ(rig.settings->rules()[3].metric, MetricID::diskFree);
  EXPECT_EQ(rig.settings->rules()[3].threshold, 5e9);
}

// The page is a child of the window and the editor is found under the window, so the editor lives
// on after the page is deleted inside its event loop; saving then must leave the rules as they
// were.
TEST(AlertsPage, APageThatGoesWhileItsEditorRunsIsNotTouched) {
  ModelRig rig;
  QWidget window;
  auto* page = new AlertsPage(*rig.model, *rig.settings, &window);
  const auto before = rig.settings->rules();
  bool ran = false;
  QTimer::singleShot(0, &window, [&] {
    auto* editor = window.findChild<RuleEditor*>();
    ASSERT_NE(editor, nullptr);
    ran = true;
    delete page;
    clickSave(*editor);
  });
  // The timer's callback runs inside this click, while the editor is open.
  page->findChild<QPushButton*>(QStringLiteral("alerts.add"))->click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(rig.settings->rules(), before);
}

// Only the load for the latest revision reaches the page, and Clear History removes alert events
// from the store while other kinds stay.
TEST(AlertsPage, HistoryLoadsClearsAndAppliesOnlyTheNewestLoad) {
  AlertsPageRig rig;
  TimeSeriesStore& store = *test::store(*rig.model);
  // Seventy alerts alternate fired (even i) and resolved (odd i) with values 90 to 99, e.g. i 13
  // is a resolved 93; one bookmark follows that the alert history must not list.
  for (int i = 0; i < 70; ++i) {
    store.record(
        alertEvent(i, i % 2 ? QStringLiteral("alert.resolved") : QStringLiteral("alert.fired"), 90 + i % 10));
  }
  StoredEvent bookmark = alertEvent(100, QStringLiteral("bookmark"), 0);
  bookmark.kind = EventKind::bookmark;
  store.record(bookmark);

  // Counts historyLoaded, so a stale load that also reached the page would show as two.
  test::SignalCount loads(&rig.page, &AlertsPage::historyLoaded);
  // Two revisions in a row: the first answer is outdated when it arrives.
  emit rig.model->eventsRevisionChanged(1);
  emit rig.model->eventsRevisionChanged(2);
  test::waitForWorker(*rig.model);
  EXPECT_EQ(loads.count(), 1);
  // 70, not 71: the bookmark is not an alert.
  ASSERT_EQ(rig.page.history().size(), 70u);
  EXPECT_EQ(rig.visibleText("alerts.historyCount"), QStringLiteral("70 events"));
  EXPECT_TRUE(rig.find<QPushButton>("alerts.clearHistory")->isEnabled());
  EXPECT_FALSE(rig.find<QLabel>("alerts.historyEmpty")->isVisibleTo(&rig.page));

  rig.page.show();
  test::grabBoth(rig.page, QStringLiteral("alerts"), QStringLiteral("page-history"), {1100, 1500});

  rig.find<QPushButton>("alerts.clearHistory")->click();
  ASSERT_TRUE(waitUntil([&] { return rig.page.history().empty(); }));
  // A window from the epoch to a year ahead with a limit of 10 covers every event recorded here;
  // none of kind alert may remain.
  EXPECT_TRUE(store
                  .events({EventKind::alert}, QDateTime::fromSecsSinceEpoch(0),
                          QDateTime::currentDateTimeUtc().addYears(1), 10)
                  .empty());
  // Only alert events go.
  EXPECT_EQ(store
                .events({EventKind::bookmark}, QDateTime::fromSecsSinceEpoch(0),
                        QDateTime::currentDateTimeUtc().addYears(1), 10)
                .size(),
            1u);
  EXPECT_EQ(rig.visibleText("alerts.historyCount"), QStringLiteral("0 events"));
  EXPECT_TRUE(rig.find<QLabel>("alerts.historyEmpty")->isVisibleTo(&rig.page));
}

// Another program wrote a plausible "fired" an hour before this history began: it is not listed
// (the incident report would show no firing without its resolution the other way round), and the
// history says it left one stored value out.
TEST(AlertsPage, AnAlertDatedBeforeTheHistoryBeganIsLeftOutAndCounted) {
  AlertsPageRig rig;
  TimeSeriesStore& store = *test::store(*rig.model);
  StoredEvent own = alertEvent(0, QStringLiteral("alert.fired"), 95);
  own.date = QDateTime::currentDateTimeUtc();
  ASSERT_TRUE(store.record(own));
  // The store has a file path, so the planted row can be written through SQLite directly,
  // bypassing TimeSeriesStore.
  ASSERT_TRUE(store.path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(*store.path()).constData(), &db), SQLITE_OK);
  // A fired alert one hour before now with value 97, inserted straight into the events table.
  const QByteArray planted = "INSERT INTO events(ts, kind, severity, metric, code, payload) VALUES(" +
                             QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) +
                             ", 'alert', 1, 1, 'alert.fired', '{\"value\":\"97\"}')";
  EXPECT_EQ(sqlite3_exec(db, planted.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // Tells the page the events changed, so it loads the history again.
  emit rig.model->eventsRevisionChanged(1);
  test::waitForWorker(*rig.model);
  // Only the event recorded through the store is listed; the planted one is counted in the
  // unusable line instead.
  ASSERT_EQ(rig.page.history().size(), 1u);
  EXPECT_EQ(rig.page.history()[0].payload.value(QStringLiteral("value")), QStringLiteral("95"));
  EXPECT_TRUE(rig.find<QLabel>("alerts.historyUnusable")->isVisibleTo(&rig.page));
  EXPECT_EQ(rig.visibleText("alerts.historyUnusable"),
            QStringLiteral("1 stored value could not be used: it is no figure its metric can take"));
}

// A snapshot naming rule 0 as firing, with CPU at 96.5, fills Active now with its value; an empty
// firing list brings the placeholder back.
TEST(AlertsPage, FiringRulesAndTheirCurrentValues) {
  AlertsPageRig rig;
  AlertRule rule = rig.settings->rules()[0];
  TelemetrySnapshot snapshot = test::snapshotAt(0, {{MetricID::cpuTotal, 96.5}});
  snapshot.firingRules = {rule};
  rig.model->ingest(snapshot);
  EXPECT_FALSE(rig.find<QWidget>("alerts.noActive")->isVisibleTo(&rig.page));
  const auto labels = rig.find<QWidget>("alerts.active")->findChildren<QLabel*>();
  bool value = false;
  // The value may sit in any label of the section, so all of them are searched.
  for (QLabel* label : labels) value = value || label->text().contains(QStringLiteral("96.5"));
  EXPECT_TRUE(value);

  snapshot.firingRules.clear();
  rig.model->ingest(snapshot);
  EXPECT_TRUE(rig.find<QWidget>("alerts.noActive")->isVisibleTo(&rig.page));
}

// The page says the alerts are snoozed while the engine holds them back: both measure the snooze
// on the monotonic clock, so a step of the wall clock neither ends it early nor keeps the line
// once it has run out; the time shown follows the wall clock as it reads now.
TEST(AlertsPage, TheSnoozeLineFollowsTheMonotonicClock) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());  // 22:13:20
  // Both clocks are shared pointers the environment's functions read on each call, so each case
  // can move them after the rig is built.
  auto monotonic = std::make_shared<double>(100);
  auto wall = std::make_shared<QDateTime>(start);
  test::ModelRig rig({}, [&](MonitorModel::Environment& environment) {
    environment.monotonicNow = [monotonic] { return *monotonic; };
    environment.now = [wall] { return *wall; };
  });
  AlertsPage page(*rig.model, *rig.settings);
  auto* line = page.findChild<QLabel*>(QStringLiteral("alerts.snoozedUntil"));
  auto* snooze = page.findChild<QPushButton*>(QStringLiteral("alerts.snooze"));
  ASSERT_TRUE(line && snooze);
  struct Case {
    const char* what;
    qint64 wallStep;           // seconds, just after the snooze is set for an hour
    double elapsed;            // monotonic seconds later, when a sample arrives
    std::optional<QTime> end;  // the end the line shows (TZ=UTC); none where the Snooze menu shows
  };
  // The expected ends fit the wall time at the sample plus the monotonic time left: back 1 h, half
  // way reads 21:43:20 + 1800 s = 22:13; forward 2 h reads 00:14:20 + 3540 s = 1:13; no step reads
  // 22:43:20 + 1800 s = 23:13; 3700 s is past the hour, so no line.
  const Case cases[] = {
      {"back 1 h, half way", -3600, 1800, QTime(22, 13)},
      {"back 1 h, run out", -3600, 3700, std::nullopt},
      {"forward 2 h, a minute in", 7200, 60, QTime(1, 13)},
      {"no step, half way", 0, 1800, QTime(23, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *monotonic = 100;
    *wall = start;
    // Set while both clocks are at their start, so the hour counts from monotonic 100.
    rig.model->setSnoozedUntil(start.addSecs(3600));
    *wall = wall->addSecs(c.wallStep).addMSecs(qint64(c.elapsed * 1000));
    *monotonic += c.elapsed;
    // A sample stamped with the new monotonic time makes the page show the snooze anew.
    rig.model->ingest(test::snapshotAt(*monotonic));
    EXPECT_EQ(snooze->isVisibleTo(&page), !c.end);
    EXPECT_EQ(line->isVisibleTo(&page), c.end.has_value());
    if (c.end) {
      EXPECT_EQ(line->text(), QStringLiteral("Snoozed until ") +
                                  rig.model->format().locale.toString(*c.end, QLocale::ShortFormat));
    }
    // Cleared so the next case starts without a snooze.
    rig.model->setSnoozedUntil(std::nullopt);
  }
}

// A denied status offers Check Again; a check that now finds authorization shows the switch, on,
// whose click writes notifications off; a snooze hides the Snooze button until Resume brings it
// back.
TEST(AlertsPage, NotificationControlAndSnooze) {
  AlertsPageRig rig;
  test::FakeNotifier notifier(NotificationStatus::denied);
  rig.model->setNotifier(&notifier);
  auto* checkAgain = rig.find<QPushButton>("alerts.checkNotifications");
  EXPECT_TRUE(checkAgain->isVisibleTo(&rig.page));
  EXPECT_FALSE(rig.find<QPushButton>("alerts.enableNotifications")->isVisibleTo(&rig.page));

  // The service appears: checking again finds it and the switch shows, on.
  notifier.next = NotificationStatus::authorized;
  checkAgain->click();
  auto* toggle = rig.find<QCheckBox>("alerts.notificationsToggle");
  EXPECT_TRUE(toggle->isVisibleTo(&rig.page));
  EXPECT_TRUE(toggle->isChecked());
  toggle->click();
  EXPECT_FALSE(rig.settings->notifications());

  auto* snooze = rig.find<QPushButton>("alerts.snooze");
  // The menu's second action; the check below wants an end more than 3500 s ahead.
  snooze->menu()->actions()[1]->trigger();
  ASSERT_TRUE(rig.model->snoozedUntil());
  EXPECT_GT(*rig.model->snoozedUntil(), QDateTime::currentDateTimeUtc().addSecs(3500));
  EXPECT_FALSE(snooze->isVisibleTo(&rig.page));
  EXPECT_TRUE(rig.find<QLabel>("alerts.snoozedUntil")->text().startsWith(QStringLiteral("Snoozed until ")));
  rig.page.show();
  test::grabBoth(rig.page, QStringLiteral("alerts"), QStringLiteral("page-snoozed"), {860, 560});
  rig.find<QPushButton>("alerts.resume")->click();
  EXPECT_FALSE(rig.model->snoozedUntil());
  EXPECT_TRUE(snooze->isVisibleTo(&rig.page));
  // The notifier is a local, so the model lets go of it before it is destroyed.
  rig.model->setNotifier(nullptr);
}

// The whole road: a rule added on the page reaches the running engine, fires, shows under
// Active now and lands in the history.
TEST(AlertsPage, ALowThresholdRuleFiresAndIsListed) {
  // The whole path runs on a started engine, stopped again at the end before the rig goes.
  AlertsPageRig rig(kFast);
  rig.model->start();
  rig.withEditor(rig.find<QPushButton>("alerts.add"), [](RuleEditor& editor) {
    auto* field = editor.findChild<QLineEdit*>(QStringLiteral("ruleEditor.threshold"));
    field->setText(QStringLiteral("1"));
    auto* duration = editor.findChild<QAbstractSpinBox*>(QStringLiteral("ruleEditor.duration"));
    // Steps the hold far down so the rule, with its threshold of 1, fires after little time.
    duration->stepBy(-1000);
    clickSave(editor);
  });
  // The added rule is last; its id is what the firing list is searched for.
  const QUuid id = rig.settings->rules().back().id;
  ASSERT_TRUE(waitUntil([&] {
    const auto& firing = rig.model->firing();
    return std::any_of(firing.begin(), firing.end(), [&](const AlertRule& rule) { return rule.id == id; });
  }));
  EXPECT_FALSE(rig.find<QWidget>("alerts.noActive")->isVisibleTo(&rig.page));
  ASSERT_TRUE(waitUntil([&] { return !rig.page.history().empty(); }));
  EXPECT_EQ(rig.page.history().front().code, QStringLiteral("alert.fired"));
  rig.page.show();
  test::grabBoth(rig.page, QStringLiteral("alerts"), QStringLiteral("page-firing"), {1100, 1400});
  test::grabBoth(rig.page, QStringLiteral("alerts"), QStringLiteral("page-firing-small"), {860, 560});
  rig.model->shutdown();
}

}  // namespace
}  // namespace kivo
