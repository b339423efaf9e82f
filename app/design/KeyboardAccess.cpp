/*
 * Gives a window keyboard paths: Return or Enter clicks the focused plain button, a line edit
 * marked with takeFind can be focused by one call, and F10 opens a menu bar's first menu.
 * focusFindField reaches only fields that takeFind marked first.
 */
#include "design/Accessibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace kivo::Accessibility {

namespace {

constexpr const char* kFind = "kivoFindField";

// Sees the key presses that reach the window, those no widget on the way took.
class ReturnPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Only the keypad flag may be set, so number-pad Enter counts while Shift+Return passes on.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* window = static_cast<QWidget*>(watched);
    auto* button = qobject_cast<QAbstractButton*>(window->focusWidget());
    // Checkable buttons are left out, so Return never toggles a check box.
    const bool pressable = button != nullptr && !button->isCheckable() && button->isEnabled() &&
                           (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button));
    if (!pressable) return false;
    button->click();
    // True consumes the key, so nothing else acts on it.
    return true;
  }
};

}  // namespace

void pressWithReturn(QWidget* window) {
  window->installEventFilter(new ReturnPresses(window));
}

void takeFind(QLineEdit* field) {
  field->setProperty(kFind, true);
}

bool focusFindField(QWidget* page) {
  if (page == nullptr) return false;
  for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
    if (!field->property(kFind).toBool() || !field->isVisible() || !field->isEnabled()) continue;
    // FocusRing counts the shortcut reason as keyboard focus, so the field is ringed.
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    return true;
  }
  return false;
}

void openWithF10(QMenuBar* bar) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
  QObject::connect(shortcut, &QShortcut::activated, bar, [bar] {
    const QList<QAction*> menus = bar->actions();
    if (!menus.isEmpty()) bar->setActiveAction(menus.first());
  });
}

}  // namespace kivo::Accessibility
