/*
 * Sets up the store's private state and answers its settings and status getters. The constructor
 * turns the path into a native name and a parent folder, and uses a bounded probe to check that
 * the folder answers before it opens the database. It then reads when the history began, marks the
 * file as written and reserves the write buffers. The getters and setters each hold stateMutex
 * only briefly, so they never wait on the connection. folderAnswers caches a good answer under
 * probeMutex but does the asking outside it.
 */
#include "storage/TimeSeriesStore.h"

#include "storage/TimeSeriesStoreImpl.h"

#include <QFile>

// The store's construction and its settings; opening, writing, pruning and queries live
// in TimeSeriesStoreOpen.cpp, TimeSeriesStoreWrite.cpp, TimeSeriesStorePrune.cpp and
// TimeSeriesStoreQuery.cpp.

namespace kivo {

TimeSeriesStore::TimeSeriesStore(const std::optional<QString>& path, const RetentionPolicy& retention)
    : d(std::make_unique<Impl>()) {
  // An empty path counts as an absent one: d->path stays unset, and the store runs in memory
  // without a folder probe.
  if (path && !path->isEmpty()) {
    d->path = *path;
    d->nativePath = QFile::encodeName(*path);
  }
  d->retention = retention;
  if (d->path) {
    // The folder is everything before the last slash, so "/var/h.db" gives "/var", "/h.db" gives
    // "/" and "h.db" gives ".".
    const auto slash = d->nativePath.lastIndexOf('/');
    d->folder = slash < 0    ? std::string(".")
                : slash == 0 ? std::string("/")
                             : d->nativePath.left(slash).toStdString();
    d->folderProbe = std::make_shared<BoundedSpaceReader>();
    if (!d->folderAnswers()) throw StoreError::folderNotAnswering(*d->lastError);
  }
  d->database = StoreDetail::openDatabase(d->path, d->lock);
  // This is seconds since 1970 with a millisecond fraction, and it becomes the beginning when the
  // file holds no row yet.
  d->loadBegan(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
  d->markWritten();
  d->pendingRaw.reserve(1024);
  d->writingRaw.reserve(1024);
  d->writingSummaries.reserve(2 * kMetricCount);
}

TimeSeriesStore::~TimeSeriesStore() {
  // Closing writes (the log's last checkpoint) and unlinks: on a folder that does not answer it
  // would never return. The process's end releases both.
  if (d->folderProbe && !d->folderAnswers()) {
    static std::mutex mutex;
    // The vector is made with new and never freed, so the Impl objects it holds are never
    // destroyed, not even when statics are torn down.
    static auto& lettingGo = *new std::vector<std::unique_ptr<Impl>>;
    std::lock_guard guard(mutex);
    lettingGo.push_back(std::move(d));
  }
}

bool TimeSeriesStore::Impl::folderAnswers() {
  std::shared_ptr<BoundedSpaceReader> probe;
  {
    std::lock_guard guard(probeMutex);
    if (!folderProbe) return true;
    // A good answer younger than kFolderAnswerHeld is reused without asking again.
    if (folderAnsweredAt && std::chrono::steady_clock::now() - *folderAnsweredAt < kFolderAnswerHeld)
      return true;
    // The probe is copied so the read below runs without probeMutex held; askFolderWith may
    // replace the probe in the meantime.
    probe = folderProbe;
  }
  // A folder that answers with a failure (gone, refused) answers: SQLite says what is wrong.
  if (probe->readAll({folder}, kFolderBudget).front().answered) {
    std::lock_guard guard(probeMutex);
    folderAnsweredAt = std::chrono::steady_clock::now();
    return true;
  }
  {
    std::lock_guard guard(probeMutex);
    folderAnsweredAt.reset();
  }
  setError(QStringLiteral("the history's folder %1 is not answering")
               .arg(QFile::decodeName(QByteArray::fromStdString(folder))),
           StoreWriteStatus::kNotAnswering);
  return false;
}

void TimeSeriesStore::askFolderWith(
    std::function<std::optional<FileSystemSpace>(const std::string&)> reader) {
  std::lock_guard guard(d->probeMutex);
  // A store without a probe (in memory) never gets one, and clearing folderAnsweredAt makes the
  // next statement ask the new reader.
  if (!d->folderProbe) return;
  d->folderProbe = std::make_shared<BoundedSpaceReader>(std::move(reader));
  d->folderAnsweredAt.reset();
}

std::optional<QString> TimeSeriesStore::path() const {
  return d->path;
}

RetentionPolicy TimeSeriesStore::retention() const {
  return d->currentRetention();
}

void TimeSeriesStore::setRetention(const RetentionPolicy& retention) {
  std::lock_guard state(d->stateMutex);
  d->retention = retention;
  d->retentionChanged = true;
}

double TimeSeriesStore::rawInterval() const {
  std::lock_guard state(d->stateMutex);
  return d->rawInterval;
}

void TimeSeriesStore::setRawInterval(double seconds) {
  std::lock_guard state(d->stateMutex);
  d->rawInterval = seconds;
}

std::optional<QString> TimeSeriesStore::lastError() const {
  std::lock_guard state(d->stateMutex);
  return d->lastError;
}

StoreWriteStatus TimeSeriesStore::writeStatus() const {
  std::lock_guard state(d->stateMutex);
  // All four values are read under one lock, so they describe the same moment.
  return {d->lastError, d->lastErrorCode, d->pendingRaw.size(), d->dropped};
}

std::uint64_t TimeSeriesStore::droppedRows() const {
  std::lock_guard state(d->stateMutex);
  return d->dropped;
}

void TimeSeriesStore::countDropped(std::uint64_t rows) {
  std::lock_guard state(d->stateMutex);
  d->dropped += rows;
}

}  // namespace kivo
