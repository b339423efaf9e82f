/*
 * Keeps a netlink socket subscribed to link, address and route groups. Any message only arms a
 * one-shot debounce timer; the messages themselves are never parsed. When the timer fires, refresh
 * reads a full dump, or the injected source, and apply stores it. report then builds a NetworkPath
 * with the metered flag from NetworkManagerMetered. report does nothing until both a state exists
 * and the metered source is ready, so whichever arrives second yields the baseline, and that first
 * path sets current_ without emitting pathChanged.
 */
#include "desktop/NetworkPathMonitor.h"

#include "desktop/NetworkManagerMetered.h"

#include "platform/RtnetlinkDump.h"

#include <QSocketNotifier>
#include <QTimer>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kivo {

namespace {

// Receive buffer for draining the socket; what it reads is discarded.
constexpr std::size_t kBufferBytes = 64 * 1024;

class QtPathTimer final : public PathTimer {
 public:
  QtPathTimer() {
    timer_.setSingleShot(true);
    // The timeout calls whatever onTimeout holds when it fires; the monitor's constructor sets it
    // to refresh.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTimeout) onTimeout();
    });
  }
  void start(std::chrono::milliseconds delay) override { timer_.start(delay); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

NetworkPathMonitor::NetworkPathMonitor(QObject* parent)
    : NetworkPathMonitor(QDBusConnection::systemBus(), parent) {}

NetworkPathMonitor::NetworkPathMonitor(const QDBusConnection& systemBus, QObject* parent,
                                       std::chrono::milliseconds debounce, std::unique_ptr<PathTimer> timer,
                                       DumpSource dumpSource)
    : QObject(parent),
      metered_(new NetworkManagerMetered(systemBus, this)),
      debounce_(debounce),
      timer_(timer ? std::move(timer) : std::make_unique<QtPathTimer>()),
      dumpSource_(std::move(dumpSource)) {
  // Set here, before start() can arm the timer, so no timeout can find onTimeout empty.
  timer_->onTimeout = [this] { refresh(); };
  // Both the first answer and later changes of the metered flag re-run report on the last stored
  // state, so a metered change gives a new path without a new dump.
  connect(metered_, &NetworkManagerMetered::ready, this, &NetworkPathMonitor::report);
  connect(metered_, &NetworkManagerMetered::changed, this, &NetworkPathMonitor::report);
}

NetworkPathMonitor::~NetworkPathMonitor() {
  // The notifier goes before its descriptor is closed.
  delete notifier_;
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool NetworkPathMonitor::dump(RtnetlinkState& state, std::vector<unsigned char>& buffer) {
  return dumpRtnetlink({RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE}, state, buffer);
}

void NetworkPathMonitor::start() {
  // start runs once; a later call does nothing even when the socket could not be opened.
  if (started_) return;
  started_ = true;
  listenFd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (listenFd_ >= 0) {
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups =
        RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    // On a failed bind the monitor stays unavailable: no notifier, no dump and never a reported
    // path.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(listenFd_);
      listenFd_ = -1;
    }
  }
  if (listenFd_ < 0) return;
  notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &NetworkPathMonitor::onReadable);
  // The baseline is dumped at once, not after the debounce.
  refresh();
}

void NetworkPathMonitor::onReadable() {
  // The messages only say that something moved; the dump after the quiet period reads it all.
  // An overrun (ENOBUFS) means the same.
  buffer_.resize(kBufferBytes);
  for (;;) {
    const ssize_t got = ::recv(listenFd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    // Reads until the socket is empty or fails otherwise; EINTR is retried, and ENOBUFS (lost
    // messages) changes nothing since a full dump follows anyway.
    if (got > 0 || (got < 0 && (errno == EINTR || errno == ENOBUFS))) continue;
    break;
  }
  announced();
}

void NetworkPathMonitor::announced() {
  // A read already due stays due when it was: restarting the wait on every message would let a
  // steady stream put it off for ever.
  if (!timer_->isActive()) timer_->start(debounce_);
}

void NetworkPathMonitor::refresh() {
  RtnetlinkState fresh;
  if (!(dumpSource_ ? dumpSource_(fresh) : dump(fresh, buffer_))) {
    // Try again later rather than report a half-read picture.
    timer_->start(std::max(debounce_, std::chrono::milliseconds(1000)));
    return;
  }
  apply(fresh);
}

void NetworkPathMonitor::apply(const RtnetlinkState& state) {
  state_ = state;
  haveState_ = true;
  report();
}

void NetworkPathMonitor::report() {
  if (!haveState_ || !metered_->isReady()) return;
  const NetworkPath path = NetworkPath::fromState(state_, metered_->expensive());
  // The first path has no previous one, so it never counts as changed.
  const bool changed = current_ && path.changedSince(*current_);
  current_ = path;
  // Reported on every read, even when nothing moved.
  emit pathReported(path);
  if (changed) emit pathChanged(path);
}

}  // namespace kivo
