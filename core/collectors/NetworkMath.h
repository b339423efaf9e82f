#pragma once

#include "collectors/NetworkSample.h"

#include <optional>
#include <string_view>
#include <utility>

namespace kivo {

namespace NetworkMath {
// Kind of an interface from its name, its ARPHRD type, the hardware type sysfs gives ("wlan",
// "bridge", "wireguard", "ethernet", ...) and the kind netlink gives a link the kernel made up
// ("veth", "vrf", "ifb" ...); first match wins: loopback by type, then the netlink kind (a link
// with one is virtual whatever its name: a kind not listed is other), then the hardware type,
// then the link type, then the letters the name starts with.
InterfaceKind kind(std::string_view name, std::optional<unsigned> ifType,
                   std::optional<std::string_view> hardwareType,
                   std::optional<std::string_view> linkKind = std::nullopt);

struct Rates {
  std::optional<double> down;
  std::optional<double> up;
  bool operator==(const Rates&) const = default;
};
// Bytes per second in and out, by CounterMath's rules for a counter of the given width.
Rates rates(const InterfaceCounters& previous, const InterfaceCounters& current, double elapsed, int bits);
}  // namespace NetworkMath

}  // namespace kivo
