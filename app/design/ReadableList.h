#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

namespace kivo {

// Rows or cards that show figures, read as the items of one list: Tab reaches the list once, on
// the item focused last (the first one at first), and the next Tab leaves it; Up, Down, Home and
// End move between the shown items in the order they stand on screen. An item is read as its
// accessible name, which the page sets with the figures and their captions or units.
class ReadableList : public QObject {
 public:
  // `list` holds the items; it is read as a list named `name`.
  ReadableList(QWidget* list, const QString& name);

  // Makes `item` (a child of the list, at any depth) one of its items; an item deleted leaves it.
  void add(QWidget* item);
  // The shown items, in screen order.
  std::vector<QWidget*> shown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Exactly one shown item takes Tab: the one focused last while it shows, else the first.
  void keepOneStop();
  void focusItem(QWidget* item);

  QWidget* list_;
  std::vector<QPointer<QWidget>> items_;
  QPointer<QWidget> current_;
};

}  // namespace kivo
