/*
 * Shows one preformatted figure with an optional caption under it. Text is measured only when it
 * changes, so sizeHint(), the accessible name and paintEvent() all reuse the stored widths and
 * heights. The constructor and setValue() measure the figure in font_, and setCaption() goes
 * through measureCaption(). Each change refreshes the accessible name, asks for a new layout only
 * when the hint moved, and repaints. At paint time a figure wider than the widget is drawn in a
 * smaller font from fittedSize() and elided if still too wide, while the caption is only elided.
 */
#include "design/Readout.h"

#include "design/Accessibility.h"
#include "design/HintFence.h"
#include "texts/Localized.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kivo {
namespace {
// Shown in place of an absent value, by both the constructor and setValue().
const QString kDash = QStringLiteral("—");
}

// A size that is not finite or not positive falls back to 13, so the font and every measurement
// below start from a usable size.
Readout::Readout(std::optional<QString> value, std::optional<QString> captionKey, qreal size,
                 DynamicColor color, QWidget* parent)
    : QWidget(parent),
      value_(value.value_or(kDash)),
      size_(std::isfinite(size) && size > 0 ? size : 13),
      color_(color) {
  // Fixed vertically: the height is the figure line plus any caption, and it does not depend on
  // the width the widget is given.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  font_ = valueFont(size_);
  const QFontMetricsF metrics(font_);
  // Both widths start out equal; from here on widestValue_ only takes what HintFence::keptWidth
  // returns.
  valueWidth_ = widestValue_ = metrics.horizontalAdvance(value_);
  valueHeight_ = metrics.height();
  // The key is translated here, whereas setCaption() takes text that is already translated.
  measureCaption(captionKey ? translated(*captionKey) : QString());
  refreshAccessibility();
}

void Readout::measureCaption(QString caption) {
  caption_ = std::move(caption);
  captionWidth_ = 0;
  captionHeight_ = 0;
  // An empty caption keeps both sizes at zero and is skipped by sizeHint() and paintEvent().
  if (caption_.isEmpty()) return;
  const QFontMetricsF captionMetrics(Typeface::caption());
  captionWidth_ = captionMetrics.horizontalAdvance(caption_);
  captionHeight_ = captionMetrics.height();
}

void Readout::setCaption(const QString& caption) {
  // The same text needs no remeasure, relayout or repaint.
  if (caption == caption_) return;
  measureCaption(caption);
  refreshAccessibility();
  updateGeometry();
  update();
}

void Readout::setValue(std::optional<QString> value) {
  QString next = value.value_or(kDash);
  if (next == value_) return;
  // Taken before anything changes, to compare with the hint afterwards.
  const QSize before = sizeHint();
  // Digits are all one width, so a figure that differs only in its digits keeps the width
  // measured last: most ticks then lay out no text at all.
  if (!sameButDigits(next, value_)) valueWidth_ = QFontMetricsF(font_).horizontalAdvance(next);
  // Takes both the kept width and the width just measured or reused; the result is the width
  // sizeHint() reports.
  widestValue_ = HintFence::keptWidth(widestValue_, valueWidth_);
  // Moved in only after the comparison above has used the old text.
  value_ = std::move(next);
  refreshAccessibility();
  // A figure that keeps the room of the widest so far leaves the layout as it is.
  if (sizeHint() != before) updateGeometry();
  update();
}

void Readout::setColor(DynamicColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// The lengths must be equal, and every position that differs must be a pair of ASCII digits. So
// "42 %" and "57 %" match, "9 %" and "10 %" do not because their lengths differ, and neither do
// "1.5" and "1,5".
bool Readout::sameButDigits(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const QChar x = a[i], y = b[i];
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (x != y && !(digit(x) && digit(y))) return false;
  }
  return true;
}

qreal Readout::fittedSize(qreal size, qreal naturalWidth, qreal available) {
  // A bad size is returned unchanged, and so is the size when a width is not finite, when the
  // figure already fits, or when the natural width is zero.
  if (!std::isfinite(size) || size <= 0) return size;
  if (!std::isfinite(naturalWidth) || !std::isfinite(available) || naturalWidth <= available ||
      naturalWidth <= 0)
    return size;
  // Example: size 13, natural width 200 and available 150 give scale 0.75, so 9.75. With available
  // 50 the scale is 0.25, clamped to 0.6, so 7.8. A negative available counts as 0 and also ends
  // at 0.6.
  const qreal scale = std::max(available, 0.0) / naturalWidth;
  return size * std::max(scale, kMinimumScale);
}

QFont Readout::valueFont(qreal size) const {
  QFont font = Typeface::system(size, QFont::DemiBold);
  return font;
}

void Readout::refreshAccessibility() {
  // Read as "caption, value", or as the value alone when there is no caption.
  Accessibility::setName(this, caption_.isEmpty() ? value_ : caption_ + QStringLiteral(", ") + value_);
}

QSize Readout::sizeHint() const {
  // Uses the widest kept figure, not the current one, so a narrowing figure does not shrink the
  // hint at once.
  qreal width = widestValue_;
  qreal height = valueHeight_;
  if (!caption_.isEmpty()) {
    width = std::max(width, captionWidth_);
    // Example: a figure 16 px high with a caption 13 px high gives 16 + 2 + 13 = 31.
    height += kSpacing + captionHeight_;
  }
  // Rounded up so fractional text widths are never clipped.
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize Readout::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return {static_cast<int>(std::ceil(hint.width() * kMinimumScale)) / 2, hint.height()};
}

void Readout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // This is the width the layout actually gave, which may be less than sizeHint().
  const qreal available = width();
  painter.setPen(color_.resolve(this));
  // The figure keeps its line height at full size, so shrinking does not move the caption.
  const QRectF line(0, 0, available, valueHeight_);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  if (valueWidth_ <= available) {
    // It fits at full size: nothing to shrink or cut.
    painter.setFont(font_);
    painter.drawText(line, flags, value_);
  } else {
    // Shrunk by the ratio of available to natural width, down to 0.6 of size_; whatever still
    // overflows at that size is cut with an ellipsis.
    const QFont font = valueFont(fittedSize(size_, valueWidth_, available));
    painter.setFont(font);
    painter.drawText(line, flags, QFontMetricsF(font).elidedText(value_, Qt::ElideRight, available));
  }
  if (!caption_.isEmpty()) {
    painter.setFont(Typeface::caption());
    // The caption always uses the secondary text colour, not color_.
    painter.setPen(Palette::textSecondary.resolve(this));
    const QString shown =
        captionWidth_ <= available
            ? caption_
            : QFontMetricsF(Typeface::caption()).elidedText(caption_, Qt::ElideRight, available);
    // Placed under the full-size figure line plus kSpacing, the same offset sizeHint() counts.
    painter.drawText(QRectF(0, valueHeight_ + kSpacing, available, captionHeight_), flags, shown);
  }
}

}  // namespace kivo
