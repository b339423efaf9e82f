/*
 * Draws per-core load as a grid of coloured cells, prints each core's newest percentage in a
 * gutter to the right, and keeps a spoken summary of the busiest core. The widget holds only a
 * pointer to a history kept elsewhere. setHistory swaps that pointer and recomputes the accessible
 * description, and paintEvent reads the history on every frame. paintEvent resolves the colours,
 * sizes the gutter from the figures, and passes the rest of the rectangle to the static paint.
 * paint fills a reused pixel buffer cell by cell, cuts its corners with a cached mask and draws it
 * once.
 */
#include "features/cpu/CoreHeatmap.h"

#include "design/Accessibility.h"
#include "design/Tokens.h"
#include "texts/Localized.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kivo {

CoreHeatmap::CoreHeatmap(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("cpu.coreHeatmap"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Accessibility::setName(this, kivo::tr("Core activity"));
  Accessibility::setDescription(this, summary({}));
}

// The description is worked out only here and in the constructor, so it describes the history as
// it stands at this call, not later changes made to the list in place.
void CoreHeatmap::setHistory(const QList<QList<double>>* history) {
  history_ = history;
  const QString spoken = history ? summary(*history) : summary({});
  Accessibility::setDescription(this, spoken);
  update();
}

void CoreHeatmap::setColor(const ChartColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// Rows fill from the right, so the left columns stay blank while there are fewer than kColumns
// rows. With 3 rows in 300 pixels each column is 2 wide: row 0 starts at 2 × 147 = 294, and the
// newest row, row 2, starts at 298 and ends at the right edge.
double CoreHeatmap::columnX(qsizetype rows, qsizetype index, double width) {
  return width / kColumns * static_cast<double>(kColumns - rows + index);
}

// Rises linearly from the floor of 0.06 to 1, with loads above 1 capped: 0.5 gives 0.06 + 0.47 =
// 0.53, and 2 gives 1.
double CoreHeatmap::opacity(double load) {
  if (!(load > 0)) return 0.06;  // also a load that is not a number
  return 0.06 + 0.94 * std::min(load, 1.0);
}

// Non-finite loads are skipped, and the strict comparison keeps the first of equal maxima. The
// load is neither clamped nor capped, and lround rounds halves away from zero, so 0.375 on the
// third core reads as core 3 at 38.
QString CoreHeatmap::summary(const QList<QList<double>>& history) {
  if (history.isEmpty() || history.last().isEmpty()) return kivo::tr("Collecting samples…");
  const QList<double>& newest = history.last();
  qsizetype busiest = -1;
  for (qsizetype index = 0; index < newest.size(); ++index) {
    if (!std::isfinite(newest[index])) continue;
    if (busiest < 0 || newest[index] > newest[busiest]) busiest = index;
  }
  // Every entry of the newest row was not finite.
  if (busiest < 0) return kivo::tr("Collecting samples…");
  return kivo::tr("Busiest core right now: %1 at %2%")
      .arg(busiest + 1)
      .arg(std::lround(newest[busiest] * 100));
}

namespace {

// The four rounded corners of a map, as coverage: a rounded square of twice the corner, made once
// per corner size.
const QImage& cornerMask(int side, qreal radius) {
  // There is one mask per thread, rebuilt only when the side or the radius changes. The side is
  // checked through the mask's width, which is twice the side.
  static thread_local QImage mask;
  static thread_local qreal madeFor = -1;
  if (mask.width() != 2 * side || madeFor != radius) {
    mask = QImage(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, 2 * side, 2 * side), radius, radius);
    madeFor = radius;
  }
  return mask;
}

// Cuts the image's corners round, keeping what the mask covers.
void roundCorners(QImage& image, qreal radius) {
  // The corner square is the radius rounded up plus one pixel, but no more than half of either
  // dimension, so the four corners never overlap. A radius of 12 gives 13, which is cut to 10 in
  // an image 20 pixels high.
  const int side = std::min({static_cast<int>(std::ceil(radius)) + 1, image.width() / 2, image.height() / 2});
  if (side <= 0) return;
  const QImage& mask = cornerMask(side, radius);
  QPainter painter(&image);
  // DestinationIn scales what is already drawn by the mask's alpha, so pixels outside the rounded
  // shape become transparent. Each corner takes the matching quarter of the mask.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  const int right = image.width() - side;
  const int bottom = image.height() - side;
  painter.drawImage(QPoint(0, 0), mask, QRect(0, 0, side, side));
  painter.drawImage(QPoint(right, 0), mask, QRect(side, 0, side, side));
  painter.drawImage(QPoint(0, bottom), mask, QRect(0, side, side, side));
  painter.drawImage(QPoint(right, bottom), mask, QRect(side, side, side, side));
}

// A premultiplied colour laid over another.
QRgb over(QRgb top, QRgb below) {
  // Performs source-over on premultiplied channels: the top value plus the lower one scaled by the
  // top's remaining transparency, rounded. With a top alpha of 128, keep is 127, and a lower
  // channel of 200 adds (25400 + 127) / 255 = 100.
  const int keep = 255 - qAlpha(top);
  const auto channel = [keep](int a, int b) { return a + (b * keep + 127) / 255; };
  return qRgba(channel(qRed(top), qRed(below)), channel(qGreen(top), qGreen(below)),
               channel(qBlue(top), qBlue(below)), channel(qAlpha(top), qAlpha(below)));
}

}  // namespace

void CoreHeatmap::paint(QPainter& painter, const QRectF& rect, const QList<QList<double>>& history,
                        const QColor& cell, const QColor& background) {
  if (rect.width() < 1 || rect.height() < 1) return;
  // Up to 150 × cores cells a frame: written as pixels over the background into a scratch image
  // (the same buffer frame after frame), its corners cut round, then drawn once. No path is
  // filled or clipped to, which cost more than the cells themselves.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (rect.size() * ratio).toSize();
  static thread_local QImage scratch;
  // Every heatmap painting on this thread shares this buffer, which is reallocated only when the
  // pixel size changes. The fill below clears the previous frame; for example, 300 × 100 at ratio
  // 2 needs 600 × 200.
  if (scratch.size() != pixels) scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  const QRgb ground = qPremultiply(background.rgba());
  // A ratio of 1 while writing keeps the corner painter in plain pixel coordinates.
  scratch.setDevicePixelRatio(1);
  scratch.fill(ground);
  const qsizetype rows = std::min<qsizetype>(history.size(), kColumns);
  if (rows > 0 && !history.last().isEmpty()) {
    const qsizetype cores = history.last().size();
    const double width = pixels.width();
    const double w = width / kColumns;
    // Each core gets an equal band, and its cell stops one logical pixel (ratio device pixels)
    // short of the next band to leave a gap, but is never under one pixel. For example, 200
    // pixels, 4 cores and ratio 2 give bands of 50 and cells of 48.
    const double h = pixels.height() / static_cast<double>(cores);
    const double cellHeight = std::max(h - ratio, 1.0);
    const qsizetype first = history.size() - rows;
    // Edges are never negative here, so adding a half and truncating rounds them.
    const auto edge = [](double value, int limit) {
      return std::clamp(static_cast<int>(value + 0.5), 0, limit);
    };
    // Band edges are the same for every column, so they are rounded once per frame into a vector
    // that is reused across frames.
    static thread_local std::vector<std::pair<int, int>> bands;
    bands.resize(static_cast<std::size_t>(cores));
    for (qsizetype j = 0; j < cores; ++j) {
      bands[static_cast<std::size_t>(j)] = {edge(h * static_cast<double>(j), pixels.height()),
                                            edge(h * static_cast<double>(j) + cellHeight, pixels.height())};
    }
    uchar* const bits = scratch.bits();  // one detach check, not one per line
    const qsizetype stride = scratch.bytesPerLine();
    const int red = cell.red();
    const int green = cell.green();
    const int blue = cell.blue();
    for (qsizetype i = 0; i < rows; ++i) {
      const QList<double>& row = history[first + i];
      if (row.size() != cores) continue;  // the core count changed: leave the column blank
      const double x = columnX(rows, i, width);
      const int left = edge(x, pixels.width());
      // Widening by half a logical pixel makes each right edge reach at least the next column's
      // left edge, so rounding leaves no gap. The next column, written later, overwrites the
      // overlap.
      const int right = edge(x + w + 0.5 * ratio, pixels.width());
      for (qsizetype j = 0; j < cores; ++j) {
        const auto [top, bottom] = bands[static_cast<std::size_t>(j)];
        const int alpha = static_cast<int>(opacity(row[j]) * 255 + 0.5);
        // The cell colour is blended over the background here and stored as the final pixel, so
        // the fill below needs no blending.
        const QRgb value = over(qPremultiply(qRgba(red, green, blue, alpha)), ground);
        for (int y = top; y < bottom; ++y) {
          auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
          std::fill(line + left, line + right, value);
        }
      }
    }
  }
  roundCorners(scratch, kCornerRadius * ratio);
  // Restoring the ratio makes drawImage place the buffer at the rectangle's logical size.
  scratch.setDevicePixelRatio(ratio);
  painter.drawImage(rect.topLeft(), scratch);
}

QSize CoreHeatmap::sizeHint() const {
  return {400, 150};
}

QSize CoreHeatmap::minimumSizeHint() const {
  return {150, 150};
}

// Loads are clamped to 0 to 1 before rounding, so 0.374 gives 37% and 1.2 gives 100%. An empty
// history or an empty newest row gives no figures.
QStringList CoreHeatmap::figures(const QList<QList<double>>& history) {
  QStringList texts;
  if (history.isEmpty()) return texts;
  for (const double load : history.last()) {
    texts.append(std::isfinite(load)
                     ? QString::number(std::lround(std::clamp(load, 0.0, 1.0) * 100)) + QStringLiteral("%")
                     : QStringLiteral("—"));
  }
  return texts;
}

int CoreHeatmap::figureGutter(qsizetype cores, double height, double lineHeight, double textWidth) {
  // For example, 8 cores in 150 pixels with 16-pixel lines give bands of 18.75 and so a gutter; 12
  // cores give 12.5 and no gutter.
  if (cores <= 0 || height / static_cast<double>(cores) < lineHeight) return 0;
  return static_cast<int>(std::ceil(textWidth)) + kFigureGap;
}

void CoreHeatmap::setBackdrop(std::optional<DynamicColor> color) {
  backdrop_.set(this, color);
}

void CoreHeatmap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  backdrop_.paint(painter, this);
  QColor background = Palette::surfaceRaised.resolve(this);
  background.setAlphaF(0.4f);
  static const QList<QList<double>> kNone;
  const QList<QList<double>>& history = history_ ? *history_ : kNone;
  const QStringList texts = figures(history);
  const QFont font = Typeface::caption();
  const QFontMetricsF metrics(font);
  // The gutter is measured on 100%, the widest text figures can produce.
  const int gutter = figureGutter(texts.size(), height(), metrics.height(),
                                  metrics.horizontalAdvance(QStringLiteral("100%")));
  const QRectF map(0, 0, width() - gutter, height());
  paint(painter, map, history, color_.resolve(this), background);
  if (gutter == 0) return;
  painter.setFont(font);
  painter.setPen(Palette::textSecondary.resolve(this));
  // A non-zero gutter implies at least one figure, so this never divides by zero. The bands line
  // up with the map's per-core bands because both split the full height by the newest row's size.
  const double band = height() / static_cast<double>(texts.size());
  for (qsizetype j = 0; j < texts.size(); ++j) {
    painter.drawText(QRectF(map.right(), band * static_cast<double>(j), gutter, band),
                     Qt::AlignRight | Qt::AlignVCenter, texts[j]);
  }
}

}  // namespace kivo
