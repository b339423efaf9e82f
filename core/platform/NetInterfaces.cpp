/*
 * Collects facts about network interfaces from four places: /proc/net/dev counter lines,
 * getifaddrs, the files under /sys/class/net, and an rtnetlink dump of the links. Each reader
 * returns a plain vector of name and value pairs in the order the names first appear. The matching
 * find function looks up a name by linear scan and returns null when the name is missing. NetSysfs
 * reads every file through the KernelFiles it builds from the root given to its constructor.
 */
#include "platform/NetInterfaces.h"

#include "platform/RtnetlinkDump.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace kivo {

// The name is the trimmed text before the first colon; a name containing '|' is refused, and so
// are the table's header lines. All 16 numbers must parse, or the line is rejected. out.name views
// into line, so it is valid only while that text lives.
bool NetDev::parseLine(std::string_view line, NetDevLine& out) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const auto name = KernelText::trim(line.substr(0, colon));
  if (name.empty() || name.find('|') != std::string_view::npos) return false;
  std::string_view rest = line.substr(colon + 1);
  std::uint64_t values[16];
  std::string_view token;
  for (auto& value : values) {
    if (!KernelText::nextToken(rest, token)) return false;
    const auto parsed = KernelText::parseUInt(token);
    if (!parsed) return false;
    value = *parsed;
  }
  out.name = name;
  out.bytesIn = values[0];
  out.packetsIn = values[1];
  out.errorsIn = values[2];
  // The eight receive columns come first, so transmit bytes, packets and errors are the 9th to
  // 11th numbers.
  out.bytesOut = values[8];
  out.packetsOut = values[9];
  out.errorsOut = values[10];
  return true;
}

namespace {

// Returns the existing entry, or appends an empty one. The reference stays valid only until the
// next append, which may move the vector.
InterfaceAddresses& entryFor(InterfaceAddressMap& map, std::string_view name) {
  for (auto& [key, value] : map) {
    if (key == name) return value;
  }
  map.emplace_back(std::string(name), InterfaceAddresses{});
  return map.back().second;
}

}  // namespace

InterfaceAddressMap readInterfaceAddresses() {
  InterfaceAddressMap map;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return map;
  char text[INET6_ADDRSTRLEN];
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    if (!item->ifa_name) continue;
    std::string_view name = item->ifa_name;
    // An IPv4 address with a label ("eth0:1") belongs to eth0.
    if (const auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(0, colon);
    if (!item->ifa_addr) continue;
    const int family = item->ifa_addr->sa_family;
    // The AF_PACKET entry carries the link's flags; the address entries add only addresses.
    if (family == AF_PACKET) {
      entryFor(map, name).flags = item->ifa_flags;
    } else if (family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
      if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        entryFor(map, name).v4.append(QString::fromLatin1(text));
    } else if (family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
      if (::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text)) {
        QString numeric = QString::fromLatin1(text);
        // A scope suffix is cut off: "fe80::1%eth0" becomes "fe80::1".
        if (const auto percent = numeric.indexOf('%'); percent >= 0) numeric.truncate(percent);
        entryFor(map, name).v6.append(numeric);
      }
    }
  }
  ::freeifaddrs(list);
  return map;
}

const InterfaceAddresses* findAddresses(const InterfaceAddressMap& map, std::string_view name) {
  for (const auto& [key, value] : map) {
    if (key == name) return &value;
  }
  return nullptr;
}

NetSysfs::NetSysfs(std::string root) : files_(std::move(root)) {}

std::vector<std::string> NetSysfs::names() const {
  std::vector<std::string> names = files_.list("/sys/class/net");
  // bonding_masters sits among the interfaces but is a control file, not an interface.
  std::erase(names, "bonding_masters");
  std::sort(names.begin(), names.end());
  return names;
}

// The wireless or phy80211 entries decide first; without them, a DEVTYPE=wlan line in uevent does.
// An unreadable uevent gives false.
bool NetSysfs::isWireless(const std::string& name) const {
  const std::string base = "/sys/class/net/" + name;
  if (files_.exists(base + "/wireless") || files_.exists(base + "/phy80211")) return true;
  std::string text;
  if (files_.read(base + "/uevent", text)) return text.find("DEVTYPE=wlan") != std::string::npos;
  return false;
}

LinkAttributes NetSysfs::attributes(const std::string& name) const {
  const std::string base = "/sys/class/net/" + name;
  LinkAttributes link;
  if (const auto type = files_.readInt(base + "/type"); type && *type >= 0)
    link.type = static_cast<unsigned>(*type);
  // Values of zero or less, and values too large for an int, leave mtu unset.
  if (const auto mtu = files_.readInt(base + "/mtu"); mtu && *mtu > 0 && *mtu <= INT32_MAX) {
    link.mtu = static_cast<int>(*mtu);
  }
  // Mbit/s, a 32-bit field; -1 (or a read error) while the link is down or for drivers that do
  // not know it, and the same marker written unsigned. Anything larger is not a speed.
  if (const auto speed = files_.readInt(base + "/speed"); speed && *speed > 0 && *speed < UINT32_MAX) {
    // A link reporting 1000 Mbit/s gives 1000000000. A value of 0, -1 or its unsigned form
    // 4294967295 leaves speed unset.
    link.speed = static_cast<std::uint64_t>(*speed) * 1'000'000ull;
  }
  if (const auto flags = files_.readLine(base + "/flags")) {
    std::string_view hex = *flags;
    if (hex.starts_with("0x")) hex.remove_prefix(2);
    unsigned value = 0;
    bool ok = !hex.empty();
    // "0x1003" gives 4099. One non-hex character marks the value bad, and flags stays unset,
    // although the loop still runs to the end.
    for (char c : hex) {
      const int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
      if (digit < 0) ok = false;
      value = value * 16 + static_cast<unsigned>(std::max(digit, 0));
    }
    if (ok) link.flags = value;
  }
  const auto operstate = files_.readLine(base + "/operstate");
  link.operUp = operstate && (*operstate == "up" || *operstate == "unknown");

  std::string uevent;
  if (files_.read(base + "/uevent", uevent)) {
    std::string_view text = uevent, line;
    while (KernelText::nextLine(text, line)) {
      // If uevent lists DEVTYPE more than once, the last one wins.
      if (line.starts_with("DEVTYPE=")) link.hardwareType = std::string(KernelText::trim(line.substr(8)));
    }
  }
  // Guessed only when uevent gave no DEVTYPE, in this order. "ethernet" needs both a device entry
  // and ARPHRD type 1.
  if (!link.hardwareType) {
    if (files_.exists(base + "/wireless") || files_.exists(base + "/phy80211")) {
      link.hardwareType = "wlan";
    } else if (files_.exists(base + "/tun_flags")) {
      link.hardwareType = "tun";
    } else if (files_.exists(base + "/bridge")) {
      link.hardwareType = "bridge";
    } else if (files_.exists(base + "/bonding")) {
      link.hardwareType = "bond";
    } else if (files_.exists(base + "/device") && link.type == 1u) {
      link.hardwareType = "ethernet";
    }
  }
  return link;
}

// A single RTM_GETLINK dump; links with an empty kind, the physical ones, are left out.
LinkKindMap readLinkKinds() {
  LinkKindMap kinds;
  RtnetlinkState state;
  std::vector<unsigned char> buffer;
  if (!dumpRtnetlink({RTM_GETLINK}, state, buffer)) return kinds;
  for (const auto& [index, link] : state.links) {
    if (!link.kind.empty()) kinds.emplace_back(link.name, link.kind);
  }
  return kinds;
}

const std::string* findLinkKind(const LinkKindMap& map, std::string_view name) {
  for (const auto& [linkName, kind] : map) {
    if (linkName == name) return &kind;
  }
  return nullptr;
}

}  // namespace kivo
