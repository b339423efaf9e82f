/*
 * Three row widgets for the alerts page. Each builds its labels once in the constructor and
 * refreshes them in update from a state made by the presenter. Each update compares the new state
 * with the one it last showed and returns at once when they are equal. Otherwise it pushes every
 * field to its label and sets an accessible name built from the same texts. The rule row also
 * wires its switch and buttons to callbacks that get the id from the stored state at the moment of
 * the click.
 */
#include "features/alerts/AlertRows.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Hairline.h"
#include "design/Icons.h"
#include "design/SymbolLabel.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

AlertFiringRow::AlertFiringRow(QWidget* parent) : QWidget(parent) {
  auto* line = bareRow(this);
  icon_ = new SymbolLabel(QString(), 16, Palette::warning, this);
  title_ = new ToneLabel(QString(), Typeface::system(13, QFont::DemiBold), Palette::textPrimary, this);
  condition_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  value_ = new ToneLabel(QString(), Typeface::value(), Palette::textPrimary, this);
  line->addWidget(icon_);
  line->addWidget(title_);
  // The condition takes the spare width, which keeps the value against the right edge.
  line->addWidget(condition_, 1);
  line->addWidget(value_);
}

void AlertFiringRow::update(const FiringRowState& state) {
  // The early return keeps per-tick refreshes from resetting texts and the accessible name when
  // nothing changed.
  if (state == state_) return;
  state_ = state;
  icon_->setSymbol(state.symbol, state.color);
  title_->setText(state.title);
  condition_->setText(state.condition);
  value_->setText(state.value);
  // Example: title "CPU", condition "> 90%" and value "95%" give the name "CPU, > 90%, 95%".
  Accessibility::setName(
      this, state.title + QStringLiteral(", ") + state.condition + QStringLiteral(", ") + state.value);
}

AlertRuleRow::AlertRuleRow(QWidget* parent, const std::function<void(const QUuid&, bool)>& toggled,
                           const std::function<void(const QUuid&)>& edit,
                           const std::function<void(const QUuid&)>& remove)
    : QWidget(parent) {
  // The column holds the control line and below it the divider, 8 apart.
  auto* column = bareColumn(this, 8);
  line_ = new QWidget(this);
  auto* line = bareRow(line_, 12);
  switch_ = new QCheckBox(line_);
  switch_->setObjectName(QStringLiteral("alerts.rule.enabled"));
  // What a switched-off rule dims: its symbol, texts and severity. The switch and the buttons
  // keep their look, as they keep working.
  auto* summary = new QWidget(line_);
  auto* summaryLine = bareRow(summary, 12);
  icon_ = new SymbolLabel(QString(), 16, Palette::textSecondary, summary);
  auto* texts = new QWidget(summary);
  auto* stack = bareColumn(texts, 1);
  name_ = new ToneLabel(QString(), Typeface::system(13, QFont::Medium), Palette::textPrimary, texts);
  name_->setObjectName(QStringLiteral("alerts.rule.name"));
  detail_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, texts);
  detail_->setWordWrap(true);
  stack->addWidget(name_);
  stack->addWidget(detail_);
  severity_ = new ToneLabel(QString(), Typeface::caption(), Palette::warning, summary);
  summaryLine->addWidget(icon_);
  summaryLine->addWidget(texts, 1);
  summaryLine->addWidget(severity_);
  edit_ = new QPushButton(tr("Edit"), line_);
  edit_->setObjectName(QStringLiteral("alerts.rule.edit"));
  edit_->setFont(Typeface::system(11));
  remove_ = new QToolButton(line_);
  remove_->setObjectName(QStringLiteral("alerts.rule.delete"));
  remove_->setAutoRaise(true);
  remove_->setToolTip(tr("Delete rule"));
  line->addWidget(switch_);
  line->addWidget(summary, 1);
  line->addWidget(edit_);
  line->addWidget(remove_);
  column->addWidget(line_);
  divider_ = new Hairline(Qt::Horizontal, this);
  column->addWidget(divider_);
  // The opacity effect is on the summary only, which is how dimming leaves the switch and the
  // buttons at full strength.
  opacity_ = new QGraphicsOpacityEffect(summary);
  summary->setGraphicsEffect(opacity_);

  // The id is read at the click: the row may show another state by then.
  connect(switch_, &QCheckBox::clicked, this, [this, toggled](bool on) { toggled(state_.id, on); });
  connect(edit_, &QPushButton::clicked, this, [this, edit] { edit(state_.id); });
  connect(remove_, &QToolButton::clicked, this, [this, remove] { remove(state_.id); });
  remove_->setIcon(Icons::icon(QStringLiteral("trash"), ChartColor::of(Palette::textSecondary), this));
}

void AlertRuleRow::update(const RuleRowState& state) {
  if (state == state_) return;
  state_ = state;
  {
    // The blocker silences the switch's signals while the stored state is shown, so no listener
    // takes it for a change the user made; it ends at the closing brace.
    const QSignalBlocker block(switch_);
    switch_->setChecked(state.enabled);
  }
  // A rule not available here keeps showing its enabled state, but the switch cannot be changed.
  switch_->setEnabled(state.available);
  Accessibility::setName(switch_, state.enableName);
  Accessibility::setName(edit_, state.editName);
  Accessibility::setName(remove_, state.deleteName);
  icon_->setSymbol(state.symbol, Palette::textSecondary);
  name_->setText(state.name);
  detail_->setText(state.detail);
  severity_->setText(state.severity);
  severity_->setTone(state.severityColor);
  divider_->setVisible(state.divider);
  // Full opacity needs a rule both enabled and available; an enabled rule that is unavailable is
  // dimmed to 0.55 too.
  opacity_->setOpacity(state.enabled && state.available ? 1.0 : 0.55);
}

AlertHistoryRow::AlertHistoryRow(QWidget* parent) : QWidget(parent) {
  auto* line = bareRow(this);
  icon_ = new SymbolLabel(QString(), 14, Palette::success, this);
  name_ = new ToneLabel(QString(), Typeface::system(12, QFont::Medium), Palette::textPrimary, this);
  condition_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  severity_ = new ToneLabel(QString(), Typeface::caption(), Palette::warning, this);
  state_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  value_ = new ToneLabel(QString(), Typeface::value(), Palette::textPrimary, this);
  date_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  line->addWidget(icon_);
  line->addWidget(name_);
  line->addWidget(condition_);
  line->addWidget(severity_);
  line->addWidget(state_);
  line->addWidget(value_);
  line->addStretch(1);
  line->addWidget(date_);
}

void AlertHistoryRow::update(const HistoryRowState& state) {
  // Compared with shown_, since state_ is taken by the label that shows Fired or Resolved.
  if (state == shown_) return;
  shown_ = state;
  icon_->setSymbol(state.symbol, state.color);
  name_->setText(state.name);
  condition_->setText(state.condition.value_or(QString()));
  // Absent optional parts hide their labels, so no empty gap is left in the row.
  condition_->setVisible(state.condition.has_value());
  severity_->setText(state.severity.value_or(QString()));
  severity_->setTone(state.color);
  severity_->setVisible(state.severity.has_value());
  state_->setText(state.state);
  value_->setText(state.value.value_or(QString()));
  value_->setVisible(state.value.has_value());
  date_->setText(state.date);
  // The spoken order puts the state before the severity, unlike the row. Example: name "Memory",
  // no condition, state "Fired", severity "Critical", no value and a date give "Memory, Fired,
  // Critical, date".
  QStringList spoken{state.name};
  if (state.condition) spoken.append(*state.condition);
  spoken << state.state;
  if (state.severity) spoken << *state.severity;
  if (state.value) spoken << *state.value;
  spoken << state.date;
  Accessibility::setName(this, spoken.join(QStringLiteral(", ")));
}

}  // namespace kivo
