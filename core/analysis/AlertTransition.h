#pragma once

#include "analysis/AlertRule.h"

#include <QDateTime>

namespace kivo {

// One fired or resolved change of one rule, made by AlertEngine::evaluate.
struct AlertTransition {
  enum class Kind { fired, resolved };

  AlertRule rule;  // the rule as it was at the change
  Kind kind = Kind::fired;
  double value = 0;  // NaN when a disabled rule resolves without a value
  QDateTime date;    // the wall-clock date of the evaluation
  double held = 0;   // seconds since the breach began, on the monotonic clock; 0 when unknown

  bool operator==(const AlertTransition&) const = default;
};

}  // namespace kivo
