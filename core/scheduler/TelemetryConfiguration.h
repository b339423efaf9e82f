#pragma once

#include "metrics/FieldTable.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The engine's sampling settings; kept by the settings as one JSON object.
struct TelemetryConfiguration {
  double interval = 2;            // seconds, while a window is in the foreground
  double backgroundInterval = 5;  // seconds, only used where longer than interval
  double processInterval = 4;     // seconds at the configured rate
  double slowInterval = 30;       // seconds between volume and power readings
  bool batterySaver = true;
  bool bestEffortMetrics = true;
  bool historyEnabled = true;
  double flushInterval = 30;  // least seconds between two flushes

  static const FieldRow<TelemetryConfiguration> fields[];

  bool operator==(const TelemetryConfiguration&) const = default;

  // Every interval is a finite number (NaN or infinity would reach a sleep).
  bool isValid() const;
  // A copy whose non-finite intervals are replaced by their defaults.
  TelemetryConfiguration sanitized() const;

  QJsonObject toJson() const { return FieldTable::toJson(*this); }
  // All eight keys required with their exact types, numbers finite; unknown keys
  // are ignored; no range is checked. On failure *error says why.
  static std::optional<TelemetryConfiguration> fromJson(const QJsonObject& object, QString* error = nullptr) {
    return FieldTable::fromJson<TelemetryConfiguration>(object, error);
  }
};

// The sampling intervals are held to the sampling pane's sliders; the flush interval has no
// control, and longer than five minutes would lose that much history to a crash.
inline constexpr FieldRow<TelemetryConfiguration> TelemetryConfiguration::fields[]{
    {"interval", &TelemetryConfiguration::interval, {1, 10}},
    {"backgroundInterval", &TelemetryConfiguration::backgroundInterval, {2, 30}},
    {"processInterval", &TelemetryConfiguration::processInterval, {2, 30}},
    {"slowInterval", &TelemetryConfiguration::slowInterval, {10, 120}},
    {"batterySaver", &TelemetryConfiguration::batterySaver},
    {"bestEffortMetrics", &TelemetryConfiguration::bestEffortMetrics},
    {"historyEnabled", &TelemetryConfiguration::historyEnabled},
    {"flushInterval", &TelemetryConfiguration::flushInterval, {0, 300}},
};

}  // namespace kivo
