/*
 * Converts thermal levels to and from raw numbers, fixed English names, translatable display words
 * and JSON numbers. Both tables are indexed by raw value 0..3, so their order must follow the
 * enum's numbering.
 */
#include "collectors/ThermalLevel.h"

#include "metrics/JsonFields.h"

#include <array>
#include <cmath>

namespace kivo::Thermal {

namespace {
constexpr std::array<ThermalLevel, 4> kLevels{ThermalLevel::nominal, ThermalLevel::fair,
                                              ThermalLevel::serious, ThermalLevel::critical};
constexpr std::array<std::string_view, 4> kNames{"nominal", "fair", "serious", "critical"};
}  // namespace

std::span<const ThermalLevel> allCases() {
  return kLevels;
}

std::optional<ThermalLevel> fromRawValue(std::int64_t raw) {
  // Rejects anything outside 0..3 before indexing; raw 2 gives serious.
  if (raw < 0 || raw > 3) return std::nullopt;
  return kLevels[static_cast<std::size_t>(raw)];
}

std::string_view name(ThermalLevel level) {
  return kNames[static_cast<std::size_t>(rawValue(level))];
}

const char* word(ThermalLevel level) {
  switch (level) {
    case ThermalLevel::nominal:
      break;
    case ThermalLevel::fair:
      return QT_TRANSLATE_NOOP("KIVO", "Fair");
    case ThermalLevel::serious:
      return QT_TRANSLATE_NOOP("KIVO", "Serious");
    case ThermalLevel::critical:
      return QT_TRANSLATE_NOOP("KIVO", "Critical");
  }
  // Nominal ends here, as does any value outside the four cases; QT_TRANSLATE_NOOP only marks the
  // literal for translation extraction and yields it unchanged.
  return QT_TRANSLATE_NOOP("KIVO", "Nominal");
}

QJsonValue toJson(ThermalLevel level) {
  return QJsonValue(rawValue(level));
}

std::optional<ThermalLevel> fromJson(const QJsonValue& value) {
  const auto number = JsonFields::as<std::int64_t>(value);
  if (!number || *number < 0 || *number > 3) return std::nullopt;
  return fromRawValue(*number);
}

}  // namespace kivo::Thermal
