/*
 * Tests TelemetryEngine's loop thread with scripted sources: start, stop and pause, how snapshots
 * reach subscribers, and what reaches a TimeSeriesStore. makeEngine builds an engine with a 0.5 s
 * interval whose FakeSources counts each kind of read, so tests can compare snapshot sequence
 * numbers with those counts. Subscribers take snapshots with waitAndTake or take, and a slow one
 * must find only the newest waiting. The last test gives the engine a DiskCollector whose second
 * mount blocks, to show that ticks and stop go on while a volume read hangs.
 */
#include "FakeSources.h"

#include "TestSupport.h"
#include "WaitUntil.h"

#include "collectors/DiskCollector.h"
#include "scheduler/TelemetryEngine.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

using namespace kivo;
using kivo::test::FakeSources;
using namespace std::chrono_literals;

namespace {

// Half-second ticks for both intervals keep the loop tests short; the 450 ms spacing check relies
// on this interval.
TelemetryConfiguration fast() {
  TelemetryConfiguration configuration;
  configuration.interval = 0.5;
  configuration.processInterval = 0.5;
  return configuration;
}

// The engine receives ownership of the sources, while *sources keeps a raw pointer for counting
// reads, usable as long as the engine keeps them. store may be null, as the first tests pass it.
std::unique_ptr<TelemetryEngine> makeEngine(std::shared_ptr<TimeSeriesStore> store, FakeSources** sources) {
  auto script = std::make_shared<FakeSources::Script>();
  CPUSample cpu;
  cpu.total.user = 0.1;
  script->cpu = cpu;
  auto fake = std::make_unique<FakeSources>(script);
  *sources = fake.get();
  return std::make_unique<TelemetryEngine>(std::move(store), fast(), std::vector<AlertRule>{},
                                           std::move(fake));
}

// Sets its flag when the thread that made it ends.
struct ThreadEndNotice {
  // Held thread_local, it is destroyed when the thread that made it exits, setting the flag.
  // Shared ownership lets the flag outlive the thread and the test's stack.
  explicit ThreadEndNotice(std::shared_ptr<std::atomic<bool>> ended) : ended(std::move(ended)) {}
  ~ThreadEndNotice() { *ended = true; }
  std::shared_ptr<std::atomic<bool>> ended;
};

}  // namespace

TEST(EngineLoop, StartTwiceRunsOneLoopAndSlowReaderSeesOnlyTheNewest) {
  FakeSources* sources = nullptr;
  auto engine = makeEngine(nullptr, &sources);
  auto slow = engine->snapshots();  // takes nothing until the end
  auto watcher = engine->snapshots();
  engine->start();
  engine->start();
  std::vector<std::shared_ptr<const TelemetrySnapshot>> seen;
  while (seen.size() < 3) {
    auto snapshot = watcher->waitAndTake(60s);
    ASSERT_TRUE(snapshot);
    seen.push_back(std::move(snapshot));
  }
  // Stopped first: no tick can land between taking the newest and counting the reads.
  engine->stop();
  EXPECT_FALSE(engine->isRunning());
  // A second loop would tick alongside the first, well inside one interval.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i - 1]->date.msecsTo(seen[i]->date), 450) << "one loop, one tick per interval";
  }
  const int cpuReads = sources->count("cpu");
  auto newest = slow->take();
  ASSERT_TRUE(newest);
  EXPECT_GE(cpuReads, 3);
  // Each tick reads the CPU once, so the newest snapshot's sequence equals the read count.
  EXPECT_EQ(newest->sequence, cpuReads) << "the reader skipped straight to the newest snapshot";
  EXPECT_FALSE(slow->take()) << "nothing older is queued behind it";
}

TEST(EngineLoop, DroppedSubscriberIsPrunedAndOthersKeepReceiving) {
  FakeSources* sources = nullptr;
  auto engine = makeEngine(nullptr, &sources);
  auto kept = engine->snapshots();
  // The shared_ptr returned by snapshots() is a temporary and the only strong owner, so the weak
  // pointer expires at once.
  std::weak_ptr<SnapshotSubscription> dropped = engine->snapshots();
  EXPECT_TRUE(dropped.expired()) << "the engine holds subscribers weakly";
  // tick is called directly, without starting the loop thread, and delivery to kept must go on
  // past the expired subscriber.
  engine->tick(1, QDateTime::currentDateTimeUtc());
  EXPECT_TRUE(kept->take());
}

TEST(EngineLoop, CommandsWakeTheLoopAndStopJoinsBeforeFlushing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("telemetry.sqlite"));
  std::shared_ptr<const TelemetrySnapshot> last;
  {
    auto store = std::make_shared<TimeSeriesStore>(path);
    FakeSources* sources = nullptr;
    auto engine = makeEngine(store, &sources);
    auto subscription = engine->snapshots();
    engine->start();
    // Up to 50 waits of 200 ms each, until a snapshot with sequence 3 or higher arrives.
    for (int i = 0; i < 50 && (!last || last->sequence < 3); ++i) {
      if (auto s = subscription->waitAndTake(200ms)) last = s;
    }
    ASSERT_TRUE(last);
    // The longest interval: from its next tick on, the loop waits a minute, so only a command
    // that wakes it gets through in time.
    TelemetryConfiguration slow = fast();
    slow.interval = 60;
    slow.processInterval = 60;
    engine->update(slow);
    // The new interval shows only from a later tick, so reading goes on until a snapshot reports
    // 60 s.
    while (last->interval < 60) {
      auto s = subscription->waitAndTake(60s);
      ASSERT_TRUE(s);
      last = s;
    }
    engine->setPaused(true);  // pausing starts new baselines: the sources hear it
    ASSERT_TRUE(test::waitUntil([&] { return sources->count("reset") == 1; }));
    EXPECT_FALSE(subscription->take()) << "paused: no tick after the last one";
    engine->stop();
    EXPECT_FALSE(engine->isRunning());
  }
  // Reopened from the file: the last tick's values are there although the flush
  // interval (30 s) never came round inside the loop.
  TimeSeriesStore reopened(path);
  const auto series = reopened.series(MetricID::cpuTotal, last->date.addSecs(-60), last->date.addSecs(1),
                                      1000, StoreTier::raw, last->date.addSecs(1));
  ASSERT_FALSE(series.points.empty());
  // Each tick stored one CPU value, so the sample count equals the last sequence number.
  EXPECT_EQ(series.sampleCount(), last->sequence);
  // The newest bucket holds the last tick.
  const double lastTime = last->date.toMSecsSinceEpoch() / 1000.0;
  EXPECT_LE(series.points.back().time, lastTime);
  EXPECT_GT(series.points.back().time + series.step, lastTime);
}

TEST(EngineLoop, StopFromASnapshotWakeUpEndsTheLoopWithoutJoiningItself) {
  FakeSources* sources = nullptr;
  auto store = std::make_shared<TimeSeriesStore>(std::nullopt);
  auto engine = makeEngine(store, &sources);
  auto subscription = engine->snapshots();
  std::atomic<int> wakeUps = 0;
  auto loopEnded = std::make_shared<std::atomic<bool>>(false);
  // The wake-up runs on the loop's thread, so the thread_local notice is created there and
  // destroyed only when that thread exits.
  subscription->setWakeUp([&, loopEnded] {
    // Destroyed when the loop's thread ends, which only the loop itself can make happen here.
    thread_local const ThreadEndNotice notice(loopEnded);
    ++wakeUps;
    // stop called from the loop's own thread must end the loop without joining itself.
    engine->stop();
  });
  engine->start();
  ASSERT_TRUE(test::waitUntil([&] { return loopEnded->load(); }));
  EXPECT_EQ(wakeUps.load(), 1) << "the loop ended after the tick that asked";
  // The tick was stored before its wake-up stopped the loop.
  EXPECT_GT(store->statistics().rawRows, 0);
  engine->stop();  // joins the finished loop
  EXPECT_FALSE(engine->isRunning());
}

namespace {

// The volumes of a fixture whose second mount never answers until released; everything else
// reads nothing.
class HangingMountSources final : public TelemetrySources {
 public:
  // Blocks the read of the second mount until released; returned records that the blocked read has
  // finished.
  struct Hang {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool returned = false;
  };

  // A 50 ms budget per listing. Any path other than the blocking one answers 100 GB total and 40
  // GB available.
  HangingMountSources(const std::string& root, std::shared_ptr<Hang> hang)
      : disk_({root,
               [hanging = root + "/media/alex/ntfs",
                hang](const std::string& path) -> std::optional<FileSystemSpace> {
                 if (path == hanging) {
                   std::unique_lock lock(hang->mutex);
                   hang->changed.wait(lock, [&] { return hang->released; });
                   hang->returned = true;
                   hang->changed.notify_all();
                 }
                 return FileSystemSpace{100'000'000'000ull, 40'000'000'000ull, false};
               },
               std::chrono::milliseconds(50)}) {}

  // Only the CPU and the volumes answer; every other source returns nothing or an empty value.
  std::optional<CPUSample> cpu(double) override { return CPUSample{}; }
  std::optional<MemorySample> memory(double) override { return std::nullopt; }
  std::vector<VolumeInfo> volumes() override { return disk_.volumes(); }
  std::vector<QString> volumesNotAnswering() override { return disk_.notAnswering(); }
  std::optional<DiskActivitySample> diskActivity(double) override { return std::nullopt; }
  std::optional<NetworkSample> network(double) override { return std::nullopt; }
  std::optional<ProcessSample> processes(double) override { return std::nullopt; }
  std::optional<SelfUsage> selfUsage() override { return std::nullopt; }
  PowerSample power(bool) override { return {}; }
  std::vector<GPUStatistics> gpu() override { return {}; }
  std::optional<ThermalLevel> thermal() override { return std::nullopt; }
  void reset() override {}

 private:
  DiskCollector disk_;
};

}  // namespace

TEST(EngineLoop, TicksGoOnAndStopReturnsWhileAVolumeHangs) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  std::filesystem::create_directories(root + "/proc/self");
  // The root plus a fuse mount, whose path is the one the sources block on.
  std::ofstream(root + "/proc/self/mountinfo")
      << "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
      << "40 28 0:52 / /media/alex/ntfs rw,relatime shared:2 - fuse /dev/sdz9 rw\n";
  const auto hang = std::make_shared<HangingMountSources::Hang>();
  TelemetryConfiguration configuration = fast();
  configuration.slowInterval = 0.5;  // the volumes are asked for again and again
  auto engine = std::make_unique<TelemetryEngine>(std::make_shared<TimeSeriesStore>(std::nullopt),
                                                  configuration, std::vector<AlertRule>{},
                                                  std::make_unique<HangingMountSources>(root, hang));
  auto subscription = engine->snapshots();
  engine->start();
  std::shared_ptr<const TelemetrySnapshot> last;
  // Waits for four ticks, all landing while the ntfs read stays blocked from the first listing on.
  while (!last || last->sequence < 4) {
    auto snapshot = subscription->waitAndTake(60s);
    ASSERT_TRUE(snapshot) << "a tick lands while the mount hangs";
    last = snapshot;
  }
  ASSERT_EQ(last->volumes.size(), 1u);
  EXPECT_EQ(last->volumes.front().mountPoint, "/");
  EXPECT_EQ(last->volumesNotAnswering, std::vector<QString>{"/media/alex/ntfs"});
  engine->stop();  // returns, the ask still waiting
  EXPECT_FALSE(engine->isRunning());
  {
    std::lock_guard lock(hang->mutex);
    EXPECT_FALSE(hang->returned);
    hang->released = true;
  }
  hang->changed.notify_all();
  std::unique_lock lock(hang->mutex);
  // Waits for the released read to return before the test ends and its temporary root is removed.
  ASSERT_TRUE(hang->changed.wait_for(lock, 60s, [&] { return hang->returned; }));
}
