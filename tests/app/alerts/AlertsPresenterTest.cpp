/*
 * Checks AlertsPresenter's functions that turn rules, snapshots, stored events and notification
 * status into the texts, symbols, colours and accessible names the alerts page shows, and
 * RuleList's edits that return new rule lists. Each check calls a static function on plain values
 * and compares the result, so no widget is built. Rules come from rule(), which starts from
 * RuleList::newRule, and events from alertEvent or StoredEvents::alert; kFormat fixes US English
 * number and time styles so texts compare exactly. One test changes the default QLocale and puts
 * it back before it ends.
 */
#include "features/alerts/AlertsPresenter.h"

#include "HostileFigures.h"
#include "LinuxNames.h"
#include "PageShots.h"
#include "analysis/StoredEvents.h"
#include "design/SeverityLook.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <set>

namespace kivo {
namespace {

// US English, so figures read like "90.0%" and times like "11:13" whatever the default locale.
const ValueFormatter kFormat{QLocale(QLocale::English, QLocale::UnitedStates)};

// Starts from newRule, so each call has a fresh id and newRule's 60 s hold and 900 s cooldown,
// which is why conditions below read "for 1 min".
AlertRule rule(MetricID metric, double threshold, bool enabled = true,
               Severity severity = Severity::warning) {
  AlertRule result = RuleList::newRule();
  result.metric = metric;
  result.threshold = threshold;
  result.isEnabled = enabled;
  result.severity = severity;
  return result;
}

// The id also sets the date, 1'700'000'000 + id seconds UTC, so a higher id is a later event;
// metric and value may be left out to test rows that lack them.
StoredEvent alertEvent(std::int64_t id, const QString& code, std::optional<MetricID> metric,
                       std::optional<QString> value, Severity severity = Severity::critical) {
  StoredEvent event;
  event.id = id;
  event.date = QDateTime::fromSecsSinceEpoch(1'700'000'000 + id, QTimeZone::utc());
  event.kind = EventKind::alert;
  event.severity = severity;
  event.metric = metric;
  event.code = code;
  if (value) event.payload.insert(QStringLiteral("value"), *value);
  return event;
}

// Only enabled rules count: of the three, the network rule is off, giving 2; a count of one reads
// "rule", not "rules".
TEST(AlertsPresenter, SubtitleCountsEnabledRulesAndFiringOnes) {
  EXPECT_EQ(AlertsPresenter::subtitle({}, 0), QStringLiteral("0 rules enabled · 0 active now"));
  const std::vector<AlertRule> rules{rule(MetricID::cpuTotal, 90), rule(MetricID::netDown, 5e7, false),
                                     rule(MetricID::diskFree, 2e10)};
  EXPECT_EQ(AlertsPresenter::subtitle(rules, 1), QStringLiteral("2 rules enabled · 1 active now"));
  EXPECT_EQ(AlertsPresenter::subtitle({rules[0]}, 0), QStringLiteral("1 rule enabled · 0 active now"));
}

// The battery and thermal rules are on by default; a computer without either shows them as not
// available here and does not count them, while the user's choice stays for one that has them.
TEST(AlertsPresenter, RulesThisComputerCannotFeedAreShownAsNotAvailableHere) {
  // The thermal rule is stored off, so two rules are enabled; on the desktop the battery rule
  // cannot run, which gives "1 of 2 enabled rules can run here", while without a snapshot nothing
  // is known to be missing and every rule counts as available.
  const std::vector<AlertRule> rules{rule(MetricID::cpuTotal, 90), rule(MetricID::batteryCharge, 15),
                                     rule(MetricID::thermalState, 1.5, false)};
  TelemetrySnapshot desktop;
  desktop.power = PowerSample(false, PowerSourceKind::ac, false, false, false);
  TelemetrySnapshot laptop;
  laptop.power = PowerSample(true, PowerSourceKind::battery, false, false, false);
  laptop.thermal = ThermalLevel::nominal;
  const struct {
    const char* computer;
    const TelemetrySnapshot* snapshot;
    std::vector<bool> available;
    const char* batteryDetail;  // the start of the battery rule's detail
    const char* subtitle;
  } cases[] = {
      {"before the first snapshot", nullptr, {true, true, true}, "above", "2 rules enabled · 0 active now"},
      {"a desktop with neither",
       &desktop,
       {true, false, false},
       "Not available here: This computer has no battery.",
       "1 of 2 enabled rules can run here · 0 active now"},
      {"a laptop with both", &laptop, {true, true, true}, "above", "2 rules enabled · 0 active now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computer);
    const auto rows = AlertsPresenter::ruleRows(rules, kFormat, c.snapshot);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<bool> available, enabled;
    for (const auto& row : rows) {
      available.push_back(row.available);
      enabled.push_back(row.enabled);
    }
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false}));  // the stored choices, untouched
    EXPECT_TRUE(rows[1].detail.startsWith(QString::fromUtf8(c.batteryDetail)))
        << rows[1].detail.toStdString();
    EXPECT_EQ(AlertsPresenter::subtitle(rules, 0, c.snapshot), QString::fromUtf8(c.subtitle));
  }
  // One ticked rule that cannot run: the count never reads as if nothing were ticked.
  EXPECT_EQ(AlertsPresenter::subtitle({rules[1]}, 0, &desktop),
            "0 of 1 enabled rule can run here · 0 active now");
  // The thermal row names its own reason, as the battery row does.
  EXPECT_EQ(AlertsPresenter::ruleRows(rules, kFormat, &desktop)[2].detail,
            "Not available here: This computer has no thermal zones with trip points.");
}

// The critical CPU rule gets the octagon symbol and danger colour with its value 93.4; memory
// pressure has no latest value, so it shows an em dash.
TEST(AlertsPresenter, FiringRowsShowTheLatestValueOrADash) {
  const AlertRule cpu = rule(MetricID::cpuTotal, 50, true, Severity::critical);
  const AlertRule memory = rule(MetricID::memPressure, 0.5);
  const auto rows = AlertsPresenter::firingRows(
      {cpu, memory},
      [](MetricID metric) -> std::optional<double> {
        if (metric == MetricID::cpuTotal) return 93.4;
        return std::nullopt;
      },
      kFormat);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, cpu.id);
  EXPECT_EQ(rows[0].symbol, QStringLiteral("exclamationmark.octagon.fill"));
  EXPECT_EQ(rows[0].color, Palette::danger);
  EXPECT_TRUE(rows[0].title.endsWith(QStringLiteral("is high")));
  EXPECT_TRUE(rows[0].value.contains(QStringLiteral("93.4")));
  EXPECT_EQ(rows[1].value, QStringLiteral("—"));
}

// Authorized and provisional give the switch, denied offers to check again, not determined and
// ephemeral ask; every text must name only Linux things, and the denied one speaks of the service.
TEST(AlertsPresenter, NotificationControlFollowsTheStatus) {
  using Kind = NotificationControlState::Kind;
  struct Case {
    NotificationStatus status;
    Kind kind;
    QString button;
  };
  const Case cases[] = {
      {NotificationStatus::authorized, Kind::toggle, QString()},
      {NotificationStatus::provisional, Kind::toggle, QString()},
      {NotificationStatus::denied, Kind::unavailable, QStringLiteral("Check Again")},
      {NotificationStatus::notDetermined, Kind::ask, QStringLiteral("Enable Notifications…")},
      {NotificationStatus::ephemeral, Kind::ask, QStringLiteral("Enable Notifications…")},
  };
  for (const Case& c : cases) {
    const auto state = AlertsPresenter::notificationControl(c.status);
    EXPECT_EQ(state.kind, c.kind) << static_cast<int>(c.status);
    EXPECT_EQ(state.button, c.button);
    EXPECT_TRUE(test::namesOnlyLinux(state.text));
  }
  EXPECT_TRUE(AlertsPresenter::notificationControl(NotificationStatus::denied)
                  .text.contains(QStringLiteral("service")));
}

// No date and an invalid QDateTime both give no line.
TEST(AlertsPresenter, SnoozeTextOnlyWhileTheSnoozeRuns) {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  EXPECT_FALSE(AlertsPresenter::snoozedText(std::nullopt, kFormat));
  EXPECT_FALSE(AlertsPresenter::snoozedText(QDateTime(), kFormat));
  const auto text = AlertsPresenter::snoozedText(now.addSecs(3600), kFormat);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->startsWith(QStringLiteral("Snoozed until ")));
  EXPECT_TRUE(text->contains(QStringLiteral("11:13")));  // 22:13 UTC + 1 h, in the short time style
}

// Every row but the last carries a divider, so a single rule has none; the disabled rule's row is
// marked not enabled, and 120 s and 900 s read as "2 min" and "15 min".
TEST(AlertsPresenter, RuleRowsDivideAllButTheLastAndDimDisabledOnes) {
  EXPECT_TRUE(AlertsPresenter::ruleRows({}, kFormat).empty());
  const auto one = AlertsPresenter::ruleRows({rule(MetricID::cpuTotal, 90)}, kFormat);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].divider);

  AlertRule cpu = rule(MetricID::cpuTotal, 90);
  cpu.duration = 120;
  cpu.cooldown = 900;
  const auto rows = AlertsPresenter::ruleRows(
      {cpu, rule(MetricID::netDown, 5e7, false), rule(MetricID::diskFree, 2e10)}, kFormat);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].divider);
  EXPECT_TRUE(rows[1].divider);
  EXPECT_FALSE(rows[2].divider);
  EXPECT_FALSE(rows[1].enabled);
  EXPECT_EQ(rows[0].symbol, QStringLiteral("cpu"));
  EXPECT_EQ(rows[1].symbol, QStringLiteral("network"));
  EXPECT_EQ(rows[2].symbol, QStringLiteral("internaldrive"));
  EXPECT_TRUE(rows[0].detail.startsWith(QStringLiteral("above ")));
  EXPECT_TRUE(rows[0].detail.endsWith(QStringLiteral(" for 2 min · cooldown 15 min")))
      << rows[0].detail.toStdString();
  EXPECT_EQ(rows[0].severity, QStringLiteral("Warning"));
}

// The same rule twice, id and all, still yields three distinct row keys, so each row can be told
// apart.
TEST(AlertsPresenter, RepeatedRuleIdsStillGiveDistinctRows) {
  const AlertRule a = rule(MetricID::cpuTotal, 90);
  const auto rows = AlertsPresenter::ruleRows({a, a, rule(MetricID::memUsed, 1e9)}, kFormat);
  std::set<QString> keys;
  for (const auto& row : rows) keys.insert(row.key);
  EXPECT_EQ(keys.size(), 3u);
}

// A screen reader hears each row's switch and buttons by name: the rule's metric and its
// condition, whether or not another rule watches the metric, and the switch its severity; never
// the alert's title, which sounds like a live alert.
TEST(AlertsPresenter, RuleButtonsAreNamedAfterTheirRule) {
  // The two memory-pressure rules differ only by threshold, so their names differ by condition;
  // three rows with three names each give nine distinct names.
  const auto rows = AlertsPresenter::ruleRows(
      {rule(MetricID::cpuTotal, 90), rule(MetricID::memPressure, 1), rule(MetricID::memPressure, 2)},
      kFormat);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].editName, QStringLiteral("Edit CPU usage, above 90.0% for 1 min rule"));
  EXPECT_EQ(rows[0].deleteName, QStringLiteral("Delete CPU usage, above 90.0% for 1 min rule"));
  EXPECT_EQ(rows[0].enableName, QStringLiteral("Enable CPU usage, above 90.0% for 1 min rule, Warning"));
  std::set<QString> names;
  for (const auto& row : rows) {
    EXPECT_TRUE(row.editName.startsWith(QStringLiteral("Edit ") + row.name)) << row.editName.toStdString();
    EXPECT_TRUE(row.enableName.startsWith(QStringLiteral("Enable ") + row.name))
        << row.enableName.toStdString();
    names.insert(row.enableName);
    names.insert(row.editName);
    names.insert(row.deleteName);
  }
  EXPECT_EQ(names.size(), 9u);
}

// Fired and resolved events get their own symbol, colour and state word, and the severity word is
// given only for the fired one.
TEST(AlertsPresenter, HistoryRowsTellFiredFromResolved) {
  const auto rows = AlertsPresenter::historyRows(
      {alertEvent(3, QStringLiteral("alert.fired"), MetricID::cpuTotal, QStringLiteral("93.5")),
       alertEvent(2, QStringLiteral("alert.resolved"), MetricID::cpuTotal, QStringLiteral("12")),
       alertEvent(1, QStringLiteral("alert.fired"), std::nullopt, QStringLiteral("5"))},
      kFormat);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].symbol, QStringLiteral("exclamationmark.octagon.fill"));
  EXPECT_EQ(rows[0].state, QStringLiteral("Fired"));
  // The severity is said in words too, not only by the symbol's colour.
  EXPECT_EQ(rows[0].severity, QStringLiteral("Critical"));
  EXPECT_EQ(rows[1].severity, std::nullopt) << "a resolved event is told by its word";
  ASSERT_TRUE(rows[0].value);
  EXPECT_TRUE(rows[0].value->contains(QStringLiteral("93.5")));
  // A resolved critical event is still a green check.
  EXPECT_EQ(rows[1].symbol, QStringLiteral("checkmark.circle"));
  EXPECT_EQ(rows[1].color, Palette::success);
  EXPECT_EQ(rows[1].state, QStringLiteral("Resolved"));
  // Without a metric: a dash and no value, whatever the payload holds.
  EXPECT_EQ(rows[2].name, QStringLiteral("—"));
  EXPECT_FALSE(rows[2].value);
}

// Two rules watch CPU usage: each stored event names the condition of its own rule, as it was
// when the event happened; events stored without the rule's figures name none.
TEST(AlertsPresenter, HistoryRowsNameTheirRulesCondition) {
  // Built through StoredEvents::alert, so the event keeps its rule's threshold and hold; the value
  // 99.9 comes back as "99.9%".
  const auto stored = [](std::int64_t id, double threshold, double duration, AlertTransition::Kind kind) {
    AlertTransition transition;
    transition.rule = RuleList::newRule();
    transition.rule.threshold = threshold;
    transition.rule.duration = duration;
    transition.kind = kind;
    transition.value = 99.9;
    transition.date = QDateTime::fromSecsSinceEpoch(1'781'000'000 + id, QTimeZone::utc());
    StoredEvent event = StoredEvents::alert(transition);
    event.id = id;
    return event;
  };
  const auto rows = AlertsPresenter::historyRows(
      {stored(4, 90, 120, AlertTransition::Kind::fired), stored(3, 95, 300, AlertTransition::Kind::fired),
       stored(2, 90, 120, AlertTransition::Kind::resolved),
       alertEvent(1, QStringLiteral("alert.fired"), MetricID::cpuTotal, QStringLiteral("93.5"))},
      kFormat);
  // The first three name their own rule's figures, e.g. threshold 95 and 300 s read "above 95.0%
  // for 5 min"; the fourth, made without them, names none.
  ASSERT_EQ(rows.size(), 4u);
  const std::optional<QString> conditions[] = {QStringLiteral("above 90.0% for 2 min"),
                                               QStringLiteral("above 95.0% for 5 min"),
                                               QStringLiteral("above 90.0% for 2 min"), std::nullopt};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, QStringLiteral("CPU usage")) << i;
    EXPECT_EQ(rows[i].condition, conditions[i]) << i;
  }
  EXPECT_EQ(rows[0].value, QStringLiteral("99.9%"));
}

// payloadValue reads the "value" text in the C locale and keeps only a finite figure a share can
// take: "1e1" is 10, while "93,5", "nan", "inf", "1e999", an empty text and a missing value give
// none.
TEST(AlertsPresenter, StoredValuesAreReadInTheCLocaleAndMustBeFiguresTheMetricCanTake) {
  struct Case {
    std::optional<QString> stored;
    std::optional<double> read;
  };
  // CPU usage is a share: 1e3 and -2 are no figure it can take.
  const Case cases[] = {
      {QStringLiteral("93.5"), 93.5},         {QStringLiteral("1e1"), 10.0},
      {QStringLiteral("1e3"), std::nullopt},  {QStringLiteral("-2"), std::nullopt},
      {QStringLiteral("93,5"), std::nullopt}, {QStringLiteral("abc"), std::nullopt},
      {QStringLiteral(""), std::nullopt},     {QStringLiteral("nan"), std::nullopt},
      {QStringLiteral("inf"), std::nullopt},  {QStringLiteral("1e999"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const StoredEvent event = alertEvent(1, QStringLiteral("alert.fired"), MetricID::cpuTotal, c.stored);
    EXPECT_EQ(AlertsPresenter::payloadValue(event), c.read)
        << c.stored.value_or(QStringLiteral("(none)")).toStdString();
  }
  // A user locale with a decimal comma does not change how stored text is read.
  const QLocale before;
  // The default locale becomes German, which writes a decimal comma, and is put back below so
  // later tests keep theirs.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(AlertsPresenter::payloadValue(
                alertEvent(1, QStringLiteral("alert.fired"), MetricID::cpuTotal, QStringLiteral("93.5"))),
            93.5);
  QLocale::setDefault(before);
}

// Each figure an alert keeps (its value, its rule's threshold and hold) holding what no figure of
// the metric could be: the row leaves that figure out, and the history says how many it left out.
TEST(AlertsPresenter, HistoryLeavesOutAndCountsFiguresNoAlertCouldHold) {
  AlertTransition transition;
  transition.rule = RuleList::newRule();  // CPU usage above 90% for 1 min
  transition.value = 95;
  transition.date = QDateTime::fromSecsSinceEpoch(1'781'000'000, QTimeZone::utc());
  const StoredEvent fired = StoredEvents::alert(transition);
  // An untouched fired event leaves nothing out.
  EXPECT_EQ(AlertsPresenter::historyUnusable({fired}), std::nullopt);
  struct Place {
    const char* key;
    std::optional<QString> condition;
    std::optional<QString> value;
  };
  // Where each hostile figure goes and what the row then keeps: a bad value drops the value, a bad
  // threshold the whole condition, a bad hold only its "for" part.
  const Place places[] = {
      {"value", QStringLiteral("above 90.0% for 1 min"), std::nullopt},
      {"threshold", std::nullopt, QStringLiteral("95.0%")},
      {"duration", QStringLiteral("above 90.0%"), QStringLiteral("95.0%")},
  };
  std::vector<StoredEvent> events;
  for (const Place& place : places) {
    for (const char* figure : test::kHostileFigures) {
      SCOPED_TRACE(std::string(place.key) + "=" + figure);
      StoredEvent event = fired;
      // Distinct ids, one per event gathered here.
      event.id = static_cast<std::int64_t>(events.size());
      event.payload.insert(QString::fromLatin1(place.key), QString::fromUtf8(figure));
      events.push_back(event);
      const auto rows = AlertsPresenter::historyRows({event}, kFormat);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].condition, place.condition);
      EXPECT_EQ(rows[0].value, place.value);
    }
  }
  // Every figure but one is counted: "nan" is how the monitor writes the value of a rule that
  // resolved without a reading, which leaves nothing out.
  EXPECT_EQ(AlertsPresenter::historyUnusable(events),
            QString::number(events.size() - 1) +
                " stored values could not be used: they are no figures their metrics can take");
  EXPECT_EQ(AlertsPresenter::historyUnusable({events.front(), fired}),
            QStringLiteral("1 stored value could not be used: it is no figure its metric can take"));
  // Stored alerts not listed at all (dated before the history began) are told with them.
  EXPECT_EQ(AlertsPresenter::historyUnusable({fired}, 1),
            QStringLiteral("1 stored value could not be used: it is no figure its metric can take"));
  // The second argument counts alerts not listed at all: the one from events.front() plus two make
  // 3.
  EXPECT_EQ(AlertsPresenter::historyUnusable({events.front(), fired}, 2),
            QStringLiteral("3 stored values could not be used: they are no figures their metrics can take"));
}

// Given 300 events newest first, ids 300 down to 1, the rows are the first 60, ids 300 down to
// 241; the count text still tells all 300 and uses "event" for one.
TEST(AlertsPresenter, HistoryListsTheNewestSixty) {
  std::vector<StoredEvent> events;
  for (int i = 300; i > 0; --i)
    events.push_back(alertEvent(i, QStringLiteral("alert.fired"), MetricID::cpuTotal, {}));
  const auto rows = AlertsPresenter::historyRows(events, kFormat);
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_EQ(rows.front().id, 300);
  EXPECT_EQ(rows.back().id, 241);
  EXPECT_EQ(AlertsPresenter::historyCount(events.size()), QStringLiteral("300 events"));
  EXPECT_EQ(AlertsPresenter::historyCount(1), QStringLiteral("1 event"));
  EXPECT_EQ(AlertsPresenter::historyCount(0), QStringLiteral("0 events"));
}

// withEnabled gives nothing for an unknown id; saved replaces the rule of the same id where it
// stands, or appends it when none is left.
TEST(RuleList, EditsKeepPositionsAndDropChangesOfRulesThatAreGone) {
  const AlertRule a = rule(MetricID::cpuTotal, 90);
  const AlertRule b = rule(MetricID::memUsed, 1e9);
  const AlertRule c = rule(MetricID::diskFree, 2e10);
  const std::vector<AlertRule> rules{a, b, c};

  const auto switched = RuleList::withEnabled(rules, b.id, false);
  ASSERT_TRUE(switched);
  EXPECT_FALSE((*switched)[1].isEnabled);
  EXPECT_EQ((*switched)[0], a);
  EXPECT_FALSE(RuleList::withEnabled(rules, QUuid::createUuid(), false));

  AlertRule edited = b;
  edited.threshold = 2e9;
  const auto saved = RuleList::saved(rules, edited);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], edited);

  // Saving a rule deleted while its editor was open appends it again.
  const auto removed = RuleList::without(rules, b.id);
  EXPECT_EQ(removed, (std::vector<AlertRule>{a, c}));
  const auto back = RuleList::saved(removed, edited);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2], edited);

  // Every rule of the id goes.
  EXPECT_EQ(RuleList::without({a, b, a}, a.id), (std::vector<AlertRule>{b}));
}

// newRule's fields are fixed and its id new on each call; restoredDefaults matches
// AlertRule::defaults but for ids, so two restores and the built-in set give 3 × size distinct
// ids.
TEST(RuleList, NewRuleAndRestoredDefaults) {
  const AlertRule fresh = RuleList::newRule();
  EXPECT_FALSE(fresh.id.isNull());
  EXPECT_EQ(fresh.metric, MetricID::cpuTotal);
  EXPECT_EQ(fresh.comparison, AlertComparison::above);
  EXPECT_EQ(fresh.threshold, 90);
  EXPECT_EQ(fresh.duration, 60);
  EXPECT_EQ(fresh.cooldown, 900);
  EXPECT_EQ(fresh.severity, Severity::warning);
  EXPECT_TRUE(fresh.isEnabled);
  EXPECT_NE(RuleList::newRule().id, fresh.id);

  const auto first = RuleList::restoredDefaults();
  const auto second = RuleList::restoredDefaults();
  const auto& builtIn = AlertRule::defaults();
  ASSERT_EQ(first.size(), builtIn.size());
  std::set<QUuid> ids;
  for (std::size_t i = 0; i < first.size(); ++i) {
    AlertRule same = first[i];
    same.id = builtIn[i].id;
    EXPECT_EQ(same, builtIn[i]);
    ids.insert(first[i].id);
    ids.insert(second[i].id);
    ids.insert(builtIn[i].id);
  }
  // Fresh ids on every restore: an editor open on an old rule appends it on save.
  EXPECT_EQ(ids.size(), 3 * builtIn.size());
}

}  // namespace
}  // namespace kivo
