#include "design/AccessibleFactories.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kivo::Accessibility {

namespace {

// A text field taking the focus moves its caret or selects its text as it is told of the focus,
// and the toolkit announces the focus only after that: a screen reader then takes the caret's
// news for the focus and reads the field at its caret, an empty field as nothing. The field left
// drops its selection the same way, and is heard saying so. While the focus moves, until it is
// announced, the caret and selection news of the two fields are left out: a screen reader reads
// the text and the selection of the field it is told has the focus.
QPointer<QWidget> leaving;
QPointer<QWidget> arriving;
QAccessible::UpdateHandler handedOn = nullptr;
bool quieting = false;

void stopQuieting() {
  if (!quieting) return;
  quieting = false;
  QAccessible::installUpdateHandler(handedOn);
  handedOn = nullptr;
  leaving = nullptr;
  arriving = nullptr;
}

bool within(const QPointer<QWidget>& field, QWidget* widget) {
  return field && (widget == field || field->isAncestorOf(widget));
}

void leaveOutCaret(QAccessibleEvent* event) {
  const QAccessible::Event type = event->type();
  if (type == QAccessible::Focus) {
    stopQuieting();
    QAccessible::updateAccessibility(event);
    return;
  }
  auto* widget = qobject_cast<QWidget*>(event->object());
  if ((type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) &&
      widget != nullptr && (within(leaving, widget) || within(arriving, widget)))
    return;
  const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(handedOn);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(self);
}

class FocusBeforeCaret : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool in = event->type() == QEvent::FocusIn;
    if ((!in && event->type() != QEvent::FocusOut) || !QAccessible::isActive() || !watched->isWidgetType())
      return false;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (in && QApplication::focusWidget() != widget) return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface == nullptr || iface->textInterface() == nullptr) return false;
    (in ? arriving : leaving) = widget;
    if (!quieting) {
      handedOn = QAccessible::installUpdateHandler(leaveOutCaret);
      quieting = true;
      // Should no focus be announced (the window went to the background), the news flow again.
      QTimer::singleShot(0, QCoreApplication::instance(), stopQuieting);
    }
    return false;
  }
};

}  // namespace

void quietCaretWhileFocusMoves(QObject* application) {
  application->installEventFilter(new FocusBeforeCaret(application));
}

}  // namespace kivo::Accessibility
