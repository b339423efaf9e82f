#include "platform/FileSystemSpace.h"

#include "platform/FileSystemHelperProtocol.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace kivo {

std::optional<FileSystemSpace> statFileSystem(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  FileSystemSpace space;
  space.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
  space.available = static_cast<std::uint64_t>(st.f_bavail) * unit;
  space.readOnly = (st.f_flag & ST_RDONLY) != 0;
  return space;
}

namespace {

constexpr const char* kHelperName = "kivo-monitor-statfs";

struct Helper {
  pid_t pid = -1;
  int socket = -1;  // the helper's standard input and output
};

std::string findHelperProgram() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof self) return {};
  std::string folder(self, static_cast<std::size_t>(n));
  folder.erase(folder.rfind('/'));
  for (const std::string& candidate : {folder + "/" + kHelperName, folder + "/../libexec/" + kHelperName}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The helpers of one program that wait for an ask. Never destroyed: a thread still waiting on a
// helper at exit may come back to it.
class Helpers {
 public:
  static Helpers& of(const std::string& program) {
    static auto& mutex = *new std::mutex;
    static auto& all = *new std::map<std::string, Helpers*>;
    std::lock_guard lock(mutex);
    Helpers*& helpers = all[program];
    if (!helpers) helpers = new Helpers(program);
    return *helpers;
  }

  std::optional<Helper> take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        const Helper helper = idle_.back();
        idle_.pop_back();
        return helper;
      }
    }
    return spawn();
  }

  void giveBack(Helper helper) {
    {
      std::lock_guard lock(mutex_);
      // As many as asks run at once, usually one; a burst's extra helpers go.
      if (idle_.size() < kMaxIdle) {
        idle_.push_back(helper);
        return;
      }
    }
    end(helper);
  }

  // Only for a helper that answered or broke off, so it is in no system call that lasts.
  static void end(Helper helper) {
    ::close(helper.socket);
    ::kill(helper.pid, SIGKILL);
    while (::waitpid(helper.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  static constexpr std::size_t kMaxIdle = 16;

  explicit Helpers(std::string program) : program_(std::move(program)) {}

  std::optional<Helper> spawn() const {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // Not the monitor's standard error either: a helper stuck on a dead mount would keep a pipe
    // the monitor writes into open after the monitor has ended (`kivo-monitor 2>&1 | tee`).
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Whatever this thread blocks or handles, the helper starts plain: a broken socket ends it.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t plain;
    sigemptyset(&plain);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&plain, signal);
    posix_spawnattr_setsigdefault(&attributes, &plain);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string name = kHelperName;
    char* argv[] = {name.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
      ::close(ends[0]);
      return std::nullopt;
    }
    return Helper{pid, ends[0]};
  }

  const std::string program_;
  std::mutex mutex_;
  std::vector<Helper> idle_;
};

bool sendAll(int socket, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool receiveAll(int socket, void* buffer, std::size_t size) {
  auto* data = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::recv(socket, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

const std::string& fileSystemHelperProgram() {
  static const std::string program = findHelperProgram();
  return program;
}

std::optional<FileSystemSpace> statFileSystemOutside(const std::string& path) {
  const std::string& program = fileSystemHelperProgram();
  if (program.empty()) return statFileSystem(path);
  return statFileSystemIn(program, path);
}

std::optional<FileSystemSpace> statFileSystemIn(const std::string& helperProgram, const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  Helpers& helpers = Helpers::of(helperProgram);
  const auto helper = helpers.take();
  if (!helper) return std::nullopt;
  // The ask with its NUL; this thread may wait here for ever on a dead mount, in a wait that
  // ends with the process, while the helper alone stays in the kernel.
  if (!sendAll(helper->socket, path.c_str(), path.size() + 1)) {
    Helpers::end(*helper);
    return std::nullopt;
  }
  FileSystemHelperReply reply;
  if (!receiveAll(helper->socket, &reply, sizeof reply)) {
    Helpers::end(*helper);
    return std::nullopt;
  }
  helpers.giveBack(*helper);
  if (reply.error != 0) return std::nullopt;
  return FileSystemSpace{reply.total, reply.available, reply.readOnly != 0};
}

bool answersWithin(const std::string& path, std::chrono::milliseconds budget) {
  BoundedSpaceReader reader;
  return reader.readAll({path}, budget).front().answered;
}

struct BoundedSpaceReader::Shared {
  Reader reader;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> running;  // paths whose read has not returned
};

namespace {
struct Job {
  std::optional<FileSystemSpace> result;
  bool done = false;
};
}  // namespace

BoundedSpaceReader::BoundedSpaceReader(Reader reader) : shared_(std::make_shared<Shared>()) {
  shared_->reader = std::move(reader);
}

BoundedSpaceReader::~BoundedSpaceReader() = default;

int BoundedSpaceReader::pending() const {
  std::lock_guard lock(shared_->mutex);
  return static_cast<int>(shared_->running.size());
}

std::vector<SpaceReading> BoundedSpaceReader::readAll(const std::vector<std::string>& paths,
                                                      std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::vector<std::shared_ptr<Job>> jobs(paths.size());
  {
    std::lock_guard lock(shared_->mutex);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (shared_->running.count(paths[i])) continue;  // still stuck from an earlier call
      shared_->running.insert(paths[i]);
      jobs[i] = std::make_shared<Job>();
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!jobs[i]) continue;
    // The thread owns what it touches, so it may outlive this call and this reader.
    std::thread([shared = shared_, job = jobs[i], path = paths[i]] {
      auto result = shared->reader(path);
      std::lock_guard lock(shared->mutex);
      job->result = std::move(result);
      job->done = true;
      shared->running.erase(path);
      shared->changed.notify_all();
    }).detach();
  }
  std::vector<SpaceReading> results(paths.size());
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_until(lock, deadline, [&] {
    for (const auto& job : jobs) {
      if (job && !job->done) return false;
    }
    return true;
  });
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (jobs[i] && jobs[i]->done) results[i] = SpaceReading{true, jobs[i]->result};
  }
  return results;
}

}  // namespace kivo
