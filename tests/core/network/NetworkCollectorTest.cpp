/*
 * Tests the network collector and the helpers it is built from: kind classification, counter-rate
 * maths, parsing of /proc/net/dev lines and sysfs speed reading. Most tests copy the "net-desktop"
 * fixture tree into a temporary folder, rewrite /proc/net/dev between two calls to sample(), and
 * check per-interface and total rates from the byte difference over the elapsed seconds. The
 * collector is given a root path, a function returning interface addresses and flags, and
 * optionally a function returning netlink link kinds. Rates need a previous sample: the first call
 * after construction or reset() gives none. The last tests read the live machine and its kernel.
 */
#include "collectors/NetworkCollector.h"
#include "collectors/NetworkMath.h"
#include "platform/NetInterfaces.h"
#include "platform/RtnetlinkDump.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <linux/rtnetlink.h>
#include <net/if.h>

using namespace kivo;
namespace fs = std::filesystem;

namespace {

// Copies a named fixture tree into its own temporary folder, so a test can overwrite files without
// touching the shared fixture; the copy goes away with the QTemporaryDir.
class FixtureCopy {
 public:
  explicit FixtureCopy(const std::string& name) {
    // copy_symlinks copies links as links instead of copying the files they point to.
    fs::copy(test::fixture(name), dir_.path().toStdString(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  std::string root() const { return dir_.path().toStdString(); }
  void write(const std::string& relative, const std::string& text) const {
    // The path is root() joined directly to relative, so relative must begin with "/"; trunc
    // replaces the whole file, so each write is a complete new table.
    std::ofstream(root() + relative, std::ios::trunc) << text;
  }

 private:
  QTemporaryDir dir_;
};

// Flags of a link that is up and has carrier, shared by the non-loopback interfaces below.
constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING | IFF_BROADCAST;

// Stands in for the address lookup: docker0 is up without IFF_RUNNING, and eth1 has no addresses
// and is not up, so their state differs from the others.
InterfaceAddressMap fakeAddresses() {
  return {
      {"lo", {{"127.0.0.1"}, {"::1"}, IFF_UP | IFF_RUNNING | IFF_LOOPBACK}},
      {"enp3s0", {{"10.0.0.20"}, {"fe80::aa"}, kUpRunning}},
      {"wlan0", {{"192.168.1.20", "192.168.1.21"}, {}, kUpRunning}},
      {"docker0", {{"172.17.0.1"}, {}, IFF_UP | IFF_BROADCAST}},  // up, no carrier
      {"wg0", {{"10.8.0.2"}, {}, IFF_UP | IFF_RUNNING}},
      {"eth1", {{}, {}, IFF_BROADCAST}},
  };
}

// Builds a /proc/net/dev table with its two header lines, in which only wlan0's received bytes,
// enp3s0's sent bytes and wg0's received bytes vary; received bytes are the first field after the
// name and sent bytes the ninth.
std::string devTable(std::uint64_t wlanIn, std::uint64_t enpOut, std::uint64_t wgIn) {
  return "Inter-|   Receive |  Transmit\n"
         " face |bytes    packets errs drop fifo frame compressed multicast|bytes ...\n"
         "    lo: 5000000 4000 0 0 0 0 0 0 5000000 4000 0 0 0 0 0 0\n"
         "enp3s0: 9000000000 7000000 3 0 0 0 0 1200 " +
         std::to_string(enpOut) +
         " 500000 1 0 0 0 0 0\n"
         " wlan0: " +
         std::to_string(wlanIn) +
         " 100 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n"
         "   wg0: " +
         std::to_string(wgIn) + " 400 0 0 0 0 0 0 100000 300 0 0 0 0 0 0\n";
}

// Returns a pointer into the sample's vector, valid only while that sample lives; nullptr when no
// interface has the name.
const NetworkInterface* find(const NetworkSample& sample, const QString& name) {
  for (const auto& item : sample.interfaces) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

}  // namespace

// Each case gives the name, the ARP hardware type and the link kind reported for the interface.
// The cases show the link kind winning over the name (docker0 as bridge), type 772 winning over an
// "ethernet" kind for lo, and the name alone deciding when type or kind is missing (wlp2s0, wwan0,
// eth0).
TEST(NetworkMath, KindTable) {
  struct Case {
    const char* name;
    std::optional<unsigned> type;
    std::optional<std::string_view> hardware;
    InterfaceKind kind;
  };
  const Case cases[] = {
      {"wlan0", 1, "wlan", InterfaceKind::wifi},
      {"enp3s0", 1, "ethernet", InterfaceKind::ethernet},
      {"docker0", 1, "bridge", InterfaceKind::bridge},
      {"br-3fa2c1", 1, std::nullopt, InterfaceKind::bridge},
      {"veth1a2b3c", 1, std::nullopt, InterfaceKind::other},
      {"wg0", 65534, "wireguard", InterfaceKind::tunnel},
      {"tun0", 65534, "tun", InterfaceKind::tunnel},
      {"vpn0", 65534, std::nullopt, InterfaceKind::tunnel},
      {"ppp0", 512, std::nullopt, InterfaceKind::tunnel},
      {"lo", 772, std::nullopt, InterfaceKind::loopback},
      {"lo", 772, "ethernet", InterfaceKind::loopback},
      {"wwan0", 519, "wwan", InterfaceKind::cellular},
      {"wwan0", std::nullopt, std::nullopt, InterfaceKind::cellular},
      {"enp3s0.100", 1, "vlan", InterfaceKind::other},
      {"bond0", 1, "bond", InterfaceKind::other},
      {"dummy0", 1, std::nullopt, InterfaceKind::other},
      {"eth0", 1, std::nullopt, InterfaceKind::ethernet},  // a container's uplink
      {"wlp2s0", std::nullopt, std::nullopt, InterfaceKind::wifi},
      {"mystery0", 1, "something-new", InterfaceKind::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkMath::kind(c.name, c.type, c.hardware), c.kind) << c.name;
  }
}

// Arguments are before, after, elapsed seconds and counter width in bits. 2,000,000 bytes received
// over 2 s gives 1,000,000 down; sent bytes fell from 5000 to 4000, so at 64 bits there is no up
// rate; zero elapsed seconds gives no rates at all.
TEST(NetworkMath, RatesFollowTheCounterWidth) {
  const InterfaceCounters before{1000, 5000, 0, 0, 0, 0};
  InterfaceCounters after{1000 + 2'000'000, 4000, 0, 0, 0, 0};
  EXPECT_EQ(NetworkMath::rates(before, after, 2.0, 64), (NetworkMath::Rates{1'000'000.0, std::nullopt}));
  EXPECT_EQ(NetworkMath::rates(before, after, 0.0, 64), NetworkMath::Rates{});
  // A 32-bit counter high in its range that went down wrapped.
  const InterfaceCounters high{0xFFFFFF00u, 0, 0, 0, 0, 0};
  const InterfaceCounters wrapped{0x100u, 0, 0, 0, 0, 0};
  // With 32-bit counters the drop is read as a wrap: 0x100 minus 0xFFFFFF00 modulo 2^32 is 0x200,
  // that is 512 bytes in one second. At 64 bits the same drop gives no rate.
  EXPECT_EQ(NetworkMath::rates(high, wrapped, 1.0, 32).down, 512.0);
  EXPECT_FALSE(NetworkMath::rates(high, wrapped, 1.0, 64).down);
}

// parseLine returns false for both header lines and for a line with too few fields, and fills the
// line only on success.
TEST(NetDev, ParsesLinesAndSkipsHeaders) {
  NetDevLine line;
  EXPECT_FALSE(NetDev::parseLine("Inter-|   Receive |  Transmit", line));
  EXPECT_FALSE(
      NetDev::parseLine(" face |bytes    packets errs drop fifo frame compressed multicast|bytes", line));
  EXPECT_FALSE(NetDev::parseLine("eth0: 1 2 3", line)) << "too few fields";
  // The first value is the largest 64-bit number, so it passes only if counters are read as
  // unsigned 64-bit.
  ASSERT_TRUE(
      NetDev::parseLine("veth1a2b3c: 18446744073709551615 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", line));
  EXPECT_EQ(line.name, "veth1a2b3c");
  EXPECT_EQ(line.bytesIn, UINT64_MAX) << "64-bit counters";
  EXPECT_EQ(line.packetsIn, 1u);
  EXPECT_EQ(line.errorsIn, 2u);
  EXPECT_EQ(line.bytesOut, 8u);
  EXPECT_EQ(line.packetsOut, 9u);
  EXPECT_EQ(line.errorsOut, 10u);
}

// The speed file holds megabits per second and the attribute is bits per second: 2500 becomes
// 2,500,000,000. Only positive values that fit a signed 32-bit number count; -1, 0, 4294967295 and
// anything larger give no speed.
TEST(NetSysfs, OnlyA32BitSpeedIsASpeed) {
  const FixtureCopy tree("net-desktop");
  const NetSysfs sysfs(tree.root());
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"2500\n", 2'500'000'000u},
      {"2147483647\n", 2'147'483'647'000'000u},
      {"-1\n", std::nullopt},
      {"0\n", std::nullopt},
      {"4294967295\n", std::nullopt},         // the unknown marker, written unsigned
      {"99999999999999999\n", std::nullopt},  // would wrap as bits per second
  };
  // The same file is rewritten for each case, so the expected results require attributes() to read
  // it again on every call.
  for (const auto& [text, speed] : cases) {
    tree.write("/sys/class/net/enp3s0/speed", text);
    EXPECT_EQ(sysfs.attributes("enp3s0").speed, speed) << text;
  }
}

// The first sample of a new collector has no earlier counters, so the totals and every interface's
// rate are absent.
TEST(NetworkCollector, ListsEveryInterfaceWithItsKindAndLink) {
  NetworkCollector collector({test::fixture("net-desktop"), fakeAddresses});
  const NetworkSample sample = collector.sample(10.0);
  std::vector<QString> names;
  std::vector<InterfaceKind> kinds;
  for (const auto& item : sample.interfaces) {
    names.push_back(item.name);
    kinds.push_back(item.kind);
  }
  EXPECT_EQ(names, (std::vector<QString>{"lo", "enp3s0", "wlan0", "docker0", "veth1a2b3c", "wg0", "tun0",
                                         "wwan0", "enp3s0.100", "eth1"}));
  using K = InterfaceKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::loopback, K::ethernet, K::wifi, K::bridge, K::other, K::tunnel,
                                   K::tunnel, K::cellular, K::other, K::ethernet}));
  EXPECT_EQ(sample.primaryInterface, "enp3s0") << "the default route with the lowest metric";
  EXPECT_FALSE(sample.downRate);
  EXPECT_FALSE(sample.upRate);

  const NetworkInterface* enp = find(sample, "enp3s0");
  ASSERT_TRUE(enp);
  EXPECT_EQ(enp->linkSpeed, 1'000'000'000u);
  EXPECT_EQ(enp->mtu, 1500);
  EXPECT_EQ(enp->totalBytesIn, 9'000'000'000u);
  EXPECT_EQ(enp->errorsIn, 3u);
  EXPECT_EQ(enp->errorsOut, 1u);
  EXPECT_FALSE(enp->displayName);
  // isActive needs an address as well as up and running: docker0 is up with an address but no
  // carrier, tun0 has no IPv4 address, and below enp3s0 without addresses is also inactive.
  EXPECT_TRUE(enp->isActive());
  EXPECT_FALSE(enp->downRate);

  const NetworkInterface* wlan = find(sample, "wlan0");
  EXPECT_FALSE(wlan->linkSpeed) << "a speed of -1 is unknown, not 0";
  EXPECT_EQ(wlan->ipv4, (QStringList{"192.168.1.20", "192.168.1.21"}));
  EXPECT_EQ(find(sample, "veth1a2b3c")->linkSpeed, 10'000'000'000u);
  EXPECT_FALSE(find(sample, "wg0")->linkSpeed) << "no speed file";
  EXPECT_EQ(find(sample, "lo")->mtu, 65536);

  const NetworkInterface* docker = find(sample, "docker0");
  EXPECT_TRUE(docker->isUp);
  EXPECT_FALSE(docker->isRunning);
  EXPECT_FALSE(docker->isActive()) << "up with an address but no carrier";
  EXPECT_FALSE(find(sample, "eth1")->isUp);
  const NetworkInterface* tun = find(sample, "tun0");
  EXPECT_TRUE(tun->ipv4.isEmpty());
  EXPECT_FALSE(tun->isActive());
}

// The address function returns an empty map, so up and running come from the fixture's sysfs files
// alone, and no interface has an address.
TEST(NetworkCollector, FallsBackToSysfsFlagsWithoutLinkEntries) {
  NetworkCollector collector({test::fixture("net-desktop"), [] { return InterfaceAddressMap{}; }});
  const NetworkSample sample = collector.sample(1.0);
  const auto* lo = find(sample, "lo");
  const auto* enp = find(sample, "enp3s0");
  const auto* eth1 = find(sample, "eth1");
  ASSERT_TRUE(lo && enp && eth1);
  EXPECT_TRUE(lo->isUp && lo->isRunning) << "operstate unknown counts as running, as for loopback";
  EXPECT_TRUE(enp->isUp && enp->isRunning);
  EXPECT_FALSE(eth1->isUp || eth1->isRunning);
  EXPECT_TRUE(enp->ipv4.isEmpty());
  EXPECT_FALSE(enp->isActive());
}

// The first sample at 100.0 only stores counters; the second at 102.0 divides each change by 2
// seconds. wlan0 and wg0 gain 2,000,000 bytes, so 1,000,000 bytes/s each. enp3s0 received nothing,
// so 0, and its sent counter fell from 800,000,000 to 700,000,000, so it has no up rate.
TEST(NetworkCollector, RatesCountOnlyTheMachinesOwnLinks) {
  FixtureCopy tree("net-desktop");
  tree.write("/proc/net/dev", devTable(123'456'789, 800'000'000, 300'000));
  NetworkCollector collector({tree.root(), fakeAddresses});
  collector.sample(100.0);

  // Two seconds later: wlan0 and wg0 each received 2,000,000 bytes; enp3s0's sent counter went down.
  tree.write("/proc/net/dev", devTable(125'456'789, 700'000'000, 2'300'000));
  const NetworkSample sample = collector.sample(102.0);
  EXPECT_EQ(find(sample, "wlan0")->downRate, 1'000'000.0);
  EXPECT_EQ(find(sample, "wg0")->downRate, 1'000'000.0) << "a tunnel keeps its own rate";
  EXPECT_EQ(find(sample, "enp3s0")->downRate, 0.0);
  EXPECT_FALSE(find(sample, "enp3s0")->upRate) << "a counter that went down";
  EXPECT_EQ(find(sample, "lo")->downRate, 0.0);
  // The total adds only Wi-Fi and Ethernet: wlan0's 1,000,000 plus enp3s0's 0.
  EXPECT_EQ(sample.downRate, 1'000'000.0) << "Wi-Fi and Ethernet only; not the tunnel or loopback";
  EXPECT_EQ(sample.upRate, 0.0) << "wlan0's 0 counts, enp3s0's absent rate does not";

  // A second sample at the same time has zero elapsed seconds, so no rate can be formed.
  EXPECT_FALSE(collector.sample(102.0).downRate) << "no time has passed";
  // reset() drops the stored counters, so the sample at 110.0 is treated as a first sample again.
  collector.reset();
  const NetworkSample afterReset = collector.sample(110.0);
  EXPECT_FALSE(afterReset.downRate);
  EXPECT_FALSE(find(afterReset, "wlan0")->downRate);
}

// Only wg0 is in the table: 300,000 to 500,000 bytes over 1 s gives its own 200,000 bytes/s, but
// with no Wi-Fi or Ethernet rate the totals stay absent instead of 0.
TEST(NetworkCollector, OnlyTunnelTrafficLeavesTheTotalsAbsent) {
  FixtureCopy tree("net-desktop");
  tree.write("/proc/net/dev", "   wg0: 300000 400 0 0 0 0 0 0 100000 300 0 0 0 0 0 0\n");
  NetworkCollector collector({tree.root(), fakeAddresses});
  collector.sample(1.0);
  tree.write("/proc/net/dev", "   wg0: 500000 400 0 0 0 0 0 0 100000 300 0 0 0 0 0 0\n");
  const NetworkSample sample = collector.sample(2.0);
  EXPECT_EQ(find(sample, "wg0")->downRate, 200000.0);
  EXPECT_FALSE(sample.downRate);
  EXPECT_FALSE(sample.upRate);
}

// wlan1 appears in the second table with a "wireless" folder and type 1 in sysfs. It is classified
// as Wi-Fi at once, but with no earlier counter it has no rate, so the total is wlan0's 1000 to
// 2000 bytes in 1 s alone. One sample later its 5000 to 6000 bytes give 1000 bytes/s.
TEST(NetworkCollector, ANewInterfaceIsClassifiedAtOnceAndHasNoRateYet) {
  FixtureCopy tree("net-desktop");
  tree.write("/proc/net/dev", devTable(1000, 1000, 1000));
  NetworkCollector collector({tree.root(), fakeAddresses});
  collector.sample(1.0);

  fs::create_directories(tree.root() + "/sys/class/net/wlan1/wireless");
  tree.write("/sys/class/net/wlan1/type", "1\n");
  tree.write("/proc/net/dev", devTable(2000, 1000, 1000) + " wlan1: 5000 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  NetworkSample sample = collector.sample(2.0);
  ASSERT_TRUE(find(sample, "wlan1"));
  EXPECT_EQ(find(sample, "wlan1")->kind, InterfaceKind::wifi);
  EXPECT_FALSE(find(sample, "wlan1")->downRate);
  EXPECT_EQ(sample.downRate, 1000.0);

  tree.write("/proc/net/dev", devTable(2000, 1000, 1000) + " wlan1: 6000 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  sample = collector.sample(3.0);
  EXPECT_EQ(find(sample, "wlan1")->downRate, 1000.0);
}

// eth7 receives 1000 to 6000 bytes in 1 s, 5000 bytes/s, in each case. Only when it counts as
// Ethernet does the total become wlan0's 1000 plus 5000; every other link kind leaves the total at
// 1000.
TEST(NetworkCollector, ALinksKindComesFromNetlinkNotItsName) {
  // A veth named like an Ethernet port: sysfs has no device and no type for it, so only
  // netlink's link kind tells. It is not the machine's own traffic.
  FixtureCopy tree("net-desktop");
  fs::create_directories(tree.root() + "/sys/class/net/eth7");
  tree.write("/sys/class/net/eth7/type", "1\n");
  const auto table = [](std::uint64_t in) {
    return devTable(1000, 1000, 1000) + "  eth7: " + std::to_string(in) + " 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  };
  struct Case {
    const char* what;
    LinkKindMap kinds;
    InterfaceKind kind;
    double total;
  };
  const Case cases[] = {
      {"no netlink: the name decides", {}, InterfaceKind::ethernet, 1000 + 5000},
      {"a veth", {{"eth7", "veth"}, {"wg0", "wireguard"}}, InterfaceKind::other, 1000},
      {"a bridge", {{"eth7", "bridge"}}, InterfaceKind::bridge, 1000},
      {"an ifb", {{"eth7", "ifb"}}, InterfaceKind::other, 1000},
      {"a geneve tunnel end", {{"eth7", "geneve"}}, InterfaceKind::other, 1000},
      {"a vrf", {{"eth7", "vrf"}}, InterfaceKind::other, 1000},
      {"a macsec link", {{"eth7", "macsec"}}, InterfaceKind::other, 1000},
      {"a vcan", {{"eth7", "vcan"}}, InterfaceKind::other, 1000},
      {"a WireGuard link", {{"eth7", "wireguard"}}, InterfaceKind::tunnel, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.write("/proc/net/dev", table(1000));
    // A fresh collector per case, each given this case's link-kind map through the third function.
    NetworkCollector collector({tree.root(), fakeAddresses, [&] { return c.kinds; }});
    collector.sample(1.0);
    tree.write("/proc/net/dev", devTable(2000, 1000, 1000) + "  eth7: 6000 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    const NetworkSample sample = collector.sample(2.0);
    ASSERT_TRUE(find(sample, "eth7"));
    EXPECT_EQ(find(sample, "eth7")->kind, c.kind);
    EXPECT_EQ(find(sample, "eth7")->downRate, 5000.0);
    EXPECT_EQ(sample.downRate, c.total);
  }
}

// With no fixture tree there is no interface table, and every call returns an empty sample, not
// only the first.
TEST(NetworkCollector, NoInterfaceTableGivesAnEmptySample) {
  NetworkCollector collector({test::fixture("no-such-tree"), [] { return InterfaceAddressMap{}; }});
  EXPECT_EQ(collector.sample(1.0), NetworkSample{});
  EXPECT_EQ(collector.sample(2.0), NetworkSample{});
}

// Needs a real network namespace. lo has a rate after the second sample because the first stored
// its counters; IPv6 addresses must carry no "%" scope suffix.
TEST(NetworkCollector, ReadsTheLiveMachine) {
  NetworkCollector collector;
  collector.sample(1.0);
  const NetworkSample sample = collector.sample(2.0);
  const NetworkInterface* lo = find(sample, "lo");
  ASSERT_TRUE(lo);
  EXPECT_EQ(lo->kind, InterfaceKind::loopback);
  EXPECT_TRUE(lo->isUp);
  EXPECT_TRUE(lo->ipv4.contains("127.0.0.1"));
  EXPECT_TRUE(lo->downRate);
  for (const auto& item : sample.interfaces) {
    for (const auto& address : item.ipv6) EXPECT_FALSE(address.contains('%')) << address.toStdString();
  }
}

// Addresses come from a netlink dump that costs far more than the counters: they are read
// again only when the interfaces change or the engine says the slow readings are due.
TEST(NetworkCollector, ReadsAddressesAgainOnlyWhenTheyMayHaveChanged) {
  // Counts each call of the address function so the test can see when addresses are read again.
  int reads = 0;
  NetworkCollector collector({test::fixture("net-desktop"), [&reads] {
                                ++reads;
                                return fakeAddresses();
                              }});
  collector.sample(1.0);
  collector.sample(3.0);
  // The second sample reuses the addresses read by the first.
  EXPECT_EQ(reads, 1);
  // invalidateAddresses makes the next sample call the address function again.
  collector.invalidateAddresses();
  const NetworkSample sample = collector.sample(5.0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(find(sample, "wlan0")->ipv4, (QStringList{"192.168.1.20", "192.168.1.21"}))
      << "kept between reads";
}

// The one dump both the network path and the link kinds read, against this machine's kernel:
// every network namespace has its loopback link, answered whole to links, addresses and routes.
TEST(RtnetlinkDump, TheKernelsAnswerHoldsTheLoopbackLink) {
  // dumpRtnetlink sends the three requests and fills state with what the kernel answers, using
  // buffer for the replies; it returns false on failure.
  RtnetlinkState state;
  std::vector<unsigned char> buffer;
  ASSERT_TRUE(dumpRtnetlink({RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE}, state, buffer));
  const bool loopback = std::any_of(state.links.begin(), state.links.end(),
                                    [](const auto& entry) { return entry.second.name == "lo"; });
  EXPECT_TRUE(loopback);
}
