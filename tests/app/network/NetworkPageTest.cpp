/*
 * Drives NetworkPage as a user would: typing into the latency host field, running the latency test
 * against local sockets, closing a page while its test is still running, and checking the
 * interface grid, the privacy mask, the chart's accessible name and the layout at several sizes.
 * The fixture builds a NetworkRig with fixed DNS and Wi-Fi state; feed() then pushes 40 snapshots
 * and a run of path changes into the model. TearDown waits until no LatencyRunner thread is left,
 * so a background probe never outlives its test.
 */
#include "features/network/LatencyRunner.h"
#include "features/network/NetworkPage.h"

#include "NetworkTestSupport.h"
#include "collectors/LatencyProbe.h"
#include "design/ElidedLabel.h"
#include "design/KeyValueRow.h"
#include "design/KeyedGrid.h"
#include "design/LiveChart.h"
#include "design/Readout.h"
#include "design/ToneLabel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace kivo {
namespace {

using test::interface;

// The probe the page would run, aimed at a local port instead of 443.
LatencyRunner* localRunner(quint16 port) {
  // Uses the runner's own attempt count and timeout but a port the test picks, so the test
  // controls whether each connection succeeds or is refused. The pages built with this runner take
  // it over; deleting a page also removes its runner.
  return new LatencyRunner([port](const QString& host) {
    auto result = LatencyProbe::measure(host, port, LatencyRunner::kAttempts, LatencyRunner::kTimeout);
    return result;
  });
}

// Sends one KeyPress carrying each character's text (key code 0), so the line edit handles it as
// user input, as if typed.
void type(QLineEdit* field, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
  }
}

// A TCP socket bound to 127.0.0.1 on a free port; listening only when asked. The kernel
// completes handshakes on a listening socket without anyone accepting.
struct LocalPort {
  // The zeroed address has port 0, so bind lets the kernel pick a free port; getsockname then
  // reads back which one. If bind fails, port stays 0, which the tests check before use.
  explicit LocalPort(bool listening) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // sin_port is in network byte order; ntohs converts it for use as a quint16.
    port = ntohs(address.sin_port);
    if (listening) ::listen(fd, 16);
  }
  // Closing the socket frees the port, so each LocalPort must stay alive as long as its probes
  // run.
  ~LocalPort() { ::close(fd); }
  int fd = -1;
  quint16 port = 0;
};

// Polls the global count of runner threads for up to 30 s; returns false if any thread is still
// running then.
bool waitForThreads() {
  return test::waitUntil([] { return LatencyRunner::activeThreads() == 0; }, 30'000);
}

TEST(LatencyText, FiguresOverTheSuccessfulAttempts) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  // Five samples out of five attempts. The figures are the average (30.0), the minimum (10.0), the
  // maximum (50.04 shown as 50.0 at one decimal) and lost/attempts, here 0/5, which is not a
  // warning.
  const auto all = LatencyText::figures(LatencyResult{"h", 443, {10, 20, 30, 40, 50.04}, 5}, format);
  ASSERT_EQ(all.size(), 4U);
  EXPECT_EQ(all[0].value, QStringLiteral("30.0 ms"));
  EXPECT_EQ(all[1].value, QStringLiteral("10.0 ms"));
  EXPECT_EQ(all[2].value, QStringLiteral("50.0 ms"));
  EXPECT_EQ(all[3].value, QStringLiteral("0/5"));
  EXPECT_FALSE(all[3].warning);
  // With a single sample of 12.34, the average, minimum and maximum all read 12.3 ms, and 4 of 5
  // lost sets the warning flag.
  const auto one = LatencyText::figures(LatencyResult{"h", 443, {12.34}, 5}, format);
  EXPECT_EQ(one[0].value, QStringLiteral("12.3 ms"));
  EXPECT_EQ(one[1].value, one[0].value);
  EXPECT_EQ(one[2].value, one[0].value);
  EXPECT_EQ(one[3].value, QStringLiteral("4/5"));
  EXPECT_TRUE(one[3].warning);
  // With no successful attempt there are no figures at all; only the failure sentence, naming host
  // and port, remains.
  const LatencyResult none{"example.invalid", 443, {}, 5};
  EXPECT_TRUE(LatencyText::figures(none, format).empty());
  EXPECT_EQ(LatencyText::failure(none),
            QStringLiteral("No connection to example.invalid on port 443 succeeded."));
}

TEST(LatencyRunner, TrimsSpacesButNotLineBreaks) {
  // Spaces and tabs are trimmed from both ends, but a line break is kept ("a\n"), and a host that
  // is only spaces trims to an empty string.
  EXPECT_EQ(LatencyRunner::trimmedHost(QStringLiteral("  1.1.1.1\t ")), QStringLiteral("1.1.1.1"));
  EXPECT_EQ(LatencyRunner::trimmedHost(QStringLiteral("   ")), QString());
  EXPECT_EQ(LatencyRunner::trimmedHost(QStringLiteral(" a\n")), QStringLiteral("a\n"));
  // The stub measure is never reached: a blank host fails canRun, run refuses it, and the runner
  // stays idle.
  LatencyRunner runner([](const QString& host) { return LatencyResult{host, 443, {}, 0}; });
  EXPECT_FALSE(runner.canRun(QStringLiteral(" \t ")));
  EXPECT_FALSE(runner.run(QStringLiteral("  ")));
  EXPECT_FALSE(runner.isRunning());
}

class NetworkPageTest : public ::testing::Test {
 protected:
  // Uses documentation addresses (192.0.2.x) and a 5 GHz Wi-Fi link at -58 dBm for every test in
  // this fixture.
  void SetUp() override {
    DNSConfiguration dns;
    dns.primaryInterface = QStringLiteral("eth0");
    dns.router = QStringLiteral("192.0.2.1");
    dns.servers = {QStringLiteral("192.0.2.53")};
    WiFiLink wifi;
    wifi.isPoweredOn = true;
    wifi.rssi = -58;
    wifi.noise = -92;
    wifi.transmitRate = 573.5;
    wifi.channel = 44;
    wifi.band = QStringLiteral("5 GHz");
    wifi.phyMode = QStringLiteral("802.11ax");
    rig = std::make_unique<test::NetworkRig>(dns, wifi);
  }
  // An ASSERT here fails the current test if a latency thread is still running after 30 s.
  void TearDown() override { ASSERT_TRUE(waitForThreads()); }

  void feed() {
    // 40 snapshots 2 s apart. The down rate cycles with period 7, from 400000 to 940000; the up
    // rate cycles with period 5, from 40000 to 100000, so the chart has varied data.
    for (int i = 0; i < 40; ++i) {
      auto snapshot = test::snapshotAt(i * 2.0, {{MetricID::netDown, 400'000.0 + (i % 7) * 90'000.0},
                                                 {MetricID::netUp, 40'000.0 + (i % 5) * 15'000.0}});
      auto eth = interface("eth0", InterfaceKind::ethernet, true, true, {"192.0.2.2"}, {"fd00::2"});
      eth.downRate = 400'000;
      eth.upRate = 40'000;
      eth.totalBytesIn = 1'234'567'890;
      eth.totalBytesOut = 98'765'432;
      // docker0 has its second flag false; the grid treats it as inactive and lists it only when
      // the inactive switch is on.
      snapshot.network =
          NetworkSample{{interface("lo", InterfaceKind::loopback, true, true, {"127.0.0.1"}, {"::1"}), eth,
                         interface("docker0", InterfaceKind::bridge, true, false, {})},
                        400'000.0,
                        40'000.0,
                        QStringLiteral("eth0")};
      rig->model->ingest(rig->withSlowReadings(snapshot));
    }
    // A cable and Wi-Fi; a veth pair comes, the cable is pulled and plugged in again.
    const auto path = [](bool online, QStringList interfaces, std::vector<NetworkLink> links) {
      NetworkPath p;
      p.online = online;
      p.interfaces = std::move(interfaces);
      p.links = std::move(links);
      return p;
    };
    const NetworkLink wifi{QStringLiteral("wlp2s0"), InterfaceKind::wifi, true};
    NetworkLink cable{QStringLiteral("eth0"), InterfaceKind::ethernet, true};
    const NetworkLink veth0{QStringLiteral("kivo0"), InterfaceKind::other, true};
    const NetworkLink veth1{QStringLiteral("kivo1"), InterfaceKind::other, true};
    // Cable and Wi-Fi come up, two veths join, eth0 leaves the interface list with its link marked
    // down, comes back up, and finally the path goes offline. This gives the page's change list a
    // mix of events.
    rig->model->pathChanged(path(true, {"eth0", "wlp2s0"}, {cable, wifi}));
    rig->model->pathChanged(path(true, {"eth0", "wlp2s0", "kivo0", "kivo1"}, {cable, wifi, veth0, veth1}));
    cable.up = false;
    rig->model->pathChanged(path(true, {"wlp2s0", "kivo0", "kivo1"}, {cable, wifi, veth0, veth1}));
    cable.up = true;
    rig->model->pathChanged(path(true, {"eth0", "wlp2s0", "kivo0", "kivo1"}, {cable, wifi, veth0, veth1}));
    rig->model->pathChanged(path(false, {}, {cable, wifi, veth0, veth1}));
  }

  std::unique_ptr<test::NetworkRig> rig;
};

TEST_F(NetworkPageTest, LocalListenerGivesFiguresAndAClosedPortTheFailureLine) {
  const LocalPort listening(true);
  ASSERT_NE(listening.port, 0);
  // An empty setting makes the host field start empty, so the run button must start disabled.
  rig->settings->setLatencyHost(QString());
  auto* page = new NetworkPage(*rig->model, *rig->settings, localRunner(listening.port));
  auto* host = page->findChild<QLineEdit*>(QStringLiteral("network.latencyHost"));
  auto* run = page->findChild<QPushButton*>(QStringLiteral("network.latencyRun"));
  ASSERT_TRUE(host && run);
  EXPECT_FALSE(run->isEnabled());
  // Spaces only still leave the button disabled, because the runner trims the host before checking
  // it.
  type(host, QStringLiteral("   "));
  EXPECT_FALSE(run->isEnabled());
  host->clear();
  type(host, QStringLiteral(" 127.0.0.1 "));
  // Every keystroke is saved as typed; the test runs the trimmed host.
  EXPECT_EQ(rig->settings->latencyHost(), QStringLiteral(" 127.0.0.1 "));
  ASSERT_TRUE(run->isEnabled());
  run->click();
  // While the test runs, the button shows "Testing…" and is disabled, so a second run cannot
  // start.
  EXPECT_EQ(run->text(), QStringLiteral("Testing…"));
  EXPECT_FALSE(run->isEnabled());
  // Waits up to 30 s for the background thread to finish before the result is read.
  ASSERT_TRUE(test::waitUntil([&] { return !page->latency().isRunning(); }, 30'000));
  EXPECT_EQ(run->text(), QStringLiteral("Run Test"));
  EXPECT_TRUE(run->isEnabled());
  ASSERT_TRUE(page->latency().result());
  // The result carries the trimmed host, even though the setting holds the host with its spaces.
  EXPECT_EQ(page->latency().result()->host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(page->latency().result()->samples.size(), 5U);
  auto* figures = page->findChild<QWidget*>(QStringLiteral("network.latencyFigures"));
  EXPECT_FALSE(figures->isHidden());
  // The last readout in the figures panel is the lost/attempts figure; all five handshakes to the
  // listening socket succeed.
  EXPECT_EQ(figures->findChildren<Readout*>().last()->shownValue(), QStringLiteral("0/5"));
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("network.latencyFailure"))->isHidden());
  // The first page (and its runner) is deleted before a page aimed at the closed port is built.
  delete page;

  // Bound but not listening: every handshake is refused at once.
  const LocalPort closed(false);
  const quint16 port = closed.port;
  NetworkPage refused(*rig->model, *rig->settings, localRunner(port));
  refused.findChild<QPushButton*>(QStringLiteral("network.latencyRun"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return !refused.latency().isRunning(); }, 30'000));
  auto* failure = refused.findChild<QWidget*>(QStringLiteral("network.latencyFailure"));
  EXPECT_FALSE(failure->isHidden());
  EXPECT_EQ(failure->findChild<ToneLabel*>()->text(),
            QStringLiteral("No connection to 127.0.0.1 on port %1 succeeded.").arg(port));
  EXPECT_TRUE(refused.findChild<QWidget*>(QStringLiteral("network.latencyFigures"))->isHidden());
}

// Without a runner argument the page probes port 443 with five attempts; the test only requires
// that it finishes within the wait.
TEST_F(NetworkPageTest, TheRealTestToThisComputerEndsWithinItsTimeLimit) {
  rig->settings->setLatencyHost(QStringLiteral("127.0.0.1"));
  NetworkPage page(*rig->model, *rig->settings);
  page.findChild<QPushButton*>(QStringLiteral("network.latencyRun"))->click();
  // Five attempts of at most 3 s, each followed by 150 ms.
  ASSERT_TRUE(test::waitUntil([&] { return !page.latency().isRunning(); }, 30'000));
  // The result is dereferenced without a check: a finished run is expected to leave one.
  const auto& result = *page.latency().result();
  EXPECT_EQ(result.port, 443);
  EXPECT_EQ(result.attempts, 5);
  if (result.samples.empty()) {  // nothing listens on 443 here, the usual case
    EXPECT_EQ(
        page.findChild<QWidget*>(QStringLiteral("network.latencyFailure"))->findChild<ToneLabel*>()->text(),
        QStringLiteral("No connection to 127.0.0.1 on port 443 succeeded."));
  }
}

// The measure function blocks on a condition variable, so the runner's thread is still busy when
// the page and its runner are deleted. Releasing it then lets the thread return a result to a
// runner that no longer exists.
TEST_F(NetworkPageTest, APageClosedDuringATestDropsTheResult) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  int measured = 0;
  // The lambda captures mutex, released, release and measured by reference; waitForThreads below
  // keeps these locals alive until the thread has finished with them.
  auto* runner = new LatencyRunner([&](const QString& host) {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
    ++measured;
    return LatencyResult{host, 443, {1.0}, 5};
  });
  auto* page = new NetworkPage(*rig->model, *rig->settings, runner);
  page->findChild<QPushButton*>(QStringLiteral("network.latencyRun"))->click();
  // The run is still in progress at this point, because the thread is held at the wait.
  ASSERT_TRUE(page->latency().isRunning());
  delete page;  // the runner goes with it, while its thread is still measuring
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(waitForThreads());
  // Delivers any queued result; the test passes only if this neither crashes nor runs a second
  // measure.
  QCoreApplication::processEvents();  // a result posted to the gone runner must not run
  EXPECT_EQ(measured, 1);
}

// The field shows the setting's current value. A change made elsewhere updates the field without
// the field writing it back, but typing does write the field's full text back to the setting.
TEST_F(NetworkPageTest, HostFieldFollowsTheSettingWithoutWritingBack) {
  rig->settings->setLatencyHost(QStringLiteral("1.1.1.1"));
  NetworkPage page(*rig->model, *rig->settings);
  auto* host = page.findChild<QLineEdit*>(QStringLiteral("network.latencyHost"));
  EXPECT_EQ(host->text(), QStringLiteral("1.1.1.1"));
  int writes = 0;
  QObject::connect(rig->settings.get(), &AppSettings::latencyHostChanged, [&] { ++writes; });
  rig->settings->setLatencyHost(QStringLiteral("9.9.9.9"));
  EXPECT_EQ(host->text(), QStringLiteral("9.9.9.9"));
  // The single write counted is the test's own setLatencyHost call.
  EXPECT_EQ(writes, 1);  // the field took the value and wrote nothing
  type(host, QStringLiteral("x"));
  // The typed "x" is added to the text already in the field, and the whole text is saved.
  EXPECT_EQ(rig->settings->latencyHost(), QStringLiteral("9.9.9.9x"));
}

TEST_F(NetworkPageTest, UpdatesInPlaceAndMasksAddresses) {
  NetworkPage page(*rig->model, *rig->settings);
  // The grid is keyed by interface name; ids() lists only the shown rows.
  auto* grid = page.findChild<KeyedGrid*>(QStringLiteral("network.interfaces"));
  EXPECT_TRUE(grid->ids().isEmpty());  // before the first snapshot: only the title row
  feed();
  EXPECT_EQ(grid->ids(), QStringList({"lo", "eth0"}));
  // Column 3 holds the addresses, one per line, IPv4 before IPv6.
  QWidget* ethCell = grid->cells(QStringLiteral("eth0"))[3];
  EXPECT_EQ(static_cast<QLabel*>(ethCell)->text(), QStringLiteral("192.0.2.2\nfd00::2"));
  page.findChild<QCheckBox*>(QStringLiteral("network.showInactive"))->click();
  EXPECT_EQ(grid->ids(), QStringList({"lo", "eth0", "docker0"}));
  // Showing inactive rows adds docker0 in the collector's order and keeps the existing eth0 widget
  // instead of building a new one.
  EXPECT_EQ(grid->cells(QStringLiteral("eth0"))[3], ethCell);  // kept, not rebuilt
  rig->settings->setPrivacyMask(true);
  // Turning on the mask rewrites the same label in place, one "•••" per address line.
  EXPECT_EQ(static_cast<QLabel*>(ethCell)->text(), QStringLiteral("•••\n•••"));
  auto* wifi = page.findChild<QWidget*>(QStringLiteral("network.wifi"));
  EXPECT_EQ(wifi->findChildren<KeyValueRow*>().first()->shownValue(), QStringLiteral("-58 dBm"));
  auto* dns = page.findChild<QWidget*>(QStringLiteral("network.dns"));
  // DNS row 1 is the router, masked; row 0 is the primary interface name, which the mask leaves
  // shown.
  EXPECT_EQ(dns->findChildren<KeyValueRow*>()[1]->shownValue(), QStringLiteral("•••"));
  EXPECT_EQ(dns->findChildren<KeyValueRow*>()[0]->shownValue(), QStringLiteral("eth0"));
}

TEST_F(NetworkPageTest, FitsAnyWindowWithoutSidewaysScrollAndIsShotAtEachSize) {
  feed();
  const auto make = [&](QWidget* parent) {
    // Port 1 on the local machine is used for the runner, so no real probe target is involved
    // while the pages are laid out and shot.
    return new NetworkPage(*rig->model, *rig->settings, localRunner(1), parent);
  };
  // Windows of 860 and 1280 pixels, less the widest sidebar, and the page alone at 860.
  for (const QSize size : {QSize(580, 560), QSize(860, 560), QSize(1000, 860)})
    test::expectNoSidewaysScroll(make, size);
  // shootPage is expected to return eight shots for this page.
  EXPECT_EQ(test::shootPage(make, QStringLiteral("network"), QStringLiteral("sizes")).size(), 8);
}

// A name wider than the table's room (five U+FDFD are about 740 px in a font that has them) is
// cut with an ellipsis before any column is left out, and says itself whole in its tooltip and
// accessible description.
TEST_F(NetworkPageTest, ALongInterfaceNameIsCutBeforeAnyColumnGoes) {
  // Feeds one snapshot whose Ethernet interface, and the primary name, take the given name.
  const auto feedNamed = [&](const QString& name) {
    auto snapshot = test::snapshotAt(0);
    auto eth = interface(name, InterfaceKind::ethernet, true, true, {"192.0.2.2"}, {"fd00::2"});
    eth.downRate = 400'000;
    eth.upRate = 40'000;
    snapshot.network =
        NetworkSample{{interface("lo", InterfaceKind::loopback, true, true, {"127.0.0.1"}), eth},
                      400'000.0,
                      40'000.0,
                      name};
    rig->model->ingest(rig->withSlowReadings(snapshot));
  };
  // 80 'W' characters, far wider than any of the page widths tried.
  const QString longName = QString(80, u'W');
  // Page widths of 1280 and 860 pixel windows less the widest sidebar.
  for (const QSize size : {QSize(1000, 860), QSize(580, 560)}) {
    SCOPED_TRACE(size.width());
    feedNamed(QStringLiteral("eth0"));
    const auto make = [&](QWidget* parent) { return new NetworkPage(*rig->model, *rig->settings, parent); };
    QStringList hiddenWithShortName;
    {
      test::PageHost shown(make, size);
      hiddenWithShortName =
          shown.page->findChild<KeyedGrid*>(QStringLiteral("network.interfaces"))->hiddenTitles();
    }
    // The long name reaches the model before the second page is built, so that page lays out with
    // it from the start.
    feedNamed(longName);
    test::PageHost shown(make, size);
    auto* grid = shown.page->findChild<KeyedGrid*>(QStringLiteral("network.interfaces"));
    // In the wide window every column of the short name stays; in the narrow one the name keeps
    // a readable width of its own and the rest goes as it would.
    if (size.width() >= 1000) {
      EXPECT_EQ(grid->hiddenTitles(), hiddenWithShortName);
    }
    // The grid's needed width fits its actual width, so nothing scrolls sideways.
    EXPECT_LE(grid->neededWidth(), grid->width());
    const auto& cells = grid->cells(longName);
    ASSERT_FALSE(cells.empty());
    // The name cell holds an ElidedLabel that shortens the text and keeps the full name for its
    // tooltip and accessible texts.
    auto* name = cells[0]->findChild<ElidedLabel*>();
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isElided());
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("…")));
    EXPECT_LE(cells[0]->width(), grid->width());
    EXPECT_TRUE(name->toolTip().contains(longName));
    EXPECT_EQ(name->accessibleDescription(), longName);
    EXPECT_EQ(name->accessibleName(), longName);
  }
}

TEST_F(NetworkPageTest, AChartThatWillNeverHaveATotalSaysWhy) {
  NetworkPage page(*rig->model, *rig->settings);
  auto* chart = page.findChild<LiveChart*>(QStringLiteral("network.chart"));
  ASSERT_TRUE(chart);
  // Before any snapshot the chart's accessible name says it is still collecting.
  EXPECT_EQ(chart->accessibleName(), QStringLiteral("Collecting samples…"));
  auto snapshot = test::snapshotAt(0);
  // The sample has only loopback and an "other" interface and no totals, so the chart changes to
  // the explanation that no interface is counted.
  snapshot.network = NetworkSample{{interface("lo", InterfaceKind::loopback, true, true, {"127.0.0.1"}),
                                    interface("veth0", InterfaceKind::other, true, true, {"10.1.0.1"})},
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt};
  rig->model->ingest(rig->withSlowReadings(snapshot));
  EXPECT_TRUE(chart->accessibleName().startsWith(QStringLiteral("No interface is counted")));
  EXPECT_TRUE(test::savePage(page, QStringLiteral("network"), QStringLiteral("network-uncounted"), false));
}

TEST_F(NetworkPageTest, WritesThePageForALook) {
  {
    // The page is saved once before any data arrives, then again light and dark after feed(),
    // including a narrow shot with the extra size arguments 700 and 2600.
    NetworkPage before(*rig->model, *rig->settings);
    EXPECT_TRUE(test::savePage(before, QStringLiteral("network"), QStringLiteral("network-empty"), false));
  }
  feed();
  for (bool dark : {false, true}) {
    NetworkPage page(*rig->model, *rig->settings, localRunner(1));
    EXPECT_TRUE(test::savePage(page, QStringLiteral("network"), QStringLiteral("network"), dark));
    EXPECT_TRUE(
        test::savePage(page, QStringLiteral("network"), QStringLiteral("network-narrow"), dark, 700, 2600));
  }
}

}  // namespace
}  // namespace kivo
