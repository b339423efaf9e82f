#pragma once

#include "analysis/AlertRule.h"
#include "analysis/AlertTransition.h"
#include "metrics/Metric.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace kivo {

// Evaluates the alert rules once per tick. Pure state machine with no clock of its own: holds,
// cooldowns, holes and the snooze are measured on the monotonic seconds handed to evaluate, so a
// step of the wall clock neither fires a rule early nor delays or silences it; the wall-clock date
// only stamps the transitions.
class AlertEngine {
 public:
  explicit AlertEngine(std::vector<AlertRule> rules = {});

  std::vector<AlertRule> rules;        // the user's order; replaced wholesale
  std::optional<double> snoozedUntil;  // monotonic seconds; no rule fires before this
  double maxGap = 30;                  // seconds; a later value starts a new breach

  // Current rules, in order, whose state is firing.
  std::vector<AlertRule> firing() const;

  // Advances every rule by one step at monotonic time `now`; at most one transition per rule, in
  // rule order, each dated `date`. A non-finite `now` or an invalid date changes nothing.
  std::vector<AlertTransition> evaluate(const std::unordered_map<MetricID, double>& values, double now,
                                        const QDateTime& date);
  // Same, from one tick's metric values (each metric at most once).
  std::vector<AlertTransition> evaluate(std::span<const MetricValue> values, double now,
                                        const QDateTime& date);

  // A rule's last firing, by rule id and wall date, as the history stored it.
  struct Firing {
    QUuid rule;
    QDateTime date;
  };
  // Takes the last firings of an earlier run, so a cooldown outlives a restart: `now` (monotonic)
  // and `date` (wall clock) are one instant, which places each firing on the monotonic clock; a
  // firing dated after `date` counts as now. A later firing this run knew is kept.
  void restoreLastFirings(std::span<const Firing> firings, double now, const QDateTime& date);

 private:
  // Times in monotonic seconds.
  struct State {
    std::optional<double> breachStart;
    std::optional<double> lastSeen;
    bool firing = false;
    std::optional<double> lastFired;
  };

  using Lookup = std::array<std::optional<double>, kMetricCount>;
  std::vector<AlertTransition> step(const Lookup& values, double now, const QDateTime& date);

  QHash<QUuid, State> states_;
};

}  // namespace kivo
