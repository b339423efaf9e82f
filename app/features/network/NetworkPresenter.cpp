/*
 * Turns the model's snapshot, DNS configuration, Wi-Fi link and stored network events into the
 * strings and rows the network page shows, without touching any widget. Every function is free and
 * keeps no state, so the caller passes the privacy-mask flag and the formatter on each call. Text
 * that comes from outside the program, such as interface names, display names, search domains and
 * event payloads, goes through OutsideText before it is shown. Addresses are replaced by the mask
 * when it is on, and any absent value becomes a dash rather than an empty string.
 */
#include "features/network/NetworkPresenter.h"

#include "desktop/NetworkPath.h"
#include "metrics/OutsideText.h"

#include "texts/Localized.h"

#include <QLocale>

#include <limits>

namespace kivo {

namespace {
// Stands for any absent value, an empty list included, so a row never looks blank.
const QString kDash = QStringLiteral("—");
const QString kMask = QStringLiteral("•••");

// Each value in its visible form on its own, so a control or a right-to-left run in one name
// (a search domain comes from DHCP: anyone on the network picks it) stops at that name and never
// reorders the separator or the next one.
QString joinedMasked(const QStringList& values, bool mask, const QString& separator) {
  if (values.isEmpty()) return kDash;
  QStringList shown;
  shown.reserve(values.size());
  // Under the mask each entry still gets its own placeholder, so the number of entries stays
  // visible: two DNS servers become "•••, •••".
  for (const QString& value : values) shown.append(mask ? kMask : OutsideText::visible(value));
  return shown.join(separator);
}
}  // namespace

QString NetworkPresenter::masked(const QString& value, bool mask) {
  return mask ? kMask : value;
}

QString NetworkPresenter::primarySubtitle(const TelemetrySnapshot* snapshot, const DNSConfiguration& dns,
                                          bool mask) {
  // All three must be present: a primary interface name, a snapshot, and a network sample in it.
  // If any is missing, or no interface in the sample has that name, the function falls through to
  // "No active connection".
  if (dns.primaryInterface && snapshot && snapshot->network) {
    for (const NetworkInterface& interface : snapshot->network->interfaces) {
      if (interface.name != *dns.primaryInterface) continue;
      // Only the first IPv4 address is used, so an interface that has only IPv6 addresses shows
      // the dash after its name.
      const QString address = interface.ipv4.isEmpty() ? kDash : masked(interface.ipv4.first(), mask);
      return OutsideText::visible(interface.displayName.value_or(interface.name)) + QStringLiteral(" · ") +
             address;
    }
  }
  return tr("No active connection");
}

QString NetworkPresenter::kindName(InterfaceKind kind) {
  // The kind word is passed through tr here, at display time, so it follows the current language.
  return tr(InterfaceKinds::word(kind));
}

NetworkPresenter::WiFiCard NetworkPresenter::wifiCard(const std::optional<WiFiLink>& wifi, bool looked,
                                                      const ValueFormatter& format) {
  WiFiCard card;
  // The order of the checks matters. Before the model has looked for an adapter, an absent link
  // does not stop here: it passes the power check and ends at "Not connected", never at "no
  // adapter".
  if (!wifi && looked) {
    card.message = tr("This computer has no Wi-Fi adapter.");
    return card;
  }
  // A radio that is switched off wins over any signal reading it may still report.
  if (wifi && !wifi->isPoweredOn) {
    card.message = tr("Wi-Fi is off.");
    return card;
  }
  // On Linux an unassociated radio has no RSSI at all; 0 means the same.
  if (!wifi || wifi->rssi.value_or(0) == 0) {
    card.message = tr("Not connected to a Wi-Fi network.");
    return card;
  }
  // From here on the RSSI is known to be present and nonzero.
  const int rssi = *wifi->rssi;
  const auto dbm = [](int value) { return QString::number(value) + QStringLiteral(" dBm"); };
  QStringList channel;
  if (wifi->channel) channel.append(QString::number(*wifi->channel));
  if (wifi->band) channel.append(*wifi->band);
  if (wifi->phyMode) channel.append(*wifi->phyMode);
  // Signal-to-noise is RSSI minus noise: with -50 dBm of signal and -90 dBm of noise this row
  // reads "40 dB". The channel row joins only the parts that are known, in the order number, band,
  // mode.
  card.rows = {
      {tr("Signal (RSSI)"), dbm(rssi)},
      {tr("Noise"), wifi->noise ? dbm(*wifi->noise) : kDash},
      {tr("Signal-to-noise"),
       wifi->noise ? QString::number(rssi - *wifi->noise) + QStringLiteral(" dB") : kDash},
      {tr("Link rate"),
       wifi->transmitRate ? format.number(*wifi->transmitRate, 0) + QStringLiteral(" Mbit/s") : kDash},
      {tr("Channel"), channel.join(QStringLiteral(" · "))},
  };
  return card;
}

std::vector<NetworkPresenter::Row> NetworkPresenter::dnsRows(const DNSConfiguration& dns, bool mask) {
  // The primary interface name is made visible but is never masked; the router and the DNS servers
  // are masked.
  return {
      {tr("Primary interface"), dns.primaryInterface ? OutsideText::visible(*dns.primaryInterface) : kDash},
      {tr("Router"), dns.router ? masked(*dns.router, mask) : kDash},
      {tr("DNS servers"), joinedMasked(dns.servers, mask, QStringLiteral(", "))},
      {tr("Search domains"), joinedMasked(dns.searchDomains, mask, QStringLiteral(", "))},
  };
}

QString NetworkPresenter::throughputEmptyText(const TelemetrySnapshot* snapshot) {
  // The result is empty in two cases: before any network sample exists, and as soon as one
  // interface counts toward the total. The explanation is returned only when a sample exists and
  // none of its interfaces counts, which includes an empty list.
  if (!snapshot || !snapshot->network) return {};
  for (const NetworkInterface& interface : snapshot->network->interfaces) {
    if (InterfaceKinds::countsTowardTotal(interface.kind)) return {};
  }
  return tr(
      "No interface is counted: the totals add Wi-Fi, Ethernet and cellular links, and this "
      "computer has none. Loopback, tunnels, bridges and virtual links are listed below but "
      "not added.");
}

std::uint64_t NetworkPresenter::errorTotal(std::uint64_t in, std::uint64_t out) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Tests for overflow before adding instead of after. With in = max − 1 and out = 5, the test max
  // − 5 < max − 1 holds, so the result stops at max instead of wrapping to 3.
  return in > kMax - out ? kMax : in + out;
}

std::vector<NetworkPresenter::InterfaceRow> NetworkPresenter::interfaceRows(const TelemetrySnapshot* snapshot,
                                                                            bool showInactive, bool mask,
                                                                            const ValueFormatter& format) {
  std::vector<InterfaceRow> rows;
  if (!snapshot || !snapshot->network) return rows;
  for (const NetworkInterface& interface : snapshot->network->interfaces) {
    const bool active = interface.isActive();
    // With showInactive off, inactive interfaces are dropped entirely; the rows keep the sample's
    // order.
    if (!showInactive && !active) continue;
    InterfaceRow row;
    row.id = interface.name;
    row.title = OutsideText::visible(interface.displayName.value_or(interface.name));
    // The kernel name goes in the subtitle only when a display name has taken the title, so it is
    // never shown twice.
    if (interface.displayName) row.subtitle = OutsideText::visible(interface.name);
    row.kind = kindName(interface.kind);
    if (active) {
      row.status = tr("Active");
      row.statusTone = StatusTone::success;
    } else {
      // Inactive rows keep the default secondary tone and say only whether the link is up or down.
      row.status = interface.isUp ? tr("Up, no address") : tr("Down");
    }
    QStringList addresses;
    // IPv4 addresses come before IPv6, and masking happens before the cut. Two IPv4 and two IPv6
    // addresses therefore show both IPv4 addresses and the first IPv6 one.
    for (const QString& address : interface.ipv4) addresses.append(masked(address, mask));
    for (const QString& address : interface.ipv6) addresses.append(masked(address, mask));
    // At most three lines are shown.
    if (addresses.size() > 3) addresses = addresses.mid(0, 3);
    row.addresses = addresses.isEmpty() ? kDash : addresses.join(QLatin1Char('\n'));
    row.down = interface.downRate ? format.rate(*interface.downRate) : kDash;
    row.up = interface.upRate ? format.rate(*interface.upRate) : kDash;
    row.received = format.bytes(static_cast<double>(interface.totalBytesIn), false);
    row.sent = format.bytes(static_cast<double>(interface.totalBytesOut), false);
    // The in and out error counts are added with saturation, so a huge counter shows the largest
    // value instead of a small wrapped number.
    row.errors = QString::number(errorTotal(interface.errorsIn, interface.errorsOut));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<NetworkPresenter::ChangeLine> NetworkPresenter::changeLines(const QList<StoredEvent>& events) {
  using Change = NetworkChange::Kind;
  std::vector<ChangeLine> lines;
  for (const StoredEvent& event : events) {
    // Checked before an event is handled, so at most kChangeLines lines are built. The events keep
    // the order they are given in.
    if (static_cast<int>(lines.size()) == kChangeLines) break;
    ChangeLine line;
    // Only the code "network.online" counts as online; any other code is treated as the path going
    // offline.
    line.online = event.code == QStringLiteral("network.online");
    // Shows only the local clock time in the current locale's short format, with no date.
    line.time = QLocale().toString(event.date.toLocalTime().time(), QLocale::ShortFormat);
    // A missing or unknown "change" value gives no kind, which sends the event to the path-only
    // branch below.
    const auto change =
        NetworkChanges::fromRawValue(QStringView(event.payload.value(QStringLiteral("change"))));
    if (!change) {
      // Only the path moved (an address, a route, the metered flag), or an event recorded
      // before links were told apart.
      line.warning = !line.online;
      line.symbol = QStringLiteral("network");
      line.title = line.online ? tr("Connected") : tr("Disconnected");
      // The "interfaces" value is a comma-separated list. Empty pieces are skipped and each name
      // is trimmed and made visible on its own, so " eth0,,wlan0" becomes "eth0, wlan0".
      QStringList names =
          event.payload.value(QStringLiteral("interfaces")).split(QLatin1Char(','), Qt::SkipEmptyParts);
      for (QString& name : names) name = OutsideText::visibleCell(name.trimmed());
      line.interfaces = names.join(QStringLiteral(", "));
      lines.push_back(std::move(line));
      continue;
    }
    // Both a removed interface and a lost carrier count as gone. This one flag drives both the
    // warning and the struck-through symbol.
    const bool gone = *change == Change::removed || *change == Change::linkDown;
    line.warning = gone;
    switch (*change) {
      case Change::added:
        line.title = tr("Interface added");
        break;
      case Change::removed:
        line.title = tr("Interface removed");
        break;
      case Change::linkDown:
        line.title = tr("Link down");
        break;
      case Change::linkUp:
        line.title = tr("Link up");
        break;
    }
    // An unknown or missing interface kind becomes other, which falls through to the plain
    // "network" symbol.
    const auto kind =
        InterfaceKinds::fromRawValue(QStringView(event.payload.value(QStringLiteral("interfaceKind"))))
            .value_or(InterfaceKind::other);
    if (kind == InterfaceKind::wifi)
      line.symbol = gone ? QStringLiteral("wifi.slash") : QStringLiteral("wifi");
    else if (kind == InterfaceKind::ethernet)
      line.symbol = gone ? QStringLiteral("cable.connector.slash") : QStringLiteral("cable.connector");
    else
      line.symbol = QStringLiteral("network");
    // A link change names a single interface under the "interface" key, unlike the path-only
    // branch, which reads the list under "interfaces".
    line.interfaces = OutsideText::visibleCell(event.payload.value(QStringLiteral("interface")));
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kivo
