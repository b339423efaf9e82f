/*
 * Writes a capability row to JSON and reads it back, storing the classification as its raw-value
 * name through the Capability lookup table. It also maps a few metrics to the capability row that
 * decides whether this computer can produce them at all.
 */
#include "collectors/SensorCapability.h"

#include "metrics/JsonFields.h"

#include <array>

namespace kivo {

QJsonObject SensorCapability::toJson() const {
  QJsonObject o;
  o.insert(QLatin1String("id"), id);
  o.insert(QLatin1String("name"), name);
  o.insert(QLatin1String("category"), category);
  // The raw value is converted using its data pointer and length, so the text needs no terminating
  // null.
  const auto kind = Capability::rawValue(classification);
  o.insert(QLatin1String("classification"),
           QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())));
  o.insert(QLatin1String("present"), present);
  o.insert(QLatin1String("source"), source);
  o.insert(QLatin1String("note"), note);
  return o;
}

std::optional<SensorCapability> SensorCapability::fromJson(const QJsonObject& o) {
  namespace J = JsonFields;
  const auto id = J::optional<QString>(o, "id");
  const auto name = J::optional<QString>(o, "name");
  const auto category = J::optional<QString>(o, "category");
  const auto kindText = J::optional<QString>(o, "classification");
  const auto present = J::optional<bool>(o, "present");
  const auto source = J::optional<QString>(o, "source");
  const auto note = J::optional<QString>(o, "note");
  // Only the values are tested, so a key that is missing and one that cannot be read both reject
  // the row.
  if (!id.value || !name.value || !category.value || !kindText.value || !present.value || !source.value ||
      !note.value) {
    return std::nullopt;
  }
  // A classification name not found in kCapabilityClassRawValues rejects the row.
  const auto kind = Capability::fromRawValue(kindText.value->toStdString());
  if (!kind) return std::nullopt;
  return SensorCapability{*id.value,      *name.value,   *category.value, *kind,
                          *present.value, *source.value, *note.value};
}

bool producible(MetricID metric, std::span<const SensorCapability> capabilities) {
  const char* id = nullptr;
  // Six metrics have a deciding row, named here by its id; any other metric returns true at once
  // without searching.
  switch (metric) {
    case MetricID::batteryCharge:
      id = "power.battery";
      break;
    case MetricID::batteryPower:
      id = "power.flow";
      break;
    case MetricID::batteryTemperature:
      id = "battery.temperature";
      break;
    case MetricID::thermalState:
      id = "thermal.state";
      break;
    case MetricID::gpuUtilization:
      id = "gpu.utilization";
      break;
    case MetricID::memPressure:
      id = "memory.pressure";
      break;
    default:
      return true;
  }
  // The first row with a matching id decides. With no such row, for example an empty capability
  // list, the metric counts as producible.
  for (const SensorCapability& capability : capabilities) {
    if (capability.id == QLatin1String(id)) return capability.present;
  }
  return true;
}

}  // namespace kivo
