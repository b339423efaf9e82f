#include "features/processes/ProcessSelection.h"

#include "features/processes/ProcessTableModel.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

namespace kivo {

ProcessSelection::ProcessSelection(QTableView& view, ProcessTableModel& table, QObject* parent)
    : QObject(parent), view_(view), table_(table) {
  connect(view_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { onViewSelection(); });
  viewport_ = view_.viewport();
  viewport_->installEventFilter(this);
}

bool ProcessSelection::eventFilter(QObject* watched, QEvent* event) {
  // A single-selection view selects the row under the pointer while the button is held: after a
  // live re-sort that is another process than the one pressed.
  // Compared by address only: the view may be half destroyed when its viewport's last events come.
  if (watched == viewport_ && event->type() == QEvent::MouseMove &&
      static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
    return true;
  return QObject::eventFilter(watched, event);
}

void ProcessSelection::apply(std::vector<ProcessRow>& rows) {
  updating_ = true;
  table_.apply(rows);
  updating_ = false;
  sync();
}

void ProcessSelection::sync() {
  // The highlight is on the selected process's row, or on no row while that process is not
  // listed: never on another process (one that took its pid included), and a click on any row
  // is then a change the view reports.
  QItemSelectionModel* selection = view_.selectionModel();
  const std::optional<int> row = process_ ? table_.rowOf(*process_) : std::nullopt;
  const QModelIndexList selected = selection->selectedRows();
  const bool matches = row ? (selected.size() == 1 && selected.front().row() == *row) : selected.isEmpty();
  if (matches) return;
  updating_ = true;
  if (row) {
    selection->setCurrentIndex(table_.index(*row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selection->clearSelection();
  }
  updating_ = false;
}

void ProcessSelection::select(std::optional<ProcessIdentity> process) {
  if (process == process_) return;
  process_ = process;
  sync();
  emit changed(process_);
}

void ProcessSelection::onViewSelection() {
  if (updating_) return;
  const QModelIndexList selected = view_.selectionModel()->selectedRows();
  std::optional<ProcessIdentity> process;
  if (!selected.isEmpty()) {
    if (const ProcessRow* row = table_.rowAt(selected.front().row())) process = row->record.identity();
  }
  if (process == process_) return;
  process_ = process;
  emit changed(process_);
}

}  // namespace kivo
