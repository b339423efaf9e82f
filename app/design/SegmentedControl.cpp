/*
 * Builds the picker from SegmentButton children held in an exclusive QButtonGroup and laid out in
 * a row. Each segment paints its own fill, text and focus ring and forwards arrow keys to
 * chooseBeside(), which focuses and clicks a neighbour. The group's idToggled handler then moves
 * the single Tab stop through refreshTabStop() and emits chosen(). setCurrent() checks a segment
 * with the group's signals blocked and calls refreshTabStop() itself, so the Tab stop and focus
 * still follow but chosen() is not emitted.
 */
#include "design/SegmentedControl.h"

#include "design/Accessibility.h"
#include "design/Tokens.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace kivo {

class SegmentButton : public QToolButton {
 public:
  SegmentButton(const QString& text, SegmentedControl* control) : QToolButton(control), control_(control) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Typeface::system(12, QFont::Medium));
    // Takes no focus until refreshTabStop() makes this segment the Tab stop.
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setName(this, text);
    Accessibility::setRole(this, QAccessible::RadioButton);
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // Leaves 10 px either side of the text; the height scales with Typeface::pixels.
    return {metrics.horizontalAdvance(text()) + 20, Typeface::pixels(24)};
  }
  // Never squeezed below the width of its text.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Left and Right swap in right-to-left layouts so they move visually, while Up and Down always
    // step through the group's list order.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
      case Qt::Key_Left:
        control_->chooseBeside(this, rightToLeft ? 1 : -1);
        return;
      case Qt::Key_Right:
        control_->chooseBeside(this, rightToLeft ? -1 : 1);
        return;
      case Qt::Key_Up:
        control_->chooseBeside(this, -1);
        return;
      case Qt::Key_Down:
        control_->chooseBeside(this, 1);
        return;
      default:
        QToolButton::keyPressEvent(event);
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset 2 px so the fill sits inside the track's border; the focus ring grows 1 px back out
    // from this area.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isChecked()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Palette::accent.resolve(this));
      painter.drawRoundedRect(area, 5, 5);
    } else if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Palette::hairline.resolve(this));
      painter.drawRoundedRect(area, 5, 5);
    }
    static constexpr DynamicColor onAccent{0xFFFFFF, 0x0A0D18};
    painter.setPen(isChecked() ? onAccent.resolve(this) : Palette::textPrimary.resolve(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
      painter.setPen(QPen(Palette::accent.resolve(this), 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(area.adjusted(-1, -1, 1, 1), 6, 6);
    }
  }

 private:
  SegmentedControl* control_;
};

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
  row_ = new QHBoxLayout(this);
  // A 1 px margin keeps the segments off the track border that the control paints.
  row_->setContentsMargins(1, 1, 1, 1);
  row_->setSpacing(0);
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  // A segment checked by a click, Space or a screen reader's Toggle action is a choice alike;
  // setCurrent() checks one with the group's signals blocked.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Switching an exclusive group toggles the old segment off and the new one on. Only the
    // checked one counts as a choice, so each choice emits once.
    if (!checked) return;
    refreshTabStop();
    emit chosen(id);
  });
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The group the radio buttons are heard in, named after the control.
  Accessibility::setRole(this, QAccessible::Grouping);
}

QAbstractButton* SegmentedControl::addSegment(int id, const QString& title, const QString& objectName) {
  auto* button = new SegmentButton(title, this);
  button->setObjectName(objectName);
  group_->addButton(button, id);
  row_->addWidget(button);
  // While nothing is checked, the first segment added becomes the Tab stop.
  refreshTabStop();
  return button;
}

void SegmentedControl::refreshTabStop() {
  const QList<QAbstractButton*> buttons = group_->buttons();
  QAbstractButton* stop = group_->checkedButton();
  if (stop == nullptr && !buttons.isEmpty()) stop = buttons.first();
  // Focus is moved only when it was already on a segment, so setCurrent() never pulls focus away
  // from elsewhere.
  const bool hadFocus =
      std::any_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->hasFocus(); });
  for (QAbstractButton* button : buttons) button->setFocusPolicy(button == stop ? Qt::TabFocus : Qt::NoFocus);
  // The focus follows the choice (a click, a key, an action, setCurrent()), so it does not rest
  // on a segment Tab no longer reaches, for the arrows to step from.
  if (hadFocus && stop != nullptr && !stop->hasFocus()) stop->setFocus(Qt::OtherFocusReason);
}

void SegmentedControl::chooseBeside(QAbstractButton* from, int step) {
  const QList<QAbstractButton*> buttons = group_->buttons();
  const qsizetype at = buttons.indexOf(from);
  // A button that is not in the group moves nothing.
  if (at < 0) return;
  qsizetype next = at + step;
  while (next >= 0 && next < buttons.size() && !buttons.at(next)->isEnabled()) next += step;
  if (next < 0 || next >= buttons.size()) return;
  QAbstractButton* target = buttons.at(next);
  // Focused first, as the keys move the focus: the choice then finds it there.
  target->setFocus(Qt::TabFocusReason);
  // The click checks the segment through the group, whose idToggled handler emits chosen().
  target->click();
}

QAbstractButton* SegmentedControl::segment(int id) const {
  return group_->button(id);
}

int SegmentedControl::current() const {
  return group_->checkedId();
}

void SegmentedControl::setCurrent(int id) {
  QAbstractButton* button = group_->button(id);
  // An unknown id, or the segment already checked, changes nothing.
  if (!button || button->isChecked()) return;
  {
    const QSignalBlocker blocker(group_);
    button->setChecked(true);
  }
  // Called here because the blocked group did not run the idToggled handler.
  refreshTabStop();
}

void SegmentedControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Palette::hairline.resolve(this), 1));
  painter.setBrush(Palette::surfaceRaised.resolve(this));
  // The half-pixel inset puts the 1 px pen on whole pixels inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

}  // namespace kivo
