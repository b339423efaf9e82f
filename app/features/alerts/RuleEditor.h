#pragma once

#include "analysis/AlertRule.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace kivo {

class RuleStepper;

// The dialog in which one alert rule is created or changed. It works on its own copy of the
// rule and hands it to onSave when the user saves; Cancel and closing drop it. Opening it
// writes nothing: controls are filled with their signals blocked, and a field changes only
// when the user changes it, so a stored value no control can show (a 90 s cooldown, a
// 0.05 GB threshold) stays as it is until then.
class RuleEditor : public QDialog {
  Q_OBJECT

 public:
  using OnSave = std::function<void(const AlertRule&)>;

  // `installedMemory` (bytes, 0 when unknown) bounds a threshold on memory used.
  RuleEditor(const AlertRule& rule, double installedMemory, OnSave onSave, QWidget* parent = nullptr);

  // Where the chosen metric's reading now comes from, shown beside the threshold so a figure is
  // chosen against it; without it the row is not shown.
  using Current = std::function<std::optional<double>(MetricID)>;
  void setCurrent(Current current);
  // Reads the chosen metric's value again (a new sample came).
  void refreshCurrent();

  // The edited copy as it stands (a threshold still being typed not yet taken).
  const AlertRule& rule() const { return rule_; }

  // Takes a threshold still being typed, hands the rule over and closes; a threshold that
  // cannot be stored keeps the dialog open with its message, and nothing is handed over.
  void save();

  // Whether the copy differs from the rule it was opened with, or a threshold is being typed.
  bool hasUnsavedChanges() const { return thresholdEdited_ || rule_ != opened_; }
  // Asked before the application quits, as any editor with unsaved work asks: the user saves
  // the change, drops it or stays. `proceed` runs once the change is saved (the editor closes)
  // or dropped (it closes too); staying, or a save that cannot be made (the editor says why),
  // runs nothing. Without changes `proceed` runs at once.
  void askBeforeQuit(std::function<void()> proceed);

  static constexpr int kWidth = 440;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The constructor's steps, in order: the rows of the form, the buttons, then the signals
  // (after fill(), so filling writes nothing back).
  void buildChoiceRows();
  void buildThresholdRow();
  void buildTimingRows();
  void buildSeverityRows();
  void buildButtons(QVBoxLayout* column);
  void connectControls();
  void fill();
  // False when the typed threshold cannot be stored.
  bool commitThreshold();
  void showProblem();
  void metricChosen(int index);

  AlertRule rule_;
  AlertRule opened_;
  QPointer<QMessageBox> quitQuestion_;
  double installedMemory_ = 0;
  OnSave onSave_;
  bool thresholdEdited_ = false;
  bool comparisonEdited_ = false;  // the user chose a comparison: the threshold is checked against it

  QFormLayout* form_ = nullptr;
  QComboBox* metric_ = nullptr;
  QLabel* current_ = nullptr;
  Current currentValue_;
  QComboBox* level_ = nullptr;
  QComboBox* comparison_ = nullptr;
  QWidget* thresholdRow_ = nullptr;
  QLineEdit* threshold_ = nullptr;
  QLabel* suffix_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* save_ = nullptr;
  RuleStepper* duration_ = nullptr;
  RuleStepper* cooldown_ = nullptr;
  QComboBox* severity_ = nullptr;
  QCheckBox* enabled_ = nullptr;
};

}  // namespace kivo
