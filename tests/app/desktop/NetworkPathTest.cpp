/*
 * Tests network path detection end to end. A Messages builder lays out rtnetlink byte streams, and
 * RtnetlinkParser::parse folds them into an RtnetlinkState. NetworkPath::fromState turns that
 * state into an online flag, an interface list, a key, changes and stored events. The laptop() and
 * desktopWith() fixtures give baseline machines that single cases extend with links or routes.
 * NetworkPathMonitor is driven through a bus address that leads nowhere: the first applied state
 * is a baseline, a FakeTimer batches announcements into timed reads, and a live dump is skipped
 * when rtnetlink is absent.
 */
#include "desktop/NetworkPath.h"
#include "desktop/NetworkPathMonitor.h"
#include "platform/RtnetlinkParser.h"

#include "TestSupport.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {
namespace {

// Carrier needs both flags; IFF_UP alone stands for a link that is up but has no carrier, such as
// eth0 in laptop() (an unplugged cable) or docker0 (a bridge without carrier).
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

// Builds rtnetlink messages as the kernel lays them out.
class Messages {
 public:
  // type: ARPHRD_*; kind: a virtual link's IFLA_INFO_KIND ("veth"), none when empty.
  Messages& link(int index, const std::string& name, unsigned flags, unsigned short type = ARPHRD_ETHER,
                 const std::string& kind = {}) {
    // Each call appends one RTM_NEWLINK message: the ifinfomsg header, then IFLA_IFNAME, then for
    // a kind an IFLA_LINKINFO that nests IFLA_INFO_KIND.
    ifinfomsg info{};
    info.ifi_family = AF_UNSPEC;
    info.ifi_index = index;
    info.ifi_flags = flags;
    info.ifi_type = type;
    std::vector<unsigned char> body = raw(info);
    // The size counts the terminating NUL, so "wlan0" gives 6 payload bytes and an rta_len of 10.
    attribute(body, IFLA_IFNAME, name.c_str(), name.size() + 1);
    if (!kind.empty()) {
      // The inner attribute is built on its own so the outer rta_len covers its header; for "veth"
      // it is 4 + 5 = 9 bytes, making IFLA_LINKINFO 13.
      std::vector<unsigned char> nested;
      attribute(nested, IFLA_INFO_KIND, kind.c_str(), kind.size() + 1);
      attribute(body, IFLA_LINKINFO, nested.data(), nested.size());
    }
    return message(RTM_NEWLINK, body);
  }
  // Every address has the same leading bytes; for AF_INET6 the other 12 bytes stay zero. Cases
  // vary only family, scope and IFA_FLAGS, such as IFA_F_DADFAILED.
  Messages& address(int index, int family, unsigned char scope, std::uint32_t flags = 0) {
    ifaddrmsg info{};
    info.ifa_family = static_cast<unsigned char>(family);
    info.ifa_prefixlen = family == AF_INET ? 24 : 64;
    info.ifa_scope = scope;
    info.ifa_index = static_cast<unsigned>(index);
    std::vector<unsigned char> body = raw(info);
    const unsigned char address[16] = {10, 0, 0, 2};
    attribute(body, IFA_ADDRESS, address, family == AF_INET ? 4 : 16);
    // IFA_FLAGS is always added, even when the flags are zero.
    attribute(body, IFA_FLAGS, &flags, sizeof flags);
    return message(RTM_NEWADDR, body);
  }
  // The defaults describe an IPv4 default route (dstLen 0) of unicast type in the main table.
  // table is 32-bit so that ids above 255, such as 51820, can be expressed.
  struct Route {
    int family = AF_INET;
    unsigned char dstLen = 0;
    unsigned char type = RTN_UNICAST;
    std::uint32_t table = RT_TABLE_MAIN;
    int oif = 0;
    std::vector<std::pair<int, unsigned char>> hops = {};  // ifindex, flags
    bool nexthopObject = false;
  };
  Messages& route(const Route& r) {
    rtmsg info{};
    info.rtm_family = static_cast<unsigned char>(r.family);
    info.rtm_dst_len = r.dstLen;
    info.rtm_type = r.type;
    // rtm_table holds one byte, so a table of 256 or more puts RT_TABLE_UNSPEC there and relies on
    // RTA_TABLE, which is added for every route.
    info.rtm_table = static_cast<unsigned char>(r.table < 256 ? r.table : RT_TABLE_UNSPEC);
    std::vector<unsigned char> body = raw(info);
    attribute(body, RTA_TABLE, &r.table, sizeof r.table);
    // An oif of 0 adds no RTA_OIF; multipath and nexthop-object routes leave it out.
    if (r.oif) {
      const std::uint32_t oif = static_cast<std::uint32_t>(r.oif);
      attribute(body, RTA_OIF, &oif, sizeof oif);
    }
    if (r.nexthopObject) {
      // The route then names no interface itself, yet the first test expects a default route
      // through a nexthop object to count as online.
      const std::uint32_t id = 7;
      attribute(body, RTA_NH_ID, &id, sizeof id);
    }
    if (!r.hops.empty()) {
      std::vector<unsigned char> hops;
      for (const auto& [index, flags] : r.hops) {
        rtnexthop hop{};
        // A hop carries no attributes of its own, so its length is just the 8-byte rtnexthop and
        // the hops lie back to back; two hops give 16 bytes and an RTA_MULTIPATH rta_len of 20.
        hop.rtnh_len = sizeof(rtnexthop);
        hop.rtnh_flags = flags;
        hop.rtnh_ifindex = index;
        const auto bytes = raw(hop);
        hops.insert(hops.end(), bytes.begin(), bytes.end());
      }
      attribute(body, RTA_MULTIPATH, hops.data(), hops.size());
    }
    return message(RTM_NEWROUTE, body);
  }
  // NLMSG_DONE with a 4-byte zero body.
  Messages& done() { return message(NLMSG_DONE, raw(0)); }
  // The nlmsgerr body keeps its embedded request header zeroed; the code is stored as given, so a
  // failure is passed negated, as in -EPERM.
  Messages& error(int code) {
    nlmsgerr error{};
    error.error = code;
    return message(NLMSG_ERROR, raw(error));
  }
  // A neighbour message with a 12-byte zero body, a type the parser has to step over without
  // storing anything.
  Messages& other() { return message(RTM_NEWNEIGH, std::vector<unsigned char>(12, 0)); }

  // The concatenated stream; the parser tests pass prefixes of it or overwrite single bytes.
  std::vector<unsigned char> bytes;
  // An end excludes trailing padding, because padding is only added before the next message. The
  // truncation loop relies on this to tell a cut in padding from a cut inside a message.
  std::vector<std::size_t> ends;  // where each message stops

 private:
  template <typename T>
  static std::vector<unsigned char> raw(const T& value) {
    std::vector<unsigned char> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
  }
  // Rounds up to a multiple of 4, the alignment of both netlink messages and attributes. Padding
  // always comes before the next item, so the last item in a buffer stays unpadded.
  static void pad(std::vector<unsigned char>& out) {
    while (out.size() % 4) out.push_back(0);
  }
  static void attribute(std::vector<unsigned char>& out, unsigned short type, const void* data,
                        std::size_t size) {
    pad(out);
    rtattr attr{};
    attr.rta_type = type;
    // rta_len counts the header and payload but never the padding after them.
    attr.rta_len = static_cast<unsigned short>(sizeof(rtattr) + size);
    const auto header = raw(attr);
    out.insert(out.end(), header.begin(), header.end());
    const auto* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
  }
  Messages& message(unsigned short type, const std::vector<unsigned char>& body) {
    pad(bytes);
    nlmsghdr header{};
    // nlmsg_len also leaves out trailing padding. NLM_F_MULTI marks every message as part of a
    // dump.
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    const auto head = raw(header);
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    ends.push_back(bytes.size());
    return *this;
  }
};

// Parses the whole stream into a fresh state and expects it to be well formed; expensive is passed
// through as the metered flag.
NetworkPath pathOf(const Messages& messages, bool expensive = false) {
  RtnetlinkState state;
  const auto result = RtnetlinkParser::parse(messages.bytes.data(), messages.bytes.size(), state);
  EXPECT_FALSE(result.malformed);
  return NetworkPath::fromState(state, expensive);
}

// A laptop: loopback, an unplugged cable, Wi-Fi with an address, a bridge without carrier.
Messages laptop() {
  // None of the laptop's routes is a default route (their prefixes are /8 and /24), so it is
  // offline on its own. wlan0 is its only listed interface: eth0 and docker0 lack IFF_RUNNING, and
  // lo is loopback.
  Messages m;
  m.link(1, "lo", kUp | IFF_LOOPBACK).address(1, AF_INET, RT_SCOPE_HOST);
  m.link(2, "eth0", IFF_UP);
  m.link(3, "wlan0", kUp).address(3, AF_INET, RT_SCOPE_UNIVERSE).address(3, AF_INET6, RT_SCOPE_LINK);
  m.link(4, "docker0", IFF_UP).address(4, AF_INET, RT_SCOPE_UNIVERSE);
  m.route({.family = AF_INET, .dstLen = 8, .table = RT_TABLE_LOCAL, .oif = 1});
  m.route({.family = AF_INET, .dstLen = 24, .oif = 3});
  return m;
}

// Each case appends one route to a fresh laptop, so only the online flag depends on the route. The
// interface list stays wlan0, even when the route leaves through eth0 or docker0.
TEST(NetworkPathTest, OnlineWhenADefaultRouteLeavesThroughAnUpInterface) {
  struct Case {
    const char* name;
    Messages::Route route;
    bool online;
  };
  const Case cases[] = {
      {"IPv4 default via Wi-Fi", {.family = AF_INET, .oif = 3}, true},
      {"IPv6-only default", {.family = AF_INET6, .oif = 3}, true},
      {"default via an unplugged cable", {.family = AF_INET, .oif = 2}, false},
      {"default via loopback", {.family = AF_INET, .oif = 1}, false},
      {"default via a bridge without carrier", {.family = AF_INET, .oif = 4}, false},
      {"unreachable default", {.family = AF_INET, .type = RTN_UNREACHABLE, .oif = 3}, false},
      {"default in the local table", {.family = AF_INET, .table = RT_TABLE_LOCAL, .oif = 3}, false},
      {"default in a policy table", {.family = AF_INET, .table = 51820, .oif = 3}, true},
      {"multipath with one live hop", {.family = AF_INET, .hops = {{2, 0}, {3, 0}}}, true},
      {"multipath whose up hop is dead", {.family = AF_INET, .hops = {{2, 0}, {3, RTNH_F_DEAD}}}, false},
      {"default through a nexthop object", {.family = AF_INET, .nexthopObject = true}, true},
  };
  // A new laptop for each case keeps the routes of earlier cases out.
  for (const Case& c : cases) {
    Messages m = laptop();
    m.route(c.route).done();
    const NetworkPath path = pathOf(m);
    EXPECT_EQ(path.online, c.online) << c.name;
    EXPECT_EQ(path.interfaces, QStringList{"wlan0"}) << c.name;
  }
  // With only the /8 and /24 routes there is no default, so the laptop is offline.
  EXPECT_FALSE(pathOf(laptop()).online);  // no default route at all
}

// Links are given out of index order. The ones dropped are veth-ll (link-local only), tentative
// (DAD failed), down (no IFF_RUNNING) and lo (loopback, even with a universe address). site, with
// site scope, is kept, so the index order is 3, 7, 9.
TEST(NetworkPathTest, InterfacesAreUpNonLoopbackWithARoutableAddressInIndexOrder) {
  Messages m;
  // Listed out of order: the path lists them by index.
  m.link(7, "wwan0", kUp).address(7, AF_INET6, RT_SCOPE_UNIVERSE);
  m.link(3, "wlan0", kUp).address(3, AF_INET, RT_SCOPE_UNIVERSE);
  m.link(5, "veth-ll", kUp).address(5, AF_INET6, RT_SCOPE_LINK);  // link-local only
  m.link(6, "tentative", kUp).address(6, AF_INET6, RT_SCOPE_UNIVERSE, IFA_F_DADFAILED);
  m.link(8, "down", IFF_UP).address(8, AF_INET, RT_SCOPE_UNIVERSE);
  m.link(9, "site", kUp).address(9, AF_INET6, RT_SCOPE_SITE);
  m.link(1, "lo", kUp | IFF_LOOPBACK).address(1, AF_INET, RT_SCOPE_UNIVERSE);
  // The only default route is IPv6 through wwan0, which still makes the path online.
  m.route({.family = AF_INET6, .oif = 7}).done();
  const NetworkPath path = pathOf(m, true);
  EXPECT_EQ(path.interfaces, (QStringList{"wlan0", "wwan0", "site"}));
  EXPECT_TRUE(path.online);
  // The key joins the status, the comma-joined interfaces, the expensive flag (true from pathOf(m,
  // true)) and a last field that is false in both paths here.
  EXPECT_EQ(path.key(), "online|wlan0,wwan0,site|true|false");
  EXPECT_EQ(NetworkPath{}.key(), "offline||false|false");

  const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  const StoredEvent online = path.event(now);
  // An event from a path has id 0 and no metric; online maps to info and offline to warning.
  EXPECT_EQ(online.id, 0);
  EXPECT_EQ(online.date, now);
  EXPECT_EQ(online.kind, EventKind::network);
  EXPECT_EQ(online.severity, Severity::info);
  EXPECT_FALSE(online.metric.has_value());
  EXPECT_EQ(online.code, "network.online");
  EXPECT_EQ(online.payload, (QMap<QString, QString>{{"interfaces", "wlan0,wwan0,site"}}));
  const StoredEvent offline = NetworkPath{}.event(now);
  EXPECT_EQ(offline.severity, Severity::warning);
  EXPECT_EQ(offline.code, "network.offline");
  // The offline event still carries the interfaces key, with an empty value.
  EXPECT_EQ(offline.payload.value("interfaces"), "");
  EXPECT_TRUE(offline.payload.contains("interfaces"));
}

// A desktop: a cable with the default route and Wi-Fi, both addressed; `extra` adds to it.
NetworkPath desktopWith(const std::function<void(Messages&)>& extra = {}, unsigned cable = kUp) {
  // cable replaces only enp3s0's flags, so passing IFF_UP pulls the cable while its default route
  // stays. extra runs before the route is appended, so added links come first in the stream.
  Messages m;
  m.link(1, "lo", kUp | IFF_LOOPBACK, ARPHRD_LOOPBACK).address(1, AF_INET, RT_SCOPE_HOST);
  m.link(2, "enp3s0", cable).address(2, AF_INET, RT_SCOPE_UNIVERSE);
  m.link(3, "wlp2s0", kUp).address(3, AF_INET, RT_SCOPE_UNIVERSE);
  if (extra) extra(m);
  m.route({.family = AF_INET, .oif = 2}).done();
  return pathOf(m);
}

// Expected kinds come from the cases: veth links are other, a wireguard link of type ARPHRD_NONE
// is a tunnel, enp3s0 is ethernet and wlp2s0 is wifi. Changes within one case follow index order.
TEST(NetworkPathTest, ChangesNameEachLinkThatCameWentOrLostItsCarrierWithItsKind) {
  using K = NetworkChange::Kind;
  const auto vethPair = [](Messages& m) {
    m.link(7, "kivo0", kUp, ARPHRD_ETHER, "veth").address(7, AF_INET, RT_SCOPE_UNIVERSE);
    m.link(8, "kivo1", kUp, ARPHRD_ETHER, "veth").address(8, AF_INET, RT_SCOPE_UNIVERSE);
  };
  const auto tunnel = [](Messages& m) {
    m.link(9, "office", kUp, ARPHRD_NONE, "wireguard").address(9, AF_INET, RT_SCOPE_UNIVERSE);
  };
  // This path also drops lo, yet only wlp2s0 is expected as removed, so a loopback link coming or
  // going is not reported.
  const auto noWifi = [] {
    Messages m;
    m.link(2, "enp3s0", kUp).address(2, AF_INET, RT_SCOPE_UNIVERSE);
    m.route({.family = AF_INET, .oif = 2}).done();
    return pathOf(m);
  };
  // In the rx1 case the index changes from 10 to 11 under the same name and flags. The expected
  // removal followed by an addition shows that links are matched by index, not by name.
  const struct {
    const char* what;
    NetworkPath before;
    NetworkPath after;
    std::vector<NetworkChange> changes;
  } cases[] = {
      {"a veth pair appears",
       desktopWith(),
       desktopWith(vethPair),
       {{K::added, "kivo0", InterfaceKind::other}, {K::added, "kivo1", InterfaceKind::other}}},
      {"the pair goes",
       desktopWith(vethPair),
       desktopWith(),
       {{K::removed, "kivo0", InterfaceKind::other}, {K::removed, "kivo1", InterfaceKind::other}}},
      {"the cable is unplugged",
       desktopWith(),
       desktopWith({}, IFF_UP),
       {{K::linkDown, "enp3s0", InterfaceKind::ethernet}}},
      {"the cable is plugged in",
       desktopWith({}, IFF_UP),
       desktopWith(),
       {{K::linkUp, "enp3s0", InterfaceKind::ethernet}}},
      {"the Wi-Fi adapter is pulled", desktopWith(), noWifi(), {{K::removed, "wlp2s0", InterfaceKind::wifi}}},
      {"a veth deleted and created again under its name, up both times",
       desktopWith([](Messages& m) { m.link(10, "rx1", kUp, ARPHRD_ETHER, "veth"); }),
       desktopWith([](Messages& m) { m.link(11, "rx1", kUp, ARPHRD_ETHER, "veth"); }),
       {{K::removed, "rx1", InterfaceKind::other}, {K::added, "rx1", InterfaceKind::other}}},
      {"a WireGuard tunnel comes",
       desktopWith(),
       desktopWith(tunnel),
       {{K::added, "office", InterfaceKind::tunnel}}},
      {"the metered flag alone",
       desktopWith(),
       [&] {
         // Only the metered flag differs, so no changes are expected, while the event loop below
         // still expects one event.
         NetworkPath p = desktopWith();
         p.expensive = true;
         return p;
       }(),
       {}},
  };
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.after.changesSince(c.before), c.changes);
    const QList<StoredEvent> events = c.after.eventsSince(c.before, now);
    // One event for each change, or a single event when nothing changed; for example, the veth
    // pair gives 2 and the metered case gives 1.
    ASSERT_EQ(events.size(), std::max<qsizetype>(1, static_cast<qsizetype>(c.changes.size())));
    for (qsizetype i = 0; i < events.size(); ++i) {
      const StoredEvent& e = events[i];
      // Every event carries the status code and the interface list of the later path, whatever its
      // change.
      EXPECT_EQ(e.code, c.after.online ? "network.online" : "network.offline");
      EXPECT_EQ(e.payload.value("interfaces"), c.after.joinedInterfaces());
      // An event without a change has no change, interface or interfaceKind entries.
      if (c.changes.empty()) {
        EXPECT_EQ(e.payload.keys(), QStringList{"interfaces"});
        continue;
      }
      // Events line up with changes by position, so the i-th event describes the i-th change.
      const NetworkChange& change = c.changes[static_cast<std::size_t>(i)];
      EXPECT_EQ(e.payload.value("change"), NetworkChanges::rawString(change.change));
      EXPECT_EQ(e.payload.value("interface"), change.interface);
      EXPECT_EQ(e.payload.value("interfaceKind"), InterfaceKinds::rawString(change.kind));
    }
  }
}

TEST(NetworkPathTest, ParserEndsAtDoneOrErrorAndRefusesWhatDoesNotFit) {
  {
    Messages m;
    // The neighbour message is skipped and the link after DONE is ignored, leaving only wlan0
    // stored.
    m.link(3, "wlan0", kUp).other().done().link(4, "after-done", kUp);
    RtnetlinkState state;
    const auto result = RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state);
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.malformed);
    EXPECT_EQ(state.links.size(), 1u);
  }
  {
    Messages m;
    m.error(-EPERM);
    RtnetlinkState state;
    const auto result = RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state);
    EXPECT_TRUE(result.done);
    // The reply's negated code comes back positive in result.error, and done is also set.
    EXPECT_EQ(result.error, EPERM);
  }
  // An error code beyond the errno range is no error reply; INT_MIN cannot even be negated.
  for (const int code : {INT_MIN, -4096, 4096, INT_MAX}) {
    Messages m;
    m.error(code);
    RtnetlinkState state;
    EXPECT_TRUE(RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state).malformed) << code;
  }
  // A dump split over several reads: not done until its DONE arrives.
  {
    Messages first, second;
    first.link(3, "wlan0", kUp);
    second.address(3, AF_INET, RT_SCOPE_UNIVERSE).done();
    RtnetlinkState state;
    EXPECT_FALSE(RtnetlinkParser::parse(first.bytes.data(), first.bytes.size(), state).done);
    EXPECT_TRUE(RtnetlinkParser::parse(second.bytes.data(), second.bytes.size(), state).done);
    // State accumulates across calls, so the address from the second read attaches to the link
    // from the first.
    EXPECT_EQ(NetworkPath::fromState(state, false).interfaces, QStringList{"wlan0"});
  }
  // Truncated at every length: never read past the end, and flagged.
  Messages whole;
  whole.link(3, "wlan0", kUp).address(3, AF_INET, RT_SCOPE_UNIVERSE).route({.oif = 3});
  // Every proper prefix is tried; cut never reaches the full size, so the final end is never a
  // boundary.
  for (std::size_t cut = 1; cut < whole.bytes.size(); ++cut) {
    // Copied to the heap at the exact size so the address sanitizer sees any overread, and
    // one byte off alignment.
    std::vector<unsigned char> buffer(cut + 1);
    std::memcpy(buffer.data() + 1, whole.bytes.data(), cut);
    RtnetlinkState state;
    const auto result = RtnetlinkParser::parse(buffer.data() + 1, cut, state);
    // A cut in the padding after a message loses nothing.
    const bool boundary = std::any_of(whole.ends.begin(), whole.ends.end(), [cut](std::size_t end) {
      // The first message ends at 42 (16 + 16 + 10) and the next starts at 44, so cuts 42 to 44
      // are boundaries and are not malformed, while 45 falls inside the address message and is.
      return cut >= end && cut <= ((end + 3) & ~std::size_t(3));
    });
    EXPECT_EQ(result.malformed, !boundary) << cut;
  }
  // An attribute claiming more than its message holds.
  {
    Messages m;
    m.link(3, "wlan0", kUp);
    // rta_len of IFLA_IFNAME sits right after the 16-byte header and 16-byte ifinfomsg.
    m.bytes[32] = 0xff;
    RtnetlinkState state;
    EXPECT_TRUE(RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state).malformed);
    // A refused message stores no link, not even its header fields.
    EXPECT_TRUE(state.links.empty());
  }
  // A message length below the header size.
  {
    Messages m;
    m.link(3, "wlan0", kUp);
    // nlmsg_len becomes 4, below the 16-byte header.
    m.bytes[0] = 4;
    m.bytes[1] = m.bytes[2] = m.bytes[3] = 0;
    RtnetlinkState state;
    EXPECT_TRUE(RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state).malformed);
  }
}

TEST(NetworkPathTest, TheFirstPathIsTheBaselineAndOnlyDifferencesAreChanges) {
  // The bus address leads nowhere, so the monitor runs without a reachable bus; the named
  // connection is removed at the end.
  QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kivo-bus"),
                                                        QStringLiteral("kivo-no-bus-path"));
  NetworkPathMonitor monitor(noBus);
  std::vector<NetworkPath> reported, changed;
  QObject::connect(&monitor, &NetworkPathMonitor::pathReported,
                   [&](const NetworkPath& p) { reported.push_back(p); });
  QObject::connect(&monitor, &NetworkPathMonitor::pathChanged,
                   [&](const NetworkPath& p) { changed.push_back(p); });

  // Parse results are ignored here; all streams come from the builder and end with DONE or are
  // plain fixtures.
  auto stateOf = [](Messages m) {
    RtnetlinkState state;
    RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state);
    return state;
  };
  Messages online = laptop();
  online.route({.oif = 3});
  Messages offline = laptop();

  // The first apply reports the path without a pathChanged.
  monitor.apply(stateOf(online));  // baseline
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(changed.size(), 0u);
  monitor.apply(stateOf(online));  // the same path again
  EXPECT_EQ(changed.size(), 0u);
  monitor.apply(stateOf(offline));
  ASSERT_EQ(changed.size(), 1u);
  const NetworkPath path = changed.back();
  EXPECT_EQ(path.status(), "offline");
  // The interfaces do not depend on the default route, so losing it keeps wlan0 listed.
  EXPECT_EQ(path.joinedInterfaces(), "wlan0");  // names the path still has
  // Same status, other interfaces: a change too.
  Messages wired = laptop();
  // A second RTM_NEWLINK for index 2 overrides the first, giving eth0 carrier; with its address it
  // joins the list ahead of wlan0 by index.
  wired.link(2, "eth0", kUp).address(2, AF_INET, RT_SCOPE_UNIVERSE);
  monitor.apply(stateOf(wired));
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed.back().key(), "offline|eth0,wlan0|false|false");
  // A link added down, without an address, leaves the key as it was: still a change.
  Messages withVeth = wired;
  withVeth.link(9, "kvA", 0, ARPHRD_ETHER, "veth");
  monitor.apply(stateOf(withVeth));
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed.back().key(), "offline|eth0,wlan0|false|false");
  // pathReported fires on each of the five applies, whether the path changed or not.
  EXPECT_EQ(reported.size(), 5u);
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-no-bus-path"));
}

// A one-shot timer on a clock the test moves.
class FakeTimer final : public PathTimer {
 public:
  // The timer shares the test's clock by reference, so that clock must outlive the timer. start
  // replaces any pending due time.
  explicit FakeTimer(std::chrono::milliseconds& now) : now_(now) {}
  void start(std::chrono::milliseconds delay) override { due_ = now_ + delay; }
  bool isActive() const override { return due_.has_value(); }
  // Moves the clock on, firing the timer when its time comes.
  void advanceTo(std::chrono::milliseconds to) {
    // A timeout may start the timer again; the loop fires it again as long as the new due time is
    // still within reach.
    while (due_ && *due_ <= to) {
      // The clock is set to the due time before the callback, so the callback sees the moment it
      // fired.
      now_ = *due_;
      due_.reset();
      if (onTimeout) onTimeout();
    }
    now_ = to;
  }

 private:
  std::chrono::milliseconds& now_;
  std::optional<std::chrono::milliseconds> due_;
};

TEST(NetworkPathTest, AChangeIsReadWithinTheWaitHoweverManyMessagesFollowIt) {
  using namespace std::chrono_literals;
  // An address added and removed on another link every 100 ms for 2 s; the cable is pulled at
  // 1 s. The read comes 250 ms after the first message not yet read, whatever follows.
  constexpr auto kWait = 250ms;
  std::chrono::milliseconds now{0};
  // The monitor takes ownership of the timer; clock stays valid only while the monitor lives.
  auto timer = std::make_unique<FakeTimer>(now);
  FakeTimer* clock = timer.get();
  const auto stateAt = [&](bool cable) {
    Messages m;
    m.link(2, "enp3s0", cable ? kUp : unsigned{IFF_UP}).address(2, AF_INET, RT_SCOPE_UNIVERSE);
    m.link(3, "wlp2s0", kUp).address(3, AF_INET, RT_SCOPE_UNIVERSE);
    m.route({.family = AF_INET, .oif = 3}).done();
    RtnetlinkState state;
    RtnetlinkParser::parse(m.bytes.data(), m.bytes.size(), state);
    return state;
  };
  const auto pulledAt = 1000ms;
  int reads = 0;
  QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kivo-bus"),
                                                        QStringLiteral("kivo-no-bus-stream"));
  // Each read replaces the state with the machine as it is at the current clock, pulled or not,
  // and counts itself in reads.
  NetworkPathMonitor monitor(noBus, nullptr, kWait, std::move(timer), [&](RtnetlinkState& state) {
    ++reads;
    state = stateAt(now < pulledAt);
    return true;
  });
  std::optional<std::chrono::milliseconds> toldAt;
  QObject::connect(&monitor, &NetworkPathMonitor::pathChanged, [&](const NetworkPath& path) {
    // toldAt records the first reported path whose only change from the plugged-in state is enp3s0
    // losing carrier.
    if (!toldAt &&
        path.changesSince(NetworkPath::fromState(stateAt(true), false)) ==
            std::vector<NetworkChange>{{NetworkChange::Kind::linkDown, "enp3s0", InterfaceKind::ethernet}})
      toldAt = now;
  });
  monitor.apply(stateAt(true));  // the baseline
  // Twenty-one announcements, one every 100 ms, keep arriving through and after the pull.
  for (auto at = 0ms; at <= 2000ms; at += 100ms) {
    clock->advanceTo(at);
    monitor.announced();
  }
  // Runs any pending read to its end.
  clock->advanceTo(3000ms);
  ASSERT_TRUE(toldAt.has_value()) << "never read while the messages went on";
  EXPECT_GE(*toldAt, pulledAt);
  EXPECT_LE(*toldAt, pulledAt + kWait);
  // About one read per wait, not one per message.
  EXPECT_LE(reads, 2000 / 250 + 2);
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-no-bus-stream"));
}

TEST(NetworkPathTest, TheLiveMonitorTakesABaselineFromThisMachine) {
  RtnetlinkState state;
  std::vector<unsigned char> buffer;
  // Reads the real machine's full state into buffer; without rtnetlink the test is skipped.
  if (!NetworkPathMonitor::dump(state, buffer)) GTEST_SKIP() << "no rtnetlink here";
  EXPECT_FALSE(state.links.empty());  // loopback at least

  QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kivo-bus"),
                                                        QStringLiteral("kivo-no-bus-live"));
  NetworkPathMonitor monitor(noBus);
  int reported = 0;
  QObject::connect(&monitor, &NetworkPathMonitor::pathReported, [&] { ++reported; });
  // start takes a baseline from this machine and reports it exactly once before returning.
  monitor.start();
  EXPECT_TRUE(monitor.isAvailable());
  ASSERT_EQ(reported, 1);
  EXPECT_FALSE(monitor.current()->expensive);
  // Loopback is left out of the live path too.
  EXPECT_FALSE(monitor.current()->interfaces.contains("lo"));
  QDBusConnection::disconnectFromBus(QStringLiteral("kivo-no-bus-live"));
}

}  // namespace
}  // namespace kivo
