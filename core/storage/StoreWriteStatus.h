#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kivo {

// What the history holds unwritten and why the latest write failed; read after a failed flush.
struct StoreWriteStatus {
  // The code of a history that another program wrote over while running: not SQLite's.
  static constexpr int kOverwritten = 0x10000;
  // The code of a history whose folder did not answer in time (its mount stopped answering):
  // nothing was asked of SQLite, which would have waited for it for good.
  static constexpr int kNotAnswering = 0x10001;

  // The message of the latest failed statement; absent after a successful flush.
  std::optional<QString> error;
  // SQLite's primary result code of that failure (SQLITE_FULL, SQLITE_READONLY, ...) or
  // kOverwritten or kNotAnswering; 0 without one.
  int code = 0;
  // Raw samples queued and not yet written.
  std::uint64_t pendingSamples = 0;
  // Queued rows dropped because flushes kept failing.
  std::uint64_t droppedRows = 0;

  bool operator==(const StoreWriteStatus&) const = default;
};

}  // namespace kivo
