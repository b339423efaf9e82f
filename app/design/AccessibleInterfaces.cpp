#include "design/Accessibility.h"

#include "design/AccessibleFactories.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>

#include <memory>

namespace kivo::Accessibility {

namespace {

constexpr const char* kRole = "kivoAccessibleRole";
constexpr const char* kDecoration = "kivoDecoration";
constexpr const char* kAnnounced = "kivoAnnouncesItem";

// A widget with the role it was given, without its decorative children. A button keeps its
// press and toggle actions and its checked state.
class Interface : public QAccessibleWidget {
 public:
  Interface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget());
        button && button->isCheckable()) {
      state.checkable = true;
      state.checked = button->isChecked();
      state.selectable = true;
      state.selected = button->isChecked();
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (qobject_cast<const QAbstractButton*>(widget()) && widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button && name == pressAction()) {
      if (!button->isEnabled()) return;
      // A tab pressed takes the focus as a click on it does: the page it shows replaces the one
      // that may hold the focus, which would otherwise fall to the first tab.
      if (role() == QAccessible::PageTab && (button->focusPolicy() & Qt::ClickFocus) != 0)
        button->setFocus(Qt::OtherFocusReason);
      button->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  int childCount() const override { return int(children().size()); }
  // A child out of range is null, and so is its interface.
  QAccessibleInterface* child(int index) const override {
    return QAccessible::queryAccessibleInterface(children().value(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }

 private:
  // The children the default interface lists, less the decorations.
  QList<QWidget*> children() const {
    QList<QWidget*> list;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      QAccessibleInterface* child = QAccessibleWidget::child(i);
      auto* w = child != nullptr ? qobject_cast<QWidget*>(child->object()) : nullptr;
      if (w != nullptr && !w->property(kDecoration).toBool()) list << w;
    }
    return list;
  }
};

// A check box whose Toggle action clicks it, as the pointer and Space do: the toolkit's own
// only flips its state, which the pages, listening to clicks, never hear of.
class CheckBoxInterface : public QAccessibleWidget {
 public:
  explicit CheckBoxInterface(QCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

  // Its own name, else its text; the group box around it only where it has neither.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty() && !box()->text().isEmpty())
      return box()->text().remove(QLatin1Char('&'));
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = box()->checkState() == Qt::Checked;
    state.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
    state.pressed = box()->isDown();
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (box()->isEnabled()) names.prepend(toggleAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name != toggleAction())
      QAccessibleWidget::doAction(name);
    else if (box()->isEnabled())
      box()->click();
  }

 private:
  QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }
};

// A combo box that a screen reader hears as its label, then its current item: named after its
// label (the toolkit's own names it after the current item on Linux and offers that nowhere a
// screen reader reads a value from), with the current item as its read-only text.
class ComboBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ComboBoxInterface(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("activated(int)"));
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return box()->currentText();
    if (kind == QAccessible::Name) {
      QString name = widget()->accessibleName();
      if (name.isEmpty()) {
        for (const auto& [label, relation] : relations(QAccessible::Label)) {
          if (label->role() == QAccessible::Grouping) continue;
          name = label->text(QAccessible::Name);
          if (!name.isEmpty()) break;
        }
      }
      return name.isEmpty() ? box()->currentText() : name;
    }
    return QAccessibleWidget::text(kind);
  }

  // The list it opens, as the toolkit's own has it.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == box()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
  }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction())
      QAccessibleWidget::doAction(name);
    else if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

  // The current item, whole and selected, as a combo box that takes typing shows it.
  QString text(int start, int end) const override { return current().mid(start, end - start); }
  int characterCount() const override { return int(current().size()); }
  int selectionCount() const override { return current().isEmpty() ? 0 : 1; }
  void selection(int index, int* start, int* end) const override {
    *start = 0;
    *end = index == 0 ? characterCount() : 0;
  }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return {};
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString current() const { return box()->currentText(); }
};

// Posts the new current item of a combo box as its text changing, which screen readers speak
// while the box has the focus: the toolkit's own event about it is one they take for a list's
// selection, which they look for and do not find. The new text comes first and is selected, so
// it is read as the news; the old text is then taken away after it.
void announceChanges(QComboBox* box) {
  if (box->property(kAnnounced).toBool()) return;
  box->setProperty(kAnnounced, true);
  auto shown = std::make_shared<QString>(box->currentText());
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, shown] {
    const QString now = box->currentText();
    if (now == *shown) return;
    if (QAccessible::isActive()) {
      if (!now.isEmpty()) {
        QAccessibleTextInsertEvent inserted(box, 0, now);
        QAccessible::updateAccessibility(&inserted);
      }
      if (!shown->isEmpty()) {
        QAccessibleTextRemoveEvent removed(box, int(now.size()), *shown);
        QAccessible::updateAccessibility(&removed);
      }
    }
    *shown = now;
  });
}

// True when the nearest Qt class of the widget has no interface of its own beyond the plain one.
bool plainContainer(const QObject* object) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    const QLatin1StringView name(meta->className());
    if (name.startsWith(QLatin1StringView("Q")))
      return name == QLatin1StringView("QWidget") || name == QLatin1StringView("QFrame");
  }
  return false;
}

}  // namespace

QAccessibleInterface* interfaceFor(const QString& className, QWidget* widget) {
  if (className != QLatin1StringView(widget->metaObject()->className())) return nullptr;
  const QVariant role = widget->property(kRole);
  if (role.isValid()) return new Interface(widget, QAccessible::Role(role.toInt()));
  if (auto* box = qobject_cast<QCheckBox*>(widget)) return new CheckBoxInterface(box);
  if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->isEditable()) {
    announceChanges(box);
    return new ComboBoxInterface(box);
  }
  // A plain container is what the default would give, less the decorations among its children.
  if (plainContainer(widget)) return new Interface(widget, QAccessible::Client);
  return nullptr;
}

void setRole(QWidget* widget, QAccessible::Role role) {
  AccessibleFactories::askOursFirst();
  widget->setProperty(kRole, int(role));
  // With a screen reader listening, a change the widget announced before (its text, its name)
  // made and cached the interface of its class; drop that one so the factory is asked again.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (made != nullptr && made->role() != role)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void hideDecoration(QWidget* decoration) {
  AccessibleFactories::askOursFirst();
  decoration->setProperty(kDecoration, true);
}

}  // namespace kivo::Accessibility
