#include "features/alerts/RuleStepper.h"

#include "design/AccessibleFactories.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

qsizetype leadingDigits(const QString& text) {
  qsizetype count = 0;
  while (count < text.size() && text.at(count) >= QLatin1Char('0') && text.at(count) <= QLatin1Char('9'))
    ++count;
  return count;
}

// A spin box to a screen reader, as the toolkit's own is, less its editable text: the text is
// shown, never typed, and text written into it was put back without a word. Its value is read and
// set in seconds.
class StepperInterface : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public QAccessibleTextInterface {
 public:
  explicit StepperInterface(RuleStepper* stepper) : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    // None while the stepper puts its new value into its line: the line's news of its text and
    // caret would say that value a second time, after the value's own.
    if (type == QAccessible::TextInterface)
      return stepper()->isShowingValue() ? nullptr : static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Value ? stepper()->text() : QAccessibleWidget::text(kind);
  }

  QVariant currentValue() const override { return stepper()->value(); }
  void setCurrentValue(const QVariant& value) override { stepper()->setProperty("value", value); }
  QVariant maximumValue() const override { return stepper()->maximum(); }
  QVariant minimumValue() const override { return stepper()->minimum(); }
  QVariant minimumStepSize() const override { return stepper()->stepSize(); }

  // The shown text, read only; the cursor and selection are the line's.
  QString text(int start, int end) const override { return shown().mid(start, end - start); }
  int characterCount() const override { return int(shown().size()); }
  int cursorPosition() const override { return line()->cursorPosition(); }
  void setCursorPosition(int position) override { line()->setCursorPosition(position); }
  int selectionCount() const override { return line()->hasSelectedText() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    const bool any = index == 0 && line()->hasSelectedText();
    *start = any ? line()->selectionStart() : 0;
    *end = any ? line()->selectionEnd() : 0;
  }
  void addSelection(int start, int end) override { line()->setSelection(start, end - start); }
  void setSelection(int, int start, int end) override { line()->setSelection(start, end - start); }
  void removeSelection(int) override { line()->deselect(); }
  void scrollToSubstring(int start, int) override { line()->setCursorPosition(start); }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
  QRect characterRect(int offset) const override {
    const QString whole = shown();
    if (offset < 0 || offset >= whole.size()) return {};
    const QFontMetrics metrics(line()->font());
    const QRect room = line()->contentsRect();
    const QPoint at(room.left() + metrics.horizontalAdvance(whole.left(offset)), room.top());
    return {line()->mapToGlobal(at), QSize(metrics.horizontalAdvance(whole.at(offset)), room.height())};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return line()->cursorPositionAt(line()->mapFromGlobal(point));
  }

 private:
  RuleStepper* stepper() const { return static_cast<RuleStepper*>(widget()); }
  QString shown() const { return stepper()->text(); }
  // The toolkit gives a spin box's line no interface of its own.
  QLineEdit* line() const { return stepper()->findChild<QLineEdit*>(); }
};

const AccessibleFactories::Registration<RuleStepper, StepperInterface> registration;

}  // namespace

RuleStepper::RuleStepper(const RuleEditorForm::StepRange& range, TextOf textOf, QWidget* parent)
    : QAbstractSpinBox(parent), range_(range), textOf_(textOf) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The text of the top of the range gives the unit: "3600 s", "1440 min".
  const QString top = textOf_(range_.maximum);
  const qsizetype digits = leadingDigits(top);
  suffix_ = top.mid(digits);
  scale_ = range_.maximum / top.left(digits).toDouble();
  // A number typed is taken when the user leaves the field or presses Return.
  connect(this, &QAbstractSpinBox::editingFinished, this, &RuleStepper::takeTyped);
  showValue();
}

void RuleStepper::setValue(double seconds) {
  if (seconds == value_) return;
  value_ = seconds;
  showValue();
}

void RuleStepper::takeValue(double seconds) {
  if (std::isfinite(seconds)) choose(RuleEditorForm::snapped(seconds, range_));
}

void RuleStepper::stepBy(int steps) {
  double next = value_;
  for (int i = 0; i < std::abs(steps); ++i) next = RuleEditorForm::stepped(next, range_, steps > 0 ? 1 : -1);
  choose(next);
}

void RuleStepper::choose(double seconds) {
  if (seconds == value_) return;
  value_ = seconds;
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

void RuleStepper::keyPressEvent(QKeyEvent* event) {
  // The toolkit's own handling of these keys announces a value besides the one a step does.
  const int steps = event->key() == Qt::Key_Up         ? 1
                    : event->key() == Qt::Key_Down     ? -1
                    : event->key() == Qt::Key_PageUp   ? 10
                    : event->key() == Qt::Key_PageDown ? -10
                                                       : 0;
  if (steps != 0 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (stepEnabled() & (steps > 0 ? StepUpEnabled : StepDownEnabled)) stepBy(steps);
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

QAbstractSpinBox::StepEnabled RuleStepper::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (RuleEditorForm::canStep(value_, range_, 1)) enabled |= StepUpEnabled;
  if (RuleEditorForm::canStep(value_, range_, -1)) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State RuleStepper::validate(QString& input, int&) const {
  if (input == textOf_(value_)) return QValidator::Acceptable;
  // Digits, then the unit or the start of it: "45", "45 ", "45 s".
  const qsizetype digits = leadingDigits(input);
  if (digits > 7 || !suffix_.startsWith(input.mid(digits))) return QValidator::Invalid;
  return QValidator::Intermediate;
}

void RuleStepper::takeTyped() {
  const QString typed = lineEdit()->text();
  const qsizetype digits = leadingDigits(typed);
  if (typed != textOf_(value_) && digits > 0) takeValue(typed.left(digits).toDouble() * scale_);
  // What was typed is shown as the value it became, or gives way to the value.
  showValue();
}

void RuleStepper::fixup(QString& input) const {
  // Leaving the field puts the number typed in the form of the value it becomes, which the end
  // of editing then takes.
  const qsizetype digits = leadingDigits(input);
  input = digits > 0 ? textOf_(RuleEditorForm::snapped(input.left(digits).toDouble() * scale_, range_))
                     : textOf_(value_);
}

void RuleStepper::showValue() {
  const QString text = textOf_(value_);
  if (lineEdit()->text() == text) return;
  const QSignalBlocker blocker(lineEdit());
  showing_ = true;
  lineEdit()->setText(text);
  showing_ = false;
  updateGeometry();
}

}  // namespace kivo
