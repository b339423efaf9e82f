#include "model/MonitorModel.h"

#include "analysis/StoredEvents.h"
#include "model/ModelFactory.h"
#include "scheduler/SnapshotSubscription.h"
#include "scheduler/TelemetryEngine.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"
#include "texts/HistoryText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace kivo {

// The engine's wake-up outlives nothing it must not: the model clears it before it goes, and a
// wake-up under way finishes posting (to a model still alive) before the clear returns.
struct MonitorModel::WakeTarget {
  std::mutex mutex;
  MonitorModel* model = nullptr;

  void wake() {
    std::lock_guard lock(mutex);
    if (!model) return;
    MonitorModel* target = model;
    QMetaObject::invokeMethod(
        target, [target] { target->consume(); }, Qt::QueuedConnection);
  }
  void clear() {
    std::lock_guard lock(mutex);
    model = nullptr;
  }
};

MonitorModel::MonitorModel(AppSettings& settings, const Preferences& standard, QObject* parent)
    : MonitorModel(settings, standard, Environment::system(), parent) {}

// Holds the history's opening on the worker until it is released (sampling starts, or the
// model shuts down) or the wait is over.
struct MonitorModel::HistoryGate {
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;

  void release() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    released.notify_all();
  }
  void waitAtMost(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex);
    released.wait_for(lock, wait, [this] { return open; });
  }
};

MonitorModel::MonitorModel(AppSettings& settings, const Preferences& standard, Environment environment,
                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      standard_(standard),
      environment_(environment.completed()),
      notifications_(settings, format_),
      worker_(std::make_unique<ModelWorker>()) {
  ModelParts parts = ModelFactory::build(settings_, standard_, environment_);
  databasePath_ = std::move(parts.databasePath);
  engine_ = std::move(parts.engine);

  connect(&notifications_, &AlertNotifications::statusChanged, this,
          &MonitorModel::notificationStatusChanged);
  // Sampling, rules or retention edited by hand in the settings file reach the engine too.
  connect(&settings_, &AppSettings::engineSettingsReread, this, &MonitorModel::applySettings);

  // The machine's constant readings, first of the worker's jobs: they read files and probe
  // devices (the GPU's may load a vendor's library), never on the GUI thread. Pages are filled
  // once they are in (whenMachineRead).
  worker_->post([environment = environment_] { return ModelFactory::readMachine(environment); },
                [this](MachineReadings readings) {
                  system_ = std::move(readings.system);
                  gpuDevices_ = std::move(readings.gpuDevices);
                  capabilities_ = std::move(readings.capabilities);
                  memoryFolders_ = std::move(readings.memoryFolders);
                  ownScope_ = readings.ownScope;
                  machineRead_ = true;
                  emit machineReadingsArrived();
                });

  // The first attempt at the history now, on the worker; one refused (another instance holds
  // it, the disk is full) may open later.
  historyRetry_.setInterval(environment_.historyRetry);
  connect(&historyRetry_, &QTimer::timeout, this, &MonitorModel::retryHistory);
  historyRetry_.start();
  if (environment_.historyAtLatest.count() > 0) historyGate_ = std::make_shared<HistoryGate>();
  retryHistory();
}

MonitorModel::~MonitorModel() {
  if (wakeTarget_) wakeTarget_->clear();
  if (subscription_) subscription_->setWakeUp({});
  // Jobs already given still run (a bookmark made just before quitting is kept); their results
  // are not applied. The history's opening waits no longer.
  if (historyGate_) historyGate_->release();
  worker_.reset();
  // The engine goes with the model's members: its destructor stops the loop and flushes.
}

std::shared_ptr<TimeSeriesStore> MonitorModel::storeOf(const TelemetryEngine& engine) {
  return engine.store();
}

QString MonitorModel::databasePath(const Preferences& standard) {
  return ModelFactory::databasePath(standard);
}

void MonitorModel::whenMachineRead(QObject* receiver, std::function<void()> fill) {
  if (machineRead_) {
    fill();
    return;
  }
  connect(this, &MonitorModel::machineReadingsArrived, receiver, std::move(fill), Qt::SingleShotConnection);
}

void MonitorModel::waitForWorker() {
  worker_->settle();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// ---- start and ingestion ----

void MonitorModel::start() {
  if (started_) return;
  started_ = true;
  if (historyGate_) historyGate_->release();
  if (shutDown_) return;
  if (store_) store_->setRawInterval(settings_.telemetry().interval);
  wakeTarget_ = std::make_shared<WakeTarget>();
  wakeTarget_->model = this;
  subscription_ = engine_->snapshots();
  subscription_->setWakeUp([target = wakeTarget_] { target->wake(); });
  engine_->start();
  notifications_.refreshStatus();
}

void MonitorModel::consume() {
  if (!subscription_) return;
  // Wake-ups may pile up while the GUI thread is busy; each takes only what is newest, so the
  // later ones find nothing.
  if (auto snapshot = subscription_->take()) ingest(std::move(snapshot));
}

void MonitorModel::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  started_ = true;                            // never started again in this run
  if (historyGate_) historyGate_->release();  // the last flush opens it now
  if (wakeTarget_) wakeTarget_->clear();
  if (subscription_) {
    subscription_->setWakeUp({});
    subscription_.reset();
  }
  historyRetry_.stop();
  if (engine_->stop()) {
    // All else went in, but what a full disk made drop earlier is still said.
    if (const auto store = engine_->store(); store && store->droppedRows() > 0)
      environment_.log(HistoryText::droppedBeforeQuit(store->droppedRows()));
    return;
  }
  auto store = engine_->store();
  if (!store) {
    // The history never opened (the disk was full at start, say), and the disk may have room
    // now, within the minute between two attempts: one last attempt, after any still under way
    // on the worker (which attaches what it opens), so that what was kept for it is written.
    worker_->settle();
    store = engine_->store();
    if (!store) {
      OpenedHistory opened = ModelFactory::openHistory(databasePath_, settings_.retention());
      if (opened.inUse) return;  // the other instance records this time
      if (opened.store) {
        engine_->attachStore(opened.store);
        store = std::move(opened.store);
      } else {
        // The history still cannot open: what was kept for it goes, for the reason of now.
        StoreWriteStatus kept = engine_->keptSamples();
        kept.error = opened.error ? opened.error : storeError_;
        environment_.log(HistoryText::lostAtQuit(kept));
        return;
      }
    }
    // Takes what was kept for the history and writes it.
    if (engine_->stop()) {
      if (store->droppedRows() > 0) environment_.log(HistoryText::droppedBeforeQuit(store->droppedRows()));
      return;
    }
  }
  // The last flush failed (a full disk, say): once more, then say what is lost.
  if (!store->flush(environment_.now())) {
    // Nothing is lost when another instance records in this one's place.
    const StoreWriteStatus status = store->writeStatus();
    if (status.pendingSamples > 0 || status.droppedRows > 0)
      environment_.log(HistoryText::lostAtQuit(status));
  }
}

void MonitorModel::ingest(std::shared_ptr<const TelemetrySnapshot> shared) {
  if (!shared) return;
  // Held, not copied: a snapshot is immutable and the process list is large. The local reference
  // keeps it alive should a slot below ingest another.
  snapshot_ = std::move(shared);
  const std::shared_ptr<const TelemetrySnapshot> held = snapshot_;
  const TelemetrySnapshot& snapshot = *held;

  // All state first, then the signals: a slot on any of them sees this snapshot throughout.
  const bool processesNew = snapshot.processes.has_value();
  if (processesNew) processSnapshot_ = held;
  const bool firingNew = firing_ != snapshot.firingRules;
  if (firingNew) firing_ = snapshot.firingRules;

  for (const MetricValue& value : snapshot.values) {
    live_[static_cast<std::size_t>(Metric::index(value.metric))].append(snapshot.date, value.value);
  }

  bool coresChanged = false;
  if (snapshot.cpu) {
    // Once full, the oldest row's buffer is reused for the newest.
    QList<double> row;
    if (coreHistory_.size() >= kCoreRows) {
      row = coreHistory_.takeFirst();
      row.clear();
    }
    row.reserve(static_cast<qsizetype>(snapshot.cpu->cores.size()));
    for (const CPULoad& core : snapshot.cpu->cores) row.append(core.busy());
    coreHistory_.append(std::move(row));
    if (coreHistory_.size() > kCoreRows) coreHistory_.remove(0, coreHistory_.size() - kCoreRows);
    coresChanged = true;
  }

  if (snapshot.afterDiscontinuity) {
    // Only points of this snapshot survive, so no chart joins readings across the gap. A series
    // that got no value now holds only readings from before it and is emptied.
    for (LiveRing& series : live_) {
      int keep = 0;
      while (keep < series.size() && series[series.size() - 1 - keep].date == snapshot.date) ++keep;
      series.keepNewest(keep);
    }
    coreHistory_.clear();
    coresChanged = true;
  }

  const bool alerts = !snapshot.alerts.empty();
  if (alerts) ++eventsRevision_;
  const bool storeErrorNew = noteStoreFailure(snapshot.storeFailure);

  // The engine's slow readings; copies share their text with the snapshot.
  const bool wifiNew = snapshot.wifi != wifi_;
  if (wifiNew) wifi_ = snapshot.wifi;
  const bool dnsNew = snapshot.dns && !(*snapshot.dns == dns_);
  if (dnsNew) dns_ = *snapshot.dns;

  emit snapshotChanged();
  if (processesNew) emit processesChanged();
  if (firingNew) emit firingChanged();
  emit liveChanged();
  if (coresChanged) emit coreHistoryChanged();
  if (alerts) emit eventsRevisionChanged(eventsRevision_);
  if (wifiNew) emit wifiChanged();
  if (dnsNew) emit dnsChanged();
  if (storeErrorNew) emit storeErrorChanged();
  if (alerts) notifications_.post(snapshot.alerts);

  const double now = environment_.monotonicNow();
  if (!lastFindings_ || now - *lastFindings_ > kFindingsCadence) {
    lastFindings_ = now;
    refreshFindings();
  }
}

bool MonitorModel::noteStoreFailure(const std::optional<StoreWriteStatus>& failure) {
  if (failure == storeFailure_) return false;
  storeFailure_ = failure;
  if (failure) {
    storeError_ = HistoryText::writeFailure(*failure);
  } else {
    storeError_.reset();
  }
  return true;
}

void MonitorModel::retryHistory() {
  if (store_ || shutDown_ || historyRetrying_) return;
  historyRetrying_ = true;
  // Opening checks the whole file: not on the GUI thread. The engine takes the store on the
  // worker, so the jobs given after this one find it.
  worker_->post(
      [engine = engine_, path = databasePath_, retention = settings_.retention(), gate = historyGate_,
       wait = environment_.historyAtLatest] {
        if (gate) gate->waitAtMost(wait);
        OpenedHistory opened = ModelFactory::openHistory(path, retention);
        if (opened.store) {
          engine->attachStore(opened.store);
          engine->restoreLastFirings();
        } else {
          // Kept until it opens, unless another instance records them meanwhile.
          engine->keepSamplesForHistory(!opened.inUse);
        }
        return opened;
      },
      [this](OpenedHistory opened) {
        historyRetrying_ = false;
        historyFolderNotAnswering_ = opened.folderNotAnswering;
        if (opened.store) {
          if (!shutDown_) attachHistory(std::move(opened.store));
          return;  // after a shutdown it closes here, unused
        }
        if (opened.error != storeError_) {
          storeError_ = std::move(opened.error);
          emit storeErrorChanged();
        }
      });
}

void MonitorModel::attachHistory(std::shared_ptr<TimeSeriesStore> store) {
  historyRetry_.stop();
  store_ = std::move(store);
  store_->setRawInterval(settings_.telemetry().interval);
  engine_->attachStore(store_);
  storeFailure_.reset();
  storeError_.reset();
  historyFolderNotAnswering_ = false;
  emit storeErrorChanged();
  // Statistics and findings now come from a history; before sampling starts, the first
  // snapshot asks for them.
  if (started_) refreshFindings();
}

void MonitorModel::refreshFindings() {
  struct Result {
    std::vector<Finding> findings;
    std::vector<StoredEvent> clockSetBacks;
    std::optional<StoreStatistics> statistics;
  };
  const IntelligenceThresholds thresholds = settings_.thresholds();
  const QDateTime now = environment_.now();
  const std::uint64_t generation = historyGeneration_;
  const std::uint64_t request = ++statisticsRequest_;
  worker_->post(
      [engine = engine_, thresholds, now] {
        Result result;
        result.findings = engine->findings(kFindingsWindow, thresholds, now);
        if (const auto store = engine->store()) {
          // From a day before the window: a set-back recorded earlier may reach into it.
          const QDateTime from = now.addSecs(-static_cast<qint64>(kFindingsWindow));
          result.clockSetBacks = StoredEvents::clockSetBacks(
              store->events({EventKind::system}, from.addDays(-1), now, 2000), from, now);
          result.statistics = store->statistics();
        }
        return result;
      },
      [this, generation, request](Result result) {
        // Computed over history that an erase has since removed.
        if (generation != historyGeneration_) return;
        findings_ = std::move(result.findings);
        findingsClockSetBacks_ = std::move(result.clockSetBacks);
        findingsUpdated_ = environment_.now();
        emit findingsChanged();
        if (request != statisticsRequest_) return;
        storeStatistics_ = std::move(result.statistics);
        emit storeStatisticsChanged();
      });
}

void MonitorModel::refreshStatistics() {
  if (!store_) return;
  const std::uint64_t generation = historyGeneration_;
  const std::uint64_t request = ++statisticsRequest_;
  // Counting rows reads the database: never on the GUI thread.
  worker_->post([store = store_] { return store->statistics(); },
                [this, generation, request](StoreStatistics statistics) {
                  if (generation != historyGeneration_ || request != statisticsRequest_) return;
                  storeStatistics_ = std::move(statistics);
                  emit storeStatisticsChanged();
                });
}

void MonitorModel::setNotifier(Notifier* notifier) {
  notifications_.setNotifier(notifier);
  if (notifier && started_ && !shutDown_) notifications_.refreshStatus();
}

NotificationStatus MonitorModel::notificationStatus() const {
  return notifications_.status();
}

void MonitorModel::enableNotifications() {
  notifications_.enable();
}

void MonitorModel::raiseEventsRevision() {
  ++eventsRevision_;
  emit eventsRevisionChanged(eventsRevision_);
}

// ---- user actions ----

void MonitorModel::setPaused(bool paused) {
  const bool changed = paused != paused_;
  paused_ = paused;
  // The engine hears every assignment; its mailbox keeps them in order.
  engine_->setPaused(paused);
  if (changed) emit pausedChanged(paused_);
}

void MonitorModel::setSnoozedUntil(const std::optional<QDateTime>& until) {
  const bool changed = until != snoozedUntil_;
  snoozedUntil_ = until;
  snoozeEnds_.reset();
  if (until && until->isValid()) {
    const double monotonic = environment_.monotonicNow();
    const QDateTime wall = environment_.now();
    snoozeEnds_ = monotonic + static_cast<double>(wall.msecsTo(*until)) / 1000.0;
    snoozeClocks_ = static_cast<double>(wall.toMSecsSinceEpoch()) / 1000.0 - monotonic;
  }
  engine_->snooze(until);
  if (changed) emit snoozedUntilChanged();
}

std::optional<QDateTime> MonitorModel::snoozeEnd() const {
  if (!snoozeEnds_ || !snoozedUntil_) return std::nullopt;
  const double monotonic = environment_.monotonicNow();
  if (!(monotonic < *snoozeEnds_)) return std::nullopt;
  // The end asked for, moved by as much as the wall clock was stepped since, in whole seconds,
  // so the two clocks read a moment apart never make the time shown waver.
  const double clocks = static_cast<double>(environment_.now().toMSecsSinceEpoch()) / 1000.0 - monotonic;
  return snoozedUntil_->addSecs(static_cast<qint64>(std::llround(clocks - snoozeClocks_)));
}

void MonitorModel::applySettings() {
  const TelemetryConfiguration telemetry = settings_.telemetry();
  const std::vector<AlertRule> rules = settings_.rules();
  const RetentionPolicy retention = settings_.retention();
  worker_->post([engine = engine_, telemetry, rules, retention] {
    engine->update(telemetry);
    engine->setRules(rules);
    if (const auto store = engine->store()) store->setRetention(retention);
  });
}

void MonitorModel::addBookmark(const QString& note) {
  const StoredEvent event = StoredEvents::bookmark(note, environment_.now());
  worker_->post(
      [engine = engine_, event] {
        const auto store = engine->store();
        return store && store->record(event).has_value();
      },
      [this](bool kept) {
        raiseEventsRevision();
        emit bookmarkAdded(kept);
      });
}

void MonitorModel::deleteEvent(std::int64_t id) {
  worker_->post(
      [engine = engine_, id] {
        const auto store = engine->store();
        return store ? store->deleteEvent(id) : false;
      },
      [this](bool) { raiseEventsRevision(); });
}

void MonitorModel::clearEvents(const std::vector<EventKind>& kinds) {
  worker_->post(
      [engine = engine_, kinds] {
        const auto store = engine->store();
        return store ? store->deleteEvents(kinds) : false;
      },
      [this](bool) { raiseEventsRevision(); });
}

void MonitorModel::eraseHistory() {
  // Findings still being computed describe the history about to go.
  ++historyGeneration_;
  ++statisticsRequest_;
  worker_->post(
      [engine = engine_]() -> std::optional<StoreStatistics> {
        const auto store = engine->store();
        if (!store) return std::nullopt;
        store->eraseAll();
        return store->statistics();
      },
      [this](std::optional<StoreStatistics> statistics) {
        for (LiveRing& series : live_) series.clear();
        coreHistory_.clear();
        findings_.clear();
        storeStatistics_ = std::move(statistics);
        ++eventsRevision_;
        emit liveChanged();
        emit coreHistoryChanged();
        emit findingsChanged();
        emit storeStatisticsChanged();
        emit eventsRevisionChanged(eventsRevision_);
      });
}

void MonitorModel::events(const std::vector<EventKind>& kinds, int limit, QObject* receiver,
                          std::function<void(std::vector<StoredEvent>)> done) {
  query(
      receiver,
      [kinds, limit](TimeSeriesStore& store) {
        return store.events(kinds, StoreTime::distantPast(), StoreTime::distantFuture(), limit);
      },
      std::move(done));
}

std::optional<double> MonitorModel::latest(MetricID metric) const {
  const LiveRing& series = live(metric);
  if (series.isEmpty()) return std::nullopt;
  return series.last().value;
}

std::vector<double> MonitorModel::values(MetricID metric, int last) const {
  std::vector<double> result;
  if (last <= 0) return result;
  const LiveRing& series = live(metric);
  const int count = std::min(last, series.size());
  result.reserve(static_cast<std::size_t>(count));
  for (int i = series.size() - count; i < series.size(); ++i) result.push_back(series[i].value);
  return result;
}

// ---- desktop hooks ----

void MonitorModel::noteSystemEvent(const QString& code) {
  // Records a system event in the store: not on the GUI thread.
  worker_->post([engine = engine_, code] { engine->noteDiscontinuity(code); });
}

void MonitorModel::invalidateSlowReadings() {
  engine_->invalidateSlowReadings();
}

void MonitorModel::setForeground(bool foreground) {
  engine_->setForeground(foreground);
}

void MonitorModel::pathChanged(const NetworkPath& path) {
  // Every path is compared with the one just before it, so each link that comes, goes, or gains
  // or loses its carrier is an event of its own moment, addressed or not.
  const std::optional<NetworkPath> before = std::exchange(lastPath_, path);
  if (!before) return;
  const QList<StoredEvent> events = path.eventsSince(*before, environment_.now());
  if (events.isEmpty()) return;
  // Newest first, the changes of one moment in the path's order.
  for (auto it = events.crbegin(); it != events.crend(); ++it) networkEvents_.prepend(*it);
  if (networkEvents_.size() > kNetworkEvents) networkEvents_.resize(kNetworkEvents);
  emit networkEventsChanged();
  worker_->post([engine = engine_, events] {
    for (const StoredEvent& event : events) engine->record(event);
    engine->invalidateSlowReadings();
  });
}

}  // namespace kivo
