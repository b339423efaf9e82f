/*
 * Reads the fields of one stored JSON object, row by row from a type's field table, into a struct
 * of that type. A missing field takes its default silently. A field of the wrong type falls back
 * to its default, and an out-of-range double is clamped. Both are warned on the settings log and
 * leave adjusted() true.
 */
#include "settings/SettingFields.h"

#include "analysis/IntelligenceThresholds.h"
#include "scheduler/TelemetryConfiguration.h"
#include "settings/SettingsLog.h"
#include "storage/RetentionPolicy.h"

#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace kivo {

double SettingFieldReader::value(const char* field, double fallback, FieldRange range) {
  const QJsonValue value = object_.value(QLatin1String(field));
  if (value.isUndefined()) return fallback;
  if (!value.isDouble() || !std::isfinite(value.toDouble())) return fellBack(field, fallback);
  const double number = value.toDouble();
  // Range 1 to 60 with 90 stored gives 60 and a warning. A number already inside the range is
  // returned as stored.
  const double bounded = std::clamp(number, range.lower, range.upper);
  if (bounded != number) {
    adjusted_ = true;
    qCWarning(settingsLog, "The setting %s.%s (%s) is outside the range it allows; %s is used.",
              qUtf8Printable(key_), field, qUtf8Printable(QString::number(number)),
              qUtf8Printable(QString::number(bounded)));
  }
  return bounded;
}

// The range is ignored. Only a JSON Boolean is taken, so a stored 1 or "true" falls back.
bool SettingFieldReader::value(const char* field, bool fallback, FieldRange) {
  const QJsonValue value = object_.value(QLatin1String(field));
  if (value.isUndefined()) return fallback;
  return value.isBool() ? value.toBool() : fellBack(field, fallback);
}

std::int64_t SettingFieldReader::value(const char* field, std::int64_t fallback, FieldRange range) {
  const QJsonValue value = object_.value(QLatin1String(field));
  if (value.isUndefined()) return fallback;
  // A non-number gives NaN here, so it fails the finite test as well as isDouble.
  const double number = value.toDouble(std::nan(""));
  // Unlike a double, a whole number is never clamped. With upper 100, a stored 150 falls back, and
  // so does 2.5. The cap of 9.0e15 keeps the value below 2^53, where a double still holds every
  // whole number exactly and the cast is defined.
  if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < range.lower ||
      number > std::min(range.upper, 9.0e15)) {
    return fellBack(field, fallback);
  }
  return static_cast<std::int64_t>(number);
}

template <typename T>
T SettingFieldReader::fellBack(const char* field, T fallback) {
  // Sets the flag for every fallback, whatever the type. The default is printed through QVariant
  // so that one message serves all three types.
  adjusted_ = true;
  qCWarning(settingsLog, "The setting %s.%s is not valid; its default %s is used.", qUtf8Printable(key_),
            field, qUtf8Printable(QVariant::fromValue(fallback).toString()));
  return fallback;
}

template <typename S>
S SettingFields::read(SettingFieldReader& reader) {
  // Both start from S's own defaults, so a member with no row in the table keeps its default. Each
  // row's fallback is the default of that same member.
  const S defaults;
  S value;
  for (const FieldRow<S>& row : S::fields) {
    // The row's member is a variant of member pointers. The visit calls the value() overload
    // matching that member's type, so a bool member never goes through the double path.
    std::visit([&](auto member) { value.*member = reader.value(row.key, defaults.*member, row.range); },
               row.member);
  }
  return value;
}

// The template is defined only in this file, so only these three types can be read. Another type
// needs its own line here.
template TelemetryConfiguration SettingFields::read(SettingFieldReader&);
template RetentionPolicy SettingFields::read(SettingFieldReader&);
template IntelligenceThresholds SettingFields::read(SettingFieldReader&);

}  // namespace kivo
