/*
 * Builds the process texts shown to the user: a middle-elided string, the user name, the
 * executable path and the lineage line. With the privacy mask, the user and the path become
 * bullets. Names and paths taken from the process pass through OutsideText::visible before
 * display.
 */
#include "features/processes/ProcessText.h"

#include "collectors/ProcessSample.h"
#include "metrics/OutsideText.h"
#include "texts/HomePath.h"
#include "texts/Localized.h"

namespace kivo::ProcessText {

QString middleElided(const QString& text, int limit) {
  // A limit below 3 leaves no room for head, ellipsis and tail, so the text is returned whole.
  if (text.size() <= limit || limit < 3) return text;
  // Example, limit 7: head 3, tail 3, so 3 characters, the ellipsis, then 3 characters.
  const qsizetype head = (limit - 1) / 2;
  const qsizetype tail = limit - 1 - head;
  return text.first(head) + QChar(0x2026) + text.last(tail);
}

QString user(const ProcessRecord& record, bool mask) {
  return mask ? QStringLiteral("•••") : OutsideText::visible(record.user);
}

QString executable(const std::optional<QString>& path, bool mask, const QString& home, bool deleted) {
  // Masked output reads the same whether or not a path is known.
  if (!path) return mask ? QStringLiteral("•••") : QStringLiteral("—");
  // The kernel's own words, as /proc/<pid>/exe reads.
  const QString note = deleted ? QStringLiteral(" (deleted)") : QString();
  // The deleted note stays visible under the mask.
  if (mask) return QStringLiteral("•••") + note;
  return OutsideText::visible(HomePath::abbreviated(*path, home)) + note;
}

QString lineage(const ProcessRecord& record, const std::function<const ProcessRecord*(std::int32_t)>& find) {
  QString text = QStringLiteral("PID ") + QString::number(record.pid) + QStringLiteral(" · ") + tr("parent") +
                 QLatin1Char(' ') + QString::number(record.parentPID);
  // find may be empty; the parent's name is added only when the parent's record is found.
  if (const ProcessRecord* parent = find ? find(record.parentPID) : nullptr) {
    text += QStringLiteral(" (") + OutsideText::visible(parent->name) + QLatin1Char(')');
  }
  if (record.ended) text += QStringLiteral(" · ") + tr("ended, not yet collected by its parent");
  if (record.stopped) text += QStringLiteral(" · ") + tr("stopped");
  return text;
}

}  // namespace kivo::ProcessText
