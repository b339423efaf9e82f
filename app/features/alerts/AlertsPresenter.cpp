/*
 * Turns the model's rules, firing list, notification status, snooze end and stored alert events
 * into plain row and text states for the alerts page. It also builds the edited rule lists that
 * the page assigns to its settings. The AlertsPresenter functions keep no state: each takes a
 * ValueFormatter for locale-bound figures, durations and dates, and some take an optional snapshot
 * that tells which metrics this computer can give. The RuleList functions never change the list
 * they are given; each works on a copy and returns the whole new list. Rules are matched by id,
 * and a list may hold one id more than once.
 */
#include "features/alerts/AlertsPresenter.h"

#include "analysis/StoredEvents.h"
#include "design/MetricFamily.h"
#include "design/SeverityLook.h"
#include "texts/AlertText.h"
#include "texts/Localized.h"
#include "texts/SeverityTitle.h"

#include <QLocale>

#include <climits>

#include <algorithm>

namespace kivo {

namespace {

// Placeholder shown where a live value is absent in a firing row, and where a history event has no
// metric.
const QString kAbsent = QStringLiteral("—");

QString metricName(MetricID metric) {
  return translated(MetricCatalog::descriptor(metric).name);
}

}  // namespace

namespace AlertsPresenter {

QString subtitle(const std::vector<AlertRule>& rules, std::size_t firing, const TelemetrySnapshot* snapshot) {
  const auto ticked =
      std::count_if(rules.begin(), rules.end(), [](const AlertRule& rule) { return rule.isEnabled; });
  // Every rule counted here is also counted in ticked, so canRun never exceeds ticked. For
  // example, 5 ticked rules with one on a metric this computer lacks and 2 firing give "4 of 5
  // enabled rules can run here · 2 active now".
  const auto canRun = std::count_if(rules.begin(), rules.end(), [&](const AlertRule& rule) {
    return rule.isEnabled && !AlertText::unavailableHere(rule.metric, snapshot);
  });
  // Every ticked rule is counted, and only those; where some cannot run on this computer, the
  // count says so rather than disagree with the ticks below, and names them enabled so it is not
  // read against every rule listed. The counts go in as text: QString::arg(text,
  // number) would read the number as a field width.
  const QString rulesText = canRun == ticked ? trCount("%n rule enabled", "%n rules enabled", ticked)
                                             : trCount("%1 of %n enabled rule can run here",
                                                       "%1 of %n enabled rules can run here", ticked)
                                                   .arg(canRun);
  return tr("%1 · %2 active now", rulesText, QString::number(firing));
}

std::vector<FiringRowState> firingRows(const std::vector<AlertRule>& firing,
                                       const std::function<std::optional<double>(MetricID)>& latest,
                                       const ValueFormatter& format) {
  std::vector<FiringRowState> rows;
  rows.reserve(firing.size());
  for (const AlertRule& rule : firing) {
    // An empty latest function counts as no live value, so the row shows the dash instead of
    // calling an empty std::function.
    const std::optional<double> value = latest ? latest(rule.metric) : std::nullopt;
    rows.push_back({rule.id, SeverityLook::symbol(rule.severity), SeverityLook::color(rule.severity),
                    AlertText::title(rule), AlertText::condition(rule, format),
                    value ? AlertText::formatted(*value, rule.metric, format) : kAbsent});
  }
  return rows;
}

NotificationControlState notificationControl(NotificationStatus status) {
  using Kind = NotificationControlState::Kind;
  // Only authorized and provisional give the toggle; denied gives the unavailable state, and every
  // other status falls through to ask.
  switch (status) {
    case NotificationStatus::authorized:
    case NotificationStatus::provisional:
      return {Kind::toggle, tr("Show alerts as desktop notifications"), QString()};
    case NotificationStatus::denied:
      // On Linux the permission is the notification service itself: without it nothing can
      // be shown, and there is no setting to send the user to.
      return {Kind::unavailable, tr("No desktop notification service is running in this session."),
              tr("Check Again")};
    default:
      return {Kind::ask, tr("Alerts always appear here and in the tray. Desktop notifications are optional."),
              tr("Enable Notifications…")};
  }
}

std::optional<QString> snoozedText(const std::optional<QDateTime>& end, const ValueFormatter& format) {
  // A missing or invalid end gives no text. Otherwise only the local clock time is shown, in the
  // formatter locale's short format, without a date.
  if (!end || !end->isValid()) return std::nullopt;
  return tr("Snoozed until %1", format.locale.toString(end->toLocalTime().time(), QLocale::ShortFormat));
}

std::vector<RuleRowState> ruleRows(const std::vector<AlertRule>& rules, const ValueFormatter& format,
                                   const TelemetrySnapshot* snapshot) {
  std::vector<RuleRowState> rows;
  rows.reserve(rules.size());
  // An empty list leaves lastID null, but then the loop below never runs.
  const QUuid lastID = rules.empty() ? QUuid() : rules.back().id;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const AlertRule& rule = rules[i];
    QString key = uuidText(rule.id);
    // Counts the earlier rules with the same id, so ids A, B, A give the keys "A", "B", "A#1".
    const auto repeats = std::count_if(rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(i),
                                       [&](const AlertRule& other) { return other.id == rule.id; });
    if (repeats > 0) key += QStringLiteral("#%1").arg(repeats);
    RuleRowState row;
    row.key = key;
    row.id = rule.id;
    row.enabled = rule.isEnabled;
    row.symbol = MetricFamilies::symbol(MetricFamilies::of(rule.metric));
    row.name = metricName(rule.metric);
    row.detail = AlertText::condition(rule, format) + QStringLiteral(" · ") +
                 tr("cooldown %1", format.duration(rule.cooldown));
    // An unavailable rule keeps its enabled flag, but its whole detail, condition and cooldown
    // alike, is replaced by the reason.
    if (const auto reason = AlertText::unavailableHere(rule.metric, snapshot)) {
      row.available = false;
      row.detail = tr("Not available here: %1", *reason);
    }
    row.severity = Severities::title(rule.severity);
    row.severityColor = SeverityLook::color(rule.severity);
    // The count includes the rule itself, so more than one means another rule watches the same
    // metric. In that case the control names add the condition to keep them apart.
    const bool shared = std::count_if(rules.begin(), rules.end(), [&](const AlertRule& other) {
                          return other.metric == rule.metric;
                        }) > 1;
    const QString subject =
        shared ? row.name + QStringLiteral(", ") + AlertText::condition(rule, format) : row.name;
    row.enableName = tr("Enable %1 rule", subject);
    row.editName = tr("Edit %1 rule", subject);
    row.deleteName = tr("Delete %1 rule", subject);
    // The last row is the one that shares the last rule's id.
    row.divider = rule.id != lastID;
    rows.push_back(std::move(row));
  }
  return rows;
}

QString historyCount(std::size_t events) {
  // The count is capped at INT_MAX before it is handed to the plural text.
  return trCount("%n event", "%n events", static_cast<qint64>(std::min<std::size_t>(events, INT_MAX)));
}

std::vector<HistoryRowState> historyRows(const std::vector<StoredEvent>& events,
                                         const ValueFormatter& format) {
  std::vector<HistoryRowState> rows;
  // Only the first kHistoryRows (60) events become rows; the page loads its history newest first,
  // so these are the newest.
  const std::size_t count = std::min<std::size_t>(events.size(), kHistoryRows);
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const StoredEvent& event = events[i];
    HistoryRowState row;
    row.id = event.id;
    // Any code other than "alert.fired" is shown as resolved: a checkmark in the success colour,
    // with no severity.
    const bool fired = event.code == QLatin1String("alert.fired");
    row.symbol = fired ? SeverityLook::symbol(event.severity) : QStringLiteral("checkmark.circle");
    row.color = fired ? SeverityLook::color(event.severity) : Palette::success;
    row.name = event.metric ? metricName(*event.metric) : kAbsent;
    // Two rules may watch one metric: the condition tells whose event it is.
    row.condition = AlertText::condition(event, format);
    if (fired) row.severity = Severities::title(event.severity);
    row.state = fired ? tr("Fired") : tr("Resolved");
    if (event.metric) {
      // A value shows only when the event has a metric and its payload gives a figure; otherwise
      // the field stays absent.
      if (const auto value = payloadValue(event))
        row.value = AlertText::formatted(*value, *event.metric, format);
    }
    row.date = format.date(event.date);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<QString> historyUnusable(const std::vector<StoredEvent>& events, std::int64_t leftOut) {
  const std::size_t count = std::min<std::size_t>(events.size(), kHistoryRows);
  // A negative leftOut counts as zero, and only the listed events are examined. For example,
  // leftOut 2 plus one listed event with 1 unusable figure gives "3 stored values could not be
  // used…".
  qint64 unusable = std::max<qint64>(leftOut, 0);
  for (std::size_t i = 0; i < count; ++i) unusable += StoredEvents::unusableFigures(events[i]);
  if (unusable == 0) return std::nullopt;
  return trCount("%n stored value could not be used: it is no figure its metric can take",
                 "%n stored values could not be used: they are no figures their metrics can take", unusable);
}

std::optional<double> payloadValue(const StoredEvent& event) {
  return StoredEvents::alertValue(event);
}

}  // namespace AlertsPresenter

namespace RuleList {

AlertRule newRule() {
  AlertRule rule;
  rule.id = QUuid::createUuid();
  // CPU total above 90 for 60 s, then 900 s (15 min) of cooldown. A fresh id is created on each
  // call, so two added rules never share one.
  rule.metric = MetricID::cpuTotal;
  rule.comparison = AlertComparison::above;
  rule.threshold = 90;
  rule.duration = 60;
  rule.cooldown = 900;
  rule.severity = Severity::warning;
  rule.isEnabled = true;
  return rule;
}

std::vector<AlertRule> restoredDefaults() {
  // The built-ins keep one set of ids per run; a restore must not bring back ids an open
  // editor may still hold.
  std::vector<AlertRule> rules = AlertRule::defaults();
  for (AlertRule& rule : rules) rule.id = QUuid::createUuid();
  return rules;
}

std::optional<std::vector<AlertRule>> withEnabled(const std::vector<AlertRule>& rules, const QUuid& id,
                                                  bool enabled) {
  // Searches the input, not the copy: both lists share the same order, so the offset found here
  // picks the same rule in result.
  auto found = std::find_if(rules.begin(), rules.end(), [&](const AlertRule& rule) { return rule.id == id; });
  if (found == rules.end()) return std::nullopt;
  std::vector<AlertRule> result = rules;
  result[static_cast<std::size_t>(found - rules.begin())].isEnabled = enabled;
  return result;
}

// Every rule with this id is removed. An unknown id returns an equal copy.
std::vector<AlertRule> without(const std::vector<AlertRule>& rules, const QUuid& id) {
  std::vector<AlertRule> result;
  result.reserve(rules.size());
  for (const AlertRule& rule : rules) {
    if (rule.id != id) result.push_back(rule);
  }
  return result;
}

std::vector<AlertRule> saved(const std::vector<AlertRule>& rules, const AlertRule& rule) {
  std::vector<AlertRule> result = rules;
  // Only the first rule with this id is replaced; any later rules with the same id stay as they
  // are.
  auto found =
      std::find_if(result.begin(), result.end(), [&](const AlertRule& other) { return other.id == rule.id; });
  if (found != result.end()) {
    *found = rule;
  } else {
    result.push_back(rule);
  }
  return result;
}

}  // namespace RuleList

}  // namespace kivo
