#pragma once

#include "metrics/FieldTable.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace kivo {

// The detectors' user-adjustable limits.
struct IntelligenceThresholds {
  double cpuPercent = 85;                 // percent
  double cpuMinutes = 10;                 // minutes
  double pressureMinutes = 5;             // minutes
  double swapGrowthBytes = 2147483648.0;  // bytes (2 GiB)
  double diskHorizonDays = 30;            // days
  double networkFloor = 5242880;          // bytes per second (5 MiB/s)
  std::int64_t processEpisodes = 3;

  static const FieldRow<IntelligenceThresholds> fields[];

  bool operator==(const IntelligenceThresholds&) const = default;

  QJsonObject toJson() const { return FieldTable::toJson(*this); }
  // Every key required with its exact type ("processEpisodes" a whole number),
  // numbers finite; unknown keys ignored; no range check.
  static std::optional<IntelligenceThresholds> fromJson(const QJsonObject& object, QString* error = nullptr) {
    return FieldTable::fromJson<IntelligenceThresholds>(object, error);
  }
};

// No limit is negative; none has an upper end.
inline constexpr FieldRow<IntelligenceThresholds> IntelligenceThresholds::fields[]{
    {"cpuPercent", &IntelligenceThresholds::cpuPercent, {0}},
    {"cpuMinutes", &IntelligenceThresholds::cpuMinutes, {0}},
    {"pressureMinutes", &IntelligenceThresholds::pressureMinutes, {0}},
    {"swapGrowthBytes", &IntelligenceThresholds::swapGrowthBytes, {0}},
    {"diskHorizonDays", &IntelligenceThresholds::diskHorizonDays, {0}},
    {"networkFloor", &IntelligenceThresholds::networkFloor, {0}},
    {"processEpisodes", &IntelligenceThresholds::processEpisodes, {0}},
};

}  // namespace kivo
