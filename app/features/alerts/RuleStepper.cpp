#include "features/alerts/RuleStepper.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace kivo {

RuleStepper::RuleStepper(const RuleEditorForm::StepRange& range, TextOf textOf, QWidget* parent)
    : QAbstractSpinBox(parent), range_(range), textOf_(textOf) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Shown, not typed: only the steps change it.
  lineEdit()->setReadOnly(true);
  // Text written into the field another way (a screen reader's editable text) is not a value.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (lineEdit()->text() != textOf_(value_)) showValue();
  });
  showValue();
}

void RuleStepper::setValue(double seconds) {
  if (seconds == value_) return;
  value_ = seconds;
  showValue();
}

void RuleStepper::stepBy(int steps) {
  const double before = value_;
  for (int i = 0; i < std::abs(steps); ++i)
    value_ = RuleEditorForm::stepped(value_, range_, steps > 0 ? 1 : -1);
  if (value_ == before) return;
  showValue();
  // The focused control says its new value, as a spin box does.
  QAccessibleValueChangeEvent changed(this, value_);
  QAccessible::updateAccessibility(&changed);
  emit stepped(value_);
}

QSize RuleStepper::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(font());
  // Room for the widest text of the range and for the one shown.
  const int text = std::max({metrics.horizontalAdvance(textOf_(range_.maximum)),
                             metrics.horizontalAdvance(textOf_(range_.minimum)),
                             metrics.horizontalAdvance(lineEdit()->text())});
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const QSize content(text + 8, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QAbstractSpinBox::StepEnabled RuleStepper::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (RuleEditorForm::canStep(value_, range_, 1)) enabled |= StepUpEnabled;
  if (RuleEditorForm::canStep(value_, range_, -1)) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State RuleStepper::validate(QString& input, int&) const {
  return input == textOf_(value_) ? QValidator::Acceptable : QValidator::Intermediate;
}

void RuleStepper::fixup(QString& input) const {
  input = textOf_(value_);
}

void RuleStepper::showValue() {
  const QString text = textOf_(value_);
  if (lineEdit()->text() == text) return;
  const QSignalBlocker blocker(lineEdit());
  lineEdit()->setText(text);
  updateGeometry();
}

}  // namespace kivo
