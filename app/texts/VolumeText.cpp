/*
 * Tells which mount points stopped answering, each passed through OutsideText::visible before it
 * is placed in the sentence.
 */
#include "texts/VolumeText.h"

#include "metrics/OutsideText.h"
#include "texts/Localized.h"

#include <QStringList>

namespace kivo {

QString VolumeText::notAnswering(const std::vector<QString>& mountPoints) {
  if (mountPoints.empty()) return {};
  if (mountPoints.size() == 1) return tr("%1 is not answering", OutsideText::visible(mountPoints.front()));
  // Two or more points are joined with ", " into the single %1 of the plural sentence.
  QStringList points;
  for (const QString& point : mountPoints) points.append(OutsideText::visible(point));
  return tr("%1 are not answering", points.join(QStringLiteral(", ")));
}

}  // namespace kivo
