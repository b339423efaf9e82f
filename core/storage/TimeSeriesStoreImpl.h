#pragma once

// The parts of TimeSeriesStore shared by its source files: the queue's records, the
// open database, the instance lock and the private state. Not for use outside the store.

#include "platform/FileSystemSpace.h"
#include "storage/SQLiteConnection.h"
#include "storage/StoreRollup.h"
#include "storage/TimeSeriesStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kivo {

namespace StoreDetail {

inline constexpr double kPruneInterval = 3600;
// How long a statement waits for another connection's write lock; the sampling loop's flush
// does not wait at all.
inline constexpr int kBusyTimeoutMs = 2000;

// A double as a 64-bit statement parameter: truncated toward zero, clamped to the
// integer range; NaN gives 0.
inline std::int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  constexpr double limit = 9.2233720368547748e18;  // 2^63
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Halves away from zero, clamped like truncated().
inline std::int64_t rounded(double value) {
  return truncated(std::round(value));
}

// The latest time a stored row can hold, in seconds since 1970: a day past the later of `now` and
// the wall clock, so that a clock set back a while ago leaves its rows in, and a row dated years
// ahead by another program stays out. The earliest is 1970 itself.
inline double latestRecordable(double now) {
  const double clock = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  return (std::isfinite(now) ? std::max(now, clock) : clock) + 86400;
}

struct PendingRaw {
  int metric;
  std::int64_t ms;
  double value;
};

struct ClosedBucket {
  StoreTier tier;
  MetricID metric;
  Bucket bucket;
};

// Whether the latest failure on the handle is a full disk: SQLite says "disk I/O error" when
// the shared-memory file cannot grow for want of space.
inline bool isDiskFull(sqlite3* handle) {
  const int code = sqlite3_errcode(handle) & 0xff;
  return code == SQLITE_FULL ||
         ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && sqlite3_system_errno(handle) == ENOSPC);
}

// The log's frames and how many of them are copied into the database file, as SQLite's
// shared-memory index says; absent without one (no log, an in-memory database).
struct LogState {
  std::uint32_t frames = 0;
  std::uint32_t backfilled = 0;
  bool operator==(const LogState&) const = default;
};
std::optional<LogState> logState(sqlite3* handle);

// Holds the log's checkpoint lock for as long as it lives, when no other connection runs a
// checkpoint: only then do the file's bytes and the log's state tell one story.
class CheckpointHold {
 public:
  explicit CheckpointHold(sqlite3* handle);
  ~CheckpointHold();
  CheckpointHold(const CheckpointHold&) = delete;
  CheckpointHold& operator=(const CheckpointHold&) = delete;
  // False while another connection is copying the log into the file.
  bool held() const { return file_ != nullptr || !busy_; }

 private:
  sqlite3_file* file_ = nullptr;
  bool busy_ = false;
};

// The fields of the database's first page that a checkpoint of everything written so far puts
// in the file's header, as the connection reads them.
struct HeaderFields {
  std::uint32_t pages = 0;
  std::uint32_t freePages = 0;
  std::uint32_t schema = 0;
  std::uint32_t pageSize = 0;
  bool operator==(const HeaderFields&) const = default;
};
// The first bytes of the database file, as the file holds them.
using HeaderBytes = std::array<unsigned char, 100>;
// As the connection sees the database (its log included), or as the file's own first bytes say.
std::optional<HeaderFields> loggedHeader(sqlite3* handle);
std::optional<HeaderBytes> fileHeader(sqlite3* handle);
HeaderFields headerFields(const HeaderBytes& bytes);

// What the store's own last write left of the database file, to notice that someone else wrote
// it in place (a backup copied over it): its identity, its size and modification time (only to
// look closer when they moved), the log's state, the header a checkpoint would write and the
// header the file held.
struct FileMark {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::optional<LogState> log;
  std::optional<HeaderFields> header;
  std::optional<HeaderBytes> onDisk;
  // The log this connection writes, as found when it first marked the file.
  std::optional<std::pair<dev_t, ino_t>> ownLog;
};

// An advisory lock beside the database, held as long as the store is open, so that a
// second running instance cannot write into the same history unnoticed.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Empty on success, else the reason.
  std::optional<QString> acquire(const QString& databasePath);
  // After a failed acquire: another running instance holds the lock.
  bool heldElsewhere() const { return heldElsewhere_; }
  // Whether the lock file held is still the one at its path: deleting the data folder
  // takes it along.
  bool isInPlace() const;
  // Leaves no lock file behind a database that was refused.
  void abandon();

 private:
  int fd_ = -1;
  bool created_ = false;
  bool heldElsewhere_ = false;
  QByteArray lockPath_;
};

// The open connection and the statements of the hot paths, kept prepared; the
// statements are declared after the connection so they are finalised before it closes.
struct Database {
  std::unique_ptr<SQLiteConnection> connection;
  bool newFile = false;  // the file did not exist before this open
  SQLiteStatement insertRaw;
  SQLiteStatement mergeMinute;
  SQLiteStatement mergeHour;
  SQLiteStatement insertEvent;
  SQLiteStatement seriesRaw;
  SQLiteStatement seriesMinute;
  SQLiteStatement seriesHour;
};

// Opens (creating when missing) and checks the database at path, or an in-memory one.
// `lock` is the instance lock to keep, if any; a new one is taken when it is missing or
// no longer in place and, on success, handed back through it.
std::unique_ptr<Database> openDatabase(const std::optional<QString>& path,
                                       std::unique_ptr<InstanceLock>& lock);

// Where SQLite keeps the database at path: past a link, also one whose target is still to be
// made. Its log, shared-memory and lock files sit beside it.
QByteArray workingPath(const QString& path);

// Why the history at path must not be reached through a link on the way to it, its log,
// shared-memory or lock file; absent when it may.
std::optional<QString> refusedLinkOnTheWay(const QString& path);

}  // namespace StoreDetail

struct TimeSeriesStore::Impl {
  using Bucket = StoreDetail::Bucket;
  using PendingRaw = StoreDetail::PendingRaw;
  using ClosedBucket = StoreDetail::ClosedBucket;

  std::optional<QString> path;
  QByteArray nativePath;  // path, encoded for the file system

  // What the sampling loop touches: the queue, the settings and the last failure, under
  // a lock held only for moments, so that a tick never waits on SQLite.
  mutable std::mutex stateMutex;
  RetentionPolicy retention;
  bool retentionChanged = false;
  double rawInterval = 2;
  std::vector<PendingRaw> pendingRaw;
  std::array<std::optional<Bucket>, kMetricCount> minuteBuckets;  // by Metric::index
  std::array<std::optional<Bucket>, kMetricCount> hourBuckets;
  std::vector<ClosedBucket> closedBuckets;
  std::vector<StoredEvent> pendingEvents;  // oldest first
  std::optional<QString> lastError;
  int lastErrorCode = 0;  // primary result code of lastError
  std::uint64_t dropped = 0;
  bool stopped = false;  // the file was overwritten while running: nothing is queued any more

  // The connection and what only the writer touches. Taken before stateMutex, never
  // while holding it.
  std::mutex connectionMutex;
  std::unique_ptr<StoreDetail::InstanceLock> lock;  // declared first: released after the connection closes
  std::unique_ptr<StoreDetail::Database> database;
  double lastPrune = 0;

  // The history's folder is asked whether it answers before any statement: on a mount that
  // stopped answering, SQLite's calls would hold the calling thread in the kernel for good, and
  // with it the process past its quit. An answer holds for a moment, so a burst of queries asks
  // once. Absent for an in-memory database.
  static constexpr std::chrono::milliseconds kFolderBudget{250};
  static constexpr std::chrono::milliseconds kFolderAnswerHeld{1000};
  std::mutex probeMutex;
  std::shared_ptr<BoundedSpaceReader> folderProbe;
  std::string folder;
  std::optional<std::chrono::steady_clock::time_point> folderAnsweredAt;
  // False, with the error said, when the folder did not answer in time; neither lock is held.
  bool folderAnswers();
  // When this history began, seconds since 1970 in whole minutes (kept in the file's user_version):
  // stamped when the file holds no row yet, and moved back by any earlier sample or event this
  // store writes (a clock set back, samples kept while the file could not open), so rows dated
  // before it were not written by the monitor. Absent for a history from before it was kept:
  // nothing but 1970 bounds that one.
  std::optional<double> began;
  bool yielded = false;  // another instance took the history: nothing is written meanwhile
  bool lockProblemSaid = false;
  std::optional<StoreDetail::FileMark> mark;  // after this store's last write
  bool overwritten = false;                   // someone else wrote the file in place: nothing more is written
  // The rows of the flush under way, taken from the queue; their buffers are kept.
  std::vector<PendingRaw> writingRaw;
  std::vector<ClosedBucket> writingSummaries;  // closed and still-open periods

  sqlite3* db() const { return database->connection->handle(); }
  SQLiteConnection& connection() const { return *database->connection; }

  RetentionPolicy currentRetention() const {
    std::lock_guard state(stateMutex);
    return retention;
  }

  void setError(QString message, int code = SQLITE_ERROR) {
    std::lock_guard state(stateMutex);
    lastError = std::move(message);
    lastErrorCode = code;
  }

  void failSql(const char* what) {
    if (StoreDetail::isDiskFull(db())) {
      setError(QStringLiteral("%1: the disk is full").arg(QLatin1String(what)), SQLITE_FULL);
      return;
    }
    setError(QStringLiteral("%1: %2").arg(QLatin1String(what), connection().errorMessage()),
             sqlite3_errcode(db()) & 0xff);
  }

  void rollback() {
    if (connection().inTransaction()) connection().exec("ROLLBACK");
  }

  void appendLocked(std::span<const MetricValue> values, double t);
  void rollUp(std::array<std::optional<Bucket>, kMetricCount>& buckets, StoreTier tier, MetricID metric,
              double start, double value);
  bool takeQueued();
  void restoreQueued();
  bool writeQueued();
  bool replaceIfDeleted();
  // Where SQLite keeps this connection's log, and whether a file there is that log.
  QByteArray logName() const;
  std::optional<std::pair<dev_t, ino_t>> logIdentity() const;
  // Whether this store still holds the history's lock file, taking it again when it was deleted
  // or replaced; false, with the queue dropped, while another instance holds it.
  bool keepLock();
  // Whether the file is still as this store's last write left it; once it is not, the store
  // lets go of it for good (see overwrittenWhileRunning) and false from then on.
  bool stillOurs();
  void markWritten();
  // Whether the file's bytes prove that someone else wrote it since this store's last write.
  enum class Verdict { ours, unsure, overwritten };
  Verdict overwriteVerdict();
  void letGoOverwritten();
  // Every write first: the file is still ours and this instance still holds the history.
  bool mayWrite() { return stillOurs() && keepLock(); }
  // Marks the file as this store's write left it when the write is over, however it ended.
  struct WriteMark {
    Impl& store;
    ~WriteMark() { store.markWritten(); }
  };
  // Drops what is queued and counts its samples among the dropped rows; under stateMutex.
  void dropQueuedLocked();
  // After the lock was taken again: queued samples of a time another instance has recorded.
  void dropRecordedElsewhere();
  bool flushLocked(double now);
  bool pruneLocked(double now);
  std::vector<std::int64_t> metricsIn(const char* nextMetricSql);
  // Reads when the history began, after each open; a history without any row begins at `now`.
  void loadBegan(double now);
  // Stamps the history as begun at `t` (floored to the minute); false when the file did not take it.
  bool stampBegan(double t);
  // Moves the beginning back to `t` when this store writes something older; false, with the
  // beginning left where the file has it, when the stamp failed.
  bool beganNoLaterThan(double t) {
    if (!began || !(t < *began)) return true;
    const std::optional<double> before = began;
    if (stampBegan(t)) return true;
    began = before;
    return false;
  }
  // The earliest time a stored row of this tier may hold: when the history began, down to the
  // start of the tier's period (a summary is dated by its period); 0 when not known.
  double usableFrom(StoreTier tier) const;
  // Seconds since 1970 of the oldest usable sample, of one metric or of any; `now` as for
  // latestRecordable.
  std::optional<double> earliestSample(double now, std::optional<MetricID> metric = std::nullopt);
  void dropOldest();
  // Inserts one event; absent when it failed, with `busy` set (and no error kept) when only
  // another holder of the write lock stood in the way.
  std::optional<std::int64_t> insertEventLocked(const StoredEvent& event, bool& busy);
  // Writes the events recordUnlessBusy queued; false when some still wait for the database.
  bool writePendingEventsLocked();
  // Puts events back in front of those queued meanwhile; queues one after them. Both under
  // stateMutex, bounded by kMaxPendingEvents.
  void requeueEvents(std::vector<StoredEvent>& events);
  void queueEvent(const StoredEvent& event);
  void dropOldestEvents();
};

}  // namespace kivo
