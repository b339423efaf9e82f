#pragma once

#include <QTableView>

namespace kivo {

// A table that tells screen readers of its current cell only while it has the focus: the
// toolkit's announces a current cell moved by new rows (a filter typed elsewhere) as focused,
// and a screen reader then reads a row while the user types in another field. Reached by the
// keyboard, it announces its current cell after itself, so the row is read, not only the table.
// Focused with no row chosen and no current cell, it keeps none until a key moves to one.
class FocusTableView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The focus came and its news has been told: from the end of the focus-in handling to the
  // next focus-out.
  bool arrived_ = false;
};

}  // namespace kivo
