#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include <utility>

using namespace kivo;
using namespace kivo::test;

namespace {

const std::vector<MetricValue> kTick{{MetricID::cpuTotal, 12.5}, {MetricID::memUsed, 4e9}};

// A backup of the history as the sqlite3 shell's .backup makes it, through SQLite's backup API.
bool backUp(const QString& from, const QString& to) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  bool done = false;
  if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr) ==
          SQLITE_OK &&
      sqlite3_open(QFile::encodeName(to).constData(), &target) == SQLITE_OK) {
    if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
      done = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      sqlite3_backup_finish(backup);
    }
  }
  sqlite3_close(target);
  sqlite3_close(source);
  return done;
}

// cp writes into the file in place: same inode, new bytes, as a person restoring a backup does.
bool copyOver(const QString& from, const QString& to) {
  return QProcess::execute(QStringLiteral("cp"), {from, to}) == 0;
}

std::pair<std::int64_t, std::int64_t> modified(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

enum class Before { nothing, ownCheckpoint, checkpointByAnotherProgram };

// Records into the store, backs its file up, records on (until the store's own checkpoint has
// written the file, or with another program's checkpoint after), and copies the backup over it.
void recordBackUpAndCopyOver(TimeSeriesStore& store, const QString& path, const QString& backup,
                             Before before, double t0) {
  for (int i = 0; i < 100; ++i) store.append(kTick, at(t0 + i));
  ASSERT_TRUE(store.flush(at(t0 + 100)));
  ASSERT_TRUE(backUp(path, backup));
  const qint64 fileBefore = QFileInfo(path).size();
  double t = t0 + 100;
  for (int round = 0; round < (before == Before::ownCheckpoint ? 40 : 1); ++round) {
    for (int i = 0; i < 20000; ++i) store.append(kTick, at(t += 1));
    ASSERT_TRUE(store.flush(at(t)));
    if (QFileInfo(path).size() > fileBefore) break;
  }
  // SQLite's own checkpoint, run within a flush, is the only writer of the file itself.
  if (before == Before::ownCheckpoint) {
    ASSERT_GT(QFileInfo(path).size(), fileBefore);
  }
  if (before == Before::checkpointByAnotherProgram) {
    RawDatabase other(path);
    ASSERT_EQ(other.exec("PRAGMA wal_checkpoint(TRUNCATE)"), "");
  }
  ASSERT_TRUE(copyOver(backup, path));
}

const struct {
  const char* name;
  Before before;
} kCases[] = {{"no checkpoint", Before::nothing},
              {"the store's own checkpoint", Before::ownCheckpoint},
              {"checkpoint by another program", Before::checkpointByAnotherProgram}};

}  // namespace

// A backup copied over the running history, whether or not a checkpoint folded the log into the
// file before: the store notices before its next write, writes nothing more into the file (no
// rows, no events, no checkpoint, not even at close), says so, and the next start finds the copy
// whole, with its rows and nothing of the running store's log laid over it.
TEST(StoreOverwrite, ABackupCopiedOverTheRunningHistoryIsLeftAloneAndSaid) {
  const double t0 = recentHour();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    const QString backup = dir.path() + "/backup.sqlite";
    {
      TimeSeriesStore store(path);
      recordBackUpAndCopyOver(store, path, backup, c.before, t0);
      if (HasFatalFailure()) return;
      const QByteArray copied = readAll(backup);

      store.append(kTick, at(t0 + 1e6));
      EXPECT_FALSE(store.flush(at(t0 + 1e6 + 1)));
      const StoreWriteStatus status = store.writeStatus();
      EXPECT_EQ(status.code, StoreWriteStatus::kOverwritten);
      ASSERT_TRUE(status.error);
      EXPECT_EQ(*status.error,
                QStringLiteral("The history database %1 was overwritten while running; restart "
                               "KIVO Monitor to use it")
                    .arg(path));
      EXPECT_EQ(status.pendingSamples, 0u);
      // Every other way of writing stays out too.
      EXPECT_FALSE(store.record(
          StoredEvent{0, at(t0 + 1e6 + 2), EventKind::system, Severity::info, std::nullopt, "late", {}}));
      store.append(kTick, at(t0 + 1e6 + 3));
      EXPECT_FALSE(store.prune(at(t0 + 1e9)));
      EXPECT_FALSE(store.deleteEvents({EventKind::system}));
      EXPECT_FALSE(store.eraseAll());
      EXPECT_FALSE(store.flush(at(t0 + 1e6 + 4)));
      EXPECT_EQ(readAll(path), copied);
    }
    // After the store is gone: the file is still the copy, and it opens as it was made, with
    // nothing of the old log laid over it.
    EXPECT_EQ(readAll(path), readAll(backup));
    EXPECT_FALSE(QFileInfo(path + "-wal").size() > 0) << "the old log would be laid over the copy";
    // The old log may hold rows no copy has: it is kept, under a name of its own.
    EXPECT_EQ(QFileInfo(path + "-wal.set-aside").size() > 0, c.before != Before::checkpointByAnotherProgram);
    RawDatabase db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM raw WHERE metric = 1"), "100");
  }
}

// The log of an overwritten history is set aside beside it, never over a file set aside before.
TEST(StoreOverwrite, TheLogSetAsideNeverReplacesOneSetAsideBefore) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  const QString backup = dir.path() + "/backup.sqlite";
  const double t0 = recentHour();
  QFile earlier(path + "-wal.set-aside");
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
  earlier.close();
  {
    TimeSeriesStore store(path);
    recordBackUpAndCopyOver(store, path, backup, Before::nothing, t0);
    if (HasFatalFailure()) return;
    store.append(kTick, at(t0 + 1e6));
    EXPECT_FALSE(store.flush(at(t0 + 1e6 + 1)));
    EXPECT_EQ(store.writeStatus().code, StoreWriteStatus::kOverwritten);
  }
  EXPECT_EQ(readAll(path + "-wal.set-aside"), "earlier");
  EXPECT_GT(QFileInfo(path + "-wal.set-aside-2").size(), 0);
}

// Whatever moves the file's time or size without other bytes in it (touch, a copy of the same
// bytes, a reader's checkpoint of what the store wrote) is no overwrite: the store goes on
// writing, and every row is kept.
TEST(StoreOverwrite, AChangedTimeOrSizeAloneIsNoOverwrite) {
  const double t0 = recentHour();
  auto shiftTime = [](const QString& path, int seconds) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[0].tv_sec += seconds;
    times[1].tv_sec += seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
  };
  const struct {
    const char* name;
    std::function<bool(const QString& path, const QString& spare)> change;
    bool grows;
  } cases[] = {
      {"touched: time changed, bytes the same",
       [](const QString& path, const QString&) { return QProcess::execute("touch", {path}) == 0; }, false},
      {"an identical copy put in place with its time kept",
       [&](const QString& path, const QString& spare) {
         return QProcess::execute("cp", {path, spare}) == 0 && shiftTime(spare, -86400) &&
                QProcess::execute("cp", {"-p", spare, path}) == 0;
       },
       false},
      {"time moved back an hour", [&](const QString& path, const QString&) { return shiftTime(path, -3600); },
       false},
      {"time moved forward an hour",
       [&](const QString& path, const QString&) { return shiftTime(path, 3600); }, false},
      {"size grown by an outside reader's checkpoint",
       [](const QString& path, const QString&) {
         return QProcess::execute(outsiderProgram(), {QStringLiteral("query"), path,
                                                      QStringLiteral("PRAGMA wal_checkpoint")}) == 0;
       },
       true},
      {"rows written and checkpointed by another program",
       [](const QString& path, const QString&) {
         const QString outsider = outsiderProgram();
         return QProcess::execute(
                    outsider, {QStringLiteral("query"), path,
                               QStringLiteral("INSERT INTO events(ts, kind, severity, code, payload) "
                                              "VALUES(1, 'system', 0, 'by hand', zeroblob(200000))")}) == 0 &&
                QProcess::execute(
                    outsider, {QStringLiteral("query"), path, QStringLiteral("PRAGMA wal_checkpoint")}) == 0;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    {
      TimeSeriesStore store(path);
      double t = t0;
      for (int i = 0; i < 10; ++i) store.append(kTick, at(t += 1));
      ASSERT_TRUE(store.flush(at(t)));
      const auto before = std::make_pair(QFileInfo(path).size(), modified(path));
      ASSERT_TRUE(c.change(path, dir.path() + "/spare.sqlite"));
      ASSERT_NE(std::make_pair(QFileInfo(path).size(), modified(path)), before) << "nothing changed";
      EXPECT_EQ(QFileInfo(path).size() > before.first, c.grows);
      for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 10; ++i) store.append(kTick, at(t += 1));
        EXPECT_TRUE(store.flush(at(t))) << store.lastError()->toStdString();
      }
      EXPECT_TRUE(store.record(
          StoredEvent{0, at(t + 1), EventKind::system, Severity::info, std::nullopt, "after", {}}));
      EXPECT_FALSE(store.lastError());
      EXPECT_EQ(store.writeStatus().code, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(path + "-wal.set-aside"));
    RawDatabase db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM raw WHERE metric = 1"), "30");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM events WHERE code = 'after'"), "1");
  }
}

// The store's own writes and checkpoints, and other programs only reading the file, are not
// taken for an overwrite.
TEST(StoreOverwrite, OwnCheckpointsAndReadersAreNotAnOverwrite) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  const double t0 = recentHour();
  TimeSeriesStore store(path);
  const qint64 fileAtStart = QFileInfo(path).size();
  // Enough rows for SQLite's own checkpoints to run within the flushes, readers in this process
  // and in another, and an erase, which checkpoints on purpose.
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 20000; ++i) store.append(kTick, at(t0 + round * 20000 + i));
    ASSERT_TRUE(store.flush(at(t0 + (round + 1) * 20000))) << store.lastError()->toStdString();
    RawDatabase reader(path);
    EXPECT_NE(reader.value("SELECT COUNT(*) FROM raw"), "0");
    EXPECT_EQ(QProcess::execute(outsiderProgram(), {QStringLiteral("read"), path}), 0);
  }
  ASSERT_GT(QFileInfo(path).size(), fileAtStart) << "no checkpoint of the store's own ran";
  // Someone with the sqlite3 shell folds the log into the file: the file changes, but only by
  // what this store wrote.
  double t = t0 + 80000;
  for (const char* mode : {"PASSIVE", "TRUNCATE"}) {
    SCOPED_TRACE(mode);
    for (int i = 0; i < 500; ++i) store.append(kTick, at(t += 1));
    ASSERT_TRUE(store.flush(at(t)));
    // By stat: opening and closing the file here would drop the store's locks.
    const auto before = modified(path);
    EXPECT_EQ(QProcess::execute(outsiderProgram(),
                                {QStringLiteral("query"), path,
                                 QStringLiteral("PRAGMA wal_checkpoint(%1)").arg(QLatin1String(mode))}),
              0);
    ASSERT_NE(modified(path), before) << "the checkpoint wrote nothing";
    store.append(kTick, at(t += 1));
    EXPECT_TRUE(store.flush(at(t))) << store.lastError()->toStdString();
  }
  ASSERT_TRUE(store.eraseAll());
  store.append(kTick, at(t0 + 90000));
  ASSERT_TRUE(store.flush(at(t0 + 90001)));
  EXPECT_TRUE(
      store.record(StoredEvent{0, at(t0 + 90002), EventKind::system, Severity::info, std::nullopt, "x", {}}));
  EXPECT_FALSE(store.lastError());
}

// Another instance that held the history while this one's lock file was gone wrote the file, its
// checkpoints included: that is no overwrite. This store gives way while the other records, and
// records again once it is free, also when it saw nothing of the other between two flushes.
TEST(StoreOverwrite, AnotherInstancesCheckpointsWhileItHeldTheHistoryAreNotAnOverwrite) {
  const double t0 = recentHour();
  for (const bool flushWhileHeld : {true, false}) {
    SCOPED_TRACE(flushWhileHeld ? "seen held at a flush" : "held and let go between two flushes");
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    TimeSeriesStore store(path);
    store.append(kTick, at(t0));
    ASSERT_TRUE(store.flush(at(t0 + 1)));
    const qint64 fileBefore = QFileInfo(path).size();
    ASSERT_TRUE(QFile::remove(path + ".lock"));
    double t = t0 + 1;
    {
      TimeSeriesStore other(path);
      // Until the other instance's own checkpoint has written the file.
      for (int round = 0; round < 40 && QFileInfo(path).size() <= fileBefore; ++round) {
        for (int i = 0; i < 20000; ++i) other.append(kTick, at(t += 1));
        ASSERT_TRUE(other.flush(at(t)));
      }
      ASSERT_GT(QFileInfo(path).size(), fileBefore) << "the other instance never checkpointed";
      if (flushWhileHeld) {
        store.append(kTick, at(t + 0.5));
        EXPECT_FALSE(store.flush(at(t + 0.6)));
        ASSERT_TRUE(store.lastError());
        EXPECT_NE(store.writeStatus().code, StoreWriteStatus::kOverwritten)
            << store.lastError()->toStdString();
        EXPECT_TRUE(QFileInfo::exists(path + "-wal") && QFileInfo::exists(path + "-shm"))
            << "the other instance's log was taken away";
        for (int i = 0; i < 10; ++i) other.append(kTick, at(t += 1));
        ASSERT_TRUE(other.flush(at(t)));
      }
    }
    store.append(kTick, at(t += 10));
    EXPECT_TRUE(store.flush(at(t + 1)));
    EXPECT_FALSE(store.lastError()) << store.lastError()->toStdString();
    EXPECT_EQ(store.writeStatus().code, 0);
    RawDatabase db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT max(ts) FROM raw WHERE metric = 1"),
              std::to_string(static_cast<std::int64_t>(t * 1000)));
  }
}
