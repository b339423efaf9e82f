/*
 * Decides, before Qt starts, whether any display server Qt would try will answer. unreachable()
 * rebuilds Qt's platform order from a Setting and probes each X or Wayland platform at most once
 * through the given Probes. When none answers, it returns one line naming everything tried. The
 * real X probe keeps its open connection in file-level state until release() closes it.
 */
#include "desktop/DisplayProbe.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <utility>

namespace kivo::DisplayProbe {

namespace {

// True when a non-blocking Unix-socket connect succeeds or is still pending. False for an empty
// path, or one that fills sun_path and so leaves no room for its terminating zero.
bool connectsTo(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;  // no way to ask: Qt is left to find out
  // errno is read only when connect failed, since a result of 0 short-circuits the test.
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  // A server whose queue is full still answers in a moment.
  const bool answers = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return answers;
}

enum class Kind { x, wayland, other };

// Only the part before the first colon counts, since plugin options follow it: "xcb:opt" is X,
// "wayland-egl" is Wayland, and "offscreen" or "eglfs" are other.
Kind kindOf(const QString& plugin) {
  const QString name = plugin.section(QLatin1Char(':'), 0, 0).trimmed();
  if (name == QLatin1String("xcb")) return Kind::x;
  if (name.startsWith(QLatin1String("wayland"))) return Kind::wayland;
  return Kind::other;
}

// The connection the X probe made, until Qt has its own.
xcb_connection_t* kept = nullptr;

}  // namespace

// std::exchange clears kept before the disconnect, so a second call does nothing.
void release() {
  if (kept) xcb_disconnect(std::exchange(kept, nullptr));
}

Probes system() {
  return {[](const QString& display) {
            // The handshake Qt would make, authority included, with the same library.
            const QByteArray name = display.toLocal8Bit();
            // An empty name passes nullptr, letting xcb read DISPLAY itself.
            xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
            const bool answers = xcb_connection_has_error(connection) == 0;
            if (!answers) {
              // xcb_connect returns a connection object even on failure, and it still has to be
              // freed.
              xcb_disconnect(connection);
              return false;
            }
            // A connection kept from an earlier probe is closed first, so at most one stays open.
            release();
            kept = connection;
            return true;
          },
          [](const QString& socketPath) { return connectsTo(socketPath); }};
}

// For example, "" with "/run/user/1000" gives "/run/user/1000/wayland-0", and "/tmp/w" stays
// "/tmp/w".
QString waylandSocket(const QString& name, const QString& runtimeDir) {
  const QString display = name.isEmpty() ? QStringLiteral("wayland-0") : name;
  if (display.startsWith(QLatin1Char('/'))) return display;
  if (runtimeDir.isEmpty()) return {};
  return runtimeDir + QLatin1Char('/') + display;
}

std::optional<QString> unreachable(const Setting& setting, const Probes& probes) {
  // The platforms Qt tries, in its order: the one named, else Wayland for a Wayland session,
  // then X where DISPLAY is set, then its default (X).
  QStringList plugins;
  // The -platform option overrides QT_QPA_PLATFORM, whose ';'-separated entries are tried in
  // order.
  if (!setting.platformGiven.isEmpty()) {
    plugins << setting.platformGiven;
  } else if (!setting.qpaPlatform.isEmpty()) {
    plugins = setting.qpaPlatform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  } else {
    if (!setting.wayland.isEmpty() || setting.sessionType == QLatin1String("wayland"))
      plugins << QStringLiteral("wayland");
    plugins << QStringLiteral("xcb");
  }
  QStringList tried;
  bool xTried = false;
  bool waylandTried = false;
  // A platform of another kind ends the search with no message, because it needs no display
  // server. An X or Wayland platform listed twice is probed once.
  for (const QString& plugin : plugins) {
    switch (kindOf(plugin)) {
      case Kind::other:
        return std::nullopt;
      case Kind::x:
        if (xTried) break;
        xTried = true;
        if (probes.x(setting.display)) return std::nullopt;
        tried << (setting.display.isEmpty() ? QStringLiteral("an X display (DISPLAY is not set)")
                                            : QStringLiteral("display %1").arg(setting.display));
        break;
      case Kind::wayland: {
        if (waylandTried) break;
        waylandTried = true;
        // A connection handed over through WAYLAND_SOCKET already exists, so nothing is probed.
        if (setting.waylandSocketFd) return std::nullopt;
        const QString socket = waylandSocket(setting.wayland, setting.runtimeDir);
        if (!socket.isEmpty() && probes.wayland(socket)) return std::nullopt;
        const QString name = setting.wayland.isEmpty() ? QStringLiteral("wayland-0") : setting.wayland;
        tried << (socket.isEmpty()
                      ? QStringLiteral("the Wayland display %1 (XDG_RUNTIME_DIR is not set)").arg(name)
                      : QStringLiteral("the Wayland display %1").arg(name));
        break;
      }
    }
  }
  // Nothing was tried when the list is empty, for instance when QT_QPA_PLATFORM is only ";".
  if (tried.isEmpty()) return std::nullopt;
  // Two failures read as "cannot connect to display :0 nor to the Wayland display wayland-0".
  return QStringLiteral(
             "kivo-monitor: cannot connect to %1; to run KIVO Monitor without a display, start it as "
             "QT_QPA_PLATFORM=offscreen kivo-monitor")
      .arg(tried.join(QStringLiteral(" nor to ")));
}

}  // namespace kivo::DisplayProbe
