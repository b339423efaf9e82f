// The tray item against a fake StatusNotifier watcher on a private bus: registration whenever a
// watcher comes, the toolkit left alone while no tray is there, and the item as a host sees it.

#include "FakeBus.h"
#include "ModelTestSupport.h"
#include "WaitUntil.h"

#include "desktop/DBusMenu.h"
#include "desktop/StatusNotifierItem.h"
#include "desktop/TrayHost.h"
#include "features/settings/MenuBarPane.h"
#include "features/tray/MenuBarPanel.h"
#include "features/tray/MenuBarTray.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QMenu>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {

// The well-known name that every fake watcher claims, and that ownerGone asks the bus daemon
// about.
const QString kWatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// A minimal watcher: owns the name, says a host is there and keeps what registers.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

 public:
  // Answers true unconditionally, so every watcher these tests start also reports a host as
  // present.
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  // Copies the list under the same mutex the registration slot takes, so a poll sees the list
  // either before or after a registration, never partway through an append.
  QStringList items() const {
    QMutexLocker lock(&mutex_);
    return items_;
  }

 public slots:
  // Appends on every call, duplicates included, so a second registration of the same service shows
  // up as a second entry.
  void RegisterStatusNotifierItem(const QString& service) {
    QMutexLocker lock(&mutex_);
    items_ << service;
  }
  void RegisterStatusNotifierHost(const QString&) {}

 private:
  // Mutable so the const reader can lock it.
  mutable QMutex mutex_;
  QStringList items_;
};

namespace {

using test::waitUntil;

// One watcher process: its own connection, gone with it.
struct Watcher {
  // Each number gives the fake bus a distinct connection name. The object is served at its path
  // before the well-known name is claimed, so a client that reacts to the name appearing finds the
  // interface already in place.
  explicit Watcher(int n) : bus(std::make_unique<test::FakeBus>(QStringLiteral("kivo-watcher-%1").arg(n))) {
    watcher = bus->serve<FakeWatcher>(QStringLiteral("/StatusNotifierWatcher"));
    EXPECT_TRUE(bus->own(kWatcherName));
  }
  // Owning the connection means that destroying a Watcher drops the name, which is how the tests
  // make a watcher leave or restart.
  std::unique_ptr<test::FakeBus> bus;
  // Pointer returned by serve; the tests read it only while this Watcher exists.
  FakeWatcher* watcher = nullptr;
};

class PrivateBusTrayBase {
 protected:
  // Runs the tests only when the environment marks the session bus as private, so they never
  // register on a desktop's real bus.
  static bool onPrivateBus() { return qEnvironmentVariable("KIVO_PRIVATE_BUS") == QLatin1String("1"); }
  static QDBusConnection client() {
    // Qt returns the already open connection when one with this name exists, so each call in the
    // process gets the same client.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-tray-client"));
  }
  static bool ownerGone(const QDBusConnection& bus) {
    // Asks the bus daemon, not the watcher, whether the name still has an owner, and returns what
    // waitUntil reports once that turns false.
    return waitUntil([&] { return !bus.interface()->isServiceRegistered(kWatcherName).value(); });
  }
};

// before: the watcher exists before the tray; after: it appears only afterwards; restarted: it
// leaves and a new one comes; gone: it leaves for good.
enum class Arrival { before, after, restarted, gone };

struct Case {
  Arrival arrival;
  bool x11;
};

// Builds names such as WatcherRestartedOnX11. The array order must match Arrival's enumerators,
// because the enum value indexes it.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const names[] = {"WatcherBefore", "WatcherAfter", "WatcherRestarted", "WatcherGone"};
  return std::string(names[static_cast<int>(info.param.arrival)]) + (info.param.x11 ? "OnX11" : "NotX11");
}

class PrivateBusTray : public ::testing::TestWithParam<Case>, protected PrivateBusTrayBase {
 protected:
  void SetUp() override {
    // Skips rather than fails, so an ordinary run without a private bus reports these tests as
    // skipped.
    if (!onPrivateBus()) GTEST_SKIP() << "runs under dbus-run-session";
  }
};

// Whenever a watcher appears the item registers with it, before or after the monitor and after
// a restart; the pane's note follows; and the toolkit is never asked, as there is no XEmbed tray.
TEST_P(PrivateBusTray, TheItemRegistersWithEveryWatcherAndTheToolkitIsNotAsked) {
  const Case c = GetParam();
  test::ModelRig rig;
  QDBusConnection bus = client();
  ASSERT_TRUE(bus.isConnected());
  int toolkitAsked = 0;
  int xembedAsked = 0;
  TrayHost::Check xembed;
  // Only the X11 cases supply an XEmbed check, and it always answers no tray. The other cases
  // leave the check empty, and their counter must stay at zero.
  if (c.x11)
    xembed = [&] {
      ++xembedAsked;
      return false;
    };

  std::unique_ptr<Watcher> watcher;
  // Every case except after starts the first watcher before the tray is built.
  if (c.arrival != Arrival::after) watcher = std::make_unique<Watcher>(1);
  // The toolkit probe would answer yes if it were called, so the final zero count shows that it
  // was never consulted.
  MenuBarTray tray(*rig.model, *rig.settings, {},
                   new TrayHost(bus, xembed,
                                [&] {
                                  ++toolkitAsked;
                                  return true;
                                }),
                   nullptr);
  // The pane reads the tray's host to decide whether it shows its no-tray note and what its "Tray
  // found" text says.
  MenuBarPane pane(*rig.settings, &tray.host());

  // A new watcher starts with an empty list, so a pass means this item registered afresh with this
  // particular watcher.
  auto registeredWith = [&](const Watcher& w) {
    return waitUntil([&] {
      return tray.statusNotifierItem() &&
             w.watcher->items().contains(tray.statusNotifierItem()->serviceName());
    });
  };
  auto expectShown = [&] {
    EXPECT_TRUE(tray.isShown());
    EXPECT_FALSE(pane.showsNoTrayNote());
    EXPECT_EQ(pane.trayFound(), QStringLiteral("Tray found: a StatusNotifier host."));
    EXPECT_FALSE(tray.trayIcon());
  };
  auto expectHidden = [&] {
    EXPECT_FALSE(tray.isShown());
    EXPECT_TRUE(pane.showsNoTrayNote());
    EXPECT_EQ(pane.trayFound(), QString());
    EXPECT_FALSE(tray.statusNotifierItem());
    EXPECT_FALSE(tray.trayIcon());
  };

  if (watcher) {
    ASSERT_TRUE(registeredWith(*watcher));
    expectShown();
  } else {
    expectHidden();
  }
  switch (c.arrival) {
    case Arrival::before:
      break;
    case Arrival::after:
      watcher = std::make_unique<Watcher>(2);
      ASSERT_TRUE(registeredWith(*watcher));
      expectShown();
      break;
    case Arrival::restarted:
    case Arrival::gone:
      watcher.reset();
      // Waits for the daemon to drop the name first, so the next wait measures the tray's reaction
      // to the owner leaving, not the teardown.
      ASSERT_TRUE(ownerGone(bus));
      ASSERT_TRUE(waitUntil([&] { return !tray.isShown(); }));
      expectHidden();
      // gone stops here with the tray hidden; restarted goes on with a third watcher.
      if (c.arrival == Arrival::gone) break;
      watcher = std::make_unique<Watcher>(3);
      ASSERT_TRUE(registeredWith(*watcher));
      expectShown();
      break;
  }
  EXPECT_EQ(toolkitAsked, 0);
  if (!c.x11) {
    EXPECT_EQ(xembedAsked, 0);
  }
  // Shuts the model down explicitly before the pane, tray and rig are destroyed in reverse order.
  rig.model->shutdown();
}

// Each arrival crossed with both X11 settings, eight cases in all.
INSTANTIATE_TEST_SUITE_P(PrivateBusTable, PrivateBusTray,
                         ::testing::Values(Case{Arrival::before, true}, Case{Arrival::before, false},
                                           Case{Arrival::after, true}, Case{Arrival::after, false},
                                           Case{Arrival::restarted, true}, Case{Arrival::restarted, false},
                                           Case{Arrival::gone, true}, Case{Arrival::gone, false}),
                         caseName);

class PrivateBusTrayItem : public ::testing::Test, protected PrivateBusTrayBase {
 protected:
  void SetUp() override {
    if (!onPrivateBus()) GTEST_SKIP() << "runs under dbus-run-session";
  }
};

// With an XEmbed tray too (panels that host both), the watcher wins; without it the toolkit's
// icon shows, asked only then. Switching the item off and on registers it afresh.
TEST_F(PrivateBusTrayItem, AWatcherIsPreferredToAnXEmbedTrayAndTheSettingRegistersAgain) {
  test::ModelRig rig;
  QDBusConnection bus = client();
  int toolkitAsked = 0;
  // The XEmbed probe reads this variable each time it is called, so changing it and then calling
  // recheck changes what the host finds.
  bool xembed = true;
  MenuBarTray tray(*rig.model, *rig.settings, {},
                   new TrayHost(
                       bus, [&] { return xembed; },
                       [&] {
                         ++toolkitAsked;
                         return true;
                       }),
                   nullptr);
  // With no watcher and an XEmbed tray present, the toolkit icon is shown.
  ASSERT_TRUE(tray.trayIcon());
  EXPECT_GE(toolkitAsked, 1);
  EXPECT_FALSE(tray.statusNotifierItem());

  // Once a watcher appears, the item takes over and the toolkit icon goes, even though the XEmbed
  // probe still reports a tray.
  auto watcher = std::make_unique<Watcher>(4);
  ASSERT_TRUE(waitUntil([&] { return tray.statusNotifierItem() != nullptr; }));
  EXPECT_FALSE(tray.trayIcon());
  ASSERT_TRUE(waitUntil([&] { return watcher->watcher->items().size() == 1; }));

  // Turning the setting off removes the item at once, with no wait. Turning it on registers again,
  // and because the fake keeps duplicates its list grows to two.
  rig.settings->setShowMenuBar(false);
  EXPECT_FALSE(tray.statusNotifierItem());
  rig.settings->setShowMenuBar(true);
  ASSERT_TRUE(waitUntil([&] { return watcher->watcher->items().size() == 2; }));

  // The watcher goes: back to the XEmbed tray. Then that goes too.
  watcher.reset();
  ASSERT_TRUE(waitUntil([&] { return tray.trayIcon() != nullptr; }));
  EXPECT_FALSE(tray.statusNotifierItem());
  xembed = false;
  // recheck makes the host ask its probes again without any bus event. With neither a watcher nor
  // an XEmbed tray, the tray is hidden.
  tray.host().recheck();
  EXPECT_FALSE(tray.isShown());
  rig.model->shutdown();
}

// Calls our own item the way a host does: from another connection, without blocking the loop
// that answers.
QDBusMessage callItem(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
  QDBusConnection host =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kivo-host"));
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  QDBusPendingCallWatcher pending(host.asyncCall(call));
  waitUntil([&] { return pending.isFinished(); });
  return pending.reply();
}

// Reads one item property through Properties.Get. An error or an empty reply yields an invalid
// QVariant, so a missing property fails the comparison instead of crashing.
QVariant property(const QString& service, const QString& name) {
  const QDBusMessage reply =
      callItem(service, StatusNotifierItem::kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
               QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // Get wraps the value in a variant, which is unwrapped once here.
  return reply.arguments().first().value<QDBusVariant>().variant();
}

TEST_F(PrivateBusTrayItem, AHostReadsTheItemOpensThePanelAndUsesTheMenu) {
  test::ModelRig rig;
  QDBusConnection bus = client();
  Watcher watcher(5);
  // There is no XEmbed check and the toolkit probe says no, so the watcher is the only way the
  // tray can show.
  MenuBarTray tray(*rig.model, *rig.settings, {}, new TrayHost(bus, {}, [] { return false; }), nullptr);
  ASSERT_TRUE(tray.statusNotifierItem());
  const QString service = tray.statusNotifierItem()->serviceName();
  ASSERT_TRUE(waitUntil([&] { return watcher.watcher->items() == QStringList{service}; }));

  EXPECT_EQ(property(service, QStringLiteral("Id")).toString(), QStringLiteral("kivo-monitor"));
  EXPECT_EQ(property(service, QStringLiteral("Title")).toString(), QStringLiteral("KIVO Monitor"));
  EXPECT_EQ(property(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
  EXPECT_EQ(property(service, QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
  EXPECT_FALSE(property(service, QStringLiteral("ItemIsMenu")).toBool());
  EXPECT_EQ(property(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
            StatusNotifierItem::kMenuPath);

  // The icon: every size, ARGB in network byte order.
  const auto icons = qdbus_cast<StatusNotifierImages>(property(service, QStringLiteral("IconPixmap")));
  // Six sizes are expected, and index 3 must be the 32-pixel one.
  ASSERT_EQ(icons.size(), 6);
  const StatusNotifierImage& icon = icons.at(3);
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.pixels.size(), 32 * 32 * 4);
  const QImage drawn = MenuBarTray::iconImage(32, false).convertToFormat(QImage::Format_ARGB32);
  const QRgb centre = drawn.pixel(16, 16);
  // Offset of pixel (16,16): (16 × 32 + 16) × 4 = 528 × 4 = 2112 bytes in.
  const auto* bytes = reinterpret_cast<const uchar*>(icon.pixels.constData()) + (16 * 32 + 16) * 4;
  // Network order puts alpha first, then red, green and blue, whatever the machine's endianness.
  EXPECT_EQ(bytes[0], qAlpha(centre));
  EXPECT_EQ(bytes[1], qRed(centre));
  EXPECT_EQ(bytes[2], qGreen(centre));
  EXPECT_EQ(bytes[3], qBlue(centre));

  const auto tip = qdbus_cast<StatusNotifierToolTip>(property(service, QStringLiteral("ToolTip")));
  EXPECT_EQ(tip.title, QStringLiteral("KIVO Monitor"));
  EXPECT_TRUE(tip.text.startsWith(QStringLiteral("CPU"))) << tip.text.toStdString();

  // Activate opens the panel; ContextMenu and SecondaryActivate the menu.
  const QString item = QStringLiteral("org.kde.StatusNotifierItem");
  callItem(service, StatusNotifierItem::kPath, item, QStringLiteral("Activate"), {200, 10});
  ASSERT_TRUE(waitUntil([&] { return tray.panel() && tray.panel()->isVisible(); }));
  // Hidden again so that the menu calls start with the panel closed.
  tray.panel()->hide();
  for (const char* method : {"ContextMenu", "SecondaryActivate"}) {
    callItem(service, StatusNotifierItem::kPath, item, QString::fromLatin1(method), {200, 10});
    EXPECT_TRUE(waitUntil([&] { return tray.menu()->isVisible(); })) << method;
    tray.menu()->hide();
  }

  // The menu as a host draws it: the same entries, and a click on one triggers it.
  const QString menu = QStringLiteral("com.canonical.dbusmenu");
  // Parent 0 is the root, -1 asks for every depth, and an empty list asks for all properties.
  const QDBusMessage layout = callItem(service, StatusNotifierItem::kMenuPath, menu,
                                       QStringLiteral("GetLayout"), {0, -1, QStringList()});
  // A reply carries the revision and the root layout. On an error, the size check fails and prints
  // the message.
  ASSERT_EQ(layout.arguments().size(), 2) << layout.errorMessage().toStdString();
  const auto root = qdbus_cast<DBusMenuLayout>(layout.arguments().at(1));
  QStringList labels;
  // A separator has no label, so its type is used instead; that is how "separator" gets into the
  // list.
  for (const DBusMenuLayout& child : root.children) {
    labels << child.properties.value(QStringLiteral("label"), child.properties.value(QStringLiteral("type")))
                  .toString();
  }
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Open KIVO Monitor"), QStringLiteral("Pause Sampling"),
                                 QStringLiteral("Settings…"), QStringLiteral("separator"),
                                 QStringLiteral("Quit KIVO Monitor")}));
  // One property: its value, or its default when the entry leaves it out; an id or a name the
  // menu does not have is a D-Bus error, never a call left waiting for its timeout.
  const struct {
    int id;
    const char* name;
    QVariant value;  // invalid: an error is expected
  } properties[] = {
      {5, "label", QStringLiteral("Quit KIVO Monitor")},
      {1, "enabled", true},
      {4, "type", QStringLiteral("separator")},
      {99, "label", {}},
      {-1, "label", {}},
      {1, "no-such-property", {}},
  };
  // Ids follow entry order from 1, so 4 is the separator and 5 is Quit. Neither 99 nor -1 names an
  // entry.
  for (const auto& p : properties) {
    SCOPED_TRACE(std::to_string(p.id) + " " + p.name);
    const QDBusMessage reply = callItem(service, StatusNotifierItem::kMenuPath, menu,
                                        QStringLiteral("GetProperty"), {p.id, QString::fromLatin1(p.name)});
    if (!p.value.isValid()) {
      EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
      EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
      continue;
    }
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().first().value<QDBusVariant>().variant(), p.value);
  }
  // The revision of the first layout, compared after the click.
  const uint revision = layout.arguments().at(0).toUInt();
  // Clicks id 2, the Pause Sampling entry, with a zero data variant and a zero timestamp.
  callItem(service, StatusNotifierItem::kMenuPath, menu, QStringLiteral("Event"),
           {2, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
  ASSERT_TRUE(waitUntil([&] { return rig.model->isPaused(); }));
  // The entry's new text is a new layout.
  const QDBusMessage after = callItem(service, StatusNotifierItem::kMenuPath, menu,
                                      QStringLiteral("GetLayout"), {0, -1, QStringList()});
  // The label change must raise the revision, which tells a host to fetch the layout again.
  EXPECT_GT(after.arguments().at(0).toUInt(), revision);
  EXPECT_EQ(qdbus_cast<DBusMenuLayout>(after.arguments().at(1))
                .children.at(1)
                .properties.value(QStringLiteral("label")),
            QStringLiteral("Resume Sampling"));
  rig.model->shutdown();
}

}  // namespace

}  // namespace kivo

#include "TrayBusTest.moc"
