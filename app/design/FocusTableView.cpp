#include "design/FocusTableView.h"

#include <QPointer>
#include <QTimer>

namespace kivo {

void FocusTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus() && !focusing_) {
    QTableView::currentChanged(current, previous);
  } else {
    // The table's own override only announces the cell.
    QAbstractItemView::currentChanged(current, previous);
  }
}

void FocusTableView::focusInEvent(QFocusEvent* event) {
  // The cell the view makes current as it takes the focus is announced once the table itself
  // is, which the toolkit does after this.
  focusing_ = true;
  QTableView::focusInEvent(event);
  focusing_ = false;
  QTimer::singleShot(0, this, [this] {
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid()) QTableView::currentChanged(current, current);
  });
}

}  // namespace kivo
