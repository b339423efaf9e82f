/*
 * Repairs a configuration by walking its field table and resetting each non-finite double interval
 * to its default; a configuration is valid when repair changes nothing.
 */
#include "scheduler/TelemetryConfiguration.h"

#include <cmath>

namespace kivo {

bool TelemetryConfiguration::isValid() const {
  // NaN never compares equal, so any replaced interval shows.
  return sanitized() == *this;
}

TelemetryConfiguration TelemetryConfiguration::sanitized() const {
  const TelemetryConfiguration defaults;
  TelemetryConfiguration copy = *this;
  for (const FieldRow<TelemetryConfiguration>& row : fields) {
    // Bool rows yield null here, so only the double fields are checked.
    const auto* member = std::get_if<double TelemetryConfiguration::*>(&row.member);
    if (member && !std::isfinite(copy.**member)) copy.** member = defaults.**member;
  }
  return copy;
}

}  // namespace kivo
