#include "StoreTestSupport.h"

#include "storage/TimeSeriesStoreImpl.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace kivo;
using namespace kivo::test;

namespace {

// A connection in write-ahead mode, as the store opens its file.
struct Connection {
  sqlite3* handle = nullptr;
  explicit Connection(const QString& path) {
    sqlite3_open(QFile::encodeName(path).constData(), &handle);
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(handle, 0);
  }
  ~Connection() { sqlite3_close(handle); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int exec(const char* sql) const { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }
};

}  // namespace

// The log's state is read from SQLite's shared-memory index, whose layout this build's SQLite
// must share: what it reads is what SQLite's own checkpoint counts (frames in the log, frames
// copied), with nothing copied, all of it, and part of it while a reader holds an older snapshot.
TEST(StoreLogIndex, ReadsTheFramesAndCopiedFramesSQLiteCounts) {
  enum class Copy { none, all, partly };
  const struct {
    const char* name;
    Copy copy;
  } cases[] = {{"nothing copied", Copy::none}, {"all copied", Copy::all}, {"part copied", Copy::partly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.path() + "/index.sqlite";
    Connection writer(path);
    ASSERT_EQ(writer.exec("CREATE TABLE t(v); INSERT INTO t VALUES(randomblob(9000))"), SQLITE_OK);
    Connection reader(path);
    if (c.copy == Copy::partly) {
      ASSERT_EQ(reader.exec("BEGIN; SELECT count(*) FROM t"), SQLITE_OK);
    }
    for (int i = 0; i < 5; ++i) ASSERT_EQ(writer.exec("INSERT INTO t VALUES(randomblob(9000))"), SQLITE_OK);
    int frames = -1;
    int copied = -1;
    if (c.copy == Copy::none) {
      // Read before the checkpoint that counts them.
      const auto state = StoreDetail::logState(writer.handle);
      ASSERT_TRUE(state);
      ASSERT_EQ(sqlite3_wal_checkpoint_v2(writer.handle, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied),
                SQLITE_OK);
      EXPECT_EQ(state->frames, static_cast<std::uint32_t>(frames));
      EXPECT_EQ(state->backfilled, 0u);
      continue;
    }
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(writer.handle, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied),
              SQLITE_OK);
    ASSERT_GT(frames, 5);
    if (c.copy == Copy::partly) {
      ASSERT_LT(copied, frames);
      ASSERT_GT(copied, 0);
    } else {
      ASSERT_EQ(copied, frames);
    }
    const auto state = StoreDetail::logState(writer.handle);
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, (StoreDetail::LogState{static_cast<std::uint32_t>(frames),
                                             static_cast<std::uint32_t>(copied)}));
    if (c.copy == Copy::partly) reader.exec("COMMIT");
  }
}

// Holding the checkpoint lock keeps every other connection's checkpoint out, and is not had while
// another connection holds it.
TEST(StoreLogIndex, TheCheckpointHoldKeepsCheckpointsOut) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/index.sqlite";
  Connection store(path);
  ASSERT_EQ(store.exec("CREATE TABLE t(v); INSERT INTO t VALUES(1)"), SQLITE_OK);
  Connection other(path);
  ASSERT_EQ(other.exec("SELECT count(*) FROM t"), SQLITE_OK);
  {
    const StoreDetail::CheckpointHold hold(store.handle);
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other.handle, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr),
              SQLITE_BUSY);
    const StoreDetail::CheckpointHold second(other.handle);
    EXPECT_FALSE(second.held());
  }
  EXPECT_EQ(sqlite3_wal_checkpoint_v2(other.handle, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr),
            SQLITE_OK);
  const StoreDetail::CheckpointHold after(other.handle);
  EXPECT_TRUE(after.held());
}
