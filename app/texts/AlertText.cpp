/*
 * Turns alert rules, transitions and stored alert events into user-facing text. Titles use the
 * metric's catalogue name, and values use each metric's own wording. Conditions come from the
 * report generator with the same localizer, so alerts and reports read alike. The file also builds
 * a plural-aware count of active alerts and the reason a metric cannot fire on this computer.
 */
#include "texts/AlertText.h"

#include "reporting/ReportGenerator.h"
#include "texts/Localized.h"
#include "texts/ThermalText.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kivo::AlertText {

namespace {

const QString kAbsent = QStringLiteral("—");

// Built once as a function-local static and returned by reference, so every call to the report
// generator receives the same localizer object.
const Localize& localize() {
  static const Localize function = [](const QString& key) { return translated(key); };
  return function;
}

// Levels by threshold: 1.5 and above reads Critical, 0.5 up to 1.5 reads Warning, and lower reads
// Normal; for example, 1.2 gives Warning.
QString pressureLevel(double value) {
  if (value >= 1.5) return tr("Critical");
  if (value >= 0.5) return tr("Warning");
  return tr("Normal");
}

}  // namespace

QString title(const AlertRule& rule) {
  const QString name = translated(MetricCatalog::descriptor(rule.metric).name);
  return rule.comparison == AlertComparison::below ? tr("%1 is low", name) : tr("%1 is high", name);
}

QString formatted(double value, MetricID metric, const ValueFormatter& formatter) {
  switch (metric) {
    case MetricID::thermalState: {
      if (!std::isfinite(value)) return kAbsent;
      // Rounded and clamped before the cast, so the enum only ever sees 0 to 3: 2.6 gives 3, -1
      // gives 0 and 7 gives 3.
      const double level = std::clamp(std::round(value), 0.0, 3.0);
      return ThermalText::name(static_cast<ThermalLevel>(static_cast<int>(level)));
    }
    case MetricID::memPressure:
      return std::isfinite(value) ? pressureLevel(value) : kAbsent;
    case MetricID::diskFree:
      return formatter.bytes(value, false);
    default:
      return formatter.value(value, MetricCatalog::descriptor(metric).unit);
  }
}

QString condition(const AlertRule& rule, const ValueFormatter& formatter) {
  // The same words as the reports give a stored event of the rule.
  return ReportGenerator::alertCondition(rule.metric, rule.comparison, rule.threshold, rule.duration,
                                         formatter, localize());
}

std::optional<QString> condition(const StoredEvent& event, const ValueFormatter& formatter) {
  return ReportGenerator::alertCondition(event, formatter, localize());
}

QString body(const AlertTransition& transition, const ValueFormatter& formatter) {
  return tr("Now %1. Condition: %2.", formatted(transition.value, transition.rule.metric, formatter),
            condition(transition.rule, formatter));
}

QString activeCount(qint64 count) {
  // The form follows the count; a translation may give more forms.
  const int n = static_cast<int>(std::clamp<qint64>(count, 0, INT_MAX));
  return QCoreApplication::translate("KIVO", n == 1 ? "%n active alert" : "%n active alerts", nullptr, n);
}

std::optional<QString> unavailableHere(MetricID metric, const TelemetrySnapshot* snapshot) {
  // With no snapshot yet there is nothing to judge by, so no reason is given.
  if (!snapshot) return std::nullopt;
  switch (metric) {
    case MetricID::batteryCharge:
    case MetricID::batteryPower:
    case MetricID::batteryTemperature:
      // Each of the three battery metrics depends on the snapshot reporting a battery.
      if (!snapshot->power.hasBattery) return tr("This computer has no battery.");
      break;
    case MetricID::thermalState:
      if (!snapshot->thermal) return tr("This computer has no thermal zones with trip points.");
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace kivo::AlertText
