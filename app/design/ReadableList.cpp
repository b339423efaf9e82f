/*
 * Turns a set of child widgets into one list for the keyboard and screen readers. It parents
 * itself to the list widget and filters the events of each added item. keepOneStop gives
 * StrongFocus to one shown item and ClickFocus to the rest, so Tab enters the list once. Focus,
 * show, hide and reparent events rerun keepOneStop. Arrow, Home and End presses move through the
 * screen order that shown() computes from each item's position mapped into the list.
 */
#include "design/ReadableList.h"

#include "design/Accessibility.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace kivo {

// With the list as QObject parent, this filter is deleted with the list.
ReadableList::ReadableList(QWidget* list, const QString& name) : QObject(list), list_(list) {
  Accessibility::setRole(list, QAccessible::List);
  list->setAccessibleName(name);
}

void ReadableList::add(QWidget* item) {
  Accessibility::setRole(item, QAccessible::ListItem);
  // Starts as click-only; keepOneStop then decides whether this item becomes the Tab stop.
  item->setFocusPolicy(Qt::ClickFocus);
  item->installEventFilter(this);
  items_.emplace_back(item);
  keepOneStop();
}

std::vector<QWidget*> ReadableList::shown() const {
  std::vector<QWidget*> list;
  for (const auto& item : items_) {
    // Deleted items are null through QPointer. isVisibleTo checks only the widgets between the
    // item and the list, not whether the list itself is on screen.
    if (item && item->isVisibleTo(list_)) list.push_back(item);
  }
  // Sorted top to bottom, then left to right; items at the same spot keep their adding order.
  // Example: items at (0,40), (120,0) and (0,0) come out as (0,0), (120,0), (0,40).
  std::stable_sort(list.begin(), list.end(), [this](QWidget* a, QWidget* b) {
    const QPoint pa = a->mapTo(list_, QPoint(0, 0));
    const QPoint pb = b->mapTo(list_, QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return list;
}

void ReadableList::keepOneStop() {
  // Deleted items are dropped first, so the loop below never dereferences a null pointer.
  std::erase_if(items_, [](const QPointer<QWidget>& item) { return item.isNull(); });
  const std::vector<QWidget*> list = shown();
  QWidget* stop = nullptr;
  // The last focused item stays the stop only while it is shown; otherwise the first item in
  // screen order takes over. With nothing shown, no item takes Tab.
  if (current_ && std::find(list.begin(), list.end(), current_.data()) != list.end()) stop = current_;
  if (stop == nullptr && !list.empty()) stop = list.front();
  for (const auto& item : items_) {
    const Qt::FocusPolicy policy = item == stop ? Qt::StrongFocus : Qt::ClickFocus;
    // Set only on a change, since this runs on every focus, show and hide event.
    if (item->focusPolicy() != policy) item->setFocusPolicy(policy);
  }
}

void ReadableList::focusItem(QWidget* item) {
  // Told as a Tab would be, so the ring shows as it does for other keys that move the focus.
  item->setFocus(Qt::TabFocusReason);
  // Every area it lies in: a table that scrolls sideways inside a page that scrolls down.
  for (QWidget* w = item->parentWidget(); w != nullptr; w = w->parentWidget()) {
    // Each enclosing QScrollArea whose content holds the item scrolls it fully into view, with no
    // margin.
    if (auto* area = qobject_cast<QScrollArea*>(w);
        area && area->widget() && area->widget()->isAncestorOf(item))
      area->ensureWidgetVisible(item, 0, 0);
  }
}

bool ReadableList::eventFilter(QObject* watched, QEvent* event) {
  auto* item = qobject_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::FocusIn:
      // Remembering the focused item makes the next Tab into the list land on it again.
      current_ = item;
      keepOneStop();
      break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
      keepOneStop();
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Any modifier other than the keypad one lets the key pass, so combinations such as
      // Shift+Down keep their usual meaning.
      if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) break;
      const std::vector<QWidget*> list = shown();
      const auto at = std::find(list.begin(), list.end(), item);
      // A key on an item that is not shown is not handled here.
      if (at == list.end()) break;
      QWidget* next = nullptr;
      switch (key->key()) {
        case Qt::Key_Down:
          if (at + 1 != list.end()) next = *(at + 1);
          break;
        case Qt::Key_Up:
          if (at != list.begin()) next = *(at - 1);
          break;
        case Qt::Key_Home:
          next = list.front();
          break;
        case Qt::Key_End:
          next = list.back();
          break;
        default:
          // Keys other than these four pass on to the item.
          return false;
      }
      if (next != nullptr && next != item) focusItem(next);
      return true;  // at either end the key stays in the list, as in other lists
    }
    default:
      break;
  }
  return false;
}

}  // namespace kivo
