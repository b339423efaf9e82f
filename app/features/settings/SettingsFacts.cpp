/*
 * Each function fills a plain struct or string from optional inputs, putting a dash where a value
 * is absent or blank, so callers can show every row without checking for missing data.
 */
#include "features/settings/SettingsFacts.h"
#include "metrics/OutsideText.h"

#include "texts/Localized.h"

namespace kivo::SettingsFacts {

namespace {

const QString kDash = QStringLiteral("—");

// Read from the system's files: in its visible form.
QString orDash(const QString& text) {
  // Whitespace-only counts as empty: "  " reads "—".
  return text.trimmed().isEmpty() ? kDash : OutsideText::visible(text);
}

}  // namespace

Storage storage(const std::optional<StoreStatistics>& statistics, const std::optional<QString>& error,
                bool historyOpen, const ValueFormatter& format) {
  Storage rows;
  if (statistics) {
    rows.statistics = true;
    rows.databaseSize = format.bytes(statistics->fileBytes, false);
    const QString separator = QStringLiteral(" · ");
    // The three tier counts are joined with " · ", each grouped by the formatter's locale, e.g.
    // 1,200 · 60 · 1.
    rows.storedSamples = format.locale.toString(static_cast<qlonglong>(statistics->rawRows)) + separator +
                         format.locale.toString(static_cast<qlonglong>(statistics->minuteRows)) + separator +
                         format.locale.toString(static_cast<qlonglong>(statistics->hourRows));
    // Without an earliest timestamp, oldest stays unset rather than dashed.
    if (statistics->earliest) rows.oldest = format.date(*statistics->earliest);
  }
  if (error) {
    // An open history's error is its failing flush, already worded with what waits and what was lost.
    rows.error = historyOpen ? *error : tr("The history database could not be opened: %1", *error);
  }
  if (!historyOpen) rows.eraseUnavailable = tr("No history is open, so there is nothing to erase.");
  return rows;
}

QString versionLine(const QString& version) {
  return tr("Version %1", orDash(version));
}

QString licenceText() {
  return tr(
      "KIVO Monitor is free software: you may share it and change it under the terms of the GNU General "
      "Public License, version 3 or any later version (GPL-3.0-or-later).\n"
      "It comes with ABSOLUTELY NO WARRANTY, to the extent permitted by law.\n"
      "The licence's text: https://www.gnu.org/licenses/gpl-3.0.html");
}

Computer computer(const SystemInfo& system) {
  Computer rows;
  // A missing model becomes an empty string, which orDash turns into a dash.
  rows.model = orDash(system.model.value_or(QString()));
  rows.chip = orDash(system.chip);
  // Each part is dashed separately, so with both blank the line reads "— (—)".
  rows.system = orDash(system.osVersion) + QStringLiteral(" (") + orDash(system.osBuild) + QLatin1Char(')');
  return rows;
}

Footprint footprint(std::optional<double> selfCPU, const TelemetrySnapshot* snapshot,
                    const ValueFormatter& format) {
  // All three start as a dash, and only those with a value are replaced; the collection time needs
  // only a snapshot.
  Footprint rows{kDash, kDash, kDash};
  if (selfCPU) rows.cpu = format.percent(*selfCPU, 1);
  if (snapshot) {
    if (snapshot->selfMemory) rows.memory = format.bytes(static_cast<double>(*snapshot->selfMemory), true);
    rows.collection = format.number(snapshot->collectionTime, 1) + QStringLiteral(" ms");
  }
  return rows;
}

std::optional<QString> intervalInForce(const TelemetrySnapshot* snapshot, const ValueFormatter& format) {
  // No snapshot yet: the caller hides the row instead of showing a dash.
  if (!snapshot) return std::nullopt;
  return format.number(snapshot->interval, 1) + QStringLiteral(" s");
}

}  // namespace kivo::SettingsFacts
