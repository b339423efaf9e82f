/*
 * Tests the presenter's pure functions, which turn snapshots, DNS settings, Wi-Fi links and stored
 * events into the texts the network page shows: the Wi-Fi card, the header subtitle, DNS and
 * interface rows with the privacy mask, visible forms of outside names, the reason for a chart
 * without totals, saturating error sums, change lines and kind names. None of these tests builds a
 * widget. The withInterfaces helper supplies a snapshot at time 0 carrying just the given
 * interfaces.
 */
#include "features/network/NetworkPresenter.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace kivo {
namespace {

using test::interface;

TelemetrySnapshot withInterfaces(std::vector<NetworkInterface> interfaces) {
  TelemetrySnapshot snapshot = test::snapshotAt(0);
  // The three nullopts leave the total down rate, total up rate and primary interface name absent.
  snapshot.network = NetworkSample{std::move(interfaces), std::nullopt, std::nullopt, std::nullopt};
  return snapshot;
}

// A card with no link, a link that is off, an RSSI of 0 or no RSSI has no rows, only a message.
// The looked flag separates "not looked yet" (the same text as not connected) from "looked and
// found no adapter".
TEST(NetworkPresenter, WiFiCardShowsRowsOnlyForALinkWithASignal) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  WiFiLink full;
  full.isPoweredOn = true;
  full.rssi = -52;
  full.noise = -90;
  full.transmitRate = 866.7;
  full.channel = 36;
  full.band = QStringLiteral("5 GHz");
  full.phyMode = QStringLiteral("802.11ac");
  WiFiLink bare = full;  // no noise survey, no channel details
  bare.noise.reset();
  bare.channel.reset();
  bare.band.reset();
  bare.phyMode.reset();
  WiFiLink off = full;
  off.isPoweredOn = false;
  WiFiLink zero = full;
  zero.rssi = 0;
  WiFiLink unassociated = full;
  unassociated.rssi.reset();

  struct Case {
    const char* name;
    std::optional<WiFiLink> link;
    bool looked;
    QString message;
  };
  for (const Case& c :
       {Case{"before the first look", std::nullopt, false,
             QStringLiteral("Not connected to a Wi-Fi network.")},
        Case{"no wireless interface", std::nullopt, true,
             QStringLiteral("This computer has no Wi-Fi adapter.")},
        Case{"off", off, true, QStringLiteral("Wi-Fi is off.")},
        Case{"rssi 0", zero, true, QStringLiteral("Not connected to a Wi-Fi network.")},
        Case{"no rssi", unassociated, true, QStringLiteral("Not connected to a Wi-Fi network.")}}) {
    SCOPED_TRACE(c.name);
    const auto card = NetworkPresenter::wifiCard(c.link, c.looked, format);
    EXPECT_TRUE(card.rows.empty());
    EXPECT_EQ(card.message, c.message);
  }

  const auto rows = NetworkPresenter::wifiCard(full, true, format).rows;
  // Signal-to-noise is the difference of the two: -52 − (-90) = 38 dB. 866.7 Mbit/s rounds to 867.
  // The channel row joins channel, band and PHY mode with " · ".
  const std::vector<NetworkPresenter::Row> expected{{"Signal (RSSI)", "-52 dBm"},
                                                    {"Noise", "-90 dBm"},
                                                    {"Signal-to-noise", "38 dB"},
                                                    {"Link rate", "867 Mbit/s"},
                                                    {"Channel", "36 · 5 GHz · 802.11ac"}};
  EXPECT_EQ(rows, expected);
  // Absent figures read "—", never 0; no channel details leave the value empty.
  const auto bareRows = NetworkPresenter::wifiCard(bare, true, format).rows;
  // The bare link still has all five rows. Noise and signal-to-noise read "—" because the
  // signal-to-noise figure needs the noise, and with no channel details the channel row is empty
  // rather than "—".
  ASSERT_EQ(bareRows.size(), 5U);
  EXPECT_EQ(bareRows[1].value, QStringLiteral("—"));
  EXPECT_EQ(bareRows[2].value, QStringLiteral("—"));
  EXPECT_EQ(bareRows[4].value, QString());
}

TEST(NetworkPresenter, SubtitleNamesThePrimaryInterfaceOnlyWhenTheSampleHasIt) {
  DNSConfiguration dns;
  dns.primaryInterface = QStringLiteral("eth0");
  const auto snapshot =
      withInterfaces({interface("lo", InterfaceKind::loopback, true, true, {"127.0.0.1"}),
                      interface("eth0", InterfaceKind::ethernet, true, true, {"192.0.2.2", "192.0.2.3"})});
  EXPECT_EQ(NetworkPresenter::primarySubtitle(&snapshot, dns, false), QStringLiteral("eth0 · 192.0.2.2"));
  EXPECT_EQ(NetworkPresenter::primarySubtitle(&snapshot, dns, true), QStringLiteral("eth0 · •••"));
  EXPECT_EQ(NetworkPresenter::primarySubtitle(nullptr, dns, false), QStringLiteral("No active connection"));
  const auto v6only =
      withInterfaces({interface("eth0", InterfaceKind::ethernet, true, true, {}, {"fd00::2"})});
  // An interface with only IPv6 addresses shows "—" in place of the address; IPv6 is not used for
  // the subtitle.
  EXPECT_EQ(NetworkPresenter::primarySubtitle(&v6only, dns, false), QStringLiteral("eth0 · —"));
  dns.primaryInterface = QStringLiteral("wlan0");
  // A primary name missing from the sample, or no primary name at all, reads the same as a null
  // snapshot.
  EXPECT_EQ(NetworkPresenter::primarySubtitle(&snapshot, dns, false), QStringLiteral("No active connection"));
  dns.primaryInterface.reset();
  EXPECT_EQ(NetworkPresenter::primarySubtitle(&snapshot, dns, false), QStringLiteral("No active connection"));
}

TEST(NetworkPresenter, PrivacyMaskHidesAddressesRouterServersAndDomainsButNotNames) {
  DNSConfiguration dns;
  dns.primaryInterface = QStringLiteral("eth0");
  dns.router = QStringLiteral("192.0.2.1");
  dns.servers = {QStringLiteral("192.0.2.53"), QStringLiteral("2001:db8::53")};
  dns.searchDomains = {QStringLiteral("corp.example")};
  const std::vector<NetworkPresenter::Row> open{{"Primary interface", "eth0"},
                                                {"Router", "192.0.2.1"},
                                                {"DNS servers", "192.0.2.53, 2001:db8::53"},
                                                {"Search domains", "corp.example"}};
  // Rows come in the order interface, router, servers, domains; several servers are joined with ",
  // ".
  EXPECT_EQ(NetworkPresenter::dnsRows(dns, false), open);
  const std::vector<NetworkPresenter::Row> hidden{{"Primary interface", "eth0"},
                                                  {"Router", "•••"},
                                                  {"DNS servers", "•••, •••"},
                                                  {"Search domains", "•••"}};
  // Each server is masked on its own ("•••, •••"), so the count stays visible; the interface name
  // is never masked.
  EXPECT_EQ(NetworkPresenter::dnsRows(dns, true), hidden);
  const std::vector<NetworkPresenter::Row> empty{
      {"Primary interface", "—"}, {"Router", "—"}, {"DNS servers", "—"}, {"Search domains", "—"}};
  // An empty configuration shows "—" in every row, even with the mask on.
  EXPECT_EQ(NetworkPresenter::dnsRows({}, true), empty);

  const ValueFormatter format;
  const auto snapshot = withInterfaces(
      {interface("eth0", InterfaceKind::ethernet, true, true, {"192.0.2.2", "192.0.2.3"}, {"fd00::2"}),
       interface("wg0", InterfaceKind::tunnel, true, true, {"10.0.0.2", "10.0.0.3"},
                 {"fd01::2", "fd01::3"})});
  // The second argument lists inactive interfaces; the third turns on the mask. eth0's two IPv4
  // addresses and one IPv6 address give three masked lines.
  const auto rows = NetworkPresenter::interfaceRows(&snapshot, false, true, format);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].title, QStringLiteral("eth0"));
  EXPECT_EQ(rows[0].addresses, QStringLiteral("•••\n•••\n•••"));
  EXPECT_EQ(rows[1].addresses.count(QLatin1Char('\n')), 2);  // four addresses, three lines
  const auto openRows = NetworkPresenter::interfaceRows(&snapshot, false, false, format);
  EXPECT_EQ(openRows[0].addresses, QStringLiteral("192.0.2.2\n192.0.2.3\nfd00::2"));
}

// The interface name comes from the route table and the domains from resolv.conf, which DHCP
// fills: a control character in one shows as its code point and a right-to-left domain is
// isolated on its own, so nothing reverses the separator or the next domain.
TEST(NetworkPresenter, DnsCardShowsOutsideNamesInTheirVisibleFormEachOnItsOwn) {
  // Three kinds of outside text. A bidi override (U+202E) and an unclosed isolate (U+2067) show as
  // ‹U+…›, and a line break shows as ↵, so no row can pretend to be a second row. A domain in
  // right-to-left letters is wrapped in U+2068 … U+2069; a domain that already shows an escaped
  // code point is not wrapped.
  const QString rtl = QStringLiteral("שלום.example");
  struct Case {
    const char* name;
    QString interface;
    QStringList domains;
    QString shownInterface;
    QString shownDomains;
  };
  for (const Case& c : {
           Case{"override",
                QStringLiteral("ab\u202Ecd12"),
                {QStringLiteral("ev\u202Eelpmaxe.com"), rtl},
                QStringLiteral("ab‹U+202E›cd12"),
                QStringLiteral("ev‹U+202E›elpmaxe.com, \u2068") + rtl + QStringLiteral("\u2069")},
           Case{"isolate left open",
                QStringLiteral("eth\u20670"),
                {QStringLiteral("a\u2067.example"), QStringLiteral("b.example")},
                QStringLiteral("eth‹U+2067›0"),
                QStringLiteral("a‹U+2067›.example, b.example")},
           Case{"line break",
                QStringLiteral("eth0\nRouter 10.0.0.1"),
                {QStringLiteral("x.example\nDNS servers 1.1.1.1")},
                QStringLiteral("eth0↵Router 10.0.0.1"),
                QStringLiteral("x.example↵DNS servers 1.1.1.1")},
       }) {
    SCOPED_TRACE(c.name);
    DNSConfiguration dns;
    dns.primaryInterface = c.interface;
    // The server with a zone id holding U+202E checks that server texts are shown in the same
    // visible form.
    dns.servers = {QStringLiteral("192.0.2.53"), QStringLiteral("fe80::1%eth\u202E0")};
    dns.searchDomains = c.domains;
    const auto rows = NetworkPresenter::dnsRows(dns, false);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].value, c.shownInterface);
    EXPECT_EQ(rows[2].value, QStringLiteral("192.0.2.53, fe80::1%eth‹U+202E›0"));
    EXPECT_EQ(rows[3].value, c.shownDomains);
    // The mask hides domains whole, whatever they hold; the interface name stays shown.
    const auto masked = NetworkPresenter::dnsRows(dns, true);
    EXPECT_EQ(masked[0].value, c.shownInterface);
    // The masked domain row has one "•••" per domain, joined with ", ".
    EXPECT_EQ(masked[3].value,
              QStringList(c.domains.size(), QStringLiteral("•••")).join(QStringLiteral(", ")));
  }
}

// With only loopback and veths the total never comes: the chart says why instead of
// "Collecting samples…" for ever. A counted link, even one without traffic, has a total.
TEST(NetworkPresenter, ThroughputSaysWhenNoInterfaceIsCounted) {
  // Wraps withInterfaces so each case reads as the list of interfaces it has.
  const auto only = [](std::vector<NetworkInterface> interfaces) {
    return withInterfaces(std::move(interfaces));
  };
  const auto veth = interface("veth1a2b", InterfaceKind::other, true, true, {"10.1.0.1"});
  const auto lo = interface("lo", InterfaceKind::loopback, true, true, {"127.0.0.1"});
  struct Case {
    const char* name;
    std::optional<TelemetrySnapshot> snapshot;
    bool says;
  };
  TelemetrySnapshot noNetwork = test::snapshotAt(0);
  // No snapshot, or a snapshot without a network sample, gives an empty text, meaning the chart
  // still waits. Only loopback, veth, tunnel and bridge interfaces, or none at all, give the
  // explanation. An Ethernet link, even one that is down, or a Wi-Fi link counts, and the text
  // stays empty.
  for (const Case& c :
       {Case{"before the first sample", std::nullopt, false},
        Case{"a tick without a network sample", noNetwork, false},
        Case{"only loopback and a veth", only({lo, veth}), true},
        Case{"a tunnel and a bridge",
             only({interface("wg0", InterfaceKind::tunnel, true, true, {"10.0.0.2"}),
                   interface("br0", InterfaceKind::bridge, true, true, {})}),
             true},
        Case{"no interface at all", only({}), true},
        Case{"an Ethernet link that is down",
             only({lo, interface("eth0", InterfaceKind::ethernet, false, false, {})}), false},
        Case{"Wi-Fi", only({lo, veth, interface("wlan0", InterfaceKind::wifi, true, true, {"192.0.2.9"})}),
             false}}) {
    SCOPED_TRACE(c.name);
    // The optional snapshot is passed as a pointer, null when absent.
    const QString text = NetworkPresenter::throughputEmptyText(c.snapshot ? &*c.snapshot : nullptr);
    EXPECT_EQ(!text.isEmpty(), c.says) << text.toStdString();
    if (c.says) {
      EXPECT_TRUE(text.startsWith(QStringLiteral("No interface is counted"))) << text.toStdString();
    }
  }
}

// By default only active rows are listed: lo is down and wlan0 is up but has no address, so both
// drop out. Rows keep the order the collector gave.
TEST(NetworkPresenter, InactiveInterfacesOnlyWithTheSwitchInTheCollectorsOrder) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  auto eth = interface("eth0", InterfaceKind::ethernet, true, true, {"192.0.2.2"});
  eth.downRate = 1500;
  eth.totalBytesIn = 2'000'000;
  eth.errorsIn = 3;
  eth.errorsOut = 4;
  auto named = interface("br0", InterfaceKind::bridge, true, true, {"192.0.2.9"});
  named.displayName = QStringLiteral("Bridge port");
  const auto snapshot = withInterfaces({interface("lo", InterfaceKind::loopback, false, false, {}),
                                        interface("wlan0", InterfaceKind::wifi, true, true, {}), eth, named});
  const auto active = NetworkPresenter::interfaceRows(&snapshot, false, false, format);
  ASSERT_EQ(active.size(), 2U);
  EXPECT_EQ(active[0].id, QStringLiteral("eth0"));
  EXPECT_EQ(active[0].status, QStringLiteral("Active"));
  EXPECT_EQ(active[0].statusTone, NetworkPresenter::StatusTone::success);
  EXPECT_EQ(active[0].down, format.rate(1500));
  // eth0 sets only downRate, so the up column reads "—" rather than a zero rate.
  EXPECT_EQ(active[0].up, QStringLiteral("—"));
  EXPECT_EQ(active[0].received, format.bytes(2'000'000.0, false));
  // The errors column is the sum of in and out errors, 3 + 4 = 7.
  EXPECT_EQ(active[0].errors, QStringLiteral("7"));
  EXPECT_EQ(active[1].title, QStringLiteral("Bridge port"));
  // A display name becomes the title, and the system name moves to the subtitle.
  EXPECT_EQ(active[1].subtitle, QStringLiteral("br0"));

  const auto all = NetworkPresenter::interfaceRows(&snapshot, true, false, format);
  ASSERT_EQ(all.size(), 4U);
  // With the switch on, lo shows as "Down" with no addresses, and wlan0 shows as "Up, no address"
  // in the secondary tone.
  EXPECT_EQ(all[0].status, QStringLiteral("Down"));
  EXPECT_EQ(all[0].kind, QStringLiteral("Loopback"));
  EXPECT_EQ(all[0].addresses, QStringLiteral("—"));
  EXPECT_EQ(all[1].status, QStringLiteral("Up, no address"));
  EXPECT_EQ(all[1].statusTone, NetworkPresenter::StatusTone::secondary);
  // A null snapshot gives no rows, even with inactive rows on.
  EXPECT_TRUE(NetworkPresenter::interfaceRows(nullptr, true, false, format).empty());
}

TEST(NetworkPresenter, ErrorCountsSaturateInsteadOfWrapping) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Adds with saturation: kMax + 1 stays kMax, and (kMax − 1) + (kMax − 1) is capped at kMax
  // instead of wrapping.
  EXPECT_EQ(NetworkPresenter::errorTotal(3, 4), 7U);
  EXPECT_EQ(NetworkPresenter::errorTotal(kMax, 1), kMax);
  EXPECT_EQ(NetworkPresenter::errorTotal(kMax - 1, kMax - 1), kMax);
}

TEST(NetworkPresenter, ChangesShowTheNewestEightWithTheirInterfaces) {
  QList<StoredEvent> events;
  // Twelve events one minute apart, from newest (i = 0) to oldest, alternating online and offline;
  // event 1 has no interfaces entry in its payload.
  for (int i = 0; i < 12; ++i) {
    StoredEvent event;
    event.kind = EventKind::network;
    event.date = QDateTime::fromSecsSinceEpoch(1'700'000'000 - i * 60, QTimeZone::utc());
    event.code = i % 2 == 0 ? QStringLiteral("network.online") : QStringLiteral("network.offline");
    if (i != 1) event.payload.insert(QStringLiteral("interfaces"), QStringLiteral("eth0, wlan0"));
    events.append(event);
  }
  const auto lines = NetworkPresenter::changeLines(events);
  // Only the newest eight events become lines, in the order given.
  ASSERT_EQ(lines.size(), 8U);
  EXPECT_TRUE(lines[0].online);
  EXPECT_EQ(lines[0].title, QStringLiteral("Connected"));
  EXPECT_EQ(lines[0].interfaces, QStringLiteral("eth0, wlan0"));
  EXPECT_FALSE(lines[1].online);
  EXPECT_EQ(lines[1].title, QStringLiteral("Disconnected"));
  // A missing interfaces entry gives an empty string, not "—".
  EXPECT_EQ(lines[1].interfaces, QString());
  EXPECT_FALSE(lines[0].time.isEmpty());
  EXPECT_TRUE(NetworkPresenter::changeLines({}).empty());
}

TEST(NetworkPresenter, ChangeLinesSayWhatHappenedToWhichInterface) {
  const struct {
    const char* code;
    QMap<QString, QString> payload;
    const char* title;
    const char* interfaces;
    const char* symbol;
    bool warning;
  } cases[] = {
      {"network.online",
       {{"change", "added"},
        {"interface", "kivo0"},
        {"interfaceKind", "other"},
        {"interfaces", "eth0,kivo0"}},
       "Interface added",
       "kivo0",
       "network",
       false},
      {"network.online",
       {{"change", "removed"}, {"interface", "eth0"}, {"interfaceKind", "ethernet"}, {"interfaces", "wlan0"}},
       "Interface removed",
       "eth0",
       "cable.connector.slash",
       true},
      {"network.offline",
       {{"change", "linkDown"}, {"interface", "wlp2s0"}, {"interfaceKind", "wifi"}, {"interfaces", ""}},
       "Link down",
       "wlp2s0",
       "wifi.slash",
       true},
      {"network.online",
       {{"change", "linkUp"},
        {"interface", "enp3s0"},
        {"interfaceKind", "ethernet"},
        {"interfaces", "enp3s0"}},
       "Link up",
       "enp3s0",
       "cable.connector",
       false},
      {"network.online",
       {{"change", "linkUp"}, {"interface", "wlan0"}, {"interfaceKind", "wifi"}, {"interfaces", "wlan0"}},
       "Link up",
       "wlan0",
       "wifi",
       false},
      // Only the path moved, or an event from before links were told apart.
      {"network.online",
       {{"interfaces", "eth0,kivo1,kivo0"}},
       "Connected",
       "eth0, kivo1, kivo0",
       "network",
       false},
      {"network.offline", {{"interfaces", ""}}, "Disconnected", "", "network", true},
  };
  for (const auto& c : cases) {
    StoredEvent event;
    event.kind = EventKind::network;
    event.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    event.code = QString::fromLatin1(c.code);
    event.payload = c.payload;
    const auto lines = NetworkPresenter::changeLines({event});
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].title, QString::fromLatin1(c.title));
    EXPECT_EQ(lines[0].interfaces, QString::fromLatin1(c.interfaces)) << c.title;
    EXPECT_EQ(lines[0].symbol, QString::fromLatin1(c.symbol)) << c.title;
    EXPECT_EQ(lines[0].warning, c.warning) << c.title;
  }
}

TEST(NetworkPresenter, KindNames) {
  // The display name for each interface kind; a tunnel reads "VPN / tunnel".
  const std::vector<std::pair<InterfaceKind, QString>> cases{
      {InterfaceKind::wifi, "Wi-Fi"},        {InterfaceKind::ethernet, "Ethernet"},
      {InterfaceKind::cellular, "Cellular"}, {InterfaceKind::tunnel, "VPN / tunnel"},
      {InterfaceKind::bridge, "Bridge"},     {InterfaceKind::loopback, "Loopback"},
      {InterfaceKind::other, "Other"}};
  for (const auto& [kind, text] : cases) EXPECT_EQ(NetworkPresenter::kindName(kind), text);
}

}  // namespace
}  // namespace kivo
