// kivo-monitor-statfs: answers statfs for each path the monitor sends on standard input (its
// bytes and a NUL) with one record on standard output. The monitor asks here so that a mount that
// never answers holds up this small process in the kernel, never the monitor's exit. It ends when
// the monitor closes its end; one stuck on a dead mount ends once the mount answers.
#include "platform/FileSystemHelperProtocol.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool writeAll(const void* buffer, std::size_t size) {
  const auto* data = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

kivo::FileSystemHelperReply ask(const char* path) {
  kivo::FileSystemHelperReply reply;
  struct statfs st {};
  if (::statfs(path, &st) != 0) {
    reply.error = errno != 0 ? errno : EIO;
    return reply;
  }
  const auto unit = static_cast<std::uint64_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
  reply.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
  reply.available = static_cast<std::uint64_t>(st.f_bavail) * unit;
  reply.readOnly = (st.f_flags & ST_RDONLY) != 0 ? 1 : 0;
  return reply;
}

}  // namespace

int main() {
  // Nothing of the monitor's stays open here (its bus connection, its history), whatever it
  // left without close-on-exec.
  ::close_range(3, ~0U, 0);
  static char path[4097];
  std::size_t used = 0;
  bool tooLong = false;
  char chunk[1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] != '\0') {
        if (used + 1 < sizeof path) {
          path[used++] = chunk[i];
        } else {
          tooLong = true;
        }
        continue;
      }
      path[used] = '\0';
      kivo::FileSystemHelperReply reply;
      if (tooLong) {
        reply.error = ENAMETOOLONG;
      } else {
        reply = ask(path);
      }
      if (!writeAll(&reply, sizeof reply)) return 0;
      used = 0;
      tooLong = false;
    }
  }
}
