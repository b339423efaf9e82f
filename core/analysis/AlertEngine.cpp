/*
 * Runs the alert rules as a state machine stepped once per tick and keyed by rule id. Both
 * evaluate overloads fill a fixed array indexed by metric and hand it to step, which walks the
 * rules in order, updates each rule's State in states_ and emits at most one fired or resolved
 * transition per rule. restoreLastFirings sets only lastFired, and firing() only reads the firing
 * flags. The states of rules no longer in the list are dropped at the end of every step.
 */
#include "analysis/AlertEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo {

AlertEngine::AlertEngine(std::vector<AlertRule> rules) : rules(std::move(rules)) {}

void AlertEngine::restoreLastFirings(std::span<const Firing> firings, double now, const QDateTime& date) {
  if (!std::isfinite(now) || !date.isValid()) return;
  for (const Firing& firing : firings) {
    if (!firing.date.isValid() || firing.rule.isNull()) continue;
    const bool known =
        std::any_of(rules.begin(), rules.end(), [&](const AlertRule& r) { return r.id == firing.rule; });
    if (!known) continue;
    // A firing 90 s before date, with now = 1000, lands at 910. A firing dated after date gives a
    // negative difference, which is clamped to 0.
    const double ago = std::max(0.0, static_cast<double>(firing.date.msecsTo(date)) / 1000.0);
    State& state = states_[firing.rule];
    const double at = now - ago;
    // Keeps whichever of the known and the restored firing time is later.
    if (!state.lastFired || *state.lastFired < at) state.lastFired = at;
  }
}

std::vector<AlertRule> AlertEngine::firing() const {
  std::vector<AlertRule> result;
  for (const AlertRule& rule : rules) {
    // constFind keeps this const method from inserting states.
    const auto it = states_.constFind(rule.id);
    if (it != states_.constEnd() && it->firing) result.push_back(rule);
  }
  return result;
}

std::vector<AlertTransition> AlertEngine::evaluate(const std::unordered_map<MetricID, double>& values,
                                                   double now, const QDateTime& date) {
  Lookup lookup{};
  for (const auto& [metric, value] : values) lookup[static_cast<std::size_t>(Metric::index(metric))] = value;
  return step(lookup, now, date);
}

std::vector<AlertTransition> AlertEngine::evaluate(std::span<const MetricValue> values, double now,
                                                   const QDateTime& date) {
  // Metrics not listed stay empty, so their rules are skipped this tick; a metric given twice
  // keeps its last value.
  Lookup lookup{};
  for (const MetricValue& value : values)
    lookup[static_cast<std::size_t>(Metric::index(value.metric))] = value.value;
  return step(lookup, now, date);
}

std::vector<AlertTransition> AlertEngine::step(const Lookup& values, double now, const QDateTime& date) {
  std::vector<AlertTransition> transitions;
  if (!date.isValid() || !std::isfinite(now)) return transitions;
  // A NaN or infinite gap would never compare; fall back to the engine's default.
  const double gap = std::isfinite(maxGap) ? maxGap : 30.0;
  // Strict comparison: when now equals snoozedUntil, the snooze has already ended.
  const bool snoozed = snoozedUntil && now < *snoozedUntil;

  for (const AlertRule& rule : rules) {
    State& state = states_[rule.id];
    const std::optional<double>& value = values[static_cast<std::size_t>(Metric::index(rule.metric))];

    if (!rule.isEnabled || !rule.isValid()) {
      if (state.firing) {
        transitions.push_back({rule, AlertTransition::Kind::resolved,
                               value ? *value : std::numeric_limits<double>::quiet_NaN(), date, 0});
      }
      const std::optional<double> lastFired = state.lastFired;
      // Clears the breach and firing state but keeps lastFired, so the cooldown still holds once
      // the rule is enabled again.
      state = State{};
      state.lastFired = lastFired;
      continue;
    }
    // With no value the state stays as it was, lastSeen included, so a long absence counts as a
    // gap at the next value.
    if (!value) continue;

    const double v = *value;
    std::optional<double> breachStart = state.breachStart;
    // With gap 30, lastSeen 100 and now 140 give 40 > 30, so the breach restarts at now.
    if (state.lastSeen && now - *state.lastSeen > gap) breachStart.reset();

    if (rule.matches(v)) {
      const double start = breachStart.value_or(now);
      if (!state.firing) {
        const bool held = now - start >= rule.duration;
        // With duration 60 and a breach since 100, the hold is met from now = 160. A held breach
        // that is still cooling or snoozed keeps its start and fires at the first later tick that
        // passes all three tests.
        const bool cooled = !state.lastFired || rule.cooldown <= now - *state.lastFired;
        if (held && cooled && !snoozed) {
          transitions.push_back({rule, AlertTransition::Kind::fired, v, date, now - start});
          state.firing = true;
          state.lastFired = now;
        }
      }
      state.breachStart = start;
      state.lastSeen = now;
    } else {
      if (state.firing) {
        transitions.push_back(
            {rule, AlertTransition::Kind::resolved, v, date, breachStart ? now - *breachStart : 0.0});
      }
      state.breachStart.reset();
      state.lastSeen = now;
      state.firing = false;
    }
  }

  // Forget rules that are gone, without a resolution.
  for (auto it = states_.begin(); it != states_.end();) {
    bool present = false;
    for (const AlertRule& rule : rules) {
      if (rule.id == it.key()) {
        present = true;
        break;
      }
    }
    it = present ? std::next(it) : states_.erase(it);
  }
  return transitions;
}

}  // namespace kivo
