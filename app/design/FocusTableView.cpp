#include "design/FocusTableView.h"

#include <QPointer>
#include <QTimer>

namespace kivo {

void FocusTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus() && arrived_) {
    QTableView::currentChanged(current, previous);
  } else {
    // The table's own override only announces the cell.
    QAbstractItemView::currentChanged(current, previous);
  }
}

void FocusTableView::focusInEvent(QFocusEvent* event) {
  // The cell made current as the table takes the focus (by the view itself, or by whoever watches
  // its focus before it) is announced once the table itself is, which the toolkit does after this.
  const bool hadCurrent = currentIndex().isValid();
  QTableView::focusInEvent(event);
  // With nothing chosen, the toolkit's first cell made current on arrival is drawn with a focus
  // frame and read out as if chosen. Without it, the first key that moves still starts at the top.
  if (!hadCurrent && selectionModel() && !selectionModel()->hasSelection())
    selectionModel()->clearCurrentIndex();
  arrived_ = true;
  QTimer::singleShot(0, this, [this] {
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid()) QTableView::currentChanged(current, current);
  });
}

void FocusTableView::focusOutEvent(QFocusEvent* event) {
  arrived_ = false;
  QTableView::focusOutEvent(event);
}

}  // namespace kivo
