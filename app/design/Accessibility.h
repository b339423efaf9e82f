#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QLineEdit;
class QMenuBar;
class QWidget;

// Kept by job: names in AccessibleNames.cpp, roles and interfaces in AccessibleInterfaces.cpp,
// keys in KeyboardAccess.cpp; every interface reaches the toolkit through AccessibleFactories.
namespace kivo::Accessibility {

// Set a widget's accessible name or description only when the text differs from what it has:
// the toolkit tells screen readers of every setting, changed or not, over the accessibility bus,
// and figures are set again at every sample. Away from the focus the change is told only when
// the focus reaches the widget.
void setName(QWidget* widget, const QString& name);
void setDescription(QWidget* widget, const QString& description);

// Leaves a label whose text the element around it already speaks (a row's value beside its
// label) out of the tree, named once after that element: a change of its text is then told
// once, by the element, not a second time by the label.
void foldInto(QLabel* part, const QString& name);
bool isFolded(const QWidget* widget);

// Names a control after the label shown beside it: the label becomes the control's buddy and
// its text the control's name. Screen readers on Linux take a combo box's name from that label
// relation (its own name is its current value), so a combo box needs the label as a sibling.
void labelWith(QWidget* control, QLabel* label);

// Names a field that has no label after its placeholder, which is otherwise only its description.
void nameAfterPlaceholder(QLineEdit* field);

// Marks the field Ctrl+F goes to on its page (a search or a filter); focusFindField gives it
// the focus, its text selected, where the page has one shown.
void takeFind(QLineEdit* field);
bool focusFindField(QWidget* page);

// Gives a widget a role its class lacks: a top-level QWidget is otherwise a "filler", a
// checkable row a "check box".
void setRole(QWidget* widget, QAccessible::Role role);

// Leaves a decorative widget (an icon beside a title) out of the tree its parent shows, where
// the parent is a plain QWidget or QFrame (a row, a header), as it always is here.
void hideDecoration(QWidget* decoration);

// Return or Enter presses the focused push or tool button of the window, as in a dialog; Space
// already does. Buttons that toggle and controls that take Return themselves are left alone.
void pressWithReturn(QWidget* window);

// F10 opens the bar's first menu, as it does in other desktop programs; the menus' own mnemonics
// (Alt+F) and Alt alone come with the bar and the style.
void openWithF10(QMenuBar* bar);

}  // namespace kivo::Accessibility
