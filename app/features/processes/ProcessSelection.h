#pragma once

#include "features/processes/ProcessRows.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

class QTableView;

namespace kivo {

class ProcessTableModel;

// The selected process of the process table (its pid and start, so a pid the kernel gives to
// another process is not it) and the view's highlight, kept in step: new rows are applied
// through here, so changes the view makes on its own while rows move are not taken for the
// user's choice. The row under a mouse press is the one chosen: moving with the button held
// selects nothing else, so a re-sort before the release cannot put another process under it.
class ProcessSelection : public QObject {
  Q_OBJECT

 public:
  ProcessSelection(QTableView& view, ProcessTableModel& table, QObject* parent = nullptr);

  std::optional<std::int32_t> pid() const { return process_ ? std::optional(process_->pid) : std::nullopt; }
  const std::optional<ProcessIdentity>& process() const { return process_; }
  // Selects a process as a click on its row would; changed() when it differs.
  void select(std::optional<ProcessIdentity> process);
  // Puts the next rows into the table (the old storage comes back in `rows`).
  void apply(std::vector<ProcessRow>& rows);

 signals:
  void changed(std::optional<kivo::ProcessIdentity> process);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();
  void onViewSelection();

  QTableView& view_;
  QObject* viewport_ = nullptr;
  ProcessTableModel& table_;
  std::optional<ProcessIdentity> process_;
  bool updating_ = false;
};

}  // namespace kivo
