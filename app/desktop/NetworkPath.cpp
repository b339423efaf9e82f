/*
 * Turns one rtnetlink state into a NetworkPath and compares two paths. fromState walks the links
 * and keeps every non-loopback one with its index. It lists the usable ones that hold an address
 * as interfaces, and sets online from default routes. key folds status, interfaces and the two
 * flags into one string. changesSince pairs links by name and then by index, and changedSince
 * tests the key and the links. eventsSince turns link changes into stored events, and falls back
 * to one path event when only the key moved.
 */
#include "desktop/NetworkPath.h"

#include "analysis/StoredEvents.h"
#include "collectors/NetworkMath.h"
#include "platform/RtnetlinkParser.h"

#include <net/if.h>

#include <algorithm>

namespace kivo {

namespace {
// A link needs both IFF_UP and IFF_RUNNING: one set up with no carrier counts as down, and
// loopback never counts.
bool usable(const RtnetlinkState::Link& link) {
  return (link.flags & IFF_UP) && (link.flags & IFF_RUNNING) && !(link.flags & IFF_LOOPBACK);
}
QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}
// Linear search by name in which the first match wins, so of two links with one name only the
// first is seen.
const NetworkLink* find(const std::vector<NetworkLink>& links, const QString& name) {
  const auto it =
      std::find_if(links.begin(), links.end(), [&](const NetworkLink& l) { return l.name == name; });
  return it == links.end() ? nullptr : &*it;
}
}  // namespace

QString NetworkPath::status() const {
  return online ? QStringLiteral("online") : QStringLiteral("offline");
}

QString NetworkPath::joinedInterfaces() const {
  return interfaces.join(QLatin1Char(','));
}

// Example: online over eth0 and wlan0, metered, not constrained gives
// "online|eth0,wlan0|true|false".
QString NetworkPath::key() const {
  return status() + QLatin1Char('|') + joinedInterfaces() + QLatin1Char('|') + flag(expensive) +
         QLatin1Char('|') + flag(constrained);
}

StoredEvent NetworkPath::event(const QDateTime& date) const {
  return StoredEvents::network(online, joinedInterfaces(), date);
}

std::vector<NetworkChange> NetworkPath::changesSince(const NetworkPath& before) const {
  using Kind = NetworkChange::Kind;
  std::vector<NetworkChange> changes;
  for (const NetworkLink& link : links) {
    const NetworkLink* was = find(before.links, link.name);
    // The same name under another index is a link deleted and created again: the old one is
    // reported removed, and clearing was makes the new one count as added.
    if (was && was->index != link.index) {
      changes.push_back({Kind::removed, was->name, was->kind});
      was = nullptr;
    }
    if (!was)
      changes.push_back({Kind::added, link.name, link.kind});
    else if (was->up != link.up)
      changes.push_back({link.up ? Kind::linkUp : Kind::linkDown, link.name, link.kind});
  }
  // The second pass reports only names missing from this path, so a replaced link, still found by
  // name, is not removed twice.
  for (const NetworkLink& link : before.links) {
    if (!find(links, link.name)) changes.push_back({Kind::removed, link.name, link.kind});
  }
  return changes;
}

QList<StoredEvent> NetworkPath::eventsSince(const NetworkPath& before, const QDateTime& date) const {
  QList<StoredEvent> events;
  for (const NetworkChange& change : changesSince(before)) {
    StoredEvent e = event(date);
    // Each event keeps the whole-path payload from event() and adds what happened to one link.
    e.payload.insert(QStringLiteral("change"), NetworkChanges::rawString(change.change));
    e.payload.insert(QStringLiteral("interface"), change.interface);
    e.payload.insert(QStringLiteral("interfaceKind"), InterfaceKinds::rawString(change.kind));
    events.append(std::move(e));
  }
  // Falls back to one path event when no link changed but the key did, for example an address
  // appearing or the metered flag flipping.
  if (events.isEmpty() && key() != before.key()) events.append(event(date));
  return events;
}

bool NetworkPath::changedSince(const NetworkPath& before) const {
  // Links are compared whole, so a new index or kind counts even when the name and carrier stay.
  return key() != before.key() || links != before.links;
}

NetworkPath NetworkPath::fromState(const RtnetlinkState& state, bool expensive) {
  NetworkPath path;
  path.expensive = expensive;
  bool anyUsable = false;
  for (const auto& [index, link] : state.links) {
    // Loopback is left out of both links and interfaces.
    if (link.flags & IFF_LOOPBACK) continue;
    const QString name = QString::fromUtf8(link.name.data(), static_cast<qsizetype>(link.name.size()));
    const bool up = usable(link);
    // Netlink gives the link type and a virtual link's kind; Wi-Fi is told by its name.
    const auto kind =
        NetworkMath::kind(link.name, link.type, std::nullopt,
                          link.kind.empty() ? std::nullopt : std::optional<std::string_view>(link.kind));
    path.links.push_back({name, kind, up, index});
    // A down link is recorded in links but can neither add an interface nor make the path online.
    if (!up) continue;
    anyUsable = true;
    if (state.addressed.count(index)) path.interfaces.append(name);
    // Online needs a default route whose interface passed the usable check above; a default route
    // on a down link does not count.
    if (state.defaultRoutes.count(index)) path.online = true;
  }
  // A default route through a nexthop object names no interface here; trust it while any
  // interface is usable.
  if (state.defaultViaNexthopObject && anyUsable) path.online = true;
  return path;
}

}  // namespace kivo
