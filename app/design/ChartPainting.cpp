/*
 * Strokes chart lines and makes fill brushes: strokeLine draws a solid line as separate
 * square-capped segments and a patterned line as one polyline, and translucent wraps a colour that
 * is not opaque in a gradient brush.
 */
#include "design/ChartPainting.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QVarLengthArray>

namespace kivo::ChartPainting {

void strokeLine(QPainter& painter, const QPolygonF& points, const QColor& color, double width,
                Qt::PenStyle style) {
  // Fewer than two points make no segment to draw.
  if (points.size() < 2) return;
  if (style != Qt::SolidLine) {
    painter.setPen(QPen(color, width, style, Qt::FlatCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points);
    return;
  }
  QVarLengthArray<QLineF, 256> lines;
  for (qsizetype i = 1; i < points.size(); ++i) lines.append(QLineF(points[i - 1], points[i]));
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

QBrush translucent(const QColor& color) {
  // An opaque colour needs no gradient; with the same colour at both stops, every point of the
  // gradient gets that colour.
  if (color.alpha() == 255) return QBrush(color);
  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setColorAt(0, color);
  gradient.setColorAt(1, color);
  return QBrush(gradient);
}

}  // namespace kivo::ChartPainting
