/*
 * Gives each power source kind its display word, derives battery watts and capacity ratio from the
 * sample's readings, and turns a PowerSample into JSON and back. toJson and fromJson use the same
 * keys, and the source is stored as its raw key, so a written sample reads back equal. fromJson
 * rejects the whole object when a required flag is missing or any field fails to read.
 */
#include "collectors/PowerSample.h"

#include "metrics/JsonFields.h"

namespace kivo {

// Returns text marked with QT_TRANSLATE_NOOP in the "KIVO" context, for a later translation
// lookup; unknown breaks out of the switch and ends at the "Unknown" return below.
const char* PowerSource::word(PowerSourceKind kind) {
  switch (kind) {
    case PowerSourceKind::ac:
      return QT_TRANSLATE_NOOP("KIVO", "AC adapter");
    case PowerSourceKind::battery:
      return QT_TRANSLATE_NOOP("KIVO", "Battery");
    case PowerSourceKind::ups:
      return QT_TRANSLATE_NOOP("KIVO", "UPS");
    case PowerSourceKind::unknown:
      break;
  }
  return QT_TRANSLATE_NOOP("KIVO", "Unknown");
}

// Voltage times amperage, so the sign follows the current: 11.4 V at −1.5 A gives −17.1 W while
// discharging. Either reading absent gives no value.
std::optional<double> PowerSample::batteryWatts() const {
  if (!voltage || !amperage) return std::nullopt;
  return *voltage * *amperage;
}

std::optional<double> PowerSample::capacityRatio() const {
  // A design capacity below 1 mAh gives no ratio, which also keeps a zero divisor out. For
  // example, 4200 mAh over 5000 mAh gives 0.84.
  if (!maxCapacity || !designCapacity || *designCapacity < 1) return std::nullopt;
  return static_cast<double>(*maxCapacity) / static_cast<double>(*designCapacity);
}

QJsonObject PowerSample::toJson() const {
  using JsonFields::put;
  QJsonObject o;
  o.insert(QLatin1String("hasBattery"), hasBattery);
  // Writes the raw key ("ac"), not the display word, because fromJson reads the source back
  // through fromRawValue.
  const auto kind = PowerSource::rawValue(source);
  o.insert(QLatin1String("source"), QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())));
  put(o, "charge", charge);
  o.insert(QLatin1String("isCharging"), isCharging);
  o.insert(QLatin1String("isCharged"), isCharged);
  put(o, "minutesToEmpty", minutesToEmpty);
  put(o, "minutesToFull", minutesToFull);
  put(o, "lowPowerMode", lowPowerMode);
  put(o, "health", health);
  put(o, "adapterWatts", adapterWatts);
  put(o, "adapterName", adapterName);
  put(o, "cycleCount", cycleCount);
  put(o, "designCapacity", designCapacity);
  put(o, "maxCapacity", maxCapacity);
  put(o, "voltage", voltage);
  put(o, "amperage", amperage);
  put(o, "temperature", temperature);
  put(o, "systemWatts", systemWatts);
  return o;
}

std::optional<PowerSample> PowerSample::fromJson(const QJsonObject& o) {
  namespace J = JsonFields;
  const auto hasBattery = J::optional<bool>(o, "hasBattery");
  const auto sourceText = J::optional<QString>(o, "source");
  const auto isCharging = J::optional<bool>(o, "isCharging");
  const auto isCharged = J::optional<bool>(o, "isCharged");
  const auto lowPowerMode = J::optional<bool>(o, "lowPowerMode");
  // hasBattery, source, isCharging and isCharged must be present. lowPowerMode may be absent, but
  // a field that fails to read rejects the sample.
  if (!hasBattery.value || !sourceText.value || !isCharging.value || !isCharged.value || !lowPowerMode.ok) {
    return std::nullopt;
  }
  // A source key missing from the table rejects the sample.
  const auto source = PowerSource::fromRawValue(sourceText.value->toStdString());
  if (!source) return std::nullopt;

  PowerSample s(*hasBattery.value, *source, *isCharging.value, *isCharged.value, lowPowerMode.value);
  bool ok = true;
  // Assigns every field even after a failure. ok records whether any read failed, so a single bad
  // field rejects the whole sample.
  auto take = [&ok](auto field, auto& into) {
    ok = ok && field.ok;
    into = field.value;
  };
  take(J::optional<double>(o, "charge"), s.charge);
  take(J::optional<std::int64_t>(o, "minutesToEmpty"), s.minutesToEmpty);
  take(J::optional<std::int64_t>(o, "minutesToFull"), s.minutesToFull);
  take(J::optional<QString>(o, "health"), s.health);
  take(J::optional<std::int64_t>(o, "adapterWatts"), s.adapterWatts);
  take(J::optional<QString>(o, "adapterName"), s.adapterName);
  take(J::optional<std::int64_t>(o, "cycleCount"), s.cycleCount);
  take(J::optional<std::int64_t>(o, "designCapacity"), s.designCapacity);
  take(J::optional<std::int64_t>(o, "maxCapacity"), s.maxCapacity);
  take(J::optional<double>(o, "voltage"), s.voltage);
  take(J::optional<double>(o, "amperage"), s.amperage);
  take(J::optional<double>(o, "temperature"), s.temperature);
  take(J::optional<double>(o, "systemWatts"), s.systemWatts);
  if (!ok) return std::nullopt;
  return s;
}

}  // namespace kivo
