#include "TestSupport.h"

#include "model/MonitorModel.h"
#include "settings/MemoryPreferences.h"
#include "shell/AppSection.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/Shell.h"
#include "shell/SingleInstance.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace kivo {
namespace {

QStringList launch(const QString& dataDir) {
  return {QStringLiteral("kivo-monitor"), QStringLiteral("-KIVOUITest"), QStringLiteral("YES"),
          QStringLiteral("-KIVODataDir"), dataDir};
}

TEST(Application, AQuitBeforeTheWindowIsShownStillStopsTheEngineAndKeepsWhatWasRecorded) {
  QTemporaryDir dir;
  {
    Application application(*qApp, launch(dir.path()));
    ASSERT_FALSE(application.handedOver());
    ASSERT_TRUE(application.model());
    application.model()->addBookmark(QStringLiteral("before quitting"));
    // Asked for before the event loop has run once, so before anything was painted.
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(application.model()->isShutDown());
  }
  // The history is whole and free again: another run can open it and finds the bookmark.
  TimeSeriesStore store(QDir(dir.path()).filePath(QStringLiteral("telemetry.sqlite")));
  const auto events =
      store.events({EventKind::bookmark}, StoreTime::distantPast(), StoreTime::distantFuture(), 10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front().payload.value(QStringLiteral("note")), "before quitting");
}

// The windows' icon is given once the main window has painted its page, not before its
// first paint, and the main window carries it then.
TEST(Application, TheWindowIconComesWithTheMainWindowsFirstPaint) {
  QApplication::setWindowIcon(QIcon());
  QTemporaryDir dir;
  Application running(*qApp, launch(dir.path()));
  ASSERT_FALSE(running.handedOver());
  bool painted = false;
  QObject::connect(running.shell(), &Shell::mainWindowPainted, running.shell(), [&] { painted = true; });
  running.shell()->showMainWindow();
  // Shown, its window made, not yet painted.
  EXPECT_TRUE(QApplication::windowIcon().isNull());
  QElapsedTimer waited;
  waited.start();
  while (!painted && waited.elapsed() < 5'000) QCoreApplication::processEvents();
  ASSERT_TRUE(painted);
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_FALSE(running.shell()->mainWindow()->windowIcon().isNull());
  running.model()->shutdown();
}

// Needs the private bus the ctest wrapper starts (dbus-run-session).
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("KIVO_PRIVATE_BUS") != QLatin1String("1"))
      GTEST_SKIP() << "runs under dbus-run-session";
  }
  static QDBusConnection connect(const QString& name) {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  }
};

TEST_F(PrivateBus, ASecondInstanceOnTheSameHistoryHandsOverAndAnotherHistoryRunsAlone) {
  const QString path = QStringLiteral("/tmp/kivo-instance-test/telemetry.sqlite");
  QDBusConnection firstBus = connect(QStringLiteral("kivo-first"));
  QDBusConnection secondBus = connect(QStringLiteral("kivo-second"));
  ASSERT_TRUE(firstBus.isConnected());
  ASSERT_TRUE(secondBus.isConnected());
  {
    SingleInstance first(firstBus, path);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&activations] { ++activations; });

    // The owner answers on this thread's event loop while the second launch waits for it: the
    // second launch runs on a thread of its own, as another process would.
    std::optional<SingleInstance::Outcome> second;
    std::thread launch([&] {
      QDBusConnection bus =
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-third"));
      SingleInstance instance(
          bus, QStringLiteral("/tmp/kivo-instance-test/../kivo-instance-test/telemetry.sqlite"));
      second = instance.claim();
    });
    while (!second) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();  // the owner takes the request on the next turn
    launch.join();
    QDBusConnection::disconnectFromBus(QStringLiteral("kivo-third"));
    EXPECT_EQ(*second, SingleInstance::Outcome::handedOver);
    EXPECT_EQ(activations, 1);

    SingleInstance other(secondBus, QStringLiteral("/tmp/kivo-other-history/telemetry.sqlite"));
    EXPECT_EQ(other.claim(), SingleInstance::Outcome::primary);
  }
  // The first one is gone: the name is free for the next launch.
  SingleInstance next(secondBus, path);
  EXPECT_EQ(next.claim(), SingleInstance::Outcome::primary);
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-first"));
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-second"));
}

TEST_F(PrivateBus, ALaunchOnARunningHistoryBringsTheMainWindowForwardAndEnds) {
  QTemporaryDir dir;
  Application running(*qApp, launch(dir.path()));
  ASSERT_FALSE(running.handedOver());
  running.shell()->showMainWindow();
  QPointer<MainWindow> window = running.shell()->mainWindow();
  window->close();  // the running one has no main window now
  while (window) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  std::optional<bool> handedOver;
  std::thread second([&] {
    // What a second launch does before anything else: claim the history's name.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-launch"));
    SingleInstance instance(bus,
                            MonitorModel::databasePath(MemoryPreferences({{"KIVODataDir", dir.path()}})));
    handedOver = instance.claim() == SingleInstance::Outcome::handedOver;
  });
  while (!handedOver) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();  // the owner takes the request on the next turn
  second.join();
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-launch"));
  EXPECT_TRUE(*handedOver);
  ASSERT_TRUE(running.shell()->mainWindow());
  EXPECT_TRUE(running.shell()->mainWindow()->isVisible());
  running.model()->shutdown();
}

// A second launch as another process would make it: its own bus connection, on a thread of its
// own while this one's event loop lets the owner answer.
std::pair<SingleInstance::Outcome, bool> launchOnThread(const QString& databasePath, const QString& section) {
  std::optional<std::pair<SingleInstance::Outcome, bool>> result;
  std::thread launch([&] {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-section-launch"));
    SingleInstance instance(bus, databasePath);
    const auto outcome = instance.claim(section);
    result = {outcome, instance.sectionPassed()};
  });
  while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();  // the owner takes the request on the next turn
  launch.join();
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-section-launch"));
  return *result;
}

TEST_F(PrivateBus, ALaunchWithASectionHandsItOverWithItsActivationToken) {
  const QString path = QStringLiteral("/tmp/kivo-section-test/telemetry.sqlite");
  QDBusConnection firstBus = connect(QStringLiteral("kivo-section-first"));
  ASSERT_TRUE(firstBus.isConnected());
  {
    SingleInstance first(firstBus, path);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    QStringList sections;
    QVariantMap data;
    int plain = 0;
    QObject::connect(&first, &SingleInstance::sectionRequested,
                     [&](const QString& section, const QVariantMap& d) {
                       sections << section;
                       data = d;
                     });
    QObject::connect(&first, &SingleInstance::activationRequested, [&plain] { ++plain; });

    qputenv("XDG_ACTIVATION_TOKEN", "token-from-the-compositor");
    const auto [outcome, passed] = launchOnThread(path, QStringLiteral("processes"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
    EXPECT_TRUE(passed);
    EXPECT_EQ(sections, QStringList{QStringLiteral("processes")});
    EXPECT_EQ(data.value(QStringLiteral("activation-token")).toString(), "token-from-the-compositor");
    EXPECT_EQ(plain, 0);

    // Without a section it is the plain activation, as a desktop's own launcher sends it.
    const auto [again, sectionPassed] = launchOnThread(path, QString());
    EXPECT_EQ(again, SingleInstance::Outcome::handedOver);
    EXPECT_FALSE(sectionPassed);
    EXPECT_EQ(plain, 1);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-section-first"));
}

// A running instance of a version that knows only Activate.
class ActivateOnly : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
 public:
  int activations = 0;
 public slots:
  void Activate(const QVariantMap&) { ++activations; }
};

TEST_F(PrivateBus, AnOwnerThatKnowsNoSectionIsStillBroughtForwardAndTheSectionIsSaidNotPassed) {
  const QString path = QStringLiteral("/tmp/kivo-old-owner/telemetry.sqlite");
  QDBusConnection bus = connect(QStringLiteral("kivo-old-owner"));
  ASSERT_TRUE(bus.isConnected());
  ActivateOnly owner;
  ASSERT_TRUE(bus.registerObject(SingleInstance::kObjectPath, &owner, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(SingleInstance::serviceName(path)));

  const auto [outcome, passed] = launchOnThread(path, QStringLiteral("processes"));
  EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
  EXPECT_FALSE(passed);
  EXPECT_EQ(owner.activations, 1);
  EXPECT_EQ(CommandLine::notPassedOn({QStringLiteral("KIVODataDir"), QStringLiteral("KIVOSection")}, passed),
            "Not passed on to the running KIVO Monitor, as they apply only when it starts: -KIVOSection.");
  bus.unregisterService(SingleInstance::serviceName(path));
  bus.unregisterObject(SingleInstance::kObjectPath);
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-old-owner"));
}

TEST_F(PrivateBus, TheRunningWindowOpensTheSectionASecondLaunchAsksFor) {
  QTemporaryDir dir;
  Application running(*qApp, launch(dir.path()));
  ASSERT_FALSE(running.handedOver());
  running.shell()->showMainWindow();
  ASSERT_EQ(running.shell()->mainWindow()->root()->section(), AppSection::overview);

  const QString database = MonitorModel::databasePath(MemoryPreferences({{"KIVODataDir", dir.path()}}));
  const auto [outcome, passed] = launchOnThread(database, QStringLiteral("processes"));
  EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
  EXPECT_TRUE(passed);
  ASSERT_TRUE(running.shell()->mainWindow());
  EXPECT_TRUE(running.shell()->mainWindow()->isVisible());
  EXPECT_EQ(running.shell()->mainWindow()->root()->section(), AppSection::processes);

  // A word that names no section brings the window forward and changes nothing.
  launchOnThread(database, QStringLiteral("nowhere"));
  EXPECT_EQ(running.shell()->mainWindow()->root()->section(), AppSection::processes);
  running.model()->shutdown();
}

// Counts every event the application delivers while it is installed.
class EventCount : public QObject {
 public:
  int delivered = 0;
  bool eventFilter(QObject*, QEvent*) override {
    ++delivered;
    return false;
  }
};

// The bus delivers each call on its own; a flood of them must cost neither a queue of events
// nor window work per call.
TEST(SingleInstance, AFloodOfRequestsIsOneActivationOnTheLatestSectionAsked) {
  struct Case {
    const char* name;
    std::function<QString(int)> section;  // of request i; empty: a plain activation
    QString asked;                        // the section of the one activation; empty: plain
  };
  const int kRequests = 10'000;
  const Case cases[] = {
      {"sections in turn, the last one wins",
       [](int i) { return i % 2 ? QStringLiteral("memory") : QStringLiteral("processes"); },
       QStringLiteral("memory")},
      {"plain activations after a section keep it",
       [](int i) { return i == 0 ? QStringLiteral("disk") : QString(); }, QStringLiteral("disk")},
      {"plain activations only", [](int) { return QString(); }, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SingleInstance instance(QDBusConnection(QStringLiteral("kivo-no-bus")),
                            QStringLiteral("/tmp/kivo-flood/t.sqlite"));
    QStringList activations;
    QString token;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&](const QVariantMap& data) {
      activations << QString();
      token = data.value(QStringLiteral("activation-token")).toString();
    });
    QObject::connect(&instance, &SingleInstance::sectionRequested,
                     [&](const QString& section, const QVariantMap& data) {
                       activations << section;
                       token = data.value(QStringLiteral("activation-token")).toString();
                     });
    for (int i = 0; i < kRequests; ++i)
      instance.request(c.section(i), {{QStringLiteral("activation-token"), QString::number(i)}});
    EXPECT_TRUE(activations.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, QStringList{c.asked});
    EXPECT_EQ(token, QString::number(kRequests - 1));
    // What the flood left queued is a handful of events at most, not one per request.
    EventCount left;
    qApp->installEventFilter(&left);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&left);
    EXPECT_LT(left.delivered, 10);
    EXPECT_EQ(activations.size(), 1);
  }
}

TEST(Application, AFloodOfActivationsShowsTheLastSectionAskedOnce) {
  QTemporaryDir dir;
  Application running(*qApp, launch(dir.path()));
  ASSERT_FALSE(running.handedOver());
  running.shell()->showMainWindow();
  int activations = 0;
  QObject::connect(running.instance(), &SingleInstance::sectionRequested, [&activations] { ++activations; });
  const auto all = AppSections::allCases();
  const int kRequests = 10'000;
  for (int i = 0; i < kRequests; ++i)
    running.instance()->request(AppSections::rawValue(all[static_cast<std::size_t>(i) % all.size()]), {});
  QCoreApplication::processEvents();
  EXPECT_EQ(activations, 1);
  ASSERT_TRUE(running.shell()->mainWindow());
  EXPECT_TRUE(running.shell()->mainWindow()->isVisible());
  EXPECT_EQ(running.shell()->mainWindow()->root()->section(), all[(kRequests - 1) % all.size()]);
  running.model()->shutdown();
}

// The owner's windows are on another desktop served by the same bus: it is not brought forward,
// and the launch learns where it runs.
TEST_F(PrivateBus, AnOwnerOnAnotherDisplayIsNotBroughtForwardAndSaysWhereItRuns) {
  const QString path = QStringLiteral("/tmp/kivo-display-test/telemetry.sqlite");
  QDBusConnection firstBus = connect(QStringLiteral("kivo-display-first"));
  ASSERT_TRUE(firstBus.isConnected());
  {
    SingleInstance first(firstBus, path);
    first.setPlace(SingleInstance::placeOf(QStringLiteral("xcb"), QStringLiteral(":72"), {}, {}));
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&activations] { ++activations; });
    QObject::connect(&first, &SingleInstance::sectionRequested, [&activations] { ++activations; });

    for (const QString& section : {QString(), QStringLiteral("processes")}) {
      SCOPED_TRACE(section.toStdString());
      std::optional<std::pair<SingleInstance::Outcome, QString>> result;
      std::thread launch([&] {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-display-second"));
        SingleInstance second(bus, path);
        second.setPlace(SingleInstance::placeOf(QStringLiteral("xcb"), QStringLiteral(":73"), {}, {}));
        const auto outcome = second.claim(section);
        result = {outcome, second.ownerPlace()};
      });
      while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QCoreApplication::processEvents();  // the owner takes the request on the next turn
      launch.join();
      QDBusConnection::disconnectFromBus(QStringLiteral("kivo-display-second"));
      EXPECT_EQ(result->first, SingleInstance::Outcome::elsewhere);
      EXPECT_EQ(result->second, "on display :72");
      QCoreApplication::processEvents();
      EXPECT_EQ(activations, 0);
    }
    // From the owner's display it comes forward as ever.
    const auto [outcome, passed] = launchOnThread(path, QStringLiteral("processes"));
    EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 1);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-display-first"));
}

TEST(HandOver, TheLaunchSaysOnlyWhatItSawHappen) {
  EXPECT_EQ(CommandLine::handOverNote(false, QStringLiteral("Processes")),
            "KIVO Monitor is already running; brought its window forward.");
  EXPECT_EQ(CommandLine::handOverNote(true, QStringLiteral("Processes")),
            "KIVO Monitor is already running; opened Processes in its window.");
  EXPECT_EQ(CommandLine::handOverNote(true, QString()),
            "KIVO Monitor is already running; its window is open.");
  EXPECT_EQ(CommandLine::elsewhereNote(QStringLiteral("on display :72"), QStringLiteral("on display :73")),
            "KIVO Monitor is already running on display :72; its window cannot be shown on display :73.");
}

TEST(HandOver, TheLaunchSaysWhichOfItsOptionsDidNotReachTheRunningInstance) {
  struct Case {
    QStringList keys;
    bool sectionPassed;
    const char* said;
  };
  const Case cases[] = {
      {{}, false, ""},
      {{"KIVODataDir"}, false, ""},
      {{"KIVODataDir", "KIVOSection"}, true, ""},
      {{"KIVOSection"}, false, "-KIVOSection"},
      {{"showMenuBar", "KIVOUITest", "KIVOSection", "KIVODataDir"}, true, "-KIVOUITest, -showMenuBar"},
  };
  for (const Case& c : cases) {
    const QString said = CommandLine::notPassedOn(c.keys, c.sectionPassed);
    if (!*c.said) {
      EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    } else {
      EXPECT_EQ(said, QStringLiteral("Not passed on to the running KIVO Monitor, as they apply only when it "
                                     "starts: %1.")
                          .arg(QString::fromUtf8(c.said)));
    }
  }
}

}  // namespace
}  // namespace kivo

#include "ApplicationTest.moc"
