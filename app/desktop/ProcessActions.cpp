#include "desktop/ProcessActions.h"

#include "collectors/ProcessCollector.h"
#include "collectors/ProcessSample.h"
#include "platform/CPUStatReader.h"
#include "platform/KernelFiles.h"
#include "platform/ProcessReader.h"

#include <QTimeZone>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>

namespace kivo {

namespace {
// Called through syscall(2): the C library's own wrappers are not declared for C++ everywhere.
int openPidfd(std::int32_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}
bool sendThroughPidfd(int pidfd, int signal) {
  return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u) == 0;
}
}  // namespace

ProcessActions::ProcessActions(std::string procRoot) : procRoot_(std::move(procRoot)) {}

std::optional<ProcessActions::Read> ProcessActions::read(std::int32_t pid) const {
  if (pid <= 0) return std::nullopt;
  const KernelFiles files(procRoot_);
  ProcessReader reader(files);
  ProcEntry entry;
  const bool read = reader.open(pid) && reader.readStat(entry);
  reader.close();
  if (!read) return std::nullopt;
  Read found{entry.startTicks, std::nullopt, entry.ended, entry.stopped, entry.parentPID};
  if (const auto bootTime = CPUStatReader::readBootTime(files)) {
    found.start = QDateTime::fromMSecsSinceEpoch(
        ProcessMath::startMillis(*bootTime, entry.startTicks, ProcessMath::ticksPerSecond()),
        QTimeZone::utc());
  }
  return found;
}

std::optional<std::uint64_t> ProcessActions::startTicks(std::int32_t pid) const {
  const auto found = read(pid);
  if (!found) return std::nullopt;
  return found->startTicks;
}

std::optional<QDateTime> ProcessActions::startTime(std::int32_t pid) const {
  const auto found = read(pid);
  if (!found) return std::nullopt;
  return found->start;
}

ProcessFate ProcessActions::fate(std::int32_t pid, std::uint64_t startTicks) const {
  const auto found = read(pid);
  if (!found || found->startTicks != startTicks) return {};
  if (found->ended) return {ProcessFate::Kind::uncollected, found->parentPID};
  if (found->stopped) return {ProcessFate::Kind::stopped, 0};
  return {ProcessFate::Kind::running, 0};
}

bool ProcessActions::perform(ProcessAction action, const ProcessRecord& record) {
  return perform(action, record.pid, record.startTicks);
}

bool ProcessActions::endsAnyUsersProcess() const {
  return ::geteuid() == 0;
}

bool ProcessActions::perform(ProcessAction action, std::int32_t pid, std::uint64_t expected) {
  // The kernel, init and the monitor itself are never ended from here.
  if (pid < 2 || pid == ::getpid()) return false;

  // Pin the process first: a check made before opening the pidfd could be about another process.
  const int pidfd = openPidfd(pid);
  if (pidfd < 0) return false;
  bool sent = false;
  // The kernel's own count: any difference is a pid given to another process.
  const auto actual = read(pid);
  if (actual && !actual->ended && actual->startTicks == expected) {
    const int signal = action == ProcessAction::forceQuit ? SIGKILL : SIGTERM;
    sent = sendThroughPidfd(pidfd, signal);
  }
  ::close(pidfd);
  return sent;
}

}  // namespace kivo
