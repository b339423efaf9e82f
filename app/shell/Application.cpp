#include "shell/Application.h"

#include "design/Icons.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/DesktopSystemObserver.h"
#include "desktop/ForegroundTracker.h"
#include "desktop/NetworkPathMonitor.h"
#include "model/MonitorModel.h"
#include "platform/FileSystemSpace.h"
#include "settings/AppSettings.h"
#include "settings/AppearanceChoice.h"
#include "settings/LaunchOptions.h"
#include "settings/PreferenceDomains.h"
#include "shell/AppSection.h"
#include "shell/CommandLine.h"
#include "shell/Shell.h"
#include "shell/SingleInstance.h"
#include "storage/StoreLog.h"
#include "storage/TimeSeriesStore.h"
#include "texts/BuildInfo.h"
#include "texts/Localized.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace kivo {

namespace {

constexpr int kSettingsSaveDelay = 400;                   // milliseconds after the last change
constexpr std::chrono::milliseconds kFolderBudget{1000};  // the history folder's answer at launch
constexpr int kWindowIconAtLatestMs = 250;                // after start-up, painted or not

// The run whose event loop has not returned. Qt's X platform ends the process with exit(1) when
// its connection to the display breaks (the server died), from within the event loop: run()
// never gets to write what is queued, so an exit handler does. Its Wayland platform ends it
// with _exit(1), which runs no handler; the warning it prints first is the last moment.
Application* unfinished = nullptr;
QtMessageHandler previousMessageHandler = nullptr;
// How long Qt's Wayland thread is held before it ends the process.
constexpr int kFinishBeforeExitMs = 5'000;

void applyTestOptions(AppSettings& settings, const Preferences& standard) {
  if (const auto text = LaunchOptions::appearance(standard)) {
    if (const auto choice = AppearanceChoices::fromRawValue(*text)) settings.setAppearance(*choice);
  }
  if (const auto name = LaunchOptions::preset(standard)) {
    for (const auto& preset : settings.presets()) {
      if (preset.name.compare(*name, Qt::CaseInsensitive) == 0) {
        settings.setSelectedPreset(preset.id);
        break;
      }
    }
  }
}

}  // namespace

// What runs the monitor, declared in the order it must be built; destroyed in reverse.
struct Running {
  AppSettings settings;
  // Outlives the model, which posts through it.
  DesktopNotifier notifier;
  MonitorModel model;
  DesktopSystemObserver system;
  ForegroundTracker foreground;
  NetworkPathMonitor network;
  Shell shell;

  Running(Preferences& settingsDomain, const Preferences& standard)
      : settings(settingsDomain), model(settings, standard), shell(model, settings, standard) {}
};

struct Application::Parts {
  // Test mode keeps its settings in a suite of its own, erased first, so every test run starts
  // from the defaults.
  PreferenceDomains domains;
  std::unique_ptr<SingleInstance> instance;
  SingleInstance::Outcome outcome = SingleInstance::Outcome::alone;
  QString handOverNote;
  QString notPassedOn;
  // Absent after a hand-over.
  std::optional<Running> running;

  explicit Parts(const QStringList& arguments) : domains(PreferenceDomains::forLaunch(arguments)) {}
};

Application::Application(QApplication& app) : Application(app, QApplication::arguments()) {}

Application::Application(QApplication& app, const QStringList& arguments) : app_(app) {
  QApplication::setApplicationName(QStringLiteral("KIVO Monitor"));
  QApplication::setApplicationVersion(BuildInfo::version());
  QApplication::setOrganizationName(QStringLiteral("KIVO"));
  QApplication::setDesktopFileName(BuildInfo::applicationId());
  parts_ = std::make_unique<Parts>(arguments);
  Parts& p = *parts_;
  // A dragged slider is one write, not one per step; run() writes what waits at quit.
  p.domains.delaySaves(kSettingsSaveDelay);
  const Preferences& standard = *p.domains.standard;

  // Before the history is opened: a second launch on it only brings the first one forward. The
  // name comes from the history folder's identity, so the folder is made first: the first launch
  // on a new history and the next one must find the same name.
  const QString databasePath = MonitorModel::databasePath(standard);
  // A folder on a mount that stopped answering would hold the launch in the kernel for good: it
  // is asked first, with a deadline. Silent, it is neither made nor looked at here, and the
  // history, opened on the worker, says why it cannot open. The ask (a helper process started)
  // and the session bus's connection are both waits: they run side by side.
  const auto askFolder = [folder = QFile::encodeName(QFileInfo(databasePath).absolutePath()).toStdString()] {
    return answersWithin(folder, kFolderBudget);
  };
  std::future<bool> folderAsked;
  try {
    folderAsked = std::async(std::launch::async, askFolder);
  } catch (const std::system_error&) {
    // No thread to spare: asked here, after the bus.
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  const bool folderAnswers = folderAsked.valid() ? folderAsked.get() : askFolder();
  if (folderAnswers) TimeSeriesStore::makeFolder(databasePath);
  p.instance = std::make_unique<SingleInstance>(bus, databasePath, folderAnswers);
  // The display Qt connected to: main puts Qt's -display option into DISPLAY.
  p.instance->setPlace(SingleInstance::placeOf(
      QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
      qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR")));
  const QString section = standard.string(AppSections::kLaunchOption).value_or(QString());
  p.outcome = p.instance->claim(section);
  if (p.outcome == SingleInstance::Outcome::handedOver) {
    p.notPassedOn =
        CommandLine::notPassedOn(p.domains.standard->arguments().keys(), p.instance->sectionPassed());
    // Wayland lets a window take the focus only with a token from the launcher.
    const bool waylandWithoutToken = QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
                                     qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN");
    const auto passed = p.instance->sectionPassed() ? AppSections::fromRawValue(section) : std::nullopt;
    p.handOverNote = CommandLine::handOverNote(waylandWithoutToken,
                                               passed ? kivo::tr(AppSections::titleKey(*passed)) : QString());
    return;
  }
  if (p.outcome == SingleInstance::Outcome::elsewhere) {
    p.handOverNote =
        CommandLine::elsewhereNote(p.instance->ownerPlace(), SingleInstance::describe(p.instance->place()));
    return;
  }

  Icons::initResources();
  Running& r = p.running.emplace(p.domains.settings(), standard);
  if (LaunchOptions::testMode(standard)) applyTestOptions(r.settings, standard);
  // A hand edit of the settings file is taken, or its fault said, when it is saved.
  r.settings.followOutsideEdits();
  MonitorModel& model = r.model;
  // Notifications carry the installed icon by name, or the drawn one where it is not installed.
  r.notifier.setIconWhenNeeded(BuildInfo::applicationId(),
                               [] { return Icons::applicationIcon().pixmap(QSize(64, 64)).toImage(); });
  model.setNotifier(&r.notifier);
  // The history opens on the model's worker; a refusal is said once.
  connect(&model, &MonitorModel::storeErrorChanged, this, [this, &model] {
    if (openFailureReported_ || model.hasHistory() || !model.storeError()) return;
    openFailureReported_ = true;
    qCWarning(storeLog, "The history cannot be opened; it is tried again every minute: %s",
              qUtf8Printable(*model.storeError()));
  });

  // The desktop tells the model about sleep, mounts, power profiles, windows and the network.
  connect(&r.system, &SystemObserver::discontinuity, &model, &MonitorModel::noteSystemEvent);
  connect(&r.system, &SystemObserver::slowReadingsStale, &model, &MonitorModel::invalidateSlowReadings);
  connect(&r.foreground, &ForegroundTracker::foregroundComputed, &model, &MonitorModel::setForeground);
  connect(&r.network, &NetworkPathMonitor::pathReported, &model, &MonitorModel::pathChanged);
  connect(p.instance.get(), &SingleInstance::activationRequested, &r.shell, &Shell::activate);
  connect(p.instance.get(), &SingleInstance::sectionRequested, &r.shell, &Shell::activateSection);
  // The windows' icon once the main window has painted: given before, Qt drew the SVG at four
  // sizes for the window system ahead of the first paint. A main window that does not paint
  // (minimized at once) holds it back only so long.
  const auto giveWindowIcon = [] {
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(Icons::applicationIcon());
  };
  connect(&r.shell, &Shell::mainWindowPainted, this, giveWindowIcon, Qt::SingleShotConnection);
  QTimer::singleShot(kWindowIconAtLatestMs, this, giveWindowIcon);
  // For the start-up benchmark (bench/shell-startup.sh): when the main window first reached
  // the screen with its page, in milliseconds since the epoch.
  if (qEnvironmentVariableIsSet("KIVO_REPORT_FIRST_PAINT")) {
    connect(&r.shell, &Shell::mainWindowPainted, this, [] {
      std::fprintf(stderr, "kivo-first-paint %lld\n",
                   static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
      std::fflush(stderr);
    });
  }

  // Quitting, however asked for (a command, a signal, the session's end), stops consuming,
  // joins the engine's loop and flushes the history before the process ends.
  connect(&app_, &QCoreApplication::aboutToQuit, &model, [&model] { model.shutdown(); });
  connect(
      &app_, &QGuiApplication::commitDataRequest, &app_, [] { QApplication::quit(); }, Qt::QueuedConnection);
}

Application::~Application() {
  if (unfinished == this) unfinished = nullptr;
}

bool Application::handedOver() const {
  return !parts_->running;
}
QString Application::handOverNote() const {
  return parts_->handOverNote;
}
QString Application::notPassedOn() const {
  return parts_->notPassedOn;
}
MonitorModel* Application::model() const {
  return parts_->running ? &parts_->running->model : nullptr;
}
Shell* Application::shell() const {
  return parts_->running ? &parts_->running->shell : nullptr;
}
SingleInstance* Application::instance() const {
  return parts_->instance.get();
}

int Application::run() {
  if (!parts_->running) {
    // Nothing came forward where this launch is: said as a failure.
    if (parts_->outcome == SingleInstance::Outcome::elsewhere) {
      std::fprintf(stderr, "%s\n", qUtf8Printable(handOverNote()));
      return 1;
    }
    std::fprintf(stdout, "%s\n", qUtf8Printable(handOverNote()));
    std::fflush(stdout);
    if (!parts_->notPassedOn.isEmpty()) std::fprintf(stderr, "%s\n", qUtf8Printable(parts_->notPassedOn));
    return 0;
  }
  Running& r = *parts_->running;
  // Sampling starts with the main window's content; the desktop services once it is up.
  r.shell.showMainWindow();
  QTimer::singleShot(0, &r.model, [&r] {
    r.foreground.start();
    r.network.start();
  });
  unfinished = this;
  static const bool hooked = std::atexit(&Application::finishAtExit) == 0;
  Q_UNUSED(hooked);
  previousMessageHandler = qInstallMessageHandler(&Application::noteMessage);
  const int status = QApplication::exec();
  qInstallMessageHandler(std::exchange(previousMessageHandler, nullptr));
  unfinished = nullptr;
  finish();
  return status;
}

void Application::noteMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousMessageHandler) previousMessageHandler(type, context, message);
  if (type != QtWarningMsg || !message.startsWith(QLatin1String("The Wayland connection"))) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    finishAtExit();
    return;
  }
  // Said on Qt's Wayland reading thread, which ends the process next: the GUI thread, whose
  // loop still turns, writes what is queued while this one waits, for a bounded while in case
  // that thread is itself waiting on this one.
  auto done = std::make_shared<QSemaphore>();
  QMetaObject::invokeMethod(
      app,
      [done] {
        finishAtExit();
        done->release();
      },
      Qt::QueuedConnection);
  done->tryAcquire(1, kFinishBeforeExitMs);
}

void Application::finish() {
  if (finished_ || !parts_->running) return;
  finished_ = true;
  parts_->running->model.shutdown();
  parts_->domains.storage().saveBeforeQuit();
}

void Application::finishAtExit() {
  // The model, and this pointer, are the GUI thread's: from any other thread nothing is touched.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  if (Application* application = std::exchange(unfinished, nullptr)) application->finish();
}

}  // namespace kivo
