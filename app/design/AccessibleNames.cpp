#include "design/Accessibility.h"

#include <QLabel>
#include <QLineEdit>

namespace kivo::Accessibility {

namespace {
constexpr const char* kFolded = "kivoFolded";
}  // namespace

void setName(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

void setDescription(QWidget* widget, const QString& description) {
  if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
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
