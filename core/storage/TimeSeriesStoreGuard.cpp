#include "storage/StoreLog.h"
#include "storage/TimeSeriesStoreImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

// The write guard, asked before every write: nobody else wrote the file in place (a backup copied
// over it), and this instance still holds the history's lock, giving way while another one does.

namespace kivo {

namespace StoreDetail {

// The one reading of SQLite's shared-memory index by layout: no interface of SQLite's says how much
// of the log a checkpoint of another connection copied, short of running one. The layout is
// shared by every version on one file; a test holds it to the SQLite this build links.
std::optional<LogState> logState(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
    return std::nullopt;
  // The first region of the index, already mapped by the connection (nothing is created):
  // the header's mxFrame at byte 16, the checkpoint's nBackfill at byte 96, in native order.
  volatile void* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region) return std::nullopt;
  const auto* words = static_cast<const volatile std::uint32_t*>(region);
  return LogState{words[4], words[24]};
}

std::optional<HeaderFields> loggedHeader(sqlite3* handle) {
  SQLiteStatement query(
      handle,
      "SELECT * FROM pragma_page_count(), pragma_freelist_count(), pragma_schema_version(), "
      "pragma_page_size()");
  if (query.step() != SQLITE_ROW) return std::nullopt;
  return HeaderFields{
      static_cast<std::uint32_t>(query.columnInt64(0)), static_cast<std::uint32_t>(query.columnInt64(1)),
      static_cast<std::uint32_t>(query.columnInt64(2)), static_cast<std::uint32_t>(query.columnInt64(3))};
}

CheckpointHold::CheckpointHold(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmLock ||
      !file->pMethods->xShmMap)
    return;
  // Only on an index the connection has mapped: a lock asked without one is not SQLite's to grant.
  volatile void* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region) return;
  // The checkpointer's lock is the index's second lock, as every connection to the log agrees.
  const int rc = file->pMethods->xShmLock(file, 1, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
  if (rc == SQLITE_OK) {
    file_ = file;
  } else {
    busy_ = (rc & 0xff) == SQLITE_BUSY;
  }
}

CheckpointHold::~CheckpointHold() {
  if (file_) file_->pMethods->xShmLock(file_, 1, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
}

std::optional<HeaderBytes> fileHeader(sqlite3* handle) {
  // Through SQLite's own descriptor: closing one of ours would drop its locks.
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || !file->pMethods->xRead)
    return std::nullopt;
  HeaderBytes bytes{};
  if (file->pMethods->xRead(file, bytes.data(), static_cast<int>(bytes.size()), 0) != SQLITE_OK)
    return std::nullopt;
  return bytes;
}

HeaderFields headerFields(const HeaderBytes& bytes) {
  auto word = [&bytes](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
  };
  // The page size is in two bytes; 1 stands for 65536.
  const std::uint32_t pageSize = std::uint32_t{bytes[16]} << 8 | bytes[17];
  return HeaderFields{word(28), word(36), word(40), pageSize == 1 ? 65536u : pageSize};
}

}  // namespace StoreDetail

void TimeSeriesStore::Impl::markWritten() {
  if (!path || overwritten) return;
  struct stat info {};
  if (::stat(nativePath.constData(), &info) != 0) {
    mark.reset();
    return;
  }
  const bool sameFile = mark && mark->device == info.st_dev && mark->inode == info.st_ino;
  // Unmoved since the last mark: the file was not written, and its first bytes need no reading.
  const bool unmoved = sameFile && mark->size == info.st_size &&
                       mark->modified.tv_sec == info.st_mtim.tv_sec &&
                       mark->modified.tv_nsec == info.st_mtim.tv_nsec;
  mark = StoreDetail::FileMark{info.st_dev,
                               info.st_ino,
                               info.st_size,
                               info.st_mtim,
                               StoreDetail::logState(db()),
                               StoreDetail::loggedHeader(db()),
                               unmoved ? mark->onDisk : StoreDetail::fileHeader(db()),
                               sameFile ? mark->ownLog : logIdentity()};
}

// Only a checkpoint copies the log into the file, and this store marks the file after each of
// its own. So when nobody copied any of the log since, the file holds the first bytes it held
// then; after another connection copied all of it, the header everything written gives. Bytes
// that are neither prove a file written in place by someone else (a backup copied over it).
TimeSeriesStore::Impl::Verdict TimeSeriesStore::Impl::overwriteVerdict() {
  const StoreDetail::CheckpointHold hold(db());
  if (!hold.held()) return Verdict::unsure;  // a checkpoint under way: look again at the next write
  const auto header = StoreDetail::fileHeader(db());
  if (!header || !mark->onDisk) return Verdict::unsure;
  // Touched, copied over by the same bytes, stamped late by the file system: the bytes are as left.
  if (*header == *mark->onDisk) return Verdict::ours;
  const auto log = StoreDetail::logState(db());
  if (!log || !mark->log) return Verdict::unsure;
  if (*log == *mark->log) return Verdict::overwritten;
  // Someone reading the history ran a checkpoint (the sqlite3 shell's PRAGMA wal_checkpoint), or
  // wrote into it through SQLite and then did: the header is the one all of the log gives.
  if (log->backfilled == log->frames && mark->header) {
    const StoreDetail::HeaderFields fields = StoreDetail::headerFields(*header);
    if (fields == *mark->header) return Verdict::ours;
    // Read through the log, which then still holds the first page another writer changed.
    const bool writtenElsewhere = log->frames > mark->log->frames;
    return writtenElsewhere && fields == StoreDetail::loggedHeader(db()) ? Verdict::ours
                                                                         : Verdict::overwritten;
  }
  // Part of the log copied: the header is that of some earlier write, which proves nothing.
  return Verdict::unsure;
}

// A backup copied over the running history (cp writes the same file in place) is not seen by
// SQLite: it would write its log over the copy, or fold the log into it at the next checkpoint,
// and either damage it or silently undo it. A changed time or size alone says nothing (touch, a
// copy of the same bytes, a file system stamping times late); the file's own bytes decide.
bool TimeSeriesStore::Impl::stillOurs() {
  if (overwritten) return false;
  if (!path || !mark) return true;
  struct stat info {};
  // Moved away or deleted: the path holds another file, which replaceIfDeleted takes up.
  if (::stat(nativePath.constData(), &info) != 0 || info.st_dev != mark->device || info.st_ino != mark->inode)
    return true;
  if (info.st_size == mark->size && info.st_mtim.tv_sec == mark->modified.tv_sec &&
      info.st_mtim.tv_nsec == mark->modified.tv_nsec)
    return true;
  // With this store's lock file gone, another instance may have held the history and written it,
  // its checkpoints included: when the log moved on, the file was written through SQLite, and
  // keepLock decides (this store writes nothing while the other holds it, and marks the file anew
  // after its first write once it is free).
  if (lock && !lock->isInPlace()) {
    const auto log = StoreDetail::logState(db());
    if (!log || !mark->log || *log != *mark->log) return true;
  }
  switch (overwriteVerdict()) {
    case Verdict::ours:
      markWritten();
      return true;
    case Verdict::unsure:
      return true;
    case Verdict::overwritten:
      break;
  }
  letGoOverwritten();
  return false;
}

namespace {

// Moves a file that may hold rows to a name of its own beside it, never over another file;
// the new name, or empty when it could not be moved.
QByteArray setAside(const QByteArray& file) {
  for (int n = 1; n < 100; ++n) {
    const QByteArray aside = file + ".set-aside" + (n == 1 ? QByteArray() : "-" + QByteArray::number(n));
    if (::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0)
      return aside;
    if (errno == EEXIST) continue;
    // A file system that cannot refuse to replace: look first.
    if (errno != EINVAL && errno != ENOSYS) return {};
    struct stat info {};
    if (::lstat(aside.constData(), &info) == 0) continue;
    return ::rename(file.constData(), aside.constData()) == 0 ? aside : QByteArray();
  }
  return {};
}

}  // namespace

// Stops writing into a file someone else wrote, for good in this run: no statement, no
// checkpoint, not even at close; the connection is closed at once and an in-memory database
// stands in for queries, so that a restart opens the copy as it was made. The log belongs to
// the file as it was, and may hold rows no copy has: it is set aside, not laid over the copy.
void TimeSeriesStore::Impl::letGoOverwritten() {
  overwritten = true;
  sqlite3* handle = db();
  sqlite3_wal_autocheckpoint(handle, 0);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  const QByteArray wal = logName();
  try {
    std::unique_ptr<StoreDetail::InstanceLock> none;
    database = StoreDetail::openDatabase(std::nullopt, none);  // closes the file
  } catch (const StoreError&) {
    // Kept open then, written no more, closed at the end without a checkpoint.
  }
  QByteArray aside;
  struct stat info {};
  if (!wal.isEmpty() && ::stat(wal.constData(), &info) == 0 && info.st_size > 0) aside = setAside(wal);
  const QString message =
      QStringLiteral("The history database %1 was overwritten while running; restart KIVO Monitor to use it")
          .arg(*path);
  {
    std::lock_guard state(stateMutex);
    pendingRaw.clear();
    closedBuckets.clear();
    pendingEvents.clear();
    for (auto& bucket : minuteBuckets) bucket.reset();
    for (auto& bucket : hourBuckets) bucket.reset();
    lastError = message;
    lastErrorCode = StoreWriteStatus::kOverwritten;
    stopped = true;
  }
  if (!aside.isEmpty()) {
    qCWarning(storeLog, "%s. Its write-ahead log, with what was recorded before, was set aside as %s.",
              qUtf8Printable(message), aside.constData());
  } else if (info.st_size > 0) {
    qCWarning(storeLog, "%s. Its write-ahead log %s could not be set aside; move it away before the restart.",
              qUtf8Printable(message), wal.constData());
  } else {
    qCWarning(storeLog, "%s.", qUtf8Printable(message));
  }
}

// A cleaner of temporary folders may delete the lock file under a running store; a second
// instance would then take a new one and record into the same history. The lock is taken again
// while it can be; while another instance holds it, this one writes nothing, and drops what it
// queued for that time: the other instance records it, and two sets of samples would make every
// minute and hour summary wrong.
bool TimeSeriesStore::Impl::keepLock() {
  if (!lock || lock->isInPlace()) return true;
  auto fresh = std::make_unique<StoreDetail::InstanceLock>();
  std::optional<QString> problem = StoreDetail::refusedLinkOnTheWay(*path);
  if (!problem) problem = fresh->acquire(*path);
  if (!problem) {
    lock = std::move(fresh);
    lockProblemSaid = false;
    // Another instance may have recorded while this one had no lock, and quit since.
    dropRecordedElsewhere();
    if (std::exchange(yielded, false)) {
      qCWarning(storeLog, "The history database %s is free again; this instance records into it again.",
                qUtf8Printable(*path));
    } else {
      qCWarning(storeLog,
                "The lock file of the history database %s was deleted or replaced while running; it is "
                "taken again.",
                qUtf8Printable(*path));
    }
    return true;
  }
  if (fresh->heldElsewhere()) {
    {
      std::lock_guard state(stateMutex);
      dropQueuedLocked();
      pendingEvents.clear();
    }
    if (!std::exchange(yielded, true)) {
      qCWarning(storeLog,
                "The lock file of the history database %s was deleted while running, and another running "
                "instance now records into it; this one stops writing to it.",
                qUtf8Printable(*path));
    }
    setError(QStringLiteral("another running instance now records into the history database %1 (its lock "
                            "file was deleted while this one ran); this one writes nothing to it")
                 .arg(*path));
    return false;
  }
  // Nobody else holds it, and a second instance meets the same obstacle: keep recording.
  if (!std::exchange(lockProblemSaid, true)) {
    qCWarning(storeLog, "The lock file of the history database was deleted and cannot be taken again: %s",
              qUtf8Printable(*problem));
  }
  return true;
}

void TimeSeriesStore::Impl::dropQueuedLocked() {
  dropped += pendingRaw.size();
  pendingRaw.clear();
  closedBuckets.clear();
  for (auto& bucket : minuteBuckets) bucket.reset();
  for (auto& bucket : hourBuckets) bucket.reset();
}

// Samples of a time the other instance recorded stay out: written too, every minute and hour
// summary would count that time twice. The newest row of each metric in the file tells how far
// the other instance came; the summaries still to be written are gathered again from what stays.
void TimeSeriesStore::Impl::dropRecordedElsewhere() {
  std::array<std::optional<std::int64_t>, kMetricCount> newest;
  {
    SQLiteStatement latest(db(), "SELECT max(ts) FROM raw WHERE metric=?");
    for (MetricID metric : Metric::allCases()) {
      latest.bind(1, static_cast<std::int64_t>(Metric::rawValue(metric)));
      if (latest.step() == SQLITE_ROW && !latest.columnIsNull(0))
        newest[static_cast<std::size_t>(Metric::index(metric))] = latest.columnInt64(0);
      latest.reset();
    }
  }
  std::lock_guard state(stateMutex);
  auto recorded = [&newest](const PendingRaw& row) {
    const auto metric = Metric::fromRawValue(row.metric);
    if (!metric) return false;
    const auto& last = newest[static_cast<std::size_t>(Metric::index(*metric))];
    return last && row.ms <= *last;
  };
  const auto kept = std::remove_if(pendingRaw.begin(), pendingRaw.end(), recorded);
  const auto gone = static_cast<std::size_t>(pendingRaw.end() - kept);
  if (gone == 0) return;
  pendingRaw.erase(kept, pendingRaw.end());
  dropped += gone;
  closedBuckets.clear();
  for (auto& open : minuteBuckets) StoreDetail::takeSamples(open);
  for (auto& open : hourBuckets) StoreDetail::takeSamples(open);
  for (const PendingRaw& row : pendingRaw) {
    const auto metric = Metric::fromRawValue(row.metric);
    if (!metric) continue;
    const double t = static_cast<double>(row.ms) / 1000.0;
    rollUp(minuteBuckets, StoreTier::minute, *metric,
           StoreDetail::periodStart(t, StoreDetail::kMinuteSeconds), row.value);
    rollUp(hourBuckets, StoreTier::hour, *metric, StoreDetail::periodStart(t, StoreDetail::kHourSeconds),
           row.value);
  }
}

}  // namespace kivo
