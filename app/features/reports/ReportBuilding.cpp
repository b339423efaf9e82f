#include "features/reports/ReportBuilding.h"

#include "model/MonitorModel.h"
#include "reporting/ReportGaps.h"
#include "settings/AppSettings.h"
#include "storage/SeriesMath.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"
#include "texts/BuildInfo.h"
#include "texts/Localized.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kivo {

QString ReportChoices::identity() const {
  const qint64 minute = incidentDate.isValid() ? incidentDate.toSecsSinceEpoch() / 60 : 0;
  return QStringLiteral("%1|%2|%3|%4|%5")
      .arg(ReportKinds::id(kind), HistoryRanges::rawValue(range), QString::number(minute),
           includeHostName ? QStringLiteral("true") : QStringLiteral("false"), QString::number(refresh));
}

namespace ReportBuilding {

ReportPeriod period(ReportKind kind, HistoryRange range, const QDateTime& incidentDate,
                    const QDateTime& now) {
  if (kind == ReportKind::incident) {
    const QDateTime moment = incidentDate.isValid() ? std::min(incidentDate, now) : now;
    const qint64 half = static_cast<qint64>(kIncidentHalfSpan * 1000);
    return {moment.addMSecs(-half), std::min(moment.addMSecs(half), now)};
  }
  return {now.addMSecs(-static_cast<qint64>(HistoryRanges::seconds(range) * 1000)), now};
}

namespace {

// The moments whose local clock shows the wall time's figures, the first of them: none for a
// time the clocks skip.
std::optional<qint64> firstMomentShowing(const QDate& date, const QTime& time) {
  // The wall time's own figures as seconds; a moment shows them when it is this far from 1970
  // less its offset.
  const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
  const auto offsetAt = [](qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc(); };
  // Every offset in force within a day around it; zones are 14 hours from UTC at most.
  std::optional<qint64> first;
  for (qint64 hour = -16; hour <= 16; ++hour) {
    const int offset = offsetAt(wall + hour * 3600);
    const qint64 moment = wall - offset;
    if (offsetAt(moment) == offset && (!first || moment < *first)) first = moment;
  }
  return first;
}

}  // namespace

QDateTime incidentMoment(const QDate& date, const QTime& time) {
  if (!date.isValid() || !time.isValid()) return {};
  const std::optional<qint64> seconds = firstMomentShowing(date, time);
  if (!seconds) return {};
  return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC).addMSecs(time.msec());
}

bool skippedByClocks(const QDate& date, const QTime& time) {
  return date.isValid() && time.isValid() && !firstMomentShowing(date, time);
}

std::vector<Finding> findingsIn(const std::vector<Finding>& findings, const ReportPeriod& period) {
  std::vector<Finding> kept;
  for (const Finding& finding : findings)
    if (finding.end >= period.from && finding.start <= period.to) kept.push_back(finding);
  return kept;
}

ReportInputs gather(const MonitorModel& model, const AppSettings& settings, ReportKind kind,
                    const ReportPeriod& period) {
  const auto& snapshot = model.snapshot();
  const ProcessSample* processes = model.processes();
  const QString version = BuildInfo::version();
  ReportInputs inputs{
      .kind = kind,
      .from = period.from,
      .to = period.to,
      .samplingInterval = settings.telemetry().interval,
      .system = model.system(),
      .includeHostName = settings.includeHostInReports(),
      .series = {},
      .volumes = snapshot ? snapshot->volumes : std::vector<VolumeInfo>{},
      .interfaces =
          snapshot && snapshot->network ? snapshot->network->interfaces : std::vector<NetworkInterface>{},
      .processes = processes ? processes->processes : std::vector<ProcessRecord>{},
      .power = snapshot ? std::optional<PowerSample>(snapshot->power) : std::nullopt,
      .findings = findingsIn(model.findings(), period),
      .events = {},
      .eventsLeftOut = 0,
      .asleep = {},
      .finerDetailFrom = std::nullopt,
      .appVersion = version.isEmpty() ? QStringLiteral("—") : version,
  };
  return inputs;
}

void queryHistory(TimeSeriesStore& store, ReportInputs& inputs, const QDateTime& now,
                  std::span<const SensorCapability> capabilities) {
  const auto metrics = ReportKinds::metrics(inputs.kind);
  inputs.finerDetailFrom.reset();
  inputs.series.clear();
  inputs.series.reserve(metrics.size());
  for (MetricID metric : metrics) {
    Series series = store.series(metric, inputs.from, inputs.to, kMaxPoints, std::nullopt, now);
    // The store picks the tier from the retention, and its rows may begin later than the history
    // (a retention raised since): a coarser tier that holds the time before is read instead, so
    // no stretch another tier holds is called a hole.
    for (StoreTier coarser : {StoreTier::minute, StoreTier::hour}) {
      if (coarser <= series.tier || !SeriesMath::beginsLate(series)) continue;
      Series other = store.series(metric, inputs.from, inputs.to, kMaxPoints, coarser, now);
      if (!other.points.empty() &&
          (series.points.empty() || other.points.front().time < series.points.front().time)) {
        // The report says where the finer detail it does not show begins.
        if (!series.points.empty()) {
          // A point is a bucket of several rows, so its time may be up to a bucket before the
          // first row: that row is read at the tier's own step.
          const double bucket = series.points.front().time;
          const Series first =
              store.series(metric, StoreTime::date(bucket), StoreTime::date(bucket + series.step),
                           std::numeric_limits<int>::max(), series.tier, now);
          const QDateTime finer = StoreTime::date(first.points.empty() ? bucket : first.points.front().time);
          if (!inputs.finerDetailFrom || finer < *inputs.finerDetailFrom) inputs.finerDetailFrom = finer;
        }
        series = std::move(other);
      }
    }
    // The holes at the tier's own step: a report's few hundred buckets would hide hours.
    if (!series.points.empty() || !series.gaps.empty()) {
      const Series fine =
          store.series(metric, inputs.from, inputs.to, std::numeric_limits<int>::max(), series.tier, now);
      series.gaps = ReportGaps::holes(fine, std::min(StoreTime::seconds(now), StoreTime::seconds(inputs.to)));
    }
    if (series.points.empty() && !producible(metric, capabilities)) series.gaps.clear();
    inputs.series.push_back(std::move(series));
  }
  // Sleep and wake around the period, so a hole the computer slept through reads as sleep: from a
  // day before, for a night's sleep that began before the period.
  constexpr qint64 kSleepLookBackSeconds = 86400;
  inputs.asleep = ReportGaps::asleep(store.events(
      {EventKind::system}, inputs.from.addSecs(-kSleepLookBackSeconds), inputs.to, kMaxSleepEvents));
  inputs.events.clear();
  inputs.eventsLeftOut = 0;
  if (inputs.kind == ReportKind::system || inputs.kind == ReportKind::incident)
    inputs.events =
        store.events({EventKind::alert, EventKind::system, EventKind::bookmark, EventKind::process},
                     inputs.from, inputs.to, kMaxEvents, &inputs.eventsLeftOut);
}

const Localize& localize() {
  static const Localize function = [](const QString& key) { return translated(key); };
  return function;
}

}  // namespace ReportBuilding

}  // namespace kivo
