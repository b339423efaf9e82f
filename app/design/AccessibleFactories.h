#pragma once

#include <QAccessible>

class QWidget;

// Every accessible interface of ours comes from one factory, asked before the toolkit's: first
// for the interface registered for the widget's own class (one class each, so no two answer for
// one widget), then for the design system's for the toolkit's classes; a widget neither answers
// for gets the toolkit's interface.
namespace kivo::AccessibleFactories {

using Make = QAccessibleInterface* (*)(QWidget* widget);

// Registers the interface for widgets of exactly `type`. One once made is kept for the widget's
// life, so this comes before the class's first widget: from a Registration at namespace scope
// in the class's own source.
void add(const QMetaObject& type, Make make);

template <typename Widget, typename Interface>
struct Registration {
  Registration() {
    add(Widget::staticMetaObject,
        [](QWidget* widget) -> QAccessibleInterface* { return new Interface(static_cast<Widget*>(widget)); });
  }
};

// Puts our factory before the toolkit's, which installs its own after ours as the application is
// made: once, when the first widget is made or takes a role or hides a decoration.
void askOursFirst();

}  // namespace kivo::AccessibleFactories

// Run only by the factory, each kept with its job: the design system's interface for a widget of
// the toolkit's classes (AccessibleInterfaces.cpp), and the caret news held back while the focus
// moves (CaretQuiet.cpp), installed at start-up.
namespace kivo::Accessibility {
QAccessibleInterface* interfaceFor(const QString& className, QWidget* widget);
void quietCaretWhileFocusMoves(QObject* application);
}  // namespace kivo::Accessibility
