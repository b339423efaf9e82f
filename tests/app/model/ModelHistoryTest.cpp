#include "FullDisk.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "scheduler/SnapshotSubscription.h"
#include "scheduler/TelemetryEngine.h"
#include "storage/TimeSeriesStore.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::FullDisk;
using test::ModelRig;
using test::waitUntil;

// Ticks the model's engine by hand, two seconds apart, and hands each snapshot to the model as
// its wake-up would.
class HandTicks {
 public:
  explicit HandTicks(MonitorModel& model) : model_(model), subscription_(test::engine(model).snapshots()) {}

  // Ticks until `seconds` more have passed; returns the values appended.
  std::int64_t run(double seconds) {
    std::int64_t values = 0;
    for (const double end = now_ + seconds; now_ < end; now_ += 2) {
      // The tick's flush steps aside while the worker holds the database (findings, statistics);
      // waiting keeps the flushes on the ticks this test counts on.
      test::waitForWorker(model_);
      test::engine(model_).tick(now_, start_.addMSecs(static_cast<qint64>((now_ - 1000) * 1000)));
      if (auto snapshot = subscription_->take()) {
        values += static_cast<std::int64_t>(snapshot->values.size());
        model_.ingest(std::move(snapshot));
      }
    }
    return values;
  }

 private:
  MonitorModel& model_;
  std::shared_ptr<SnapshotSubscription> subscription_;
  double now_ = 1000;
  // Dated from now, so the store's own pruning (against the wall clock) keeps every row.
  const QDateTime start_ = QDateTime::currentDateTimeUtc();
};

// Turns the full disk off at the end of a test, whatever happened in it.
struct DiskFreedAtEnd {
  DiskFreedAtEnd() { FullDisk::install(); }
  ~DiskFreedAtEnd() { FullDisk::setFull(false); }
};

TEST(ModelHistory, AFullDiskIsAStoreErrorUntilAFlushSucceedsAndNothingQueuedIsLost) {
  DiskFreedAtEnd disk;
  ModelRig rig;
  MonitorModel& model = *rig.model;
  ASSERT_TRUE(model.hasHistory());
  test::SignalCount errors(&model, &MonitorModel::storeErrorChanged);
  HandTicks ticks(model);

  FullDisk::setFull(true);
  std::int64_t appended = ticks.run(2);  // the first tick flushes at once, and fails
  ASSERT_TRUE(model.storeError());
  EXPECT_TRUE(model.storeError()->startsWith(QStringLiteral("The disk is full: ")))
      << qPrintable(*model.storeError());
  EXPECT_TRUE(
      model.storeError()->contains(QStringLiteral("%1 samples are waiting to be written").arg(appended)))
      << qPrintable(*model.storeError());
  EXPECT_EQ(errors.count(), 1);
  appended += ticks.run(28);  // no flush due: nothing new to say
  EXPECT_EQ(errors.count(), 1);
  appended += ticks.run(2);  // 30 s on, the next flush fails too, with more waiting
  EXPECT_TRUE(model.storeError()->contains(QStringLiteral("%1 samples are waiting").arg(appended)))
      << qPrintable(*model.storeError());
  EXPECT_EQ(errors.count(), 2);

  FullDisk::setFull(false);
  appended += ticks.run(30);
  EXPECT_FALSE(model.storeError());
  EXPECT_EQ(errors.count(), 3);

  model.shutdown();
  test::waitForWorker(model);
  EXPECT_EQ(test::store(model)->statistics().rawRows, appended);
  EXPECT_TRUE(rig.probe.logged->isEmpty());
}

TEST(ModelHistory, ABookmarkSaysWhetherTheHistoryKeptIt) {
  DiskFreedAtEnd disk;
  ModelRig rig;
  MonitorModel& model = *rig.model;
  ASSERT_TRUE(model.hasHistory());
  std::vector<bool> said;
  QObject::connect(&model, &MonitorModel::bookmarkAdded, [&](bool kept) { said.push_back(kept); });
  model.addBookmark(QStringLiteral("kept"));
  test::waitForWorker(model);
  FullDisk::setFull(true);
  model.addBookmark(QStringLiteral("refused"));
  test::waitForWorker(model);
  FullDisk::setFull(false);
  EXPECT_EQ(said, (std::vector<bool>{true, false}));
}

TEST(ModelHistory, SamplesThatCannotBeWrittenAtQuitAreReportedOnStandardError) {
  struct Case {
    const char* name;
    bool fullAtQuit;
  };
  for (const Case& c : {Case{"still full", true}, Case{"space again", false}}) {
    SCOPED_TRACE(c.name);
    DiskFreedAtEnd disk;
    ModelRig rig;
    HandTicks ticks(*rig.model);
    FullDisk::setFull(true);
    const std::int64_t appended = ticks.run(10);
    FullDisk::setFull(c.fullAtQuit);
    rig.model->shutdown();
    if (c.fullAtQuit) {
      ASSERT_EQ(rig.probe.logged->size(), 1);
      const QString line = rig.probe.logged->first();
      EXPECT_TRUE(line.contains(QStringLiteral("%1 samples could not be written").arg(appended)))
          << qPrintable(line);
      EXPECT_TRUE(line.contains(QStringLiteral("full"))) << qPrintable(line);
    } else {
      EXPECT_TRUE(rig.probe.logged->isEmpty());
      FullDisk::setFull(false);
      test::waitForWorker(*rig.model);
      EXPECT_EQ(test::store(*rig.model)->statistics().rawRows, appended);
    }
  }
}

// Rows dropped earlier (kept past the bound while the disk was full) are said at quit, though the
// last flush wrote everything else.
TEST(ModelHistory, RowsDroppedEarlierAreSaidAtQuit) {
  ModelRig rig;
  ASSERT_TRUE(rig.model->hasHistory());
  test::store(*rig.model)->countDropped(7);
  rig.model->shutdown();
  ASSERT_EQ(rig.probe.logged->size(), 1);
  EXPECT_TRUE(rig.probe.logged->first().contains(QStringLiteral("7 queued rows were dropped")))
      << qPrintable(rig.probe.logged->first());
}

// A disk full at start and freed after the last attempt to open the history, before the next:
// quitting tries once more, so the samples kept for it are written and nothing is said lost; a
// disk still full is said as it is at quit.
TEST(ModelHistory, QuittingTriesOnceMoreToOpenAHistoryAFullDiskKeptClosed) {
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "freed before quit" : "still full");
    DiskFreedAtEnd disk;
    FullDisk::setFull(true);
    ModelRig rig(
        {}, [](MonitorModel::Environment& environment) { environment.historyRetry = std::chrono::hours(1); });
    MonitorModel& model = *rig.model;
    test::waitForWorker(model);
    ASSERT_FALSE(model.hasHistory());
    HandTicks ticks(model);
    const std::int64_t appended = ticks.run(6);
    FullDisk::setFull(!freed);
    model.shutdown();
    if (!freed) {
      ASSERT_EQ(rig.probe.logged->size(), 1);
      const QString line = rig.probe.logged->first();
      EXPECT_TRUE(line.contains(QStringLiteral("%1 samples could not be written").arg(appended)))
          << qPrintable(line);
      EXPECT_TRUE(line.contains(QStringLiteral("full"))) << qPrintable(line);
      continue;
    }
    EXPECT_TRUE(rig.probe.logged->isEmpty()) << qPrintable(rig.probe.logged->join(u'\n'));
    const auto store = test::engine(model).store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->statistics().rawRows, appended);
  }
}

// A disk already full at start keeps the history closed until an attempt opens it: the samples
// of that time wait in memory as they do when the disk fills while running, go into the history
// when it opens, and are said to be lost at quit if it never does.
TEST(ModelHistory, SamplesTakenBeforeAFullDiskLetTheHistoryOpenAreKept) {
  for (const bool spaceComes : {true, false}) {
    SCOPED_TRACE(spaceComes ? "space comes" : "full until quit");
    DiskFreedAtEnd disk;
    FullDisk::setFull(true);
    ModelRig rig({}, [](MonitorModel::Environment& environment) {
      environment.historyRetry = std::chrono::milliseconds(20);
    });
    MonitorModel& model = *rig.model;
    ASSERT_FALSE(model.hasHistory());
    ASSERT_TRUE(model.storeError());
    HandTicks ticks(model);
    std::int64_t appended = ticks.run(20);
    EXPECT_FALSE(model.hasHistory());
    if (!spaceComes) {
      model.shutdown();
      ASSERT_EQ(rig.probe.logged->size(), 1);
      const QString line = rig.probe.logged->first();
      EXPECT_TRUE(line.contains(QStringLiteral("%1 samples could not be written").arg(appended)))
          << qPrintable(line);
      EXPECT_TRUE(line.contains(QStringLiteral("full"))) << qPrintable(line);
      continue;
    }
    FullDisk::setFull(false);
    ASSERT_TRUE(waitUntil([&] { return model.hasHistory(); }));
    appended += ticks.run(4);
    model.shutdown();
    test::waitForWorker(model);
    EXPECT_EQ(test::store(model)->statistics().rawRows, appended);
    EXPECT_TRUE(rig.probe.logged->isEmpty()) << qPrintable(rig.probe.logged->join(u'\n'));
  }
}

TEST(ModelHistory, AHistoryHeldByAnotherInstanceOpensOnceReleasedAndRecordingStarts) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("telemetry.sqlite"));
  auto other = std::make_unique<TimeSeriesStore>(path);
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()},
                              {QStringLiteral("KIVOUITest"), QStringLiteral("YES")},
                              {QStringLiteral("KIVOInterval"), QStringLiteral("0.5")}});
  AppSettings settings(domain);
  test::Probe probe;
  MonitorModel::Environment environment = test::fakeEnvironment(probe);
  environment.historyRetry = std::chrono::milliseconds(20);
  MonitorModel model(settings, standard, environment);
  test::waitForWorker(model);  // the first attempt, on the worker
  ASSERT_FALSE(model.hasHistory());
  ASSERT_TRUE(model.storeError());
  EXPECT_TRUE(model.storeError()->contains(QStringLiteral("another running instance")))
      << qPrintable(*model.storeError());

  test::SignalCount errors(&model, &MonitorModel::storeErrorChanged);
  model.start();
  ASSERT_TRUE(waitUntil([&] { return model.snapshot() != nullptr; }));
  // Two ticks on (half a second apart), the history has been tried every 20 ms meanwhile,
  // and refused each time for the same reason.
  const std::int64_t first = model.snapshot()->sequence;
  ASSERT_TRUE(waitUntil([&] { return model.snapshot()->sequence >= first + 2; }));
  EXPECT_FALSE(model.hasHistory());
  EXPECT_EQ(errors.count(), 0);

  other.reset();  // the other instance quits
  ASSERT_TRUE(waitUntil([&] { return model.hasHistory(); }));
  EXPECT_FALSE(model.storeError());
  EXPECT_EQ(errors.count(), 1);
  EXPECT_EQ(test::engine(model).store(), test::store(model));

  const std::int64_t sequence = model.snapshot()->sequence;
  ASSERT_TRUE(waitUntil([&] { return model.snapshot()->sequence >= sequence + 2; }));
  model.shutdown();
  EXPECT_GT(test::store(model)->statistics().rawRows, 0);
  // Held by this run now.
  EXPECT_THROW(TimeSeriesStore{path}, StoreError);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The history's first opening waits for sampling to start: begun beside the first page's
// building it slowed the first paint. Work given meanwhile waits behind it, so a bookmark made
// before is stored once the history opens.
TEST(ModelHistory, TheFirstOpeningWaitsForSamplingAndKeepsWhatCameBefore) {
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard(QMap<QString, QVariant>{{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  test::Probe probe;
  MonitorModel::Environment environment = test::fakeEnvironment(probe);
  environment.historyAtLatest = std::chrono::minutes(1);
  MonitorModel model(settings, standard, std::move(environment));
  model.addBookmark(QStringLiteral("before sampling"));
  test::runEventsFor(300);
  EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("telemetry.sqlite"))))
      << "the history opened before sampling started";

  model.start();
  test::waitForWorker(model);
  std::vector<StoredEvent> bookmarks;
  model.events({EventKind::bookmark}, 10, &model,
               [&](std::vector<StoredEvent> events) { bookmarks = events; });
  test::waitForWorker(model);
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks.front().payload.value(QStringLiteral("note")), "before sampling");
  model.shutdown();
}

}  // namespace
}  // namespace kivo
