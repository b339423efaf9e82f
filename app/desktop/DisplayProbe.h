#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo {

// Whether the display Qt is about to connect to answers, asked before Qt is: Qt aborts (status
// 134, with advice to reinstall) when no platform it tries can connect, where one plain line
// and status 1 say what is wrong.
namespace DisplayProbe {

// What Qt would try, read from the environment and the platform named on the command line.
struct Setting {
  QString qpaPlatform{};         // QT_QPA_PLATFORM
  QString display{};             // DISPLAY, or Qt's -display option
  QString wayland{};             // WAYLAND_DISPLAY
  QString sessionType{};         // XDG_SESSION_TYPE
  QString runtimeDir{};          // XDG_RUNTIME_DIR
  bool waylandSocketFd = false;  // WAYLAND_SOCKET hands over a connection already made
  QString platformGiven{};       // Qt's -platform option, or empty
};

struct Probes {
  std::function<bool(const QString& display)> x;
  std::function<bool(const QString& socketPath)> wayland;
};

// The real probes: an X connection made, a connection to the Wayland socket. An X connection
// that answers stays open until release(): an X server whose last client leaves resets, and Qt
// connecting in that moment would be refused.
Probes system();
// Closes what the probes kept open; call once Qt holds its own connection.
void release();

// Where the Wayland display name leads: an absolute name as it is, else under runtimeDir;
// empty when it cannot be placed (no runtime folder).
QString waylandSocket(const QString& name, const QString& runtimeDir);

// The line to say when none of the platforms Qt would try answers, else absent (one answers,
// or Qt is to use a platform that needs no display server).
std::optional<QString> unreachable(const Setting& setting, const Probes& probes);

}  // namespace DisplayProbe

}  // namespace kivo
