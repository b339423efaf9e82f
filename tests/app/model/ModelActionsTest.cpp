/*
 * Exercises the actions a user can take on MonitorModel, each against a fresh ModelRig. Store work
 * runs on the model's worker, so most tests act, call test::waitForWorker, and then check
 * eventsRevision, findings, or the events read back through events(). The network tests compare
 * the in-memory networkEvents list, which is newest first and capped, with the store, which keeps
 * every change. Clocks are injected through MonitorModel::Environment so the snooze and link tests
 * can step the monotonic and wall clocks on their own.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "scheduler/TelemetryEngine.h"
#include "storage/TimeSeriesStore.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

using test::ModelRig;
using test::snapshotAt;

// Only online and interfaces vary in most tests, so the metered flag defaults to false and the
// link list to empty.
NetworkPath path(bool online, QStringList interfaces, bool expensive = false,
                 std::vector<NetworkLink> links = {}) {
  NetworkPath p;
  p.online = online;
  p.interfaces = std::move(interfaces);
  p.expensive = expensive;
  p.links = std::move(links);
  return p;
}

// The model itself is the receiver, so the callback is never dropped for a vanished receiver.
// Waiting for the worker makes sure the answer has been delivered before returning; if it never
// came, the EXPECT flags it and an empty list is returned.
std::vector<StoredEvent> storedEvents(MonitorModel& model, std::vector<EventKind> kinds) {
  std::vector<StoredEvent> result;
  bool answered = false;
  model.events(kinds, 100, &model, [&](std::vector<StoredEvent> events) {
    result = std::move(events);
    answered = true;
  });
  test::waitForWorker(model);
  EXPECT_TRUE(answered);
  return result;
}

TEST(ModelActions, ABookmarkIsStoredThroughTheEngineAndRaisesTheRevision) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  test::SignalCount revisions(&model, &MonitorModel::eventsRevisionChanged);
  // An empty note still makes a bookmark, as the sorted notes below show with their empty first
  // entry.
  model.addBookmark(QString());
  model.addBookmark(QStringLiteral("fan noise"));
  EXPECT_EQ(model.eventsRevision(), 0);  // the store work has not come back yet
  test::waitForWorker(model);
  EXPECT_EQ(model.eventsRevision(), 2);
  EXPECT_EQ(revisions.count(), 2);

  const auto bookmarks = storedEvents(model, {EventKind::bookmark});
  ASSERT_EQ(bookmarks.size(), 2u);
  for (const StoredEvent& event : bookmarks) {
    EXPECT_EQ(event.code, QStringLiteral("bookmark"));
    EXPECT_EQ(event.severity, Severity::info);
    EXPECT_FALSE(event.metric);
    // The payload carries exactly the one key, even for the bookmark whose note is empty.
    EXPECT_EQ(event.payload.keys(), QStringList{QStringLiteral("note")});
  }
  QStringList notes;
  for (const StoredEvent& event : bookmarks) notes << event.payload.value(QStringLiteral("note"));
  // Sorted because the order in which events() returns them is not relied on; the empty QString
  // sorts before "fan noise".
  notes.sort();
  EXPECT_EQ(notes, (QStringList{QString(), QStringLiteral("fan noise")}));
}

TEST(ModelActions, DeletingOneEventAndClearingKindsRaiseTheRevision) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  model.addBookmark(QStringLiteral("one"));
  model.addBookmark(QStringLiteral("two"));
  // The first path is only the baseline, so only going offline next stores a network event; it is
  // there to show that clearing bookmarks leaves other kinds alone.
  model.pathChanged(path(true, {"eth0"}));
  model.pathChanged(path(false, {}));
  test::waitForWorker(model);
  // Taken after the setup work has come back, so the checks below count only the revisions raised
  // by delete and clear.
  const std::int64_t before = model.eventsRevision();

  auto bookmarks = storedEvents(model, {EventKind::bookmark});
  ASSERT_EQ(bookmarks.size(), 2u);
  model.deleteEvent(bookmarks.front().id);
  test::waitForWorker(model);
  EXPECT_EQ(model.eventsRevision(), before + 1);
  EXPECT_EQ(storedEvents(model, {EventKind::bookmark}).size(), 1u);

  model.clearEvents({EventKind::bookmark});
  test::waitForWorker(model);
  EXPECT_EQ(model.eventsRevision(), before + 2);
  EXPECT_TRUE(storedEvents(model, {EventKind::bookmark}).empty());
  EXPECT_EQ(storedEvents(model, {EventKind::network}).size(), 1u);  // other kinds stay
}

TEST(ModelActions, EraseEmptiesTheLiveStateAndFindingsAndReadsTheEmptyStore) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  // One snapshot and one bookmark give the erase live points, a core history, findings and stored
  // rows to remove; the ASSERTs make sure they are there first.
  model.ingest(snapshotAt(0, {{MetricID::cpuTotal, 5}}, std::vector<CPULoad>{{0.1, 0.1, 0.8}}));
  model.addBookmark(QStringLiteral("before"));
  test::waitForWorker(model);
  ASSERT_FALSE(model.live(MetricID::cpuTotal).isEmpty());
  ASSERT_TRUE(model.findingsUpdated());
  const std::int64_t before = model.eventsRevision();

  // One erase raises the revision by exactly one, yet leaves the last snapshot and the findings
  // time set.
  model.eraseHistory();
  test::waitForWorker(model);
  EXPECT_TRUE(model.live(MetricID::cpuTotal).isEmpty());
  EXPECT_TRUE(model.coreHistory().isEmpty());
  EXPECT_TRUE(model.findings().empty());
  ASSERT_TRUE(model.storeStatistics());
  EXPECT_EQ(model.storeStatistics()->events, 0);
  EXPECT_EQ(model.storeStatistics()->rawRows, 0);
  EXPECT_EQ(model.eventsRevision(), before + 1);
  EXPECT_TRUE(storedEvents(model, {EventKind::bookmark}).empty());
  // Left as they were.
  EXPECT_TRUE(model.snapshot());
  EXPECT_TRUE(model.findingsUpdated());
}

TEST(ModelActions, FindingsAskedForBeforeAnEraseAreNeverAppliedAfterIt) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  test::SignalCount findings(&model, &MonitorModel::findingsChanged);
  // The refresh is asked for first and the erase right after, so the refresh result comes back
  // after the erase and must be dropped.
  model.refreshFindings();
  model.eraseHistory();
  test::waitForWorker(model);
  // The erase emptied the findings; the older run came back after it was asked for and was
  // dropped, so no findings time was ever set.
  EXPECT_FALSE(model.findingsUpdated());
  // The one findingsChanged comes from the erase emptying the findings, not from the dropped run.
  EXPECT_EQ(findings.count(), 1);

  // A refresh asked for after the erase is applied as usual.
  model.refreshFindings();
  test::waitForWorker(model);
  EXPECT_TRUE(model.findingsUpdated());
}

TEST(ModelActions, PauseAndSnoozeNotifyOnlyRealChanges) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  test::SignalCount paused(&model, &MonitorModel::pausedChanged);
  // Setting the same value again emits nothing, so the count stays at one.
  model.setPaused(true);
  model.setPaused(true);
  EXPECT_TRUE(model.isPaused());
  EXPECT_EQ(paused.count(), 1);
  model.setPaused(false);
  EXPECT_EQ(paused.count(), 2);

  test::SignalCount snoozed(&model, &MonitorModel::snoozedUntilChanged);
  const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(3600);
  model.setSnoozedUntil(until);
  // A repeated end time emits nothing, and clearing with nullopt emits once more, giving two.
  model.setSnoozedUntil(until);
  model.setSnoozedUntil(std::nullopt);
  EXPECT_EQ(snoozed.count(), 2);
  EXPECT_FALSE(model.snoozedUntil());
}

// Whether the snooze still runs is decided on the monotonic clock, as the engine decides it; the
// end is shown on the wall clock as it reads now, so a step of the wall clock moves the time
// shown, never the end.
TEST(ModelActions, TheSnoozeEndsOnTheMonotonicClockWhateverTheWallClockDoes) {
  // A fixed UTC instant, with the monotonic clock at 5000 s, so every case starts from the same
  // two readings.
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  auto monotonic = std::make_shared<double>(5000);
  auto wall = std::make_shared<QDateTime>(start);
  ModelRig rig({}, [&](MonitorModel::Environment& environment) {
    environment.monotonicNow = [monotonic] { return *monotonic; };
    environment.now = [wall] { return *wall; };
  });
  MonitorModel& model = *rig.model;
  struct Case {
    const char* what;
    qint64 wallStep;  // seconds the wall clock is stepped just after the snooze is set
    double elapsed;   // monotonic seconds later
    bool snoozed;
    qint64 shownEnd;  // seconds after start on the wall clock as it reads then
  };
  const Case cases[] = {
      {"no step, half way", 0, 1800, true, 3600},
      {"no step, ended", 0, 3600, false, 0},
      {"back 1 h, half way", -3600, 1800, true, 0},
      {"back 1 h, past the wall end", -3600, 3700, false, 0},
      {"forward 2 h, past the wall end", 7200, 60, true, 10800},
      {"forward 2 h, ended", 7200, 3601, false, 0},
      {"back 10 min, 1 s before the end", -600, 3599, true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *monotonic = 5000;
    *wall = start;
    // Set while the wall clock still reads start, so the end lies 3600 monotonic seconds ahead.
    // For "back 10 min, 1 s before the end", the wall reads start - 600 + 3599 and 1 s remains, so
    // the shown end is start + 3000.
    model.setSnoozedUntil(start.addSecs(3600));
    *wall = wall->addSecs(c.wallStep);
    *monotonic += c.elapsed;
    *wall = wall->addMSecs(qint64(c.elapsed * 1000));
    const std::optional<QDateTime> end = model.snoozeEnd();
    EXPECT_EQ(end.has_value(), c.snoozed);
    // The has_value check above may already have failed; dereferencing only when end is set keeps
    // a failing case from crashing.
    if (c.snoozed && end) {
      EXPECT_EQ(start.secsTo(*end), c.shownEnd);
    }
    // Cleared each round so the next case starts unsnoozed, and checked so that clearing also
    // clears the shown end.
    model.setSnoozedUntil(std::nullopt);
    EXPECT_FALSE(model.snoozeEnd());
  }
}

// Changes both the telemetry and the retention through AppSettings, then checks that one
// applySettings hands both on, once the worker has run.
TEST(ModelActions, AppliedSettingsReachTheEngineAndTheStore) {
  ModelRig rig;
  TelemetryConfiguration telemetry = rig.settings->telemetry();
  telemetry.interval = 3;
  telemetry.historyEnabled = false;
  rig.settings->setTelemetry(telemetry);
  RetentionPolicy retention = rig.settings->retention();
  retention.raw = 3600;
  rig.settings->setRetention(retention);
  rig.model->applySettings();
  test::waitForWorker(*rig.model);
  EXPECT_EQ(test::engine(*rig.model).configuration(), telemetry);
  EXPECT_EQ(test::store(*rig.model)->retention(), retention);
  // The store's raw interval follows the sampling interval of 3 s even with history turned off.
  EXPECT_EQ(test::store(*rig.model)->rawInterval(), 3);
}

// Each link that comes, goes, or gains or loses its carrier is an event of its own moment, with or
// without an address, although none of it moves the online state or the addressed interfaces.
TEST(ModelNetworkPath, EachLinkChangeIsAnEventAtItsOwnTime) {
  // Near the wall clock, so that no retention takes the stored events away.
  auto wall = std::make_shared<QDateTime>(
      QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()));
  // Only the wall clock is injected. Each step moves it 7 s, so every event has a distinct date to
  // compare.
  ModelRig rig(
      {}, [wall](MonitorModel::Environment& environment) { environment.now = [wall] { return *wall; }; });
  MonitorModel& model = *rig.model;
  const NetworkLink wifi{QStringLiteral("wlan0"), InterfaceKind::wifi, true};
  // Same name with the carrier down and up, so a step can change the carrier alone while the
  // addressed interfaces stay the same.
  const NetworkLink down{QStringLiteral("kvA"), InterfaceKind::other, false};
  const NetworkLink up{QStringLiteral("kvA"), InterfaceKind::other, true};
  const struct {
    const char* what;
    std::vector<NetworkLink> links;
    QStringList interfaces;
    QString event;  // change and interface, "online" for a path event, empty for none
  } steps[] = {
      {"baseline", {wifi}, {"wlan0"}, {}},
      {"down link added", {wifi, down}, {"wlan0"}, "added kvA"},
      {"down link removed", {wifi}, {"wlan0"}, "removed kvA"},
      {"up link without an address added", {wifi, up}, {"wlan0"}, "added kvA"},
      {"link down", {wifi, down}, {"wlan0"}, "linkDown kvA"},
      {"link up", {wifi, up}, {"wlan0"}, "linkUp kvA"},
      {"the same path again", {wifi, up}, {"wlan0"}, {}},
      {"an address arrives", {wifi, up}, {"wlan0", "kvA"}, "online"},
  };
  std::vector<QDateTime> dates;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    *wall = wall->addSecs(7);
    const qsizetype before = model.networkEvents().size();
    model.pathChanged(path(true, step.interfaces, false, step.links));
    // A step with no expected event must leave the list length unchanged.
    if (step.event.isEmpty()) {
      EXPECT_EQ(model.networkEvents().size(), before);
      continue;
    }
    ASSERT_EQ(model.networkEvents().size(), before + 1);
    // The newest event sits at the front of networkEvents.
    const StoredEvent& event = model.networkEvents().first();
    EXPECT_EQ(event.date, *wall);
    EXPECT_EQ(event.code, QStringLiteral("network.online"));
    const QString change = event.payload.value("change");
    // An empty "change" marks an event for the online state or the addressed interfaces; otherwise
    // the change word and its interface are joined to match the table.
    EXPECT_EQ(change.isEmpty() ? QStringLiteral("online") : change + u' ' + event.payload.value("interface"),
              step.event);
    EXPECT_EQ(event.payload.value("interfaces"), step.interfaces.join(u','));
    dates.push_back(*wall);
  }
  // Stored as they happened, each at its own time.
  const auto stored = storedEvents(model, {EventKind::network});
  std::vector<QDateTime> storedDates;
  // Inserting each at the front reverses the store's newest-first order, so storedDates reads
  // oldest first like dates.
  for (const StoredEvent& event : stored) storedDates.insert(storedDates.begin(), event.date);
  EXPECT_EQ(storedDates, dates);
}

TEST(ModelNetworkPath, TheFirstPathIsTheBaselineAndEveryChangeIsAnEvent) {
  ModelRig rig;
  MonitorModel& model = *rig.model;
  model.pathChanged(path(true, {"eth0"}));
  // An identical second path is not a change either.
  EXPECT_TRUE(model.networkEvents().isEmpty());
  model.pathChanged(path(true, {"eth0"}));
  EXPECT_TRUE(model.networkEvents().isEmpty());

  model.pathChanged(path(false, {}));
  ASSERT_EQ(model.networkEvents().size(), 1);
  const StoredEvent offline = model.networkEvents().first();
  EXPECT_EQ(offline.code, QStringLiteral("network.offline"));
  EXPECT_EQ(offline.kind, EventKind::network);
  EXPECT_EQ(offline.severity, Severity::warning);
  // Offline is a warning, and its payload lists no interfaces.
  EXPECT_EQ(offline.payload.value(QStringLiteral("interfaces")), QString());

  // Only the metered flag changed: still an event, with the same status word.
  model.pathChanged(path(true, {"eth0"}));
  // Going back online is the second event and the metered flip the third, both with the online
  // code.
  model.pathChanged(path(true, {"eth0"}, true));
  ASSERT_EQ(model.networkEvents().size(), 3);
  EXPECT_EQ(model.networkEvents().first().code, QStringLiteral("network.online"));
  EXPECT_EQ(model.networkEvents().first().severity, Severity::info);

  // Sixty distinct interface names, each a change, bring the total to 63, well past the list's
  // cap.
  for (int i = 0; i < 60; ++i) {
    model.pathChanged(path(true, {QStringLiteral("eth%1").arg(i)}));
  }
  ASSERT_EQ(model.networkEvents().size(), MonitorModel::kNetworkEvents);
  // The cap keeps the newest, so eth59 is at the front.
  EXPECT_EQ(model.networkEvents().first().payload.value(QStringLiteral("interfaces")),
            QStringLiteral("eth59"));

  test::waitForWorker(model);
  bool answered = false;
  // The limit of 1000 is above 63, so the store's full count is visible.
  model.events({EventKind::network}, 1000, &model, [&](std::vector<StoredEvent> events) {
    answered = true;
    EXPECT_EQ(events.size(), 63u);  // every change is stored, not only the newest 50
  });
  test::waitForWorker(model);
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

TEST(ModelActions, EventsForAReceiverThatIsGoneAreDropped) {
  test::ModelRig rig;
  rig.model->addBookmark(QStringLiteral("x"));
  bool called = false;
  auto page = std::make_unique<QObject>();
  // The page is destroyed before the worker answers, so the callback must never run.
  rig.model->events({EventKind::bookmark}, 10, page.get(), [&](std::vector<StoredEvent>) { called = true; });
  page.reset();
  test::waitForWorker(*rig.model);
  EXPECT_FALSE(called);
}

TEST(ModelNotifications, TurningNotificationsOnKeepsThemOnOnlyWhenAllowed) {
  struct Case {
    const char* name;
    NotificationStatus after;
    bool setting;
  };
  const std::vector<Case> cases = {
      {"service there", NotificationStatus::authorized, true},
      {"no service", NotificationStatus::denied, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ModelRig rig;
    // The notifier starts undecided, and its next refresh turns to c.after.
    test::FakeNotifier notifier(NotificationStatus::notDetermined);
    notifier.next = c.after;
    rig.model->setNotifier(&notifier);
    // The setting starts at the opposite of the expected result, so a change is visible.
    rig.settings->setNotifications(!c.setting);
    rig.model->enableNotifications();
    // enableNotifications asks the notifier exactly once, and the setting follows whether that
    // answer allows notifications.
    EXPECT_EQ(notifier.refreshes, 1);
    EXPECT_EQ(rig.model->notificationStatus(), c.after);
    EXPECT_EQ(rig.settings->notifications(), c.setting);
    // The answer is taken once: a later refresh by someone else changes no setting.
    rig.settings->setNotifications(!c.setting);
    notifier.refreshStatus();
    EXPECT_EQ(rig.settings->notifications(), !c.setting);
  }
}

}  // namespace
}  // namespace kivo
