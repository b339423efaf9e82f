#pragma once

#include "metrics/FieldTable.h"

#include <QJsonObject>

#include <optional>

namespace kivo {

// How long each history tier is kept, in seconds. Events age with the hour tier.
// The default member values are the settings' defaults: 6 hours, 14 days, 730 days.
struct RetentionPolicy {
  double raw = 21600;
  double minute = 1209600;
  double hour = 63072000;

  static const FieldRow<RetentionPolicy> fields[];

  bool operator==(const RetentionPolicy&) const = default;

  // Keys "raw", "minute", "hour".
  QJsonObject toJson() const { return FieldTable::toJson(*this); }
  // All three keys are required and must be numbers.
  static std::optional<RetentionPolicy> fromJson(const QJsonObject& object) {
    return FieldTable::fromJson<RetentionPolicy>(object, nullptr);
  }
};

// Held between the history pane's first and last choices.
inline constexpr FieldRow<RetentionPolicy> RetentionPolicy::fields[]{
    {"raw", &RetentionPolicy::raw, {3'600, 259'200}},            // 1 hour to 3 days
    {"minute", &RetentionPolicy::minute, {604'800, 7'776'000}},  // 7 to 90 days
    {"hour", &RetentionPolicy::hour, {7'776'000, 157'680'000}},  // 90 days to 5 years
};

}  // namespace kivo
