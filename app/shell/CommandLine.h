#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

// The command line as the entry point reads it, before Qt or a display is needed: --help and
// --version answer at once; the launch options ("-KIVODataDir DIR") and the settings for one
// run ("-showMenuBar NO") are checked, each with its value; Qt's own options ("-platform
// offscreen") pass through to Qt.
namespace CommandLine {

struct Outcome {
  // Whether the monitor starts; when false, print out (stdout) and err (stderr) and exit.
  bool starts = false;
  int exitStatus = 0;
  QString out;
  QString err;
  // The program and the options as "-KEY VALUE" pairs, in the order given, whatever form they
  // were written in ("--KIVODataDir=DIR" too); Qt's own options are left out.
  QStringList launchArguments;
  // The program and Qt's own options as Qt reads them ("-platform offscreen": Qt takes no
  // "-platform=offscreen"), for QApplication in place of the command line.
  QStringList qtArguments;
  // A platform or an X display was named with Qt's -platform or -display option.
  bool platformGiven = false;
};

// arguments: the program first, as argv gives them.
Outcome parse(const QStringList& arguments);

// The usage text --help prints.
QString helpText(const QString& program);

// Without a display and without QT_QPA_PLATFORM (or -platform), Qt would abort; instead the
// one sentence saying how to run headless. Absent when a platform can be had.
std::optional<QString> displayAdvice(const QString& qpaPlatform, const QString& display,
                                     const QString& waylandDisplay, bool platformGiven);

// After a hand-over to the instance already running on the history: the sentence naming the
// launch options given (keys) that did not reach it, or empty. The history folder chose that
// instance; the section reached it when it took it.
QString notPassedOn(const QStringList& keys, bool sectionPassed);

// What a launch that found the history running says. In the running window: that it came
// forward, or on Wayland without an activation token (the compositor keeps it where it is)
// that the section asked for (its title; empty when none was passed) was opened in it, or that
// it is open. Running elsewhere (ownerPlace, from another desktop on the same session bus): where
// it runs, and that its window cannot be shown where this launch is (ownPlace).
QString handOverNote(bool waylandWithoutToken, const QString& sectionTitle);
QString elsewhereNote(const QString& ownerPlace, const QString& ownPlace);

// The fewest open files the monitor can run with.
inline constexpr unsigned long long kFewestOpenFiles = 64;
// The soft limit of open files the monitor asks for at start: up to kWantedOpenFiles within the
// hard limit, never lower than the limit it was given.
inline constexpr unsigned long long kWantedOpenFiles = 65536;
unsigned long long openFilesToAsk(unsigned long long softLimit, unsigned long long hardLimit);
// When the soft limit of open files (after raising it as far as allowed) is below that, the
// sentence saying so; else absent.
std::optional<QString> openFilesAdvice(unsigned long long softLimit, unsigned long long hardLimit);

}  // namespace CommandLine

}  // namespace kivo
