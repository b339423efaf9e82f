#include "design/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace kivo {

namespace {
FocusRing* theRing = nullptr;
}  // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  theRing = this;
}

FocusRing::~FocusRing() {
  if (theRing == this) theRing = nullptr;
}

QWidget* FocusRing::ringed() const {
  return frame_ && frame_->isVisible() ? frame_->widget() : nullptr;
}

bool FocusRing::keyboardFocus() {
  return theRing != nullptr && theRing->keyboard_;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      usePointer(widget->window());
      break;
    case QEvent::KeyPress:
      lostToHiding_ = false;
      break;
    case QEvent::FocusOut:
      // A hidden or disabled widget (a button that starts a task) hands the focus on with the
      // reason Tab gives, though no key was pressed.
      lostToHiding_ = !widget->isVisible() || !widget->isEnabled();
      break;
    case QEvent::FocusIn:
      focusIn(widget, static_cast<QFocusEvent*>(event)->reason());
      break;
    default:
      break;
  }
  return false;
}

void FocusRing::focusIn(QWidget* widget, Qt::FocusReason reason) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
      if (!lostToHiding_) keyboard_ = true;
      break;
    case Qt::ShortcutFocusReason:
      keyboard_ = true;
      break;
    case Qt::MouseFocusReason:
      keyboard_ = false;
      break;
    default:
      break;  // a window coming back or a popup closing keeps the way focus moved last
  }
  lostToHiding_ = false;
  const bool ringable = keyboard_ && !widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr &&
                        qobject_cast<QMenuBar*>(widget) == nullptr;
  // The style's own focus marks (a button's outline, a check box's frame) follow the ring.
  if (!widget->isWindow()) widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, keyboard_);
  ring(ringable ? widget : nullptr);
}

void FocusRing::usePointer(QWidget* window) {
  if (!keyboard_ && !window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  keyboard_ = false;
  window->setAttribute(Qt::WA_KeyboardFocusChange, false);
  ring(nullptr);
  // Widgets that draw their own focus mark draw it again without.
  if (QWidget* focused = QApplication::focusWidget()) focused->update();
}

void FocusRing::ring(QWidget* widget) {
  if (widget == nullptr) {
    disconnect(watch_);
    if (frame_) frame_->setWidget(nullptr);
    return;
  }
  if (!frame_) frame_ = new QFocusFrame(widget);
  if (frame_->widget() == widget) return;
  frame_->setWidget(widget);
  // A ringed widget that goes away takes the ring with it, rather than leaving it on a freed widget.
  disconnect(watch_);
  watch_ = connect(widget, &QObject::destroyed, frame_, [frame = frame_] { frame->setWidget(nullptr); });
}

}  // namespace kivo
