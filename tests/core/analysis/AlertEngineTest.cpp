/*
 * Tests for the alert engine and its rules. Each test builds an AlertEngine from a list of rules
 * and calls evaluate with a map or array of metric values, a monotonic time in seconds and a wall
 * date; it then checks the fired and resolved transitions that come back. Between evaluations the
 * tests change the engine's public fields rules, snoozedUntil and maxGap directly, and the engine
 * must react to these changes on its next call. Other tests check the firing list, the built-in
 * default rules, strict JSON decoding, the strict comparison in matches, and how
 * restoreLastFirings carries a cooldown across a restart.
 */
#include "analysis/AlertEngine.h"

#include "TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kivo;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Base wall time in seconds since the epoch, so at(0) is a realistic date rather than the epoch
// itself.
constexpr double kT0 = 1'700'000'000;

// Converts a test offset in seconds to a UTC date at whole milliseconds. llround is used instead
// of truncation, so a floating sum like kT0 + t that lands just below a millisecond still maps to
// the same date on both sides of an EXPECT_EQ.
QDateTime at(double t) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround((kT0 + t) * 1000)),
                                        QTimeZone::utc());
}

// Each call creates a fresh random id, so two rules built here are always distinct to the engine
// even when every other field is equal. The positional fields are id, metric, comparison,
// threshold, duration, cooldown, severity and enabled.
AlertRule cpuRule(double duration, double cooldown, double threshold = 90) {
  return AlertRule{QUuid::createUuid(),
                   MetricID::cpuTotal,
                   AlertComparison::above,
                   threshold,
                   duration,
                   cooldown,
                   Severity::warning,
                   true};
}

// Renders transitions as "fired 95 120; resolved 90 124": the kind, the value and the held
// seconds, with both numbers truncated to int. A reading of 14.5 therefore shows as 14, and a NaN
// value shows as "nan".
std::string describe(const std::vector<AlertTransition>& transitions) {
  std::string text;
  for (const auto& t : transitions) {
    if (!text.empty()) text += "; ";
    text += t.kind == AlertTransition::Kind::fired ? "fired " : "resolved ";
    text += std::isnan(t.value) ? std::string("nan") : std::to_string(static_cast<int>(t.value));
    text += " " + std::to_string(static_cast<int>(t.held));
  }
  return text;
}

// A change applied to the engine before a step's evaluations run.
enum class Op { none, snooze, unsnooze, disable, enable, remove, restore, maxGap, threshold };

struct Step {
  double t;
  std::optional<double> value;  // absent: no value for the metric this tick
  const char* expect;           // transitions of the (last) evaluation
  double until = 0;             // when > t: also evaluate every 2 s up to it, expecting nothing before it
  Op op = Op::none;
  double arg = 0;
};

struct Scenario {
  const char* name;
  AlertRule rule;
  std::vector<Step> steps;
};

TEST(AlertEngine, SequenceTable) {
  // Worked trace of the first scenario: readings of 95 every 2 s from 0 to 118 give nothing, and
  // the rule fires at 120 with held 120. At 124 the value 90 equals the threshold, which does not
  // count as above, so the rule resolves with held 124, measured from the breach start at 0. In
  // the second scenario the 40 s gap from 0 to 40 exceeds maxGap, so the breach restarts at 40 and
  // fires at 160 with held 120. A gap of exactly 30 s keeps the breach.
  const Scenario scenarios[] = {
      {"hold exactly reached; equality ends the breach",
       cpuRule(120, 900),
       {{0, 95, "", 118},
        {120, 95, "fired 95 120"},
        {122, 95, ""},
        {124, 90, "resolved 90 124"},
        {126, 90, ""}}},
      {"a gap longer than maxGap restarts the breach",
       cpuRule(120, 900),
       {{0, 95, ""}, {40, 95, "", 158}, {160, 95, "fired 95 120"}}},
      {"firing, gap, back below: resolved with held 0",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {100, 50, "resolved 50 0"}}},
      {"firing, gap, still above: stays firing, breach restarts",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {100, 95, ""}, {102, 50, "resolved 50 2"}}},
      {"maxGap is strict", cpuRule(30, 900), {{0, 95, ""}, {30, 95, "fired 95 30"}}},
      {"wider maxGap keeps the breach",
       cpuRule(30, 900),
       {{0, 95, "", 0, Op::maxGap, 60}, {50, 95, "fired 95 50"}}},
      {"snoozed breach fires at the end of the snooze with the full hold",
       cpuRule(10, 900),
       {{0, 95, "", 98, Op::snooze, 100}, {100, 95, "fired 95 100"}}},
      {"snooze does not stop a resolution; unsnoozing lets it fire",
       cpuRule(0, 0),
       {{0, 95, "fired 95 0"},
        {2, 50, "resolved 50 2", 0, Op::snooze, 1000},
        {4, 95, ""},
        {6, 95, "fired 95 2", 0, Op::unsnooze}}},
      {"cooldown runs from the last firing",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {2, 50, "resolved 50 2"}, {300, 95, "", 898}, {900, 95, "fired 95 600"}}},
      {"disabling resolves once with held 0; re-enabling honours the cooldown",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"},
        {2, std::nullopt, "resolved nan 0", 0, Op::disable},
        {4, 95, ""},
        {6, 95, "", 0, Op::enable},
        {900, 95, "fired 95 0"}}},
      {"a disabled rule that is not firing gives nothing",
       cpuRule(0, 900),
       {{0, 50, "", 0, Op::disable}, {2, 95, ""}}},
      {"a removed rule is forgotten without a resolution",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {2, 95, "", 0, Op::remove}, {4, 95, "fired 95 0", 0, Op::restore}}},
      {"a missing value keeps the rule firing",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {2, std::nullopt, ""}, {4, 95, ""}, {6, 10, "resolved 10 6"}}},
      {"NaN ends a breach and resolves",
       cpuRule(4, 900),
       {{0, 95, ""},
        {2, 95, ""},
        {4, 95, "fired 95 4"},
        {6, kNaN, "resolved nan 6"},
        {8, 95, ""},
        {12, 95, ""}}},
      {"an edited rule keeps its breach and is judged by its new threshold",
       cpuRule(4, 900),
       {{0, 95, ""}, {2, 97, "", 0, Op::threshold, 96}, {4, 97, "fired 97 4"}, {6, 95, "resolved 95 6"}}},
      {"a NaN threshold never fires", cpuRule(0, 0, kNaN), {{0, 95, ""}, {2, -1e300, ""}}},
      {"an infinite threshold never fires",
       cpuRule(0, 0, std::numeric_limits<double>::infinity()),
       {{0, 1e308, ""}}},
      {"an invalid rule resolves like a disabled one",
       cpuRule(0, 900),
       {{0, 95, "fired 95 0"}, {2, 95, "resolved 95 0", 0, Op::threshold, kNaN}}},
      {"below is strict",
       AlertRule{QUuid::createUuid(), MetricID::cpuTotal, AlertComparison::below, 15, 0, 0, Severity::info,
                 true},
       {{0, 15, ""}, {2, 14.5, "fired 14 0"}, {4, 15, "resolved 15 2"}}},
  };

  // Each scenario gets a fresh engine. `rule` is a local copy that the ops edit and then assign
  // back as the whole rule list; it keeps its id, so the engine treats it as the same rule,
  // edited.
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    AlertEngine engine({scenario.rule});
    AlertRule rule = scenario.rule;
    for (const Step& step : scenario.steps) {
      // Ops run before any evaluation of the step, so the step's expectation already sees the
      // change.
      switch (step.op) {
        case Op::none:
          break;
        case Op::snooze:
          engine.snoozedUntil = step.arg;
          break;
        case Op::unsnooze:
          engine.snoozedUntil.reset();
          break;
        case Op::disable:
          rule.isEnabled = false;
          engine.rules = {rule};
          break;
        case Op::enable:
          rule.isEnabled = true;
          engine.rules = {rule};
          break;
        case Op::remove:
          engine.rules = {};
          break;
        case Op::restore:
          engine.rules = {rule};
          break;
        case Op::maxGap:
          engine.maxGap = step.arg;
          break;
        case Op::threshold:
          rule.threshold = step.arg;
          engine.rules = {rule};
          break;
      }
      // An unrelated metric is always present, so a step without a CPU value tests a missing
      // reading inside a non-empty map.
      const auto evaluate = [&](double t) {
        std::unordered_map<MetricID, double> values{{MetricID::memUsed, 1}};
        if (step.value) values[MetricID::cpuTotal] = *step.value;
        // In this table the wall date always tracks the monotonic time exactly.
        return engine.evaluate(values, t, at(t));
      };
      // Intermediate ticks every 2 s up to, but not including, `until`; each one must produce no
      // transitions.
      for (double t = step.t; t < step.until; t += 2) {
        EXPECT_EQ(describe(evaluate(t)), "") << "at " << t;
      }
      // The checked evaluation is at `until` when a range was asked for, otherwise at `t`.
      const double last = step.until > step.t ? step.until : step.t;
      const auto transitions = evaluate(last);
      EXPECT_EQ(describe(transitions), step.expect) << "at " << last;
      // Every transition must carry the wall date of its own evaluation and the rule as currently
      // configured. For example, the resolution caused by disabling reports isEnabled false.
      for (const auto& t : transitions) {
        EXPECT_EQ(t.date, at(last));
        EXPECT_EQ(t.rule.id, rule.id);
        EXPECT_EQ(t.rule.isEnabled, rule.isEnabled);
      }
    }
  }
}

// The wall clock stepped (by hand, an NTP correction, a resume) while CPU sat above the threshold:
// every firing falls at the same monotonic second as without the step, held as long as it really
// was, and each transition carries the wall date of its reading. Readings every 2 s up to `end`.
TEST(AlertEngine, ClockStepsTable) {
  // A piecewise input: the last entry whose t is not after the current time decides the value, and
  // nullopt means no reading.
  struct From {
    double t;  // monotonic seconds from which this holds
    std::optional<double> value;
  };
  struct Row {
    const char* name;
    double duration, cooldown;
    std::vector<std::pair<double, double>> wall;  // (monotonic from, wall offset)
    std::vector<From> values;
    std::optional<double> snooze;  // monotonic end, set before the first reading
    double end;
    const char* expect;  // "kind at held" per transition, at monotonic seconds
  };
  // The threshold here is 40. In "-1 h in the cooldown" the rule fires at 0, and the value 30 at
  // 10 resolves it with held 10. The breach restarts at 20, but the 120 s cooldown from the firing
  // at 0 defers the next firing to 120, with held 100. The wall step at 12 has no effect on this.
  // In the last row readings stop from 10 to 48; the 40 s hole exceeds maxGap, so the breach
  // restarts at 50 and fires at 70 with held 20.
  const Row rows[] = {
      {"+1 h in the hold", 60, 120, {{0, 0}, {20, 3600}}, {{0, 95}}, {}, 100, "fired@60 held 60"},
      {"+25 s in the hold", 60, 120, {{0, 0}, {14, 25}}, {{0, 95}}, {}, 100, "fired@60 held 60"},
      {"-10 min 8 s in the hold", 20, 120, {{0, 0}, {8, -608}}, {{0, 95}}, {}, 100, "fired@20 held 20"},
      {"-1 h in the cooldown",
       0,
       120,
       {{0, 0}, {12, -3600}},
       {{0, 95}, {10, 30}, {20, 95}},
       {},
       200,
       "fired@0 held 0; resolved@10 held 10; fired@120 held 100"},
      {"+1 h in the cooldown",
       0,
       120,
       {{0, 0}, {12, 3600}},
       {{0, 95}, {10, 30}, {20, 95}},
       {},
       200,
       "fired@0 held 0; resolved@10 held 10; fired@120 held 100"},
      {"a snooze across a step back",
       10,
       120,
       {{0, 0}, {50, -3600}},
       {{0, 95}},
       100,
       150,
       "fired@100 held 100"},
      {"a snooze across a step forward",
       10,
       120,
       {{0, 0}, {50, 3600}},
       {{0, 95}},
       100,
       150,
       "fired@100 held 100"},
      {"a real hole still restarts the hold whatever the wall clock says",
       20,
       120,
       {{0, 0}, {10, -40}},
       {{0, 95}, {10, std::nullopt}, {50, 95}},
       {},
       100,
       "fired@70 held 20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AlertRule rule = cpuRule(row.duration, row.cooldown, 40);
    AlertEngine engine({rule});
    // The snooze end is given in monotonic seconds, like every time passed to evaluate.
    engine.snoozedUntil = row.snooze;
    std::string fired;
    for (double t = 0; t <= row.end; t += 2) {
      double offset = 0;
      // Entries are listed in ascending order, so the last one that applies sets the wall offset.
      for (const auto& [from, by] : row.wall) {
        if (t >= from) offset = by;
      }
      std::optional<double> value;
      for (const From& from : row.values) {
        if (t >= from.t) value = from.value;
      }
      std::unordered_map<MetricID, double> values;
      if (value) values[MetricID::cpuTotal] = *value;
      // The engine receives the monotonic time and a wall date shifted by the current offset. Only
      // the date stamped on each transition should follow the offset.
      for (const AlertTransition& transition : engine.evaluate(values, t, at(t + offset))) {
        if (!fired.empty()) fired += "; ";
        fired += transition.kind == AlertTransition::Kind::fired ? "fired@" : "resolved@";
        fired += std::to_string(static_cast<int>(t)) + " held " +
                 std::to_string(static_cast<int>(transition.held));
        EXPECT_EQ(transition.date, at(t + offset)) << "stamped with the wall date at " << t;
      }
    }
    EXPECT_EQ(fired, row.expect);
  }
}

// With a value of 95, rule a (threshold 90) and rule b (threshold 50) fire, and rule c (threshold
// 99) does not. Transitions come back in rule order.
TEST(AlertEngine, FiringListsCurrentRulesInOrder) {
  AlertRule a = cpuRule(0, 0);
  AlertRule b = cpuRule(0, 0, 50);
  AlertRule c = cpuRule(0, 0, 99);
  AlertEngine engine({a, b, c});
  const auto transitions = engine.evaluate({{MetricID::cpuTotal, 95}}, 0, at(0));
  ASSERT_EQ(transitions.size(), 2u);
  EXPECT_EQ(transitions[0].rule.id, a.id);
  EXPECT_EQ(transitions[1].rule.id, b.id);
  ASSERT_EQ(engine.firing().size(), 2u);
  // This drops a and reorders the list. firing() must reflect the new list without another
  // evaluation, leaving only b.
  engine.rules = {c, b};
  // A removed rule leaves the firing list at once, before the next evaluation.
  ASSERT_EQ(engine.firing().size(), 1u);
  EXPECT_EQ(engine.firing()[0].id, b.id);
}

// Removing a rule discards its state, including its cooldown of 900 s. Adding it back therefore
// lets it fire at 4, long before the cooldown would have ended.
TEST(AlertEngine, EmptyRulesYieldNothingAndPruneStates) {
  AlertRule a = cpuRule(0, 900);
  AlertEngine engine({a});
  EXPECT_EQ(engine.evaluate({{MetricID::cpuTotal, 95}}, 0, at(0)).size(), 1u);
  engine.rules = {};
  EXPECT_TRUE(engine.evaluate({{MetricID::cpuTotal, 95}}, 2, at(2)).empty());
  engine.rules = {a};
  // The state (and its cooldown) was dropped: the rule fires again at once.
  EXPECT_EQ(engine.evaluate({{MetricID::cpuTotal, 95}}, 4, at(4)).size(), 1u);
}

// A NaN or infinite maxGap is replaced by 30 s. The 31 s gap from 0 to 31 restarts the 20 s hold,
// so nothing fires at 50 (held 19) and the rule fires at 51.
TEST(AlertEngine, NonFiniteMaxGapFallsBackToThirtySeconds) {
  for (const double gap : {kNaN, std::numeric_limits<double>::infinity()}) {
    AlertEngine engine({cpuRule(20, 0)});
    engine.maxGap = gap;
    engine.evaluate({{MetricID::cpuTotal, 95}}, 0, at(0));
    EXPECT_TRUE(engine.evaluate({{MetricID::cpuTotal, 95}}, 31, at(31)).empty());  // restarted at 31
    EXPECT_TRUE(engine.evaluate({{MetricID::cpuTotal, 95}}, 50, at(50)).empty());
    EXPECT_EQ(engine.evaluate({{MetricID::cpuTotal, 95}}, 51, at(51)).size(), 1u);
  }
}

// A memory pressure of 2 exceeds both default pressure rules. The critical rule, with a 20 s hold,
// fires at 20 and the warning rule, with a 60 s hold, fires at 60, each on its own hold. The
// severities are printed as their integer values. No other metric is supplied, so no other default
// fires.
TEST(AlertEngine, BuiltInPressureRulesAreIndependent) {
  const auto& defaults = AlertRule::defaults();
  ASSERT_EQ(defaults.size(), 7u);
  // defaults() must return the same object on every call, not a newly built list.
  EXPECT_EQ(&defaults, &AlertRule::defaults());  // built once
  AlertEngine engine(defaults);
  std::vector<std::string> fired;
  for (double t = 0; t <= 60; t += 2) {
    const MetricValue values[] = {{MetricID::memPressure, 2}};
    for (const auto& transition : engine.evaluate(values, t, at(t))) {
      fired.push_back(std::to_string(static_cast<int>(t)) + ":" +
                      std::to_string(static_cast<int>(transition.rule.severity)));
    }
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"20:2", "60:1"}));
}

// The order of the defaults is part of the contract. Each default must also have a non-null id
// that differs from every earlier one.
TEST(AlertRule, BuiltInRules) {
  struct Row {
    MetricID metric;
    AlertComparison comparison;
    double threshold, duration, cooldown;
    Severity severity;
    bool enabled;
  };
  const Row rows[] = {
      {MetricID::cpuTotal, AlertComparison::above, 90, 120, 900, Severity::warning, true},
      {MetricID::memPressure, AlertComparison::above, 0.5, 60, 900, Severity::warning, true},
      {MetricID::memPressure, AlertComparison::above, 1.5, 20, 900, Severity::critical, true},
      {MetricID::diskFree, AlertComparison::below, 2e10, 60, 21600, Severity::warning, true},
      {MetricID::batteryCharge, AlertComparison::below, 15, 30, 1800, Severity::warning, true},
      {MetricID::thermalState, AlertComparison::above, 1.5, 30, 900, Severity::critical, true},
      {MetricID::netDown, AlertComparison::above, 5e7, 60, 900, Severity::info, false},
  };
  const auto& defaults = AlertRule::defaults();
  for (std::size_t i = 0; i < 7; ++i) {
    const auto& r = defaults[i];
    EXPECT_EQ(r.metric, rows[i].metric) << i;
    EXPECT_EQ(r.comparison, rows[i].comparison) << i;
    EXPECT_EQ(r.threshold, rows[i].threshold) << i;
    EXPECT_EQ(r.duration, rows[i].duration) << i;
    EXPECT_EQ(r.cooldown, rows[i].cooldown) << i;
    EXPECT_EQ(r.severity, rows[i].severity) << i;
    EXPECT_EQ(r.isEnabled, rows[i].enabled) << i;
    EXPECT_FALSE(r.id.isNull());
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(defaults[j].id, r.id);
  }
}

// The encoding expected here: the id in upper case without braces, metric and severity as
// integers, and the comparison as a lower-case string. Decoding that object must give back an
// equal rule.
TEST(AlertRule, JsonRoundTripAndStrictDecoding) {
  const AlertRule rule{QUuid::fromString(QStringLiteral("6f1c2a9e-0b7d-4c8e-9a51-2d3e4f5a6b7c")),
                       MetricID::diskFree,
                       AlertComparison::below,
                       2e10,
                       60,
                       21600,
                       Severity::critical,
                       false};
  const QJsonObject object = rule.toJson();
  EXPECT_EQ(object.value(QStringLiteral("id")).toString(),
            QStringLiteral("6F1C2A9E-0B7D-4C8E-9A51-2D3E4F5A6B7C"));
  EXPECT_EQ(object.value(QStringLiteral("metric")).toInt(), 32);
  EXPECT_EQ(object.value(QStringLiteral("severity")).toInt(), 2);
  EXPECT_EQ(object.value(QStringLiteral("comparison")).toString(), QStringLiteral("below"));
  EXPECT_EQ(AlertRule::fromJson(object), rule);

  // Passing an undefined value removes the key; any other value replaces it.
  const auto with = [&](const char* key, const QJsonValue& value) {
    QJsonObject changed = object;
    if (value.isUndefined()) {
      changed.remove(QLatin1String(key));
    } else {
      changed.insert(QLatin1String(key), value);
    }
    return changed;
  };
  struct Bad {
    const char* key;
    QJsonValue value;
  };
  // Each entry must be rejected with a non-empty error. QJsonValue() is null, not undefined, so
  // the first entry keeps an "id" key holding null, while the "duration" entry removes its key.
  const Bad bad[] = {
      {"id", QJsonValue()},
      {"id", QStringLiteral("not-a-uuid")},
      {"id", QStringLiteral("{6f1c2a9e-0b7d-4c8e-9a51-2d3e4f5a6b7c}")},
      {"metric", 5},
      {"metric", QStringLiteral("disk.free")},
      {"comparison", QStringLiteral("Above")},
      {"severity", 3},
      {"severity", QStringLiteral("warning")},
      {"threshold", QStringLiteral("1")},
      {"duration", QJsonValue(QJsonValue::Undefined)},
      {"isEnabled", 1},
      {"cooldown", std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& b : bad) {
    QString error;
    EXPECT_FALSE(AlertRule::fromJson(with(b.key, b.value), &error)) << b.key;
    EXPECT_FALSE(error.isEmpty()) << b.key;
  }
  EXPECT_EQ(AlertRule::fromJson(with("note", QStringLiteral("x"))), rule);  // unknown keys ignored

  // One bad rule rejects the whole list.
  QJsonArray list = AlertRule::listToJson({rule, rule});
  EXPECT_EQ(AlertRule::listFromJson(list)->size(), 2u);
  // The third element is invalid, so the whole list fails, and the error names it counting from 1.
  list.append(with("severity", 9));
  QString error;
  EXPECT_FALSE(AlertRule::listFromJson(list, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("rule 3"))) << error.toStdString();
  // A non-object element also rejects the list.
  list.replace(2, 5);
  EXPECT_FALSE(AlertRule::listFromJson(list));
}

// Both comparisons are strict, so a value equal to the threshold never matches. NaN matches
// neither comparison.
TEST(AlertRule, MatchesIsStrictAndNaNNeverMatches) {
  AlertRule above = cpuRule(0, 0, 90);
  AlertRule below = above;
  below.comparison = AlertComparison::below;
  EXPECT_FALSE(above.matches(90));
  EXPECT_TRUE(above.matches(90.0000001));
  EXPECT_FALSE(below.matches(90));
  EXPECT_TRUE(below.matches(89.9999));
  EXPECT_FALSE(above.matches(kNaN));
  EXPECT_FALSE(below.matches(kNaN));
}

}  // namespace

// A firing of an earlier run, given by its wall date, holds the cooldown on this run's clock:
// "now" on the monotonic clock (a fresh boot starts it low) is the wall date `at(0)`.
TEST(AlertEngineRestore, AStoredFiringKeepsTheCooldownAcrossARestart) {
  // Worked case: a firing 300 s before the restart, with wall now at(0) mapped to monotonic start
  // 5, sits at monotonic -295. The 900 s cooldown then ends at 605, which is t = 600 after start.
  // A firing dated after the restart is treated as happening at the restart, so the rule waits the
  // full 900 s.
  const std::unordered_map<MetricID, double> high{{MetricID::cpuTotal, 95}};
  struct Case {
    const char* name;
    double firedAgo;       // seconds before the restart, by the wall clock
    double firstFiringAt;  // seconds after the restart the rule may fire (cooldown 900)
  };
  const Case cases[] = {
      {"fired 300 s before: quiet for 600 s more", 300, 600},
      {"fired 900 s before: fires at once", 900, 0},
      {"fired a day before: fires at once", 86400, 0},
      {"dated after the restart (clock stepped back): counts as now", -120, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlertRule rule = cpuRule(0, 900);
    AlertEngine engine({rule});
    const double start = 5;  // monotonic seconds after boot
    const AlertEngine::Firing firing{rule.id, at(-c.firedAgo)};
    engine.restoreLastFirings(std::span(&firing, 1), start, at(0));
    double firedAt = -1;
    // Probes every 10 s, so the expected first firings are multiples of 10.
    for (double t = 0; t <= 1000 && firedAt < 0; t += 10) {
      if (!engine.evaluate(high, start + t, at(t)).empty()) firedAt = t;
    }
    EXPECT_EQ(firedAt, c.firstFiringAt);
  }
  // A firing of a rule that is gone, or older than one this run saw, changes nothing.
  const AlertRule rule = cpuRule(0, 900);
  AlertEngine engine({rule});
  EXPECT_EQ(engine.evaluate(high, 100, at(100)).size(), 1u);  // fires at 100
  // The first entry is older than the firing seen at 100, and the second names an unknown rule;
  // the engine must ignore both.
  const AlertEngine::Firing older[] = {{rule.id, at(-500)}, {QUuid::createUuid(), at(99)}};
  engine.restoreLastFirings(older, 101, at(101));
  EXPECT_TRUE(engine.evaluate({{MetricID::cpuTotal, 10}}, 102, at(102)).size() == 1u);  // resolves
  // The cooldown runs from the firing at 100, so it ends at 1000: the reading at 990 stays quiet
  // and the one at 1000 fires.
  EXPECT_TRUE(engine.evaluate(high, 990, at(990)).empty()) << "the cooldown still runs from 100";
  EXPECT_EQ(engine.evaluate(high, 1000, at(1000)).size(), 1u);
}
