#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

// Capacity of a mounted file system, in bytes.
struct FileSystemSpace {
  std::uint64_t total = 0;      // f_blocks
  std::uint64_t available = 0;  // f_bavail: what an unprivileged user may still write
  bool readOnly = false;

  bool operator==(const FileSystemSpace&) const = default;
};

// statfs of a path in this process; absent when it fails. A mount whose server or FUSE daemon
// stopped answering keeps the calling thread in the kernel, where no signal ends it, and a
// process with such a thread cannot end either: call it only where that cannot matter.
std::optional<FileSystemSpace> statFileSystem(const std::string& path);

// statfs of a path asked of a small helper process (kivo-monitor-statfs beside the program or in
// its libexec folder), so that a mount that never answers holds up that helper, never this
// process's exit. Helpers are kept and reused, one ask at a time each; one whose ask hangs stays
// with it. Without a helper program it reads in this process (statFileSystem).
std::optional<FileSystemSpace> statFileSystemOutside(const std::string& path);
// Where the helper program was found; empty when it was not.
const std::string& fileSystemHelperProgram();
// The same asked of a named helper program (tests name the one they built).
std::optional<FileSystemSpace> statFileSystemIn(const std::string& helperProgram, const std::string& path);

// Whether the file system holding path answers a statfs (asked of the helper) within the budget.
// A failure is an answer (a path that does not exist yet): only silence is not.
bool answersWithin(const std::string& path, std::chrono::milliseconds budget);

// One path's answer: `answered` false when the read was not done by the deadline (or an earlier
// read of it still hangs); `space` absent when it answered with a failure.
struct SpaceReading {
  bool answered = false;
  std::optional<FileSystemSpace> space;
};

// Reads capacities where any call may hang (a network server that went away, a FUSE daemon that
// stopped) without ever holding up the caller past a deadline: every path is read on its own
// detached thread, and a path whose earlier read still hangs is not read again until that read
// returns, so a dead mount costs one waiting thread however often it is asked.
class BoundedSpaceReader {
 public:
  using Reader = std::function<std::optional<FileSystemSpace>(const std::string& path)>;

  explicit BoundedSpaceReader(Reader reader = statFileSystemOutside);
  ~BoundedSpaceReader();
  BoundedSpaceReader(const BoundedSpaceReader&) = delete;
  BoundedSpaceReader& operator=(const BoundedSpaceReader&) = delete;

  // One reading per path, in order.
  std::vector<SpaceReading> readAll(const std::vector<std::string>& paths, std::chrono::milliseconds budget);
  // Reads started by this reader that have not returned yet.
  int pending() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace kivo
