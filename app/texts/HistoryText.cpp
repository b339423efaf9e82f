#include "texts/HistoryText.h"

#include "analysis/StoredEvents.h"
#include "metrics/ValueFormatter.h"
#include "texts/Localized.h"

#include <sqlite3.h>

namespace kivo {

namespace {

QString cause(const StoreWriteStatus& status) {
  switch (status.code) {
    case SQLITE_FULL:
      return tr("The disk is full");
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return tr("The history database is read-only");
    case SQLITE_IOERR:
      return tr("The disk reported an error while writing the history");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return tr("The history database is busy");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return tr("The history database is damaged");
    case StoreWriteStatus::kNotAnswering:
      return tr("The history's folder is not answering");
    default:
      return tr("The history cannot be written");
  }
}

QString count(std::uint64_t value) {
  return ValueFormatter().number(static_cast<double>(value), 0);
}

}  // namespace

QString HistoryText::writeFailure(const StoreWriteStatus& status) {
  // The store's sentence says which file and what to do; nothing waits, nothing more is written.
  if (status.code == StoreWriteStatus::kOverwritten && status.error) return *status.error + QLatin1Char('.');
  // Nothing waits when another instance records in this one's place.
  QString text =
      status.pendingSamples == 0 && status.droppedRows == 0
          ? tr("%1.", cause(status))
          : tr("%1: %2 samples are waiting to be written.", cause(status), count(status.pendingSamples));
  if (status.droppedRows > 0) {
    text += QLatin1Char(' ') + tr("%1 older rows were dropped.", count(status.droppedRows));
  }
  // A full disk is the whole cause; the store's own words would only say it again.
  if (status.error && status.code != SQLITE_FULL) text += QLatin1Char(' ') + tr("(%1)", *status.error);
  return text;
}

QString HistoryText::lostAtQuit(const StoreWriteStatus& status) {
  // Standard error is read by people who report problems: plain English, C-locale numbers.
  QString line = QStringLiteral("KIVO Monitor: %1 samples could not be written to the history at quit")
                     .arg(status.pendingSamples);
  if (status.droppedRows > 0) {
    line += QStringLiteral(" (%1 queued rows had been dropped before)").arg(status.droppedRows);
  }
  line += QStringLiteral(": ") + status.error.value_or(QStringLiteral("unknown error"));
  return line;
}

QString HistoryText::droppedBeforeQuit(std::uint64_t rows) {
  return QStringLiteral("KIVO Monitor: %1 queued rows were dropped while the history could not be written")
      .arg(rows);
}

QString HistoryText::clockSetBack(const StoredEvent& event, const ValueFormatter& format) {
  const auto seconds = StoredEvents::clockSetBackSeconds(event);
  if (!seconds || !event.date.isValid()) return {};
  // The overlap runs from the wall time after the step to the time the clock showed before it.
  const QDateTime from = event.date.toLocalTime();
  const QDateTime to = from.addSecs(static_cast<qint64>(*seconds));
  return tr("Clock set back %1 at %2: %3 to %4 was recorded twice, so its figures mix both passes.",
            format.duration(*seconds), format.locale.toString(to, QLocale::ShortFormat),
            format.locale.toString(from.time(), QLocale::ShortFormat),
            format.locale.toString(to.time(), QLocale::ShortFormat));
}

}  // namespace kivo
