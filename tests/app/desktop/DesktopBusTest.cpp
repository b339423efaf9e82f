/*
 * Drives the desktop classes against services owned on a private session bus. The system observer
 * turns logind sleep signals and power-profile property changes into discontinuity and
 * stale-reading signals. The notifier is checked for its status, the arguments and replacement ids
 * of its Notify calls, and its icon handling, and the path monitor for NetworkManager's metered
 * flag. Each PrivateBus test opens its own client connection and a FakeBus connection under
 * numbered names, owns the well-known names it needs, and waits with waitUntil because every
 * answer arrives asynchronously. The last tests give the same classes a connection that never
 * connected, or the default buses, and expect them to report unavailability instead of waiting.
 */
#include "desktop/DesktopNotifier.h"
#include "desktop/DesktopSystemObserver.h"
#include "desktop/MountObserver.h"
#include "desktop/NetworkManagerMetered.h"
#include "desktop/NetworkPathMonitor.h"
#include "desktop/PowerProfileObserver.h"
#include "desktop/SleepWakeObserver.h"

#include "FakeServices.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kivo {
namespace {

using test::runEventsFor;
using test::waitUntil;

// Whether every call the notifier made on the bus has had its answer handled: each waits in a
// watcher of its own, deleted once handled.
bool answered(const QObject& notifier) {
  // Handled watchers are only scheduled for deletion, so pending deferred deletions are run first;
  // without this a finished call would still look outstanding.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // findChildren searches recursively by default, so a watcher parented anywhere below the
  // notifier still counts as unanswered.
  return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty();
}

// Tests named PrivateBus* need the private bus the ctest wrapper starts (dbus-run-session).
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Anything but exactly "1" skips the test before any connection is made, which leaves
    // clientName empty for TearDown.
    if (qEnvironmentVariable("KIVO_PRIVATE_BUS") != QLatin1String("1"))
      GTEST_SKIP() << "runs under dbus-run-session";
    // The static counter gives every test fresh connection names, because connectToBus with a name
    // already in use returns that existing connection instead of opening a new one.
    static int count = 0;
    clientName = QStringLiteral("kivo-client-%1").arg(++count);
    client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName);
    ASSERT_TRUE(client.isConnected());
    // The service side takes the same number in its own name, so the client and service
    // connections of one test never share a name.
    fakes = std::make_unique<test::FakeBus>(QStringLiteral("kivo-fakes-%1").arg(count));
    ASSERT_TRUE(fakes->bus().isConnected());
  }
  void TearDown() override {
    fakes.reset();
    // The check matters after a skip: no named connection was opened then, so there is nothing to
    // disconnect.
    if (!clientName.isEmpty()) QDBusConnection::disconnectFromBus(clientName);
  }

  QString clientName;
  // Starts as the connection of an empty name, which is not connected, until SetUp assigns the
  // real client.
  QDBusConnection client{QString()};
  std::unique_ptr<test::FakeBus> fakes;
};

TEST_F(PrivateBus, LogindSleepAndWakeBecomeDiscontinuities) {
  // The name must be owned before the observer is built, or sleepWake would not report itself
  // available.
  ASSERT_TRUE(fakes->own("org.freedesktop.login1"));
  DesktopSystemObserver observer(client, QStringLiteral("/proc/self/mountinfo"));
  EXPECT_TRUE(observer.sleepWake().isAvailable());
  QStringList codes;
  QObject::connect(&observer, &SystemObserver::discontinuity, [&](const QString& code) { codes << code; });

  const QString path = "/org/freedesktop/login1", interface = "org.freedesktop.login1.Manager";
  // true means the system is about to sleep and false that it woke; the codes must come back in
  // that same order.
  fakes->signal(path, interface, "PrepareForSleep", {true});
  fakes->signal(path, interface, "PrepareForSleep", {false});
  ASSERT_TRUE(waitUntil([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes, (QStringList{"system.sleep", "system.wake"}));

  // The same signal from anyone but logind's owner is ignored.
  test::FakeBus impostor("kivo-impostor");
  // The impostor's signal goes out first and the owner's second. Waiting for the third code and
  // then running events for another 100 ms gives the impostor's signal time to land, so a count
  // still at 3 shows it was dropped.
  impostor.signal(path, interface, "PrepareForSleep", {true});
  fakes->signal(path, interface, "PrepareForSleep", {true});
  ASSERT_TRUE(waitUntil([&] { return codes.size() == 3; }));
  runEventsFor(100);
  EXPECT_EQ(codes.size(), 3);
}

TEST_F(PrivateBus, PowerProfileChangesUnderEitherNameMakeSlowReadingsStaleOnce) {
  // Both names are owned by one connection, which is how a single daemon answering under both is
  // modelled.
  ASSERT_TRUE(fakes->own("net.hadess.PowerProfiles"));
  ASSERT_TRUE(fakes->own("org.freedesktop.UPower.PowerProfiles"));
  DesktopSystemObserver observer(client, QStringLiteral("/proc/self/mountinfo"));
  EXPECT_TRUE(observer.powerProfile().isAvailable());
  int stale = 0;
  QObject::connect(&observer, &SystemObserver::slowReadingsStale, [&] { ++stale; });

  // One daemon answering to both names reports the change under each.
  const QVariantMap saver{{"ActiveProfile", "power-saver"}};
  fakes->propertiesChanged("/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", saver);
  fakes->propertiesChanged("/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles",
                           saver);
  // Two reports of the same profile must give one stale signal; the extra 100 ms shows the second
  // was merged, not merely late.
  ASSERT_TRUE(waitUntil([&] { return stale == 1; }));
  runEventsFor(100);
  EXPECT_EQ(stale, 1);

  // Another property does not touch the readings; a new profile does.
  fakes->propertiesChanged("/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles",
                           {{"PerformanceDegraded", ""}});
  // PerformanceDegraded is sent first and must add nothing, so reaching exactly 2 after the
  // settling pause can come only from the ActiveProfile change.
  fakes->propertiesChanged("/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles",
                           {{"ActiveProfile", "balanced"}});
  ASSERT_TRUE(waitUntil([&] { return stale == 2; }));
  runEventsFor(100);
  EXPECT_EQ(stale, 2);
}

TEST_F(PrivateBus, NotificationsAreAuthorizedWhileTheServerIsThereAndReplacePerRule) {
  DesktopNotifier notifier(client, "KIVO Monitor", "kivo-monitor");
  int refreshes = 0;
  QObject::connect(&notifier, &Notifier::statusRefreshed, [&] { ++refreshes; });
  notifier.refreshStatus();
  // The bus is asked without waiting for it: the answer comes with statusRefreshed.
  EXPECT_EQ(refreshes, 0);
  // Until the first answer is handled the status stays notDetermined.
  EXPECT_EQ(notifier.status(), NotificationStatus::notDetermined);
  ASSERT_TRUE(waitUntil([&] { return refreshes == 1; }));
  // With nobody owning the notification name, the refresh ends in denied.
  EXPECT_EQ(notifier.status(), NotificationStatus::denied);  // no server yet

  ASSERT_TRUE(fakes->own("org.freedesktop.Notifications"));
  auto* server = fakes->serve<test::FakeNotificationServer>("/org/freedesktop/Notifications");
  std::vector<NotificationStatus> changes;
  // Connected only after the first refresh, so this records just the move from denied to
  // authorized.
  QObject::connect(&notifier, &Notifier::statusChanged, [&](NotificationStatus s) { changes.push_back(s); });
  notifier.refreshStatus();
  ASSERT_TRUE(waitUntil([&] { return refreshes == 2; }));
  EXPECT_EQ(notifier.status(), NotificationStatus::authorized);
  EXPECT_TRUE(notificationsAllowed(notifier.status()));
  EXPECT_EQ(changes, std::vector<NotificationStatus>{NotificationStatus::authorized});
  // The capability query made after authorization is let finish here, so its reply is not taken
  // for one of the Notify replies below.
  ASSERT_TRUE(waitUntil([&] { return answered(notifier); }));  // the capabilities

  const QUuid cpu = QUuid::createUuid(), disk = QUuid::createUuid();
  // The final false gives urgency 1 and the suppress-sound hint; true, as in the disk post, gives
  // urgency 2 and no suppress-sound. The body's <, > and & must arrive as entities.
  notifier.post(cpu, "Total CPU is high", "Now 93 %. <b>Condition</b> & more", false);
  ASSERT_TRUE(waitUntil([&] { return server->calls().size() == 1; }));
  // The server's id must be known before the same rule posts again. The server counts up from 40,
  // so this first new notification gets 41, which the second cpu post then replaces.
  ASSERT_TRUE(waitUntil([&] { return answered(notifier); }));  // the reply with the server's id
  notifier.post(cpu, "Total CPU is high", "Now 95 %.", false);
  notifier.post(disk, "Free disk space is low", "Now 1 GB.", true);
  ASSERT_TRUE(waitUntil([&] { return server->calls().size() == 3; }));

  const auto calls = server->calls();
  EXPECT_EQ(calls[0].appName, "KIVO Monitor");
  // 0 asks the server for a new notification instead of replacing one.
  EXPECT_EQ(calls[0].replacesId, 0u);
  EXPECT_EQ(calls[0].summary, "Total CPU is high");
  EXPECT_EQ(calls[0].body, "Now 93 %. &lt;b&gt;Condition&lt;/b&gt; &amp; more");
  EXPECT_EQ(calls[0].hints.value("urgency").toInt(), 1);
  EXPECT_TRUE(calls[0].hints.value("suppress-sound").toBool());
  EXPECT_EQ(calls[0].hints.value("desktop-entry").toString(), "kivo-monitor");
  EXPECT_EQ(calls[0].timeout, -1);
  // The same rule replaces its notification; another rule gets its own.
  EXPECT_EQ(calls[1].replacesId, 41u);
  // disk is a different rule id from cpu, so it gets a fresh notification rather than replacing
  // 41.
  EXPECT_EQ(calls[2].replacesId, 0u);
  EXPECT_EQ(calls[2].hints.value("urgency").toInt(), 2);
  EXPECT_FALSE(calls[2].hints.contains("suppress-sound"));
}

// Every notification names the application's icon when the theme has it installed, and carries
// the drawn icon as the image-data hint when it does not, so the server never looks for a name
// it cannot find.
TEST_F(PrivateBus, NotificationsCarryTheInstalledIconOrItsImage) {
  ASSERT_TRUE(fakes->own("org.freedesktop.Notifications"));
  auto* server = fakes->serve<test::FakeNotificationServer>("/org/freedesktop/Notifications");
  // A transparent 64 by 48 image with one painted pixel at (3, 2) lets the image-data bytes be
  // checked at a known offset.
  QImage drawn(64, 48, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  drawn.setPixelColor(3, 2, QColor(200, 100, 50, 255));
  const struct {
    const char* what;
    bool installed;
    const char* appIcon;
    bool image;
  } cases[] = {
      {"installed", true, "io.kivo.Monitor", false},
      {"not installed", false, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopNotifier notifier(client, "KIVO Monitor", "io.kivo.Monitor");
    // When installed is true the name travels as app_icon with no image; when false app_icon is
    // empty and the drawn image travels as image-data.
    notifier.setIcon("io.kivo.Monitor", c.installed, drawn);
    const std::size_t before = server->calls().size();
    notifier.post(QUuid::createUuid(), "Total CPU is high", "Now 95 %.", false);
    ASSERT_TRUE(waitUntil([&] { return server->calls().size() == before + 1; }));
    const test::NotifyCall call = server->calls().back();
    EXPECT_EQ(call.appIcon, QString::fromUtf8(c.appIcon));
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "io.kivo.Monitor");
    EXPECT_EQ(call.hints.contains("image-data"), c.image);
    ASSERT_EQ(call.image.has_value(), c.image);
    if (c.image) {
      const test::NotifyImage& image = *call.image;
      EXPECT_EQ(image.width, 64);
      EXPECT_EQ(image.height, 48);
      // Four bytes per pixel and no row padding: 64 * 4 = 256 bytes per row, and 256 * 48 = 12288
      // bytes in all.
      EXPECT_EQ(image.rowStride, 64 * 4);
      EXPECT_TRUE(image.hasAlpha);
      EXPECT_EQ(image.bitsPerSample, 8);
      EXPECT_EQ(image.channels, 4);
      ASSERT_EQ(image.data.size(), 64 * 4 * 48);
      // Bytes in R, G, B, A order: the painted pixel, and a transparent one.
      const auto at = [&](int x, int y) { return image.data.mid(y * image.rowStride + x * 4, 4); };
      EXPECT_EQ(at(3, 2), QByteArray("\xC8\x64\x32\xFF", 4));
      // The fourth byte is alpha; the fill left (0, 0) fully transparent, so it is zero.
      EXPECT_EQ(at(0, 0).at(3), '\0');
    }
    // Each notifier's replies are handled before it goes out of scope at the end of the iteration.
    ASSERT_TRUE(waitUntil([&] { return answered(notifier); }));
  }
}

// An icon given to be found when needed is looked up and drawn at the first notification, once,
// and travels the same way as one given at once.
TEST_F(PrivateBus, AnIconFoundWhenNeededIsDrawnOnceAtTheFirstNotification) {
  ASSERT_TRUE(fakes->own("org.freedesktop.Notifications"));
  auto* server = fakes->serve<test::FakeNotificationServer>("/org/freedesktop/Notifications");
  int draws = 0;
  DesktopNotifier notifier(client, "KIVO Monitor", "io.kivo.Monitor");
  // No theme has this name, so every post must carry the image the lambda draws; draws counts how
  // often it is called.
  notifier.setIconWhenNeeded("io.kivo.NotInstalledAnywhere", [&draws] {
    ++draws;
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    return drawn;
  });
  // Setting the icon draws nothing; the lookup and drawing wait for a post.
  EXPECT_EQ(draws, 0);
  for (int i = 0; i < 2; ++i) {
    const std::size_t before = server->calls().size();
    notifier.post(QUuid::createUuid(), "Total CPU is high", "Now 95 %.", false);
    ASSERT_TRUE(waitUntil([&] { return server->calls().size() == before + 1; }));
    const test::NotifyCall call = server->calls().back();
    EXPECT_EQ(call.appIcon, QString());
    ASSERT_TRUE(call.image.has_value());
    EXPECT_EQ(call.image->width, 16);
  }
  // Two posts and one draw: the first image is kept and reused.
  EXPECT_EQ(draws, 1);
  ASSERT_TRUE(waitUntil([&] { return answered(notifier); }));
}

// The icon counts as installed when the icon theme (or hicolor) has a file of that name.
TEST(DesktopNotifierIcon, TheIconIsInstalledWhenTheThemeHasIt) {
  QTemporaryDir icons;
  ASSERT_TRUE(icons.isValid());
  // Builds a minimal hicolor theme: an index declaring one 48x48/apps folder and a single png in
  // it.
  QDir(icons.path()).mkpath("hicolor/48x48/apps");
  QFile index(icons.path() + "/hicolor/index.theme");
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
  index.close();
  QImage(48, 48, QImage::Format_ARGB32).save(icons.path() + "/hicolor/48x48/apps/io.kivo.Monitor.png");
  const QStringList savedPaths = QIcon::themeSearchPaths();
  const QString savedTheme = QIcon::themeName();
  // The theme paths and name are global to the process, so they are saved above and restored at
  // the end.
  QIcon::setThemeSearchPaths({icons.path()});
  QIcon::setThemeName("hicolor");
  EXPECT_TRUE(DesktopNotifier::themeHas("io.kivo.Monitor"));
  EXPECT_FALSE(DesktopNotifier::themeHas("io.kivo.Elsewhere"));
  // An empty name never counts as installed.
  EXPECT_FALSE(DesktopNotifier::themeHas(QString()));
  QIcon::setThemeSearchPaths(savedPaths);
  QIcon::setThemeName(savedTheme);
}

TEST_F(PrivateBus, TheMeteredFlagOfNetworkManagerMakesThePathExpensive) {
  ASSERT_TRUE(fakes->own("org.freedesktop.NetworkManager"));
  auto* manager = fakes->serve<test::FakeNetworkManager>("/org/freedesktop/NetworkManager");
  // The value is set before the monitor exists, so its first query already reads it.
  manager->setMetered(1);  // yes

  NetworkPathMonitor monitor(client);
  std::vector<NetworkPath> reported, changed;
  QObject::connect(&monitor, &NetworkPathMonitor::pathReported,
                   [&](const NetworkPath& p) { reported.push_back(p); });
  QObject::connect(&monitor, &NetworkPathMonitor::pathChanged,
                   [&](const NetworkPath& p) { changed.push_back(p); });
  // An empty rtnetlink state, so the path reported is the offline one.
  monitor.apply(RtnetlinkState{});
  // The baseline waits for NetworkManager's answer, so it is not mistaken for a change.
  ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }));
  EXPECT_TRUE(reported.front().expensive);
  // Because the baseline waited for the metered answer, no pathChanged fires for it.
  EXPECT_TRUE(changed.empty());

  fakes->propertiesChanged("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                           {{"Metered", QVariant::fromValue(2u)}});  // no
  ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
  EXPECT_FALSE(changed.front().expensive);
  EXPECT_EQ(changed.front().key(), "offline||false|false");
}

// The socket path does not exist, so the connection never connects; its name still has to be
// released at the end.
TEST(DesktopWithoutBus, EveryServiceIsUnavailableAndNothingBreaks) {
  QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kivo-bus"),
                                                       QStringLiteral("kivo-none"));
  ASSERT_FALSE(none.isConnected());
  {
    DesktopSystemObserver observer(none, QStringLiteral("/nonexistent/mountinfo"));
    EXPECT_FALSE(observer.sleepWake().isAvailable());
    EXPECT_FALSE(observer.powerProfile().isAvailable());
    EXPECT_FALSE(observer.mounts().isAvailable());

    DesktopNotifier notifier(none, "KIVO Monitor", "kivo-monitor");
    EXPECT_EQ(notifier.status(), NotificationStatus::notDetermined);
    bool refreshed = false;
    QObject::connect(&notifier, &Notifier::statusRefreshed, [&] { refreshed = true; });
    notifier.refreshStatus();
    // Without a bus the refresh finishes within the call, unlike the connected case where
    // statusRefreshed comes later.
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(notifier.status(), NotificationStatus::denied);
    EXPECT_FALSE(notificationsAllowed(notifier.status()));
    // Posting without a bus is expected to return without effect; nothing is checked after it.
    notifier.post(QUuid::createUuid(), "title", "body", true);

    NetworkManagerMetered metered(none);
    // Ready at once, since there is no answer to wait for.
    EXPECT_TRUE(metered.isReady());
    EXPECT_FALSE(metered.isAvailable());
    EXPECT_FALSE(metered.expensive());

    NetworkPathMonitor monitor(none);
    int reports = 0;
    QObject::connect(&monitor, &NetworkPathMonitor::pathReported, [&] { ++reports; });
    monitor.apply(RtnetlinkState{});
    // The report is emitted within apply itself.
    EXPECT_EQ(reports, 1);  // no waiting for a NetworkManager that cannot answer
    // Lets any queued events run while the objects are still alive.
    runEventsFor(50);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-none"));
}

TEST(DesktopWithoutBus, TheDefaultBusesMayBeMissing) {
  // Whatever this machine has (CI has no system bus), constructing and refreshing is safe.
  DesktopSystemObserver observer;
  DesktopNotifier notifier;
  bool refreshed = false;
  QObject::connect(&notifier, &Notifier::statusRefreshed, [&] { refreshed = true; });
  notifier.refreshStatus();
  // Allows a longer wait, since a real session bus may be slow to answer.
  ASSERT_TRUE(waitUntil([&] { return refreshed; }, 10000));
  // Either answer, authorized or denied, moves the status out of notDetermined.
  EXPECT_NE(notifier.status(), NotificationStatus::notDetermined);
  runEventsFor(50);
}

}  // namespace
}  // namespace kivo
