/*
 * Free functions that turn telemetry samples into the numbers, flags and labels the dashboard's
 * widgets show, keeping no state between calls. Each takes the sample it needs and returns a
 * default or absent result when the data behind it is missing or unusable.
 */
#include "features/dashboard/WidgetFigures.h"

#include "metrics/ValueFormatter.h"
#include "scheduler/TelemetrySnapshot.h"
#include "texts/Localized.h"

#include <algorithm>
#include <cmath>

namespace kivo::WidgetFigures {

int sparklineWindow(WidgetSize size) {
  return size == WidgetSize::small ? 60 : 120;
}

double dualCeiling(std::span<const double> a, std::span<const double> b) {
  // Starts at 1024 and skips values that are not finite: {500, NaN} with {2048} gives 2048, and
  // two empty series give 1024.
  double ceiling = 1024;
  for (double value : a) {
    if (std::isfinite(value)) ceiling = std::max(ceiling, value);
  }
  for (double value : b) {
    if (std::isfinite(value)) ceiling = std::max(ceiling, value);
  }
  return ceiling;
}

QString cpuCaption(const TelemetrySnapshot* snapshot, const ValueFormatter& format) {
  // Empty text when there is no snapshot or it has no CPU sample.
  if (!snapshot || !snapshot->cpu) return {};
  const CPULoad& total = snapshot->cpu->total;
  // Fractions are turned into percentages with no decimals.
  return kivo::tr("User %1 · System %2", format.percent(total.user * 100, 0),
                  format.percent(total.system * 100, 0));
}

VolumeMeter volumeMeter(const VolumeInfo& volume) {
  // A zero total returns the default meter without asking for a used share.
  if (volume.total == 0) return {};
  const double fraction = volume.usedFraction();
  // Read-only is checked before danger, so a full read-only volume is neutral and never in danger.
  if (volume.isReadOnly) return {fraction, false, true};
  return {fraction, fraction > 0.9, false};
}

BatteryMeter batteryMeter(const PowerSample& power) {
  // A missing or non-finite charge gives an empty meter.
  if (!power.charge || !std::isfinite(*power.charge)) return {};
  // A charge of 104 gives fraction 1; 14.9 is in danger and 15 is not.
  return {std::clamp(*power.charge / 100, 0.0, 1.0), *power.charge < 15};
}

std::optional<TimeRow> batteryTime(const PowerSample& power) {
  // Time to full while charging first; otherwise time to empty; and failing that, time to full
  // even when not charging.
  if (power.isCharging && power.minutesToFull) {
    return TimeRow{kivo::tr("Until full"), static_cast<double>(*power.minutesToFull) * 60};
  }
  if (power.minutesToEmpty)
    return TimeRow{kivo::tr("Remaining"), static_cast<double>(*power.minutesToEmpty) * 60};
  if (power.minutesToFull)
    return TimeRow{kivo::tr("Until full"), static_cast<double>(*power.minutesToFull) * 60};
  return std::nullopt;
}

std::optional<double> uptime(const SystemInfo& system, const QDateTime& now) {
  // A boot time at or before the epoch counts as unknown.
  if (!system.bootTime.isValid() || system.bootTime.toMSecsSinceEpoch() <= 0) return std::nullopt;
  const qint64 ms = system.bootTime.msecsTo(now);
  // A clock earlier than the boot time gives no uptime.
  if (ms < 0) return std::nullopt;
  return static_cast<double>(ms) / 1000;
}

}  // namespace kivo::WidgetFigures
