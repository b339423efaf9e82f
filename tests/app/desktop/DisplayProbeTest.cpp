/*
 * Tests how DisplayProbe::unreachable reads a Setting: which Qt platforms would be tried, in what
 * order, and which message is returned when none of them answers. The probe functions are lambdas
 * that record each display or socket asked about and answer from the case's list. The second test
 * runs the real Wayland probe from DisplayProbe::system against Unix sockets bound in a temporary
 * folder.
 */
#include "desktop/DisplayProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace kivo {
namespace {

// Which platforms Qt would try, and what is said when none of them answers.
TEST(DisplayProbe, TheLineNamesEveryDisplayQtWouldTryWhenNoneAnswers) {
  struct Case {
    const char* name;
    DisplayProbe::Setting setting;
    QStringList answering;  // the X displays and Wayland sockets that answer
    const char* said;       // empty: nothing said, Qt goes on
  };
  // Relative Wayland names are joined to this folder; "wayland-0" is probed as
  // "/run/user/1000/wayland-0".
  const QString runtime = QStringLiteral("/run/user/1000");
  // The WAYLAND_SOCKET case answers nothing yet expects no message, so a connection handed over
  // that way counts as reachable without probing. In the case without a runtime folder, the bare
  // "wayland-0" would answer but the message is still returned, so a relative name is never probed
  // there.
  const Case cases[] = {
      {"an X display that answers", {.display = ":0"}, {":0"}, ""},
      {"no X server on the display", {.display = ":99"}, {":0"}, "display :99"},
      {"a stale Wayland socket, X answers",
       {.display = ":0", .wayland = "wayland-1", .runtimeDir = runtime},
       {":0"},
       ""},
      {"a stale Wayland socket and no X",
       {.wayland = "wayland-1", .runtimeDir = runtime},
       {},
       "the Wayland display wayland-1 nor to an X display (DISPLAY is not set)"},
      {"a Wayland session without the variable tries wayland-0",
       {.sessionType = "wayland", .runtimeDir = runtime},
       {"/run/user/1000/wayland-0"},
       ""},
      {"an absolute Wayland socket is taken as it is", {.wayland = "/tmp/w/socket"}, {"/tmp/w/socket"}, ""},
      {"a connection handed over in WAYLAND_SOCKET",
       {.wayland = "wayland-1", .waylandSocketFd = true},
       {},
       ""},
      {"a Wayland name without a runtime folder",
       {.qpaPlatform = "wayland", .wayland = "wayland-0"},
       {"wayland-0"},
       "the Wayland display wayland-0 (XDG_RUNTIME_DIR is not set)"},
      {"QT_QPA_PLATFORM names X alone: Wayland is not tried",
       {.qpaPlatform = "xcb", .display = ":5", .wayland = "wayland-0", .runtimeDir = runtime},
       {"/run/user/1000/wayland-0"},
       "display :5"},
      {"a list in QT_QPA_PLATFORM is tried in turn",
       {.qpaPlatform = "wayland;xcb", .display = ":0", .wayland = "wayland-1", .runtimeDir = runtime},
       {":0"},
       ""},
      {"offscreen needs no server", {.qpaPlatform = "offscreen", .display = ":99"}, {}, ""},
      {"-platform wins over the variable",
       {.qpaPlatform = "xcb", .display = ":99", .platformGiven = "offscreen"},
       {},
       ""},
      {"-platform xcb with a display that does not answer",
       {.qpaPlatform = "offscreen", .display = ":7", .platformGiven = "xcb"},
       {},
       "display :7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList asked;
    // The first function probes an X display and the second a Wayland socket.
    const DisplayProbe::Probes probes{[&](const QString& display) {
                                        asked << display;
                                        return c.answering.contains(display);
                                      },
                                      [&](const QString& socket) {
                                        asked << socket;
                                        return c.answering.contains(socket);
                                      }};
    // An empty optional means Qt may go on; a value is the full line to print.
    const auto said = DisplayProbe::unreachable(c.setting, probes);
    // An empty said string selects the case where no message is expected.
    if (!*c.said) {
      // The stream is evaluated only when the expectation fails, that is when said holds a value,
      // so dereferencing it there has something to read.
      EXPECT_FALSE(said) << said->toStdString();
    } else {
      ASSERT_TRUE(said);
      // The fixed text wraps the case's fragment, which names what could not be reached and why.
      EXPECT_EQ(*said,
                QStringLiteral("kivo-monitor: cannot connect to %1; to run KIVO Monitor without a display, "
                               "start it as QT_QPA_PLATFORM=offscreen kivo-monitor")
                    .arg(QString::fromUtf8(c.said)));
    }
  }
}

// The real probe of a Wayland socket: one that listens answers; a socket file left behind by a
// compositor that is gone, and no file at all, do not.
TEST(DisplayProbe, AWaylandSocketAnswersOnlyWhileSomethingListens) {
  QTemporaryDir dir;
  const QString listening = dir.filePath(QStringLiteral("wayland-live"));
  const QString stale = dir.filePath(QStringLiteral("wayland-stale"));
  // Creates a Unix stream socket bound to path and listens only when asked. The zero-initialised
  // address supplies the terminating byte after the copied name.
  auto bound = [](const QString& path, bool listen) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    if (listen) {
      EXPECT_EQ(::listen(fd, 1), 0);
    }
    return fd;
  };
  const int live = bound(listening, true);
  ::close(bound(stale, false));
  const auto probes = DisplayProbe::system();
  EXPECT_TRUE(probes.wayland(listening));
  EXPECT_FALSE(probes.wayland(stale));
  // A path with no file at all must not answer either.
  EXPECT_FALSE(probes.wayland(dir.filePath(QStringLiteral("wayland-none"))));
  ::close(live);
}

}  // namespace
}  // namespace kivo
