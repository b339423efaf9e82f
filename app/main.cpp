#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/UnixSignals.h"

#include "desktop/DisplayProbe.h"
#include "platform/UserFolders.h"

#include <QApplication>
#include <QFile>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Started with one of them closed, the next file opened (the X connection, the history) would
// take its number, and the first warning would be written into that file.
void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, so this one, as the lower ones are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// The value given to one of Qt's own options ("-display :1"), or empty.
QString qtOption(const QStringList& qtArguments, QLatin1String name) {
  const qsizetype at = qtArguments.indexOf(name);
  return at > 0 && at + 1 < qtArguments.size() ? qtArguments.at(at + 1) : QString();
}

void print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  openClosedStandardStreams();
  // First of all, even before the application object (whose construction takes a while), so a
  // quit asked for at any moment ends in a clean exit after whatever was started has stopped; a
  // signal before the event loop runs is handled once it does.
  kivo::UnixSignals::install();

  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const kivo::CommandLine::Outcome line = kivo::CommandLine::parse(arguments);
  if (!line.starts) {
    print(stdout, line.out);
    print(stderr, line.err);
    return line.exitStatus;
  }

  // The process scan keeps each process's stat file open between scans; the default soft limit
  // of 1,024 open files would leave it little room on a busy desktop.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (const rlim_t asked = kivo::CommandLine::openFilesToAsk(files.rlim_cur, files.rlim_max);
        asked != files.rlim_cur) {
      files.rlim_cur = asked;
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (const auto advice = kivo::CommandLine::openFilesAdvice(files.rlim_cur, files.rlim_max)) {
      print(stderr, *advice + QLatin1Char('\n'));
      return 1;
    }
  }
  if (const auto advice = kivo::CommandLine::displayAdvice(
          qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
          qEnvironmentVariable("WAYLAND_DISPLAY"), line.platformGiven)) {
    print(stderr, *advice + QLatin1Char('\n'));
    return 1;
  }
  // A display that is named but does not answer (no server at DISPLAY, a Wayland socket left
  // behind) is one line, not Qt's abort.
  kivo::DisplayProbe::Setting display;
  display.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
  display.platformGiven = qtOption(line.qtArguments, QLatin1String("-platform"));
  display.display = qtOption(line.qtArguments, QLatin1String("-display"));
  if (display.display.isEmpty()) display.display = qEnvironmentVariable("DISPLAY");
  display.wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  display.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
  display.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  display.waylandSocketFd = qEnvironmentVariableIsSet("WAYLAND_SOCKET");
  if (const auto unreachable = kivo::DisplayProbe::unreachable(display, kivo::DisplayProbe::system())) {
    print(stderr, *unreachable + QLatin1Char('\n'));
    return 1;
  }
  // Qt's -display option is where the windows go: the variable says so too, to the programs
  // started from here and to another launch asking where this one runs.
  if (const QString named = qtOption(line.qtArguments, QLatin1String("-display")); !named.isEmpty())
    qputenv("DISPLAY", named.toLocal8Bit());

  // Qt reads HOME alone: without it the file dialogs would keep their state under "/".
  if (qEnvironmentVariableIsEmpty("HOME")) qputenv("HOME", QFile::encodeName(kivo::UserFolders::home()));
  // Qt is given its own options in the form it reads, and nothing else: "-platform=offscreen"
  // or a launch option's value that looks like one of Qt's options would otherwise be misread.
  std::vector<QByteArray> qtWords;
  qtWords.reserve(static_cast<std::size_t>(line.qtArguments.size()));
  qtWords.emplace_back(argc > 0 ? argv[0] : "kivo-monitor");
  for (qsizetype i = 1; i < line.qtArguments.size(); ++i)
    qtWords.push_back(line.qtArguments.at(i).toLocal8Bit());
  std::vector<char*> qtArgv;
  for (QByteArray& word : qtWords) qtArgv.push_back(word.data());
  qtArgv.push_back(nullptr);
  int qtArgc = static_cast<int>(qtWords.size());
  QApplication app(qtArgc, qtArgv.data());
  // Fontconfig reads its configuration and its font caches when first used, which Qt does while
  // the main window is built, on the way to the first paint: read here, on a thread of its own,
  // beside the single-instance check and the rest of the start-up. Joined before Qt, which owns
  // the configuration then, goes.
  const std::jthread fonts([] { FcInit(); });
  kivo::DisplayProbe::release();
  kivo::UnixSignals unixSignals;
  QObject::connect(&unixSignals, &kivo::UnixSignals::terminationRequested, &app,
                   [] { QApplication::quit(); });
  kivo::Application application(app, line.launchArguments);
  return application.run();
}
