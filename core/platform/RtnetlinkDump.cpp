/*
 * Fetches routing-netlink dumps over a private socket. Each requested type is sent as a dump
 * request with its own sequence number. Replies are received into the caller's 64 KiB buffer and
 * handed to RtnetlinkParser until it reports done, then the next type is asked for. A one-second
 * receive timeout, parse errors and kernel error replies all end the call with false.
 */
#include "platform/RtnetlinkDump.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace kivo {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Closes the socket on every return path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// An AF_UNSPEC rtgenmsg asks for every address family. A destination nl_pid of 0 addresses the
// kernel.
bool request(int fd, std::uint16_t type, std::uint32_t sequence) {
  struct {
    nlmsghdr header;
    rtgenmsg body;
  } message{};
  message.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
  message.header.nlmsg_type = type;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.header.nlmsg_seq = sequence;
  message.body.rtgen_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  return ::sendto(fd, &message, message.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                  sizeof kernel) >= 0;
}

}  // namespace

bool dumpRtnetlink(std::initializer_list<std::uint16_t> types, RtnetlinkState& state,
                   std::vector<unsigned char>& buffer) {
  Fd socket{::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)};
  if (socket.fd < 0) return false;
  timeval timeout{1, 0};
  ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  buffer.resize(kBufferBytes);
  state.clear();
  // Sequence numbers start at 1 and rise by one per requested type.
  std::uint32_t sequence = 1;
  for (const std::uint16_t type : types) {
    if (!request(socket.fd, type, sequence++)) return false;
    for (;;) {
      sockaddr_nl from{};
      socklen_t fromLength = sizeof from;
      const ssize_t got = ::recvfrom(socket.fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (got < 0 && errno == EINTR) continue;
      // A timeout after the one second, or a zero-length receive, ends the dump as failed.
      if (got <= 0) return false;
      if (from.nl_pid != 0) continue;  // only the kernel speaks here
      const auto result = RtnetlinkParser::parse(buffer.data(), static_cast<std::size_t>(got), state);
      if (result.malformed || result.error != 0) return false;
      if (result.done) break;
    }
  }
  return true;
}

}  // namespace kivo
