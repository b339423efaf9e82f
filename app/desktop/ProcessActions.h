#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

struct ProcessRecord;

enum class ProcessAction { quit, forceQuit };

// What became of the process a row names.
struct ProcessFate {
  enum class Kind {
    running,
    // Stopped (SIGSTOP, a terminal, a debugger): a request to quit waits until it is continued.
    stopped,
    // Exited, its exit status not yet collected by its parent (a zombie): no signal reaches it.
    uncollected,
    // Gone, or its pid is another process's now.
    gone,
  };
  Kind kind = Kind::gone;
  std::int32_t parentPID = 0;  // of an uncollected process
};

// Ends processes for the processes page. The target is named by its pid and the start the
// process collector saw (the kernel's starttime, in clock ticks after boot), so that a pid the
// kernel has since given to another process is never signalled: the pid is pinned with a pidfd,
// its start is checked through /proc, and only then is the signal sent through the pidfd. The
// ticks are compared, not dates made of them: the boot time those add stays put only while the
// wall clock is not stepped.
class ProcessActions {
 public:
  // procRoot: the folder that holds proc/ ("/" except in tests).
  explicit ProcessActions(std::string procRoot = "/");
  virtual ~ProcessActions() = default;

  // quit sends SIGTERM, forceQuit SIGKILL. False when the pid is below 2 or this process, the
  // start is not the process's, the process has exited (a zombie, which the kernel would let us
  // signal to no effect), or the signal could not be sent. True says only that the signal was
  // delivered.
  virtual bool perform(ProcessAction action, std::int32_t pid, std::uint64_t startTicks);
  // Whether a signal may reach every user's processes (the monitor runs as root), so the
  // administrator is offered to end them.
  virtual bool endsAnyUsersProcess() const;
  // The same for a row of the process table: its pid and start.
  bool perform(ProcessAction action, const ProcessRecord& record);

  // The kernel's starttime of a running process (clock ticks after boot), as the process
  // collector reads it; absent when the process is gone or its files cannot be read.
  std::optional<std::uint64_t> startTicks(std::int32_t pid) const;
  // Start time of a running process, computed exactly as the process collector does
  // (ProcessReader, the boot time of /proc/stat, ProcessMath::startMillis); absent when the
  // process is gone or its files or the boot time cannot be read.
  std::optional<QDateTime> startTime(std::int32_t pid) const;
  // The process with that pid and start now.
  ProcessFate fate(std::int32_t pid, std::uint64_t startTicks) const;

 private:
  struct Read {
    std::uint64_t startTicks = 0;
    std::optional<QDateTime> start;
    bool ended = false;
    bool stopped = false;
    std::int32_t parentPID = 0;
  };
  std::optional<Read> read(std::int32_t pid) const;

  std::string procRoot_;
};

}  // namespace kivo
