#include "features/alerts/RuleEditor.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/alerts/RuleEditorForm.h"
#include "features/alerts/RuleStepper.h"
#include "texts/Localized.h"
#include "texts/SeverityTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kivo {

RuleEditor::RuleEditor(const AlertRule& rule, double installedMemory, OnSave onSave, QWidget* parent)
    : QDialog(parent),
      rule_(rule),
      opened_(rule),
      installedMemory_(installedMemory),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("ruleEditor"));
  setWindowTitle(tr("Alert Rule"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(Typeface::pixels(kWidth));

  auto* column = new QVBoxLayout(this);
  form_ = new QFormLayout;
  form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  column->addLayout(form_);

  buildChoiceRows();
  buildThresholdRow();
  buildTimingRows();
  buildSeverityRows();
  buildButtons(column);
  fill();
  connectControls();
}

// The metric, what it reads now, and a level or a comparison for it.
void RuleEditor::buildChoiceRows() {
  metric_ = new QComboBox(this);
  metric_->setObjectName(QStringLiteral("ruleEditor.metric"));
  for (MetricID metric : RuleEditorForm::metrics()) {
    metric_->addItem(translated(MetricCatalog::descriptor(metric).name));
  }
  form_->addRow(tr("Metric"), metric_);

  current_ = new ToneLabel(QString(), font(), Palette::textSecondary, this);
  current_->setObjectName(QStringLiteral("ruleEditor.current"));
  current_->setTextFormat(Qt::PlainText);
  form_->addRow(tr("Now"), current_);
  form_->setRowVisible(current_, false);

  level_ = new QComboBox(this);
  level_->setObjectName(QStringLiteral("ruleEditor.level"));
  form_->addRow(tr("Level"), level_);

  comparison_ = new QComboBox(this);
  comparison_->setObjectName(QStringLiteral("ruleEditor.condition"));
  comparison_->addItem(tr("Above"));
  comparison_->addItem(tr("Below"));
  form_->addRow(tr("Condition"), comparison_);
}

// The threshold field with its unit, and the line kept for its problem.
void RuleEditor::buildThresholdRow() {
  thresholdRow_ = new QWidget(this);
  auto* thresholdColumn = bareColumn(thresholdRow_);
  auto* thresholdLine = new QHBoxLayout;
  thresholdColumn->addLayout(thresholdLine);
  threshold_ = new QLineEdit(thresholdRow_);
  threshold_->setObjectName(QStringLiteral("ruleEditor.threshold"));
  Accessibility::setName(threshold_, tr("Threshold"));
  suffix_ = new ToneLabel(QString(), font(), Palette::textSecondary, thresholdRow_);
  suffix_->setObjectName(QStringLiteral("ruleEditor.unit"));
  thresholdLine->addWidget(threshold_, 1);
  thresholdLine->addWidget(suffix_);
  problem_ = new ToneLabel(QString(), font(), Palette::danger, thresholdRow_);
  problem_->setObjectName(QStringLiteral("ruleEditor.thresholdProblem"));
  problem_->setTextFormat(Qt::PlainText);
  // One line, whose room is kept while there is no message, so the dialog does not jump when
  // one appears; every message fits the field's width.
  problem_->setFixedHeight(problem_->fontMetrics().height());
  QSizePolicy keepRoom = problem_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  problem_->setSizePolicy(keepRoom);
  problem_->hide();
  thresholdColumn->addWidget(problem_);
  form_->addRow(tr("Threshold"), thresholdRow_);
}

// How long the condition must hold, and the quiet time after a firing.
void RuleEditor::buildTimingRows() {
  duration_ = new RuleStepper(RuleEditorForm::kDuration, &RuleEditorForm::durationText, this);
  duration_->setObjectName(QStringLiteral("ruleEditor.duration"));
  Accessibility::setName(duration_, tr("Must hold for"));
  form_->addRow(tr("Must hold for"), duration_);
  cooldown_ = new RuleStepper(RuleEditorForm::kCooldown, &RuleEditorForm::cooldownText, this);
  cooldown_->setObjectName(QStringLiteral("ruleEditor.cooldown"));
  Accessibility::setName(cooldown_, tr("Cooldown"));
  form_->addRow(tr("Cooldown"), cooldown_);
}

void RuleEditor::buildSeverityRows() {
  severity_ = new QComboBox(this);
  severity_->setObjectName(QStringLiteral("ruleEditor.severity"));
  for (Severity severity : Severities::allCases()) severity_->addItem(Severities::title(severity));
  form_->addRow(tr("Severity"), severity_);

  enabled_ = new QCheckBox(tr("Enabled"), this);
  enabled_->setObjectName(QStringLiteral("ruleEditor.enabled"));
  form_->addRow(QString(), enabled_);
}

void RuleEditor::buildButtons(QVBoxLayout* column) {
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setText(tr("Cancel"));
  cancel->setObjectName(QStringLiteral("ruleEditor.cancel"));
  save_ = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
  save_->setObjectName(QStringLiteral("ruleEditor.save"));
  save_->setDefault(true);
  column->addSpacing(8);
  column->addWidget(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &RuleEditor::save);
}

void RuleEditor::connectControls() {
  // Only what the user does writes a field of the copy.
  connect(metric_, &QComboBox::activated, this, &RuleEditor::metricChosen);
  connect(level_, &QComboBox::activated, this, [this](int index) {
    const auto options = RuleEditorForm::levelOptions(rule_.metric);
    if (index >= 0 && index < static_cast<int>(options.size()))
      rule_.threshold = options[static_cast<std::size_t>(index)].threshold;
  });
  connect(comparison_, &QComboBox::activated, this, [this](int index) {
    rule_.comparison = index == 1 ? AlertComparison::below : AlertComparison::above;
    // A threshold the new comparison can never cross is refused like a typed one.
    comparisonEdited_ = true;
    showProblem();
  });
  // Typed, pasted, dictated or written by a screen reader alike; fill() sets it with the signal
  // blocked.
  connect(threshold_, &QLineEdit::textChanged, this, [this] {
    thresholdEdited_ = true;
    showProblem();
  });
  connect(threshold_, &QLineEdit::editingFinished, this, [this] { commitThreshold(); });
  connect(duration_, &RuleStepper::stepped, this, [this](double seconds) { rule_.duration = seconds; });
  connect(cooldown_, &RuleStepper::stepped, this, [this](double seconds) { rule_.cooldown = seconds; });
  connect(severity_, &QComboBox::activated, this, [this](int index) {
    const auto all = Severities::allCases();
    if (index >= 0 && index < static_cast<int>(all.size()))
      rule_.severity = all[static_cast<std::size_t>(index)];
  });
  connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { rule_.isEnabled = on; });
}

void RuleEditor::setCurrent(Current current) {
  currentValue_ = std::move(current);
  form_->setRowVisible(current_, static_cast<bool>(currentValue_));
  refreshCurrent();
  showProblem();  // the dialog takes the row's height
}

void RuleEditor::refreshCurrent() {
  if (!currentValue_) return;
  const QString text = RuleEditorForm::currentText(currentValue_(rule_.metric), rule_.metric, locale());
  if (text == current_->text()) return;
  current_->setText(text);
  Accessibility::setName(current_, tr("Now") + QStringLiteral(" ") + text);
}

void RuleEditor::fill() {
  const MetricID metric = rule_.metric;
  refreshCurrent();
  const bool level = RuleEditorForm::usesLevel(metric);
  {
    const QSignalBlocker block(metric_);
    metric_->setCurrentIndex(RuleEditorForm::metricIndex(metric));
  }
  {
    const QSignalBlocker block(level_);
    level_->clear();
    for (const auto& option : RuleEditorForm::levelOptions(metric)) level_->addItem(option.title);
    level_->setCurrentIndex(RuleEditorForm::levelIndex(metric, rule_.threshold));
  }
  {
    const QSignalBlocker block(comparison_);
    comparison_->setCurrentIndex(rule_.comparison == AlertComparison::below ? 1 : 0);
  }
  if (!thresholdEdited_) {
    const QSignalBlocker block(threshold_);
    threshold_->setText(RuleEditorForm::thresholdText(rule_.threshold, metric, locale()));
  }
  suffix_->setText(RuleEditorForm::thresholdSuffix(metric));
  suffix_->setVisible(!suffix_->text().isEmpty());
  form_->setRowVisible(level_, level);
  form_->setRowVisible(comparison_, !level);
  form_->setRowVisible(thresholdRow_, !level);
  showProblem();

  duration_->setValue(rule_.duration);
  cooldown_->setValue(rule_.cooldown);
  {
    const QSignalBlocker block(severity_);
    severity_->setCurrentIndex(Severities::rawValue(rule_.severity));
  }
  {
    const QSignalBlocker block(enabled_);
    enabled_->setChecked(rule_.isEnabled);
  }
}

void RuleEditor::showProblem() {
  // Only a typed threshold is checked: a stored one is kept as it is until the user types.
  const QString problem = (thresholdEdited_ || comparisonEdited_) && !RuleEditorForm::usesLevel(rule_.metric)
                              ? RuleEditorForm::readThreshold(threshold_->text(), rule_.metric, locale(),
                                                              installedMemory_, rule_.comparison)
                                    .problem
                              : QString();
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  // The unit shown after the field is heard with it; a problem, which names it, in its place.
  const QString description = problem.isEmpty() ? suffix_->text() : problem;
  Accessibility::setDescription(threshold_, description);
  save_->setEnabled(problem.isEmpty());
  // Rows come and go with the metric: the dialog takes the height of what it shows, never
  // keeping the room of what went. The message's line has its room already.
  thresholdRow_->layout()->invalidate();
  thresholdRow_->updateGeometry();
  form_->invalidate();
  layout()->invalidate();
  setFixedHeight(layout()->totalSizeHint().height());
}

void RuleEditor::metricChosen(int index) {
  const auto& list = RuleEditorForm::metrics();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const MetricID metric = list[static_cast<std::size_t>(index)];
  if (metric == rule_.metric) return;
  // A threshold being typed counts as the field's figure when it reads as one.
  if (thresholdEdited_ && !RuleEditorForm::usesLevel(rule_.metric)) {
    if (const auto typed = RuleEditorForm::readThreshold(threshold_->text(), rule_.metric, locale(),
                                                         installedMemory_, rule_.comparison)
                               .stored)
      rule_.threshold = *typed;
  }
  // The figure stays where the new metric can take it, else the metric's own comes.
  rule_ = RuleEditorForm::withMetric(rule_, metric, installedMemory_);
  thresholdEdited_ = false;
  comparisonEdited_ = false;
  fill();
}

bool RuleEditor::commitThreshold() {
  if (RuleEditorForm::usesLevel(rule_.metric)) return true;
  if (!thresholdEdited_) {
    // The stored figure stays as it is, unless the chosen comparison can never cross it.
    if (!comparisonEdited_) return true;
    showProblem();
    return problem_->text().isEmpty();
  }
  const auto entry = RuleEditorForm::readThreshold(threshold_->text(), rule_.metric, locale(),
                                                   installedMemory_, rule_.comparison);
  // Rejected text stays as typed, with its message, until the user mends it.
  if (!entry.stored) {
    showProblem();
    return false;
  }
  rule_.threshold = *entry.stored;
  // Accepted text is shown as stored.
  thresholdEdited_ = false;
  fill();
  return true;
}

void RuleEditor::askBeforeQuit(std::function<void()> proceed) {
  if (!isVisible() || !hasUnsavedChanges()) {
    proceed();
    return;
  }
  raise();
  activateWindow();
  // Asked twice (Quit again while the question is open): the one question stays.
  if (quitQuestion_) {
    quitQuestion_->raise();
    return;
  }
  auto* ask = new QMessageBox(QMessageBox::Warning, tr("Alert Rule"),
                              tr("Do you want to save the changes to this alert rule before quitting?"),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  ask->setObjectName(QStringLiteral("ruleEditor.quitQuestion"));
  ask->setInformativeText(tr("Your changes are lost if you don't save them."));
  ask->setDefaultButton(QMessageBox::Save);
  ask->setEscapeButton(QMessageBox::Cancel);
  ask->setAttribute(Qt::WA_DeleteOnClose);
  quitQuestion_ = ask;
  connect(ask, &QMessageBox::finished, this, [this, ask, proceed = std::move(proceed)] {
    const auto answer = ask->standardButton(ask->clickedButton());
    if (answer == QMessageBox::Save) {
      save();
      if (result() == QDialog::Accepted) proceed();
    } else if (answer == QMessageBox::Discard) {
      reject();
      proceed();
    }
  });
  ask->open();
}

void RuleEditor::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The threshold is written in the current locale; a number being typed is left alone.
  if (event->type() == QEvent::LocaleChange && enabled_ != nullptr) fill();
}

void RuleEditor::save() {
  if (!commitThreshold()) return;
  if (onSave_) onSave_(rule_);
  accept();
}

}  // namespace kivo
