#pragma once

#include "metrics/FieldTable.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace kivo {

// Reads a stored object field by field: a field of the wrong type, or a number that is
// out of range, falls back (or is clamped) alone and is named on standard error; a
// missing field takes its default silently (an older version did not write it).
class SettingFieldReader {
 public:
  SettingFieldReader(const QString& key, const QJsonObject& object) : key_(key), object_(object) {}

  // Whether any field fell back or was clamped.
  bool adjusted() const { return adjusted_; }

  // A finite number, clamped to the range.
  double value(const char* field, double fallback, FieldRange range);
  bool value(const char* field, bool fallback, FieldRange range);
  // A whole number within the range, else the fallback.
  std::int64_t value(const char* field, std::int64_t fallback, FieldRange range);

 private:
  template <typename T>
  T fellBack(const char* field, T fallback);

  const QString& key_;
  const QJsonObject& object_;
  bool adjusted_ = false;
};

namespace SettingFields {

// An object read by its field table (TelemetryConfiguration, RetentionPolicy,
// IntelligenceThresholds), each field within its row's range.
template <typename S>
S read(SettingFieldReader& reader);

}  // namespace SettingFields

}  // namespace kivo
