/*
 * Gives interface kinds their translatable labels and the rule for which kinds add to totals. It
 * also converts interfaces and samples to and from JSON. Writing uses fixed keys, the kind's raw
 * value as text, and JsonFields helpers for optional and 64-bit values. Reading returns a record
 * only when every required key reads and every optional key reads as ok; any failure rejects the
 * whole record.
 */
#include "collectors/NetworkSample.h"

#include "metrics/JsonFields.h"

#include <QJsonArray>

#include <array>

namespace kivo {

// QT_TRANSLATE_NOOP only marks the text for extraction in the KIVO context; callers translate the
// returned source text. other breaks out of the switch, so it shares the final "Other" label.
const char* InterfaceKinds::word(InterfaceKind kind) {
  switch (kind) {
    case InterfaceKind::wifi:
      return QT_TRANSLATE_NOOP("KIVO", "Wi-Fi");
    case InterfaceKind::ethernet:
      return QT_TRANSLATE_NOOP("KIVO", "Ethernet");
    case InterfaceKind::cellular:
      return QT_TRANSLATE_NOOP("KIVO", "Cellular");
    case InterfaceKind::tunnel:
      return QT_TRANSLATE_NOOP("KIVO", "VPN / tunnel");
    case InterfaceKind::bridge:
      return QT_TRANSLATE_NOOP("KIVO", "Bridge");
    case InterfaceKind::loopback:
      return QT_TRANSLATE_NOOP("KIVO", "Loopback");
    case InterfaceKind::other:
      break;
  }
  return QT_TRANSLATE_NOOP("KIVO", "Other");
}

// NetworkCollector adds an interface's rates to the sample totals only when this returns true.
bool InterfaceKinds::countsTowardTotal(InterfaceKind kind) {
  return kind == InterfaceKind::wifi || kind == InterfaceKind::ethernet || kind == InterfaceKind::cellular;
}

// Counters go through J::fromUInt64 because a JSON number is a double and cannot hold every 64-bit
// value exactly; optional fields go through J::put.
QJsonObject NetworkInterface::toJson() const {
  namespace J = JsonFields;
  QJsonObject o;
  o.insert(QStringLiteral("name"), name);
  J::put(o, "displayName", displayName);
  const auto kindName = InterfaceKinds::rawValue(kind);
  o.insert(QStringLiteral("kind"),
           QString::fromLatin1(kindName.data(), static_cast<qsizetype>(kindName.size())));
  o.insert(QStringLiteral("isUp"), isUp);
  o.insert(QStringLiteral("isRunning"), isRunning);
  o.insert(QStringLiteral("ipv4"), QJsonArray::fromStringList(ipv4));
  o.insert(QStringLiteral("ipv6"), QJsonArray::fromStringList(ipv6));
  J::put(o, "mtu", mtu);
  J::put(o, "linkSpeed", linkSpeed);
  o.insert(QStringLiteral("totalBytesIn"), J::fromUInt64(totalBytesIn));
  o.insert(QStringLiteral("totalBytesOut"), J::fromUInt64(totalBytesOut));
  o.insert(QStringLiteral("errorsIn"), J::fromUInt64(errorsIn));
  o.insert(QStringLiteral("errorsOut"), J::fromUInt64(errorsOut));
  J::put(o, "downRate", downRate);
  J::put(o, "upRate", upRate);
  return o;
}

// Required fields are tested as empty or not and optional ones by .ok; a single failure rejects
// the interface.
std::optional<NetworkInterface> NetworkInterface::fromJson(const QJsonObject& o) {
  namespace J = JsonFields;
  const auto name = J::required<QString>(o, "name");
  const auto displayName = J::optional<QString>(o, "displayName");
  const auto kindText = J::required<QString>(o, "kind");
  const auto isUp = J::required<bool>(o, "isUp");
  const auto isRunning = J::required<bool>(o, "isRunning");
  const auto ipv4 = J::required<QStringList>(o, "ipv4");
  const auto ipv6 = J::required<QStringList>(o, "ipv6");
  const auto mtu = J::optional<int>(o, "mtu");
  const auto linkSpeed = J::optional<std::uint64_t>(o, "linkSpeed");
  const auto bytesIn = J::required<std::uint64_t>(o, "totalBytesIn");
  const auto bytesOut = J::required<std::uint64_t>(o, "totalBytesOut");
  const auto errorsIn = J::required<std::uint64_t>(o, "errorsIn");
  const auto errorsOut = J::required<std::uint64_t>(o, "errorsOut");
  const auto downRate = J::optional<double>(o, "downRate");
  const auto upRate = J::optional<double>(o, "upRate");
  if (!name || !displayName.ok || !kindText || !isUp || !isRunning || !ipv4 || !ipv6 || !mtu.ok ||
      !linkSpeed.ok || !bytesIn || !bytesOut || !errorsIn || !errorsOut || !downRate.ok || !upRate.ok) {
    return std::nullopt;
  }
  // An unknown kind text rejects the record rather than becoming other.
  const auto kind = InterfaceKinds::fromRawValue(kindText->toStdString());
  if (!kind) return std::nullopt;
  // Positional braces: the values must follow NetworkInterface's member order, or fields would be
  // swapped silently where types match.
  return NetworkInterface{*name,      displayName.value, *kind,           *isUp,    *isRunning, *ipv4,
                          *ipv6,      mtu.value,         linkSpeed.value, *bytesIn, *bytesOut,  *errorsIn,
                          *errorsOut, downRate.value,    upRate.value};
}

QJsonObject NetworkSample::toJson() const {
  namespace J = JsonFields;
  QJsonArray list;
  for (const auto& item : interfaces) list.append(item.toJson());
  QJsonObject o;
  o.insert(QStringLiteral("interfaces"), list);
  J::put(o, "downRate", downRate);
  J::put(o, "upRate", upRate);
  J::put(o, "primaryInterface", primaryInterface);
  return o;
}

std::optional<NetworkSample> NetworkSample::fromJson(const QJsonObject& o) {
  namespace J = JsonFields;
  // A missing "interfaces" key is not an array, so it rejects the sample just as a wrong type
  // does.
  const QJsonValue list = o.value(QStringLiteral("interfaces"));
  if (!list.isArray()) return std::nullopt;
  NetworkSample sample;
  // One bad element rejects the whole sample, so a sample is never returned with some interfaces
  // dropped.
  for (const QJsonValue& item : list.toArray()) {
    if (!item.isObject()) return std::nullopt;
    auto parsed = NetworkInterface::fromJson(item.toObject());
    if (!parsed) return std::nullopt;
    sample.interfaces.push_back(std::move(*parsed));
  }
  const auto downRate = J::optional<double>(o, "downRate");
  const auto upRate = J::optional<double>(o, "upRate");
  const auto primary = J::optional<QString>(o, "primaryInterface");
  if (!downRate.ok || !upRate.ok || !primary.ok) return std::nullopt;
  sample.downRate = downRate.value;
  sample.upRate = upRate.value;
  sample.primaryInterface = primary.value;
  return sample;
}

}  // namespace kivo
