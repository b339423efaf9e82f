/*
 * Keeps the listed rows in step with each sample without a model reset. apply takes rows that are
 * already filtered and sorted, maps them by pid in next_, removes rows that left, appends the new
 * ones, then swaps storage and announces a layout change if the order differs. index_ maps each
 * pid to its row in rows_ and is rebuilt after every structural change, because rowOf and rowAt,
 * used for the selection and menus, read it.
 */
#include "features/processes/ProcessTableModel.h"

#include "design/KeyedGrid.h"
#include "metrics/ValueFormatter.h"
#include "texts/Localized.h"

#include <utility>

namespace kivo {

ProcessTableModel::ProcessTableModel(const ValueFormatter& format, QObject* parent)
    : QAbstractTableModel(parent), format_(format) {}

void ProcessTableModel::reindex() {
  index_.clear();
  // Rebuilt whole, since an erase or append shifts every later row.
  for (std::size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].record.pid] = static_cast<int>(i);
}

void ProcessTableModel::apply(std::vector<ProcessRow>& rows) {
  next_.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) next_[rows[i].record.pid] = static_cast<int>(i);

  // Rows whose process went away (or left the scope or search, or whose pid another process
  // has now), removed in runs from the end.
  const auto stays = [&](int row) {
    // A row stays only if its pid is still present with the same startTicks, so a reused pid
    // counts as a departure and its row is removed.
    const ProcessRecord& record = rows_[static_cast<std::size_t>(row)].record;
    const auto found = next_.find(record.pid);
    return found != next_.end() &&
           rows[static_cast<std::size_t>(found->second)].record.startTicks == record.startTicks;
  };
  // Walks from the end so removing a run leaves earlier rows at their indices. Example, rows 0 to
  // 4 with 1, 2 and 4 leaving: remove [4,4], skip 3, remove [1,2], skip 0, which is two removal
  // signals.
  int end = static_cast<int>(rows_.size());
  while (end > 0) {
    if (stays(end - 1)) {
      --end;
      continue;
    }
    int first = end - 1;
    while (first > 0 && !stays(first - 1)) --first;
    beginRemoveRows({}, first, end - 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + end);
    endRemoveRows();
    end = first;
  }
  reindex();

  // New processes, appended in one go; their place comes with the reorder below.
  int added = 0;
  // Counted after the removals, so a reused pid, whose old row was just removed, is appended as a
  // new process.
  for (const ProcessRow& row : rows) added += index_.contains(row.record.pid) ? 0 : 1;
  if (added > 0) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + added - 1);
    for (const ProcessRow& row : rows) {
      if (!index_.contains(row.record.pid)) rows_.push_back(row);
    }
    endInsertRows();
    reindex();
  }

  bool reordered = false;
  // After the removals and appends, rows_ holds exactly the incoming pids, so both vectors have
  // the same size and a position-by-position comparison is enough.
  for (std::size_t i = 0; i < rows.size() && !reordered; ++i)
    reordered = rows_[i].record.pid != rows[i].record.pid;

  if (reordered) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
      // next_.at cannot fail: every pid now in rows_ is among the incoming rows.
      const std::int32_t pid = rows_[static_cast<std::size_t>(index.row())].record.pid;
      after.append(createIndex(next_.at(pid), index.column()));
    }
    // The caller gets the previous storage back in rows; next_ then holds a stale map, which the
    // next apply clears first.
    std::swap(rows_, rows);
    std::swap(index_, next_);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  } else {
    std::swap(rows_, rows);
    std::swap(index_, next_);
  }
  // Every figure may change with each sample, so all cells are announced; alignment never changes
  // and is not listed.
  if (!rows_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kProcessColumnCount - 1),
                     {Qt::DisplayRole, kIsAppRole});
  }
}

void ProcessTableModel::setPrivacyMask(bool mask) {
  if (mask_ == mask) return;
  mask_ = mask;
  // Only the User column depends on the mask.
  if (rows_.empty()) return;
  const int column = static_cast<int>(ProcessColumn::user);
  emit dataChanged(index(0, column), index(static_cast<int>(rows_.size()) - 1, column), {Qt::DisplayRole});
}

std::optional<int> ProcessTableModel::rowOf(std::int32_t pid) const {
  const auto it = index_.find(pid);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> ProcessTableModel::rowOf(const ProcessIdentity& process) const {
  const std::optional<int> row = rowOf(process.pid);
  if (!row || rows_[static_cast<std::size_t>(*row)].record.startTicks != process.startTicks)
    return std::nullopt;
  return row;
}

const ProcessRow* ProcessTableModel::rowAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kProcessColumnCount;
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
  const ProcessRow* row = rowAt(index.row());
  if (!row || index.column() < 0 || index.column() >= kProcessColumnCount) return {};
  const auto column = static_cast<ProcessColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return ProcessRows::cellText(row->record, column, format_, mask_);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (ProcessRows::isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
    case kIsAppRole:
      return row->isApp;
    default:
      return {};
  }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kProcessColumnCount) return {};
  const auto column = static_cast<ProcessColumn>(section);
  if (role == Qt::DisplayRole) return ProcessRows::columnTitle(column);
  if (role == Qt::ToolTipRole) {
    QString tip = ProcessRows::columnTip(column);
    // For example, the Power tip, then a blank line, then the left-out hint. With neither, the
    // header shows no tooltip.
    if (!leftOut_.isEmpty()) {
      if (!tip.isEmpty()) tip += QStringLiteral("\n\n");
      tip += KeyedGrid::leftOutHint(leftOut_);
    }
    return tip.isEmpty() ? QVariant() : QVariant(tip);
  }
  // What the header sorts by on a first click of this column (then each click turns it round).
  if (role == Qt::InitialSortOrderRole) return static_cast<int>(ProcessRows::firstSortOrder(column));
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::AlignVCenter |
                               (ProcessRows::isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
  }
  return {};
}

void ProcessTableModel::setLeftOut(const QStringList& titles) {
  if (titles == leftOut_) return;
  leftOut_ = titles;
  // Every section, because the hint appears in every column's tooltip.
  emit headerDataChanged(Qt::Horizontal, 0, kProcessColumnCount - 1);
}

void ProcessTableModel::sort(int column, Qt::SortOrder order) {
  // Without onSort the click does nothing: the model never reorders itself.
  if (onSort) onSort(column, order);
}

}  // namespace kivo
