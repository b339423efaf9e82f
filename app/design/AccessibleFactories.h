#pragma once

#include <QAccessible>
#include <QMetaObject>

class QObject;
class QWidget;

namespace kivo::AccessibleFactories {

// Every accessible interface of ours comes from one factory, installed here and asked before
// the toolkit's. It asks, for each widget:
//   1. the interface registered for the widget's own class (the tab list, the history chart,
//      the rule stepper), one class each, so no two of them can answer for the same widget;
//   2. the design system's interfaces for the toolkit's classes: a widget given a role, a check
//      box, a combo box that takes no typing, a plain container less its decorations.
// A widget neither answers for gets the toolkit's interface.

using Make = QAccessibleInterface* (*)(QWidget* widget);

// Registers the interface made for widgets of exactly `type`. An interface once made is kept
// for the widget's life, so this comes before the first widget of the class is made: from a
// Registration at namespace scope in the class's own source.
void add(const QMetaObject& type, Make make);

template <typename Widget, typename Interface>
struct Registration {
  Registration() {
    add(Widget::staticMetaObject,
        [](QWidget* widget) -> QAccessibleInterface* { return new Interface(static_cast<Widget*>(widget)); });
  }
};

// Puts our factory before the toolkit's, which installs its own after ours as the application is
// made. Done once: when the first widget is made, or a widget first takes a role or hides a
// decoration, if that comes first.
void askOursFirst();

}  // namespace kivo::AccessibleFactories

// The steps only the registry runs, each kept with its job.
namespace kivo::Accessibility {

// The design system's interface for a widget of the toolkit's classes, asked for the widget's
// most derived class only: one given a role, a check box, a combo box that takes no typing, a
// plain container less its decorations; null for any other (AccessibleInterfaces.cpp).
QAccessibleInterface* interfaceFor(const QString& className, QWidget* widget);

// While the focus moves between text fields, until it is announced, leaves out the two fields'
// caret and selection news, which a screen reader would take for the focus (CaretQuiet.cpp).
void quietCaretWhileFocusMoves(QObject* application);

}  // namespace kivo::Accessibility
