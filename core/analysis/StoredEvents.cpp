/*
 * Builds the event rows the monitor stores, with every figure written as text in the payload, and
 * reads those figures back. Each reader first checks the event's kind or code, then parses the
 * text and keeps the value only inside a fixed or per-metric range, so malformed, non-finite or
 * out-of-range text reads as absent. unusableFigures counts figures that are present but refused,
 * so a caller can tell a row missing a figure from one whose figure could not be used.
 */
#include "analysis/StoredEvents.h"

#include "analysis/EventPayload.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kivo::StoredEvents {

StoredEvent alert(const AlertTransition& transition) {
  StoredEvent event;
  event.date = transition.date;
  event.kind = EventKind::alert;
  event.severity = transition.rule.severity;
  event.metric = transition.rule.metric;
  event.code = transition.kind == AlertTransition::Kind::fired ? QStringLiteral("alert.fired")
                                                               : QStringLiteral("alert.resolved");
  // The comparison's raw value is copied by its explicit size, so no terminator is read.
  const auto comparison = AlertComparisons::rawValue(transition.rule.comparison);
  event.payload.insert(QStringLiteral("rule"), uuidText(transition.rule.id));
  event.payload.insert(QStringLiteral("value"), EventPayload::decimal(transition.value));
  event.payload.insert(QStringLiteral("threshold"), EventPayload::decimal(transition.rule.threshold));
  event.payload.insert(QStringLiteral("comparison"),
                       QString::fromLatin1(comparison.data(), static_cast<qsizetype>(comparison.size())));
  event.payload.insert(QStringLiteral("held"), EventPayload::wholeSeconds(transition.held));
  // The rule's hold, so the event names its whole condition after the rule has changed.
  event.payload.insert(QStringLiteral("duration"), EventPayload::decimal(transition.rule.duration));
  return event;
}

StoredEvent spike(const ProcessSpikeTracker::Spike& spike) {
  StoredEvent event;
  // The row is dated at the run's first high sample; the engine rebuilds the spike's interval as
  // this date plus the duration.
  event.date = spike.start;
  event.kind = EventKind::process;
  event.severity = Severity::info;
  event.code = QStringLiteral("process.spike");
  event.payload.insert(QStringLiteral("name"), spike.name);
  // The pid is written as a plain number, which the engine's toLongLong reads back; a row whose
  // pid fails to parse counts there as a process of its own.
  event.payload.insert(QStringLiteral("pid"), QString::number(spike.pid));
  event.payload.insert(QStringLiteral("peak"), EventPayload::oneDecimal(spike.peak));
  event.payload.insert(QStringLiteral("duration"), EventPayload::wholeSeconds(spike.duration));
  return event;
}

StoredEvent gap(double seconds, const QDateTime& date) {
  StoredEvent event;
  event.date = date;
  event.kind = EventKind::system;
  event.severity = Severity::info;
  event.code = QStringLiteral("system.gap");
  event.payload.insert(QStringLiteral("seconds"), EventPayload::wholeSeconds(seconds));
  return event;
}

StoredEvent clockSetBack(double seconds, const QDateTime& date) {
  StoredEvent event;
  event.date = date;
  event.kind = EventKind::system;
  event.severity = Severity::info;
  event.code = QStringLiteral("system.clockBack");
  event.payload.insert(QStringLiteral("seconds"), EventPayload::wholeSeconds(seconds));
  return event;
}

StoredEvent discontinuity(const QString& code, const QDateTime& date) {
  StoredEvent event;
  event.date = date;
  event.kind = EventKind::system;
  event.severity = Severity::info;
  // No payload: the code alone says what broke.
  event.code = code;
  return event;
}

StoredEvent network(bool online, const QString& interfaces, const QDateTime& date) {
  StoredEvent event;
  event.date = date;
  event.kind = EventKind::network;
  event.severity = online ? Severity::info : Severity::warning;
  event.code = online ? QStringLiteral("network.online") : QStringLiteral("network.offline");
  event.payload.insert(QStringLiteral("interfaces"), interfaces);
  return event;
}

StoredEvent bookmark(const QString& note, const QDateTime& date) {
  StoredEvent event;
  event.date = date;
  event.kind = EventKind::bookmark;
  event.severity = Severity::info;
  event.code = QStringLiteral("bookmark");
  event.payload.insert(QStringLiteral("note"), note);
  return event;
}

namespace {

const QString kValue = QStringLiteral("value");
const QString kThreshold = QStringLiteral("threshold");
const QString kDuration = QStringLiteral("duration");
const QString kPeak = QStringLiteral("peak");
const QString kSeconds = QStringLiteral("seconds");

// The metric is required because alert figures are checked against that metric's range; without
// one, alertValue and alertThreshold give nothing.
bool isAlert(const StoredEvent& event) {
  return event.kind == EventKind::alert && event.metric.has_value();
}

// Only the code is checked, unlike the gap and clock checks, which also require the system kind.
bool isSpike(const StoredEvent& event) {
  return event.code == QLatin1String("process.spike");
}

bool isGap(const StoredEvent& event) {
  return event.kind == EventKind::system && event.code == QLatin1String("system.gap");
}

bool isClockSetBack(const StoredEvent& event) {
  return event.kind == EventKind::system && event.code == QLatin1String("system.clockBack");
}

// An absent value stays absent, and anything the range does not contain becomes absent too.
std::optional<double> within(std::optional<double> value, Metric::ValueRange range) {
  if (!value || !range.contains(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> alertValue(const StoredEvent& event) {
  const auto found = event.payload.constFind(kValue);
  if (!isAlert(event) || found == event.payload.constEnd()) return std::nullopt;
  bool ok = false;
  // Parsed with the C locale after trimming, so a decimal point is read whatever the user's
  // locale; a non-finite result is dropped.
  const double value = QLocale::c().toDouble(found->trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return within(value, Metric::range(*event.metric));
}

std::optional<double> alertThreshold(const StoredEvent& event) {
  if (!isAlert(event)) return std::nullopt;
  return within(EventPayload::parseDecimal(event.payload.value(kThreshold)), Metric::range(*event.metric));
}

std::optional<double> duration(const StoredEvent& event) {
  // No kind check: any event's duration is read, up to 366 days (31,622,400 s); a row claiming 400
  // days (34,560,000 s) reads as absent.
  return within(EventPayload::parseDecimal(event.payload.value(kDuration)), {0, 366 * 86400.0});
}

std::optional<double> spikePeak(const StoredEvent& event) {
  if (!isSpike(event)) return std::nullopt;
  return within(EventPayload::parseDecimal(event.payload.value(kPeak)), Metric::range(MetricID::selfCPU));
}

std::optional<double> gapSeconds(const StoredEvent& event) {
  if (!isGap(event)) return std::nullopt;
  // Up to 100 spans of 366 days, 3,162,240,000 seconds.
  return within(EventPayload::parseDecimal(event.payload.value(kSeconds)), {0, 100 * 366 * 86400.0});
}

std::optional<double> clockSetBackSeconds(const StoredEvent& event) {
  if (!isClockSetBack(event)) return std::nullopt;
  const auto seconds =
      within(EventPayload::parseDecimal(event.payload.value(kSeconds)), {0, 100 * 366 * 86400.0});
  // A step back of zero seconds is no step, so zero is refused along with the out-of-range values.
  if (!seconds || !(*seconds > 0)) return std::nullopt;
  return seconds;
}

std::vector<StoredEvent> clockSetBacks(const std::vector<StoredEvent>& events, const QDateTime& from,
                                       const QDateTime& to) {
  std::vector<StoredEvent> out;
  for (const StoredEvent& event : events) {
    const auto seconds = clockSetBackSeconds(event);
    if (!seconds || !event.date.isValid()) continue;
    // Each step back covers its date plus its seconds; it is kept when that span overlaps
    // from..to, e.g. 09:58 with 300 s ends 10:03 and is kept for a window starting at 10:00.
    const QDateTime end = event.date.addMSecs(static_cast<qint64>(std::llround(*seconds * 1000)));
    if (end >= from && event.date <= to) out.push_back(event);
  }
  // The stable sort keeps the input order among steps of the same date.
  std::stable_sort(out.begin(), out.end(),
                   [](const StoredEvent& a, const StoredEvent& b) { return a.date < b.date; });
  return out;
}

int unusableFigures(const StoredEvent& event) {
  const auto refused = [&event](const QString& key, std::optional<double> read) {
    // A key that is present but reads as absent counts one; a missing key is no fault.
    return event.payload.contains(key) && !read ? 1 : 0;
  };
  if (isAlert(event)) {
    // A rule that resolves without a reading is written with the value "nan": nothing left out.
    const bool noReading = event.payload.value(kValue) == QLatin1String("nan");
    return (noReading ? 0 : refused(kValue, alertValue(event))) + refused(kThreshold, alertThreshold(event)) +
           refused(kDuration, duration(event));
  }
  // A spike's peak and duration are the figures it carries; its pid and name are not checked here.
  if (isSpike(event)) return refused(kPeak, spikePeak(event)) + refused(kDuration, duration(event));
  if (isGap(event)) return refused(kSeconds, gapSeconds(event));
  if (isClockSetBack(event)) return refused(kSeconds, clockSetBackSeconds(event));
  // Other events carry no checked figures.
  return 0;
}

}  // namespace kivo::StoredEvents
