/*
 * Pure functions that turn a thermal level, a power sample and the capability list into the texts,
 * colours and row choices the thermal page applies, with no widget involved.
 */
#include "features/thermal/ThermalPresenter.h"

#include "design/ThermalScale.h"

#include "texts/Localized.h"
#include "texts/ThermalText.h"

#include <cmath>

namespace kivo {

QString ThermalPresenter::levelText(std::optional<ThermalLevel> level) {
  return level ? ThermalText::name(*level) : QStringLiteral("—");
}

DynamicColor ThermalPresenter::levelColor(std::optional<ThermalLevel> level) {
  return level ? ThermalScale::tone(*level) : Palette::textSecondary;
}

QString ThermalPresenter::chartValueText(double value) {
  // For example, 2.5 becomes 3 and names that level, −0.4 becomes 0, and 3.6 becomes 4, which
  // falls through to Nominal.
  const double rounded = std::round(value);  // halves away from zero
  if (rounded >= 0 && rounded <= 3) {
    if (const auto level = Thermal::fromRawValue(static_cast<std::int64_t>(rounded)))
      return ThermalText::name(*level);
  }
  // Also reached when the conversion gives no level for a value in 0 to 3.
  return ThermalText::name(ThermalLevel::nominal);
}

ThermalPresenter::BatteryItem ThermalPresenter::batteryItem(const PowerSample* power,
                                                            const ValueFormatter& format) {
  // No power sample means no snapshot yet, so neither battery row is shown.
  if (!power) return {};
  if (power->temperature) return {BatteryTemperature::row, format.temperature(*power->temperature)};
  if (power->hasBattery) return {BatteryTemperature::unavailable, {}};
  return {};
}

std::optional<QString> ThermalPresenter::unavailableReason(const std::vector<SensorCapability>& capabilities,
                                                           const QString& id) {
  for (const SensorCapability& capability : capabilities) {
    // The first matching row with a note wins; a matching row whose note is empty is passed over.
    if (capability.id == id && !capability.note.isEmpty()) return translated(capability.note);
  }
  return std::nullopt;
}

std::vector<const SensorCapability*> ThermalPresenter::filtered(
    const std::vector<SensorCapability>& capabilities, const QString& filter) {
  std::vector<const SensorCapability*> passing;
  for (const SensorCapability& capability : capabilities) {
    // Matches on the translated texts, so the filter works in the language on screen.
    if (filter.isEmpty() || translated(capability.name).contains(filter, Qt::CaseInsensitive) ||
        translated(capability.category).contains(filter, Qt::CaseInsensitive)) {
      passing.push_back(&capability);
    }
  }
  return passing;
}

}  // namespace kivo
