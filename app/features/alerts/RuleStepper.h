#pragma once

#include "features/alerts/RuleEditorForm.h"

#include <QAbstractSpinBox>

namespace kivo {

// The hold or the cooldown of a rule: a spin box that shows the value as text ("70 s",
// "15 min") and moves it by its step within its range, by its arrows, the keys or a screen
// reader's actions. A number typed in its unit is taken, to the nearest step, when the user
// leaves the field or presses Return; a screen reader finds the text read, and sets the value.
// It is named after its field, and a screen reader hears the new value on the control itself.
// A stored value outside the range or off the step is shown as it is until the user steps.
class RuleStepper : public QAbstractSpinBox {
  Q_OBJECT
  // What a screen reader's value interface reads and sets: seconds, within the range.
  Q_PROPERTY(double value READ value WRITE takeValue)
  Q_PROPERTY(double minimum READ minimum CONSTANT)
  Q_PROPERTY(double maximum READ maximum CONSTANT)
  Q_PROPERTY(double stepSize READ stepSize CONSTANT)

 public:
  using TextOf = QString (*)(double seconds);

  RuleStepper(const RuleEditorForm::StepRange& range, TextOf textOf, QWidget* parent = nullptr);

  double value() const { return value_; }
  double minimum() const { return range_.minimum; }
  double maximum() const { return range_.maximum; }
  double stepSize() const { return range_.step; }
  // Shows a value without announcing it as the user's.
  void setValue(double seconds);
  // The user's value set another way than by steps (a screen reader's value interface): the
  // nearest step within the range, taken as a step is.
  void takeValue(double seconds);

  void stepBy(int steps) override;
  // True while the value being shown is put into the line.
  bool isShowingValue() const { return showing_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The user stepped to this value.
  void stepped(double seconds);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& position) const override;
  void fixup(QString& input) const override;

 private:
  // The user chose this value: shown, heard and emitted.
  void choose(double seconds);
  void showValue();
  void takeTyped();

  RuleEditorForm::StepRange range_;
  TextOf textOf_;
  QString suffix_;    // " s", " min"
  double scale_ = 1;  // seconds in one unit
  double value_ = 0;
  bool showing_ = false;
};

}  // namespace kivo
