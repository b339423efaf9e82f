#include "design/Accessibility.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace kivo::Accessibility {

namespace {
constexpr const char* kFolded = "kivoFolded";
// What was set quietly and is still to be told: 1 the name, 2 the description.
constexpr const char* kUntold = "kivoUntold";

void tellNothing(QAccessibleEvent*) {}

// A screen reader speaks a new name or description only where the focus is, yet asks back over
// the bus a dozen times for each one it is told: figures away from the focus change at every
// sample, and telling them cost the monitor several times its whole work. They are set quietly
// and told when the focus reaches them, so a reader that keeps names finds them current there.
// A shown window's title and a notification are always told: readers speak those wherever they
// are. A widget still being built has no parent yet, and is no window to tell of.
bool awayFromFocus(QWidget* widget) {
  if (!QAccessible::isActive() || widget->hasFocus() || (widget->isWindow() && widget->isVisible()))
    return false;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr && iface->role() != QAccessible::Notification &&
         iface->role() != QAccessible::AlertMessage;
}

// The focus is announced after this signal: what it reaches is told before it is read.
void tellWhereTheFocusArrives(QWidget*, QWidget* now) {
  const int untold = now != nullptr ? now->property(kUntold).toInt() : 0;
  if (untold == 0) return;
  now->setProperty(kUntold, QVariant());
  if (untold & 1) {
    QAccessibleEvent event(now, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  if (untold & 2) {
    QAccessibleEvent event(now, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

template <typename Set>
void setTold(QWidget* widget, int bit, Set set) {
  if (!awayFromFocus(widget)) {
    set();
    return;
  }
  const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(tellNothing);
  set();
  QAccessible::installUpdateHandler(before);
  const int untold = widget->property(kUntold).toInt();
  if ((untold & bit) == 0) widget->setProperty(kUntold, untold | bit);
  static const bool watching =
      QObject::connect(qApp, &QApplication::focusChanged, qApp, tellWhereTheFocusArrives);
  (void)watching;
}
}  // namespace

void setName(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) setTold(widget, 1, [&] { widget->setAccessibleName(name); });
}

void setDescription(QWidget* widget, const QString& description) {
  if (widget->accessibleDescription() != description)
    setTold(widget, 2, [&] { widget->setAccessibleDescription(description); });
}

void foldInto(QLabel* part, const QString& name) {
  hideDecoration(part);
  part->setProperty(kFolded, true);
  // A label without a name of its own tells every change of its text as a change of its name.
  setName(part, name.isEmpty() ? QStringLiteral(" ") : name);
}

bool isFolded(const QWidget* widget) {
  return widget->property(kFolded).toBool();
}

void labelWith(QWidget* control, QLabel* label) {
  label->setBuddy(control);
  control->setAccessibleName(label->text().remove(QLatin1Char('&')));
}

void nameAfterPlaceholder(QLineEdit* field) {
  field->setAccessibleName(field->placeholderText());
}

}  // namespace kivo::Accessibility
