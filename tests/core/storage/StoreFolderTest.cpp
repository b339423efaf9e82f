#include "StoreTestSupport.h"
#include "WaitUntil.h"

#include "storage/StoredEvent.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// A mount that stopped answering: every ask of the folder waits until released. The asks run on
// threads that may outlive the test's stack, so they share this by pointer.
struct DeadMount {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int asks = 0;
  int returned = 0;
};

std::function<std::optional<FileSystemSpace>(const std::string&)> askingOf(std::shared_ptr<DeadMount> mount) {
  return [mount](const std::string&) -> std::optional<FileSystemSpace> {
    std::unique_lock lock(mount->mutex);
    ++mount->asks;
    mount->changed.wait(lock, [&] { return mount->released; });
    ++mount->returned;
    mount->changed.notify_all();
    return FileSystemSpace{1'000'000, 500'000, false};
  };
}

void release(DeadMount& mount) {
  {
    std::lock_guard lock(mount.mutex);
    mount.released = true;
  }
  mount.changed.notify_all();
  std::unique_lock lock(mount.mutex);
  mount.changed.wait_for(lock, 60s, [&] { return mount.returned == mount.asks; });
}

StoredEvent bookmark(double t) {
  StoredEvent event;
  event.date = at(t);
  event.kind = EventKind::bookmark;
  event.code = QStringLiteral("user.bookmark");
  return event;
}

}  // namespace

// Every call that would reach SQLite returns at once while the history's folder does not answer
// (SQLite's own call there would never return), writes say why, and what waits is kept.
TEST(StoreFolder, NoCallWaitsOnAFolderThatDoesNotAnswerAndNothingQueuedIsLost) {
  const double t0 = recentHour();
  const struct {
    const char* call;
    std::function<bool(TimeSeriesStore&)> run;  // whether it claimed success
  } calls[] = {
      {"flush", [&](TimeSeriesStore& s) { return s.flush(at(t0 + 10)); }},
      {"flushUnlessBusy", [&](TimeSeriesStore& s) { return s.flushUnlessBusy(at(t0 + 10)).value_or(true); }},
      {"prune", [&](TimeSeriesStore& s) { return s.prune(at(t0 + 10)); }},
      {"series",
       [&](TimeSeriesStore& s) {
         return !s.series(MetricID::cpuTotal, at(t0 - 60), at(t0 + 60), 100, StoreTier::raw, at(t0 + 60))
                     .points.empty();
       }},
      {"statistics", [&](TimeSeriesStore& s) { return s.statistics().rawRows > 0; }},
      {"events",
       [&](TimeSeriesStore& s) {
         return !s.events({EventKind::bookmark}, at(t0 - 60), at(t0 + 60), 10).empty();
       }},
      {"record", [&](TimeSeriesStore& s) { return s.record(bookmark(t0 + 2)).has_value(); }},
      {"deleteEvents", [&](TimeSeriesStore& s) { return s.deleteEvents({EventKind::process}); }},
      {"eraseAll", [&](TimeSeriesStore& s) { return s.eraseAll(); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    {
      TimeSeriesStore store(path);
      store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 10}}, at(t0));
      ASSERT_TRUE(store.flush(at(t0)));
      const auto mount = std::make_shared<DeadMount>();
      store.askFolderWith(askingOf(mount));
      store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 20}}, at(t0 + 2));
      store.recordUnlessBusy(bookmark(t0 + 2));

      const auto started = std::chrono::steady_clock::now();
      EXPECT_FALSE(c.run(store));
      EXPECT_FALSE(c.run(store)) << "asked again while the first ask still waits";
      EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "within the budget";
      const StoreWriteStatus status = store.writeStatus();
      EXPECT_EQ(status.code, StoreWriteStatus::kNotAnswering);
      ASSERT_TRUE(status.error);
      EXPECT_TRUE(status.error->contains(dir.path())) << status.error->toStdString();
      EXPECT_EQ(status.pendingSamples, 1u) << "the sample waits";
      {
        std::lock_guard lock(mount->mutex);
        EXPECT_EQ(mount->asks, 1) << "one ask of the folder at a time";
      }

      release(*mount);
      // The ask is done a moment after it returned; until then the folder is not asked again.
      ASSERT_TRUE(waitUntil([&] { return store.flush(at(t0 + 4)); }, 60'000)) << "written once it answers";
      EXPECT_FALSE(store.writeStatus().error);
    }
    RawDatabase db(path);
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM raw")[0][0], "2");
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM events WHERE kind='bookmark'")[0][0], "1") << "the waiting event";
  }
}

// A store let go while its folder does not answer neither closes nor unlinks there: both would
// wait for ever, past the quit.
TEST(StoreFolder, LettingGoNeverWaitsOnAFolderThatDoesNotAnswer) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  const auto mount = std::make_shared<DeadMount>();
  auto store = std::make_unique<TimeSeriesStore>(path);
  store->append(std::vector<MetricValue>{{MetricID::cpuTotal, 10}}, at(recentHour()));
  store->askFolderWith(askingOf(mount));
  store.reset();  // returns
  release(*mount);
  EXPECT_TRUE(QFile::exists(path)) << "nothing removed";
  EXPECT_TRUE(QFile::exists(path + "-wal")) << "the log left as it was, not checkpointed on the way out";
}
