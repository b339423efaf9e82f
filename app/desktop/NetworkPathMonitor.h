#pragma once

#include "desktop/NetworkPath.h"
#include "platform/RtnetlinkParser.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace kivo {

class NetworkManagerMetered;

// The monitor's one-shot timer; tests run one on a fake clock.
class PathTimer {
 public:
  virtual ~PathTimer() = default;
  virtual void start(std::chrono::milliseconds delay) = 0;
  virtual bool isActive() const = 0;
  std::function<void()> onTimeout;
};

// Watches links, addresses and routes through an rtnetlink socket and reads the whole picture
// again (a dump) a short while after a change is announced. The first path is only the
// baseline; after it, every path that differs from the previous one is a change.
class NetworkPathMonitor : public QObject {
  Q_OBJECT
 public:
  // Reads links, addresses and routes into the state; false when they could not be read.
  using DumpSource = std::function<bool(RtnetlinkState& state)>;

  explicit NetworkPathMonitor(QObject* parent = nullptr);
  // timer: a Qt timer when null; dumpSource: dump() when empty.
  NetworkPathMonitor(const QDBusConnection& systemBus, QObject* parent = nullptr,
                     std::chrono::milliseconds debounce = std::chrono::milliseconds(250),
                     std::unique_ptr<PathTimer> timer = nullptr, DumpSource dumpSource = {});
  ~NetworkPathMonitor() override;

  // Opens the socket and takes the baseline (once NetworkManager has answered, if it is there).
  void start();
  // The kernel's routing socket could be opened.
  bool isAvailable() const { return listenFd_ >= 0; }
  const std::optional<NetworkPath>& current() const { return current_; }

  // One full dump of links, addresses and routes; false when netlink is unusable.
  static bool dump(RtnetlinkState& state, std::vector<unsigned char>& buffer);
  // Takes a freshly read state and reports the path it gives (what each dump ends in).
  void apply(const RtnetlinkState& state);
  // The kernel announced a change: the picture is read `debounce` after the first announcement
  // not yet read. Later ones do not put it off, so a steady stream of them (an address renewed
  // every 100 ms) cannot delay a link going down for ever.
  void announced();

 signals:
  // Every path read, the baseline included.
  void pathReported(const kivo::NetworkPath& path);
  // A path changed since the one before it (NetworkPath::changedSince); never the baseline.
  void pathChanged(const kivo::NetworkPath& path);

 private:
  void onReadable();
  void refresh();
  void report();

  NetworkManagerMetered* metered_;
  std::chrono::milliseconds debounce_;
  int listenFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::unique_ptr<PathTimer> timer_;
  DumpSource dumpSource_;
  bool started_ = false;
  RtnetlinkState state_;
  bool haveState_ = false;
  std::vector<unsigned char> buffer_;
  std::optional<NetworkPath> current_;
};

}  // namespace kivo
