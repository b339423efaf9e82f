#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

}  // namespace

// A backup copied over the running history, whether or not a checkpoint folded the log into the
// file before: the store notices before its next write, writes nothing more into the file (no
// rows, no events, no checkpoint, not even at close), says so, and the next start finds the copy
// whole, with its rows and nothing of the running store's log laid over it.
TEST(StoreOverwrite, ABackupCopiedOverTheRunningHistoryIsLeftAloneAndSaid) {
  enum class Before { nothing, checkpointByAnotherProgram };
  const struct {
    const char* name;
    Before before;
  } cases[] = {{"no checkpoint", Before::nothing},
               {"checkpoint by another program", Before::checkpointByAnotherProgram}};
  const double t0 = recentHour();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    const QString backup = dir.path() + "/backup.sqlite";
    TimeSeriesStore store(path);
    for (int i = 0; i < 100; ++i) store.append(kTick, at(t0 + i));
    ASSERT_TRUE(store.flush(at(t0 + 100)));
    ASSERT_TRUE(backUp(path, backup));
    // Recording goes on after the backup, enough for the file to grow.
    for (int i = 100; i < 3000; ++i) store.append(kTick, at(t0 + i));
    ASSERT_TRUE(store.flush(at(t0 + 3000)));
    if (c.before == Before::checkpointByAnotherProgram) {
      RawDatabase other(path);
      ASSERT_EQ(other.exec("PRAGMA wal_checkpoint(TRUNCATE)"), "");
    }
    ASSERT_TRUE(copyOver(backup, path));
    const QByteArray copied = readAll(backup);

    store.append(kTick, at(t0 + 3001));
    EXPECT_FALSE(store.flush(at(t0 + 3002)));
    const StoreWriteStatus status = store.writeStatus();
    EXPECT_EQ(status.code, StoreWriteStatus::kOverwritten);
    ASSERT_TRUE(status.error);
    EXPECT_EQ(*status.error, QStringLiteral("The history database %1 was overwritten while running; restart "
                                            "KIVO Monitor to use it")
                                 .arg(path));
    EXPECT_EQ(status.pendingSamples, 0u);
    // Every other way of writing stays out too.
    EXPECT_FALSE(store.record(
        StoredEvent{0, at(t0 + 3003), EventKind::system, Severity::info, std::nullopt, "late", {}}));
    store.append(kTick, at(t0 + 3004));
    EXPECT_FALSE(store.prune(at(t0 + 1e9)));
    EXPECT_FALSE(store.deleteEvents({EventKind::system}));
    EXPECT_FALSE(store.eraseAll());
    EXPECT_FALSE(store.flush(at(t0 + 3005)));
    EXPECT_EQ(readAll(path), copied);
  }
  // After the store is gone: the file is still the copy, and it opens as it was made.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/telemetry.sqlite";
    const QString backup = dir.path() + "/backup.sqlite";
    {
      TimeSeriesStore store(path);
      for (int i = 0; i < 100; ++i) store.append(kTick, at(t0 + i));
      ASSERT_TRUE(store.flush(at(t0 + 100)));
      ASSERT_TRUE(backUp(path, backup));
      for (int i = 100; i < 3000; ++i) store.append(kTick, at(t0 + i));
      ASSERT_TRUE(store.flush(at(t0 + 3000)));
      if (c.before == Before::checkpointByAnotherProgram) {
        RawDatabase other(path);
        ASSERT_EQ(other.exec("PRAGMA wal_checkpoint(TRUNCATE)"), "");
      }
      ASSERT_TRUE(copyOver(backup, path));
      store.append(kTick, at(t0 + 3001));
      EXPECT_FALSE(store.flush(at(t0 + 3002)));
    }
    EXPECT_EQ(readAll(path), readAll(backup));
    EXPECT_FALSE(QFileInfo(path + "-wal").size() > 0) << "the old log would be laid over the copy";
    RawDatabase db(path);
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM raw WHERE metric = 1"), "100");
  }
}

// The store's own writes and checkpoints, and other programs only reading the file, are not
// taken for an overwrite.
TEST(StoreOverwrite, OwnCheckpointsAndReadersAreNotAnOverwrite) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/telemetry.sqlite";
  const double t0 = recentHour();
  TimeSeriesStore store(path);
  // Enough rows for SQLite's own checkpoints to run within the flushes, and an erase, which
  // checkpoints on purpose.
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 20000; ++i) store.append(kTick, at(t0 + round * 20000 + i));
    ASSERT_TRUE(store.flush(at(t0 + (round + 1) * 20000))) << store.lastError()->toStdString();
    RawDatabase reader(path);
    EXPECT_NE(reader.value("SELECT COUNT(*) FROM raw"), "0");
  }
  ASSERT_TRUE(store.eraseAll());
  store.append(kTick, at(t0 + 90000));
  ASSERT_TRUE(store.flush(at(t0 + 90001)));
  EXPECT_TRUE(
      store.record(StoredEvent{0, at(t0 + 90002), EventKind::system, Severity::info, std::nullopt, "x", {}}));
  EXPECT_FALSE(store.lastError());
}
