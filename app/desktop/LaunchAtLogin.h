#pragma once

#include <QString>

#include <functional>

namespace kivo {

// Launch at login through an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<app-id>.desktop.
// "On" means the entry exists and is neither hidden nor disabled. A failed change writes one
// line to the system log and keeps its reason for the settings pane; the getter keeps
// reporting the real state.
class LaunchAtLogin {
 public:
  using LogSink = std::function<void(const QString& line)>;

  // Empty configHome: the XDG config folder at the time of each call. Empty executable: the
  // path this program was started by (argv[0], looked up on PATH when it names no folder).
  explicit LaunchAtLogin(QString appId = QStringLiteral("kivo-monitor"), QString configHome = {},
                         QString executable = {}, LogSink log = {});
  virtual ~LaunchAtLogin() = default;

  virtual bool isEnabled() const;
  // Returns whether the change was made.
  virtual bool setEnabled(bool enabled);

  QString entryPath() const;
  // What a login start runs: "kivo-monitor" when this program is the installed one (see
  // loginProgram), else the path it was started by.
  QString program() const;
  // False when program() is a path of its own (a build folder, a copy): the settings say so.
  bool installed() const { return program() == kInstalledName; }

  static inline const QString kInstalledName = QStringLiteral("kivo-monitor");
  // started: the path the program was started by; foundOnPath: what a lookup of kInstalledName
  // in PATH's absolute folders finds (empty when nothing). The bare name when both are one file
  // in a folder named bin, so the entry keeps working when the program is updated in place; else
  // started, which a login start then runs (links are not resolved: a link the user made stays
  // in use).
  static QString loginProgram(const QString& started, const QString& foundOnPath);
  // Why the last change failed, as a sentence; empty after one that was made.
  const QString& failure() const { return failure_; }
  // Why the entry could not be read at the last isEnabled() (it is not a regular file, or not
  // readable), as a sentence without its full stop; empty when it was read or is absent.
  const QString& readProblem() const { return readProblem_; }

  // The entry's Exec value for one program path, quoted and escaped as desktop entries
  // require; empty when the path cannot be written into an entry (control characters).
  static QString execValue(const QString& program);
  // The entry's TryExec value for the same program: the name or the path as it is, with the
  // string escape of the backslash; empty where execValue refuses the path.
  static QString tryExecValue(const QString& program);
  // Whether the text of an entry leaves it switched on (not Hidden, not disabled).
  static bool entryEnabled(const QString& text);

 private:
  void fail(const QString& reason);

  QString appId_;
  QString configHome_;
  QString executable_;
  LogSink log_;
  QString failure_;
  mutable QString readProblem_;
};

}  // namespace kivo
