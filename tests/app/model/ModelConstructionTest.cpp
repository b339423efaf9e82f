/*
 * Checks where MonitorModel puts its SQLite history and how it opens it: the KIVODataDir
 * preference names the folder, otherwise the user data folder under XDG_DATA_HOME is used.
 * Opening, and reading the machine's constant readings, happen on the worker, so each test checks
 * the model before and after test::waitForWorker. An unreadable file or a folder that cannot be
 * made leaves the model without history but still answering. Launch arguments rewrite the sampling
 * and privacy settings only when test mode is on.
 */
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "scheduler/TelemetryEngine.h"
#include "settings/SettingCodecs.h"
#include "storage/TimeSeriesStore.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <mutex>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::ModelRig;

TEST(ModelStorage, TheDatabaseLivesInTheGivenFolderOrUnderTheUserDataFolder) {
  // The folder is joined as given, space included.
  MemoryPreferences given({{QStringLiteral("KIVODataDir"), QStringLiteral("/srv/kivo data")}});
  EXPECT_EQ(MonitorModel::databasePath(given), QStringLiteral("/srv/kivo data/telemetry.sqlite"));

  QTemporaryDir home;
  // XDG_DATA_HOME is saved and set to a temporary folder, then restored right after the call so no
  // other test sees it.
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  MemoryPreferences none;
  const QString path = MonitorModel::databasePath(none);
  qputenv("XDG_DATA_HOME", previous);
  EXPECT_EQ(path, home.path() + QStringLiteral("/KIVO Monitor/telemetry.sqlite"));
}

TEST(ModelStorage, OpensTheStoreInTheDataFolderWithTheSettingsRetention) {
  ModelRig rig;
  ASSERT_TRUE(rig.model->hasHistory());
  EXPECT_FALSE(rig.model->storeError());
  EXPECT_EQ(test::store(*rig.model)->path(), rig.dir.filePath(QStringLiteral("telemetry.sqlite")));
  EXPECT_EQ(test::store(*rig.model)->retention(), rig.settings->retention());
  EXPECT_TRUE(QFile::exists(rig.dir.filePath(QStringLiteral("telemetry.sqlite"))));
  // Nothing samples until start().
  EXPECT_FALSE(rig.model->isStarted());
  EXPECT_FALSE(rig.model->snapshot());
}

TEST(ModelStorage, AFileThatIsNoDatabaseLeavesTheModelWithoutHistoryAndTheFileUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("telemetry.sqlite"));
  // Two hundred copies of one line are written, so the byte-for-byte comparison at the end shows
  // that the model left the file unchanged.
  const QByteArray garbage = QByteArray("this is not a database, but somebody's data\n").repeated(200);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  test::Probe probe;
  {
    MonitorModel model(settings, standard, test::fakeEnvironment(probe));
    test::waitForWorker(model);
    EXPECT_FALSE(model.hasHistory());
    ASSERT_TRUE(model.storeError());
    EXPECT_FALSE(model.storeError()->isEmpty());
    // A sentence for a person, not the error's case name and quotes around it.
    EXPECT_FALSE(model.storeError()->startsWith(QLatin1String("sql(")) ||
                 model.storeError()->startsWith(QLatin1String("open(")))
        << qPrintable(*model.storeError());
    // With no open store there are no statistics at all, rather than zero counts.
    EXPECT_FALSE(model.storeStatistics());

    // Everything that needs the store still answers, with nothing.
    bool answered = false;
    model.events({EventKind::bookmark}, 10, &model, [&](std::vector<StoredEvent> events) {
      answered = true;
      EXPECT_TRUE(events.empty());
    });
    test::waitForWorker(model);
    EXPECT_TRUE(answered);
    // Ingesting, bookmarking and erasing must all be harmless without a store.
    model.ingest(test::snapshotAt(0));
    model.addBookmark(QStringLiteral("kept nowhere"));
    model.eraseHistory();
    test::waitForWorker(model);
    EXPECT_TRUE(model.live(MetricID::cpuTotal).isEmpty());
    EXPECT_FALSE(model.storeStatistics());
    // The bookmark and the erase each still raise the revision, though nothing was stored.
    EXPECT_EQ(model.eventsRevision(), 2);
    // Shut down inside the scope, so the model is gone before the file is read back.
    model.shutdown();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), garbage);
}

TEST(ModelStorage, AFolderThatCannotBeCreatedIsAStoreError) {
  QTemporaryDir dir;
  // A plain file stands where a folder is needed, so blocker/below cannot be created.
  const QString blocker = dir.filePath(QStringLiteral("plain-file"));
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), blocker + QStringLiteral("/below")}});
  AppSettings settings(domain);
  test::Probe probe;
  MonitorModel model(settings, standard, test::fakeEnvironment(probe));
  // Connected after construction but before the worker's result is taken, so the single error is
  // still counted.
  test::SignalCount errors(&model, &MonitorModel::storeErrorChanged);
  test::waitForWorker(model);
  EXPECT_FALSE(model.hasHistory());
  EXPECT_TRUE(model.storeError());
  EXPECT_EQ(errors.count(), 1);
}

// The history's first open (it checks the whole file) runs on the worker, so building the model
// never waits for it; what is asked of the history meanwhile is done once it is open.
TEST(ModelStorage, TheHistoryOpensOnTheWorkerAndWorkGivenMeanwhileFindsIt) {
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  test::Probe probe;
  MonitorModel model(settings, standard, test::fakeEnvironment(probe));
  // Attached on the GUI thread only once the worker's result comes back.
  EXPECT_FALSE(model.hasHistory());
  EXPECT_FALSE(model.storeError());
  // Both the bookmark and the query are given before the open finishes; found holding the note
  // shows that they ran against the opened history.
  model.addBookmark(QStringLiteral("before the history opened"));
  std::vector<StoredEvent> found;
  model.events({EventKind::bookmark}, 10, &model,
               [&](std::vector<StoredEvent> events) { found = std::move(events); });
  test::waitForWorker(model);
  ASSERT_TRUE(model.hasHistory());
  EXPECT_FALSE(model.storeError());
  EXPECT_EQ(test::store(model)->path(), dir.filePath(QStringLiteral("telemetry.sqlite")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().payload.value(QStringLiteral("note")), QStringLiteral("before the history opened"));
  model.shutdown();
}

// The machine's constant readings (system information, GPU devices, the capability probes) are
// read on the worker, never on the GUI thread; what shows them waits for them.
TEST(ModelReadings, TheMachineIsReadOnTheWorkerAndWhatShowsItWaits) {
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  test::Probe probe;
  // Readers run on the worker, so the thread list is guarded by a mutex.
  struct Seen {
    std::mutex mutex;
    std::vector<QThread*> threads;
    void note() {
      std::lock_guard lock(mutex);
      threads.push_back(QThread::currentThread());
    }
  };
  auto seen = std::make_shared<Seen>();
  MonitorModel::Environment environment = test::fakeEnvironment(probe);
  environment.systemInfo = [seen] {
    seen->note();
    SystemInfo system;
    // Eight GiB, a value the test can tell apart from the default.
    system.physicalMemory = std::uint64_t{8} << 30;
    return system;
  };
  environment.gpuDevices = [seen] {
    seen->note();
    GPUDevice device;
    device.name = QStringLiteral("card0");
    return std::vector<GPUDevice>{device};
  };
  environment.capabilities = [seen] {
    seen->note();
    return std::vector<SensorCapability>{};
  };
  MonitorModel model(settings, standard, std::move(environment));
  EXPECT_FALSE(model.hasMachineReadings());
  // Before the worker answers, system() holds the default reading.
  EXPECT_EQ(model.system().physicalMemory, 0u);
  test::SignalCount arrivals(&model, &MonitorModel::machineReadingsArrived);
  int filled = 0;
  QObject receiver;
  model.whenMachineRead(&receiver, [&] {
    ++filled;
    EXPECT_EQ(model.system().physicalMemory, std::uint64_t{8} << 30) << "built over the readings";
  });
  {
    // This receiver is destroyed before the readings arrive, so its callback must be dropped.
    QObject gone;
    model.whenMachineRead(&gone, [] { ADD_FAILURE() << "its receiver is gone"; });
  }
  EXPECT_EQ(filled, 0);

  test::waitForWorker(model);
  EXPECT_TRUE(model.hasMachineReadings());
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(arrivals.count(), 1);
  ASSERT_EQ(model.gpuDevices().size(), 1u);
  {
    std::lock_guard lock(seen->mutex);
    // Each of the three readers ran exactly once, and none of them on this thread.
    ASSERT_EQ(seen->threads.size(), 3u);
    for (QThread* thread : seen->threads) EXPECT_NE(thread, QThread::currentThread());
  }
  // Once they are in, whatever asks is filled at once.
  model.whenMachineRead(&receiver, [&] { ++filled; });
  EXPECT_EQ(filled, 2);
}

TEST(ModelLaunchOptions, TestIntervalRewritesTheSamplingSettingsOnlyInTestMode) {
  struct Case {
    const char* name;
    QMap<QString, QVariant> arguments;
    bool rewritten;
    double interval;
  };
  const std::vector<Case> cases = {
      {"test mode", {{"KIVOUITest", "YES"}, {"KIVOInterval", "0.75"}}, true, 0.75},
      {"raised to the least interval", {{"KIVOUITest", "YES"}, {"KIVOInterval", "0.2"}}, true, 0.5},
      {"without test mode", {{"KIVOInterval", "0.75"}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRig rig(c.arguments);
    const TelemetryConfiguration defaults;
    const TelemetryConfiguration& telemetry = rig.settings->telemetry();
    // Without test mode, KIVOInterval is ignored and the defaults stay.
    if (!c.rewritten) {
      EXPECT_EQ(telemetry, defaults);
      continue;
    }
    EXPECT_EQ(telemetry.interval, c.interval);
    EXPECT_EQ(telemetry.backgroundInterval, c.interval);
    // The process interval is twice the sampling interval, and battery saver is turned off.
    EXPECT_EQ(telemetry.processInterval, 2 * c.interval);
    EXPECT_FALSE(telemetry.batterySaver);
    // Written through as it is (a later launch would hold it to the settings window's range,
    // but test mode starts from an erased suite every time).
    EXPECT_EQ(SettingCodecs::decodeTelemetry(rig.domain.object(QStringLiteral("telemetry"))), telemetry);
    // And the engine was built with it.
    EXPECT_EQ(test::engine(*rig.model).configuration(), telemetry);
  }
}

TEST(ModelLaunchOptions, PrivacyMaskOnlyInTestMode) {
  // KIVOPrivacy alone does nothing; with test mode on, given as "1" here, the privacy mask is
  // turned on.
  ModelRig plain({{"KIVOPrivacy", "YES"}});
  EXPECT_FALSE(plain.settings->privacyMask());
  ModelRig testing({{"KIVOPrivacy", "YES"}, {"KIVOUITest", "1"}});
  EXPECT_TRUE(testing.settings->privacyMask());
}

}  // namespace
}  // namespace kivo
