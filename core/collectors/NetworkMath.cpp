/*
 * Classifies an interface by the strongest evidence at hand and computes its byte rates. kind()
 * tries, in order, a loopback link type, a netlink kind, a sysfs hardware type, another known link
 * type and finally the letters the name starts with. Each helper returns nothing when it does not
 * know, and the next one decides. rates() gives each direction's counter pair to CounterMath for
 * the wrap-aware delta and the division by elapsed time.
 */
#include "collectors/NetworkMath.h"

#include "metrics/CounterMath.h"

#include <array>
#include <cctype>

namespace kivo::NetworkMath {

namespace {

constexpr unsigned kLoopback = 772;  // ARPHRD_LOOPBACK

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> options) {
  for (auto option : options) {
    if (text == option) return true;
  }
  return false;
}

// Serves both sysfs hardware types and netlink kinds. Virtual kinds such as vlan or veth answer
// other rather than nothing, so the search stops there instead of trusting the name.
std::optional<InterfaceKind> byHardwareType(std::string_view type) {
  if (type == "wlan") return InterfaceKind::wifi;
  if (type == "wwan") return InterfaceKind::cellular;
  if (type == "bridge") return InterfaceKind::bridge;
  if (type == "ethernet") return InterfaceKind::ethernet;
  if (isOneOf(type, {"wireguard", "tun", "tap", "ppp", "ipip", "gre", "sit", "ip6tnl", "l2tp"})) {
    return InterfaceKind::tunnel;
  }
  if (isOneOf(type, {"vlan", "bond", "veth", "dummy", "macvlan", "ipvlan", "vxlan", "team"})) {
    return InterfaceKind::other;
  }
  return std::nullopt;
}

std::optional<InterfaceKind> byLinkType(unsigned type) {
  switch (type) {
    case 512:    // ARPHRD_PPP
    case 768:    // ARPHRD_TUNNEL
    case 769:    // ARPHRD_TUNNEL6
    case 776:    // ARPHRD_SIT
    case 778:    // ARPHRD_IPGRE
    case 823:    // ARPHRD_IP6GRE
    case 65534:  // ARPHRD_NONE: tun and WireGuard
      return InterfaceKind::tunnel;
    case 519:  // ARPHRD_RAWIP: modems
      return InterfaceKind::cellular;
    default:
      return std::nullopt;
  }
}

// Only the leading letters count: "wlp3s0" gives "wlp" (Wi-Fi), and "eth0" and "enp0s31f6" give
// Ethernet. An unknown prefix, or a name starting with a digit (empty prefix), is other.
InterfaceKind byName(std::string_view name) {
  std::size_t end = 0;
  while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end]))) ++end;
  const std::string_view prefix = name.substr(0, end);
  if (isOneOf(prefix, {"wg", "tun", "tap", "ppp", "ipsec", "gre", "vpn", "utun"}))
    return InterfaceKind::tunnel;
  if (isOneOf(prefix, {"br", "virbr", "docker", "bridge"})) return InterfaceKind::bridge;
  if (isOneOf(prefix, {"wwan", "wwp", "rmnet"})) return InterfaceKind::cellular;
  if (isOneOf(prefix, {"wlan", "wlp", "wlo", "wlx"})) return InterfaceKind::wifi;
  // Predictable names of Ethernet ports, and eth0 as containers and older systems name it.
  if (isOneOf(prefix, {"eth", "enp", "eno", "ens", "enx"})) return InterfaceKind::ethernet;
  return InterfaceKind::other;
}

}  // namespace

InterfaceKind kind(std::string_view name, std::optional<unsigned> ifType,
                   std::optional<std::string_view> hardwareType, std::optional<std::string_view> linkKind) {
  if (ifType == kLoopback) return InterfaceKind::loopback;
  // A physical port has no netlink kind: an ifb, geneve, vrf or macsec link called eth7 is
  // no Ethernet port.
  if (linkKind && !linkKind->empty()) return byHardwareType(*linkKind).value_or(InterfaceKind::other);
  if (hardwareType) {
    if (const auto kind = byHardwareType(*hardwareType)) return *kind;
  }
  if (ifType) {
    if (const auto kind = byLinkType(*ifType)) return *kind;
  }
  return byName(name);
}

// Both directions share the width and elapsed time; when a rate is absent is CounterMath's rule.
Rates rates(const InterfaceCounters& previous, const InterfaceCounters& current, double elapsed, int bits) {
  return Rates{CounterMath::rate(CounterMath::delta(previous.bytesIn, current.bytesIn, bits), elapsed),
               CounterMath::rate(CounterMath::delta(previous.bytesOut, current.bytesOut, bits), elapsed)};
}

}  // namespace kivo::NetworkMath
