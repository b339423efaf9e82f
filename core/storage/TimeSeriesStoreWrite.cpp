#include "storage/StoreTime.h"
#include "storage/TimeSeriesStoreImpl.h"

#include <QJsonDocument>
#include <QJsonObject>

// The write path: one tick's values queued and rolled into the open minute and hour
// summaries, the flush that writes them in one transaction, and events recorded or deleted.

namespace kivo {

using namespace StoreDetail;

void TimeSeriesStore::Impl::rollUp(std::array<std::optional<Bucket>, kMetricCount>& buckets, StoreTier tier,
                                   MetricID metric, double start, double value) {
  std::optional<Bucket>& open = buckets[static_cast<std::size_t>(Metric::index(metric))];
  // What a period left behind gathered since the last flush is written at the next flush.
  if (const auto closed = StoreDetail::rollUp(open, start, value))
    closedBuckets.push_back({tier, metric, *closed});
}

void TimeSeriesStore::Impl::appendLocked(std::span<const MetricValue> values, double t) {
  if (values.empty() || !std::isfinite(t) || stopped) return;
  const std::int64_t ms = rounded(t * 1000.0);
  const double minuteStart = periodStart(t, kMinuteSeconds);
  const double hourStart = periodStart(t, kHourSeconds);
  for (const MetricValue& value : values) {
    if (!std::isfinite(value.value)) continue;
    pendingRaw.push_back({Metric::rawValue(value.metric), ms, value.value});
    rollUp(minuteBuckets, StoreTier::minute, value.metric, minuteStart, value.value);
    rollUp(hourBuckets, StoreTier::hour, value.metric, hourStart, value.value);
  }
  dropOldest();
}

void TimeSeriesStore::Impl::dropOldest() {
  if (pendingRaw.size() > kMaxPendingRaw) {
    const std::size_t excess = pendingRaw.size() - kMaxPendingRaw;
    pendingRaw.erase(pendingRaw.begin(), pendingRaw.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped += excess;
  }
  if (closedBuckets.size() > kMaxPendingSummaries) {
    const std::size_t excess = closedBuckets.size() - kMaxPendingSummaries;
    closedBuckets.erase(closedBuckets.begin(), closedBuckets.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped += excess;
  }
}

// Moves the queue into the writer's buffers (the open periods' samples so far, too,
// leaving those periods open and empty). False when there is nothing to write.
bool TimeSeriesStore::Impl::takeQueued() {
  std::lock_guard state(stateMutex);
  std::swap(writingRaw, pendingRaw);
  std::swap(writingSummaries, closedBuckets);
  for (StoreTier tier : {StoreTier::minute, StoreTier::hour}) {
    auto& open = tier == StoreTier::minute ? minuteBuckets : hourBuckets;
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (const auto taken = takeSamples(open[i]))
        writingSummaries.push_back({tier, Metric::allCases()[i], *taken});
    }
  }
  return !writingRaw.empty() || !writingSummaries.empty();
}

// Puts what a failed flush took back in front of what was appended meanwhile.
void TimeSeriesStore::Impl::restoreQueued() {
  std::lock_guard state(stateMutex);
  writingRaw.insert(writingRaw.end(), pendingRaw.begin(), pendingRaw.end());
  std::swap(writingRaw, pendingRaw);
  writingRaw.clear();

  std::size_t kept = 0;
  for (const ClosedBucket& taken : writingSummaries) {
    auto& open = taken.tier == StoreTier::minute ? minuteBuckets : hourBuckets;
    std::optional<Bucket>& current = open[static_cast<std::size_t>(Metric::index(taken.metric))];
    // A period still open takes its samples back; those of a closed one stay queued.
    if (!putBack(current, taken.bucket)) writingSummaries[kept++] = taken;
  }
  writingSummaries.resize(kept);
  writingSummaries.insert(writingSummaries.end(), closedBuckets.begin(), closedBuckets.end());
  std::swap(writingSummaries, closedBuckets);
  writingSummaries.clear();
  dropOldest();
}

bool TimeSeriesStore::Impl::writeQueued() {
  if (connection().exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    failSql("cannot begin writing history");
    return false;
  }

  // The beginning a stamp below moves back goes with a rollback: the file keeps it only with the rows.
  const std::optional<double> beganBefore = began;
  auto abort = [this, &beganBefore](const char* what) {
    failSql(what);
    rollback();
    began = beganBefore;
    return false;
  };

  {
    SQLiteStatement& insertRaw = database->insertRaw;
    StatementReset guard(insertRaw);
    for (const PendingRaw& row : writingRaw) {
      insertRaw.bind(1, static_cast<std::int64_t>(row.metric));
      insertRaw.bind(2, row.ms);
      insertRaw.bind(3, row.value);
      if (insertRaw.step() != SQLITE_DONE) return abort("cannot write raw samples");
      insertRaw.reset();
    }
  }

  for (StoreTier tier : {StoreTier::minute, StoreTier::hour}) {
    SQLiteStatement& statement = tier == StoreTier::minute ? database->mergeMinute : database->mergeHour;
    StatementReset guard(statement);
    for (const ClosedBucket& summary : writingSummaries) {
      if (summary.tier != tier || summary.bucket.count <= 0) continue;
      const Bucket& bucket = summary.bucket;
      statement.bind(1, static_cast<std::int64_t>(Metric::rawValue(summary.metric)));
      statement.bind(2, truncated(bucket.start));
      statement.bind(3, bucket.min);
      statement.bind(4, bucket.max);
      statement.bind(5, bucket.mean());
      statement.bind(6, bucket.count);
      const int rc = statement.step();
      statement.reset();
      if (rc != SQLITE_DONE) return abort("cannot write summaries");
    }
  }

  // A sample older than the history's beginning (the clock was set back) moves it back with it.
  if (began) {
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const PendingRaw& row : writingRaw) earliest = std::min(earliest, row.ms);
    if (!writingRaw.empty() && !beganNoLaterThan(static_cast<double>(earliest) / 1000.0))
      return abort("cannot write history");
  }

  if (connection().exec("COMMIT") != SQLITE_OK) return abort("cannot commit history");
  writingRaw.clear();
  writingSummaries.clear();
  return true;
}

bool TimeSeriesStore::Impl::flushLocked(double now) {
  if (!stillOurs() || !replaceIfDeleted() || !mayWrite()) return false;
  const WriteMark marking{*this};
  writePendingEventsLocked();
  if (takeQueued() && !writeQueued()) {
    restoreQueued();
    return false;  // the database is not writable now: no prune either
  }
  {
    std::lock_guard state(stateMutex);
    lastError.reset();
    lastErrorCode = 0;
    if (std::exchange(retentionChanged, false)) lastPrune = 0;
  }
  // Also when the clock went back behind the last prune, or it would wait for the clock to catch up.
  if (std::isfinite(now) && (lastPrune == 0 || now - lastPrune > kPruneInterval || now < lastPrune)) {
    return pruneLocked(now);
  }
  return true;
}

void TimeSeriesStore::append(std::span<const MetricValue> values, const QDateTime& at) {
  const double t = StoreTime::seconds(at);
  std::lock_guard state(d->stateMutex);
  d->appendLocked(values, t);
}

bool TimeSeriesStore::flush(const QDateTime& now) {
  const double n = StoreTime::seconds(now);
  if (!d->folderAnswers()) return false;
  std::lock_guard connection(d->connectionMutex);
  return d->flushLocked(n);
}

std::optional<bool> TimeSeriesStore::flushUnlessBusy(const QDateTime& now) {
  const double n = StoreTime::seconds(now);
  if (!d->folderAnswers()) return false;
  std::unique_lock connection(d->connectionMutex, std::try_to_lock);
  if (!connection.owns_lock()) return std::nullopt;
  // Another program holding the write lock would make each statement wait out the busy
  // timeout on the sampling thread: fail at once instead, and keep the rows for later.
  sqlite3_busy_timeout(d->db(), 0);
  const bool written = d->flushLocked(n);
  sqlite3_busy_timeout(d->db(), kBusyTimeoutMs);
  if (!written) {
    std::lock_guard state(d->stateMutex);
    if (d->lastErrorCode == SQLITE_BUSY) return std::nullopt;
  }
  return written;
}

namespace {

QByteArray payloadText(const QMap<QString, QString>& payload) {
  QJsonObject object;
  for (auto it = payload.cbegin(); it != payload.cend(); ++it) object.insert(it.key(), it.value());
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

std::optional<std::int64_t> TimeSeriesStore::Impl::insertEventLocked(const StoredEvent& event, bool& busy) {
  const double ts = StoreTime::seconds(event.date);
  const QByteArray kind = EventKinds::rawString(event.kind).toUtf8();
  const QByteArray code = event.code.toUtf8();
  const QByteArray payload = payloadText(event.payload);

  SQLiteStatement& insert = database->insertEvent;
  StatementReset guard(insert);
  if (std::isfinite(ts)) {
    insert.bind(1, ts);
  } else {
    insert.bindNull(1);  // refused by the NOT NULL column
  }
  insert.bind(2, kind);
  insert.bind(3, static_cast<std::int64_t>(Severities::rawValue(event.severity)));
  if (event.metric) {
    insert.bind(4, static_cast<std::int64_t>(Metric::rawValue(*event.metric)));
  } else {
    insert.bindNull(4);
  }
  insert.bind(5, code);
  insert.bind(6, payload);
  const int rc = insert.step();
  if (rc == SQLITE_DONE) {
    const std::int64_t id = sqlite3_last_insert_rowid(db());
    // An event dated before the history began (a clock set back, a bookmark placed earlier) is the
    // monitor's own: the beginning moves back to it.
    if (std::isfinite(ts)) beganNoLaterThan(ts);
    return id;
  }
  busy = (rc & 0xff) == SQLITE_BUSY;
  if (!busy) failSql("cannot record the event");
  return std::nullopt;
}

void TimeSeriesStore::Impl::requeueEvents(std::vector<StoredEvent>& events) {
  std::lock_guard state(stateMutex);
  // Queued meanwhile by the sampling loop: later than these.
  events.insert(events.end(), std::make_move_iterator(pendingEvents.begin()),
                std::make_move_iterator(pendingEvents.end()));
  pendingEvents.swap(events);
  dropOldestEvents();
}

void TimeSeriesStore::Impl::queueEvent(const StoredEvent& event) {
  std::lock_guard state(stateMutex);
  pendingEvents.push_back(event);
  dropOldestEvents();
}

void TimeSeriesStore::Impl::dropOldestEvents() {
  if (pendingEvents.size() > kMaxPendingEvents) {
    const std::size_t excess = pendingEvents.size() - kMaxPendingEvents;
    pendingEvents.erase(pendingEvents.begin(), pendingEvents.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped += excess;
  }
}

bool TimeSeriesStore::Impl::writePendingEventsLocked() {
  std::vector<StoredEvent> queued;
  {
    std::lock_guard state(stateMutex);
    if (pendingEvents.empty()) return true;
    queued.swap(pendingEvents);
  }
  std::size_t done = 0;
  bool busy = false;
  // An event the database refuses for another reason is dropped, its error kept.
  while (done < queued.size() && (insertEventLocked(queued[done], busy) || !busy)) ++done;
  if (done == queued.size()) return true;
  queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(done));
  requeueEvents(queued);
  return false;
}

// Every write first sees that this instance still holds the history (a stat of the lock file):
// after giving way to another instance, the events that one logs too are dropped here.
std::optional<std::int64_t> TimeSeriesStore::record(const StoredEvent& event) {
  if (!d->folderAnswers()) return std::nullopt;
  std::lock_guard connection(d->connectionMutex);
  if (!d->mayWrite()) return std::nullopt;
  const Impl::WriteMark marking{*d};
  d->writePendingEventsLocked();
  bool busy = false;
  const auto id = d->insertEventLocked(event, busy);
  if (busy) d->failSql("cannot record the event");
  return id;
}

void TimeSeriesStore::recordUnlessBusy(const StoredEvent& event) {
  // A folder that does not answer keeps the event waiting, as a busy database does.
  std::unique_lock connection(d->connectionMutex, std::defer_lock);
  if (d->folderAnswers()) static_cast<void>(connection.try_lock());
  if (connection.owns_lock()) {
    if (!d->mayWrite()) return;
    const Impl::WriteMark marking{*d};
    // Another program holding the write lock would make the insert wait out the busy timeout.
    sqlite3_busy_timeout(d->db(), 0);
    bool busy = false;
    const bool written = d->writePendingEventsLocked() && (d->insertEventLocked(event, busy) || !busy);
    sqlite3_busy_timeout(d->db(), kBusyTimeoutMs);
    if (written) return;
  }
  d->queueEvent(event);
}

bool TimeSeriesStore::deleteEvent(std::int64_t id) {
  if (!d->folderAnswers()) return false;
  std::lock_guard connection(d->connectionMutex);
  if (!d->mayWrite()) return false;
  const Impl::WriteMark marking{*d};
  d->writePendingEventsLocked();
  SQLiteStatement remove(d->db(), "DELETE FROM events WHERE id=?");
  remove.bind(1, id);
  if (remove.step() != SQLITE_DONE) {
    d->failSql("cannot delete the event");
    return false;
  }
  return true;
}

bool TimeSeriesStore::deleteEvents(const std::vector<EventKind>& kinds) {
  if (kinds.empty()) return true;
  if (!d->folderAnswers()) return false;
  std::lock_guard connection(d->connectionMutex);
  if (!d->mayWrite()) return false;
  const Impl::WriteMark marking{*d};
  d->writePendingEventsLocked();
  SQLiteStatement remove(d->db(), "DELETE FROM events WHERE kind=?");
  bool ok = remove.ok();
  for (EventKind kind : kinds) {
    remove.bind(1, EventKinds::rawString(kind).toUtf8());
    if (remove.step() != SQLITE_DONE) ok = false;
    remove.reset();
  }
  if (!ok) d->failSql("cannot delete events");
  return ok;
}

}  // namespace kivo
