#include "design/FocusTableView.h"

namespace kivo {

void FocusTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus()) {
    QTableView::currentChanged(current, previous);
  } else {
    // The table's own override only announces the cell.
    QAbstractItemView::currentChanged(current, previous);
  }
}

}  // namespace kivo
