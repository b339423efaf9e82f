/*
 * Shows how a figure was obtained as a small upper-case capsule whose colour depends on the
 * quality. Its tooltip and accessible name carry a help sentence. refresh is the one place that
 * pushes shownHelp into both, and the constructor, setQuality and setReason all call it, so the
 * two never differ. A stored reason replaces the help only while the quality is unavailable, so it
 * can be set at any time and takes effect once the quality becomes unavailable.
 */
#include "design/QualityBadge.h"

#include "design/Accessibility.h"
#include "texts/Localized.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kivo {
namespace {

constexpr int kPadX = 5;
constexpr int kPadY = 2;

const QFont& badgeFont() {
  static const QFont font = Typeface::system(9, QFont::DemiBold);
  return font;
}

QString shown(MetricQuality quality) {
  // Upper-cased only for display; text() stays as translated. sizeHint and paintEvent both use
  // this function, so the measured and drawn strings match.
  return QualityBadge::text(quality).toUpper();
}

}  // namespace

QualityBadge::QualityBadge(MetricQuality quality, QWidget* parent) : QWidget(parent), quality_(quality) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Set on the widget as well, so the widget's own font agrees with the one used to measure and
  // paint.
  setFont(badgeFont());
  refresh();
}

void QualityBadge::setQuality(MetricQuality quality) {
  if (quality == quality_) return;
  quality_ = quality;
  refresh();
  // The capsule's width follows the quality's text, so the layout is told. setReason skips this,
  // since the reason never changes the drawn text.
  updateGeometry();
  update();
}

QString QualityBadge::text(MetricQuality quality) {
  return kivo::translated(qualityTitle(quality));
}

QString QualityBadge::help(MetricQuality quality) {
  switch (quality) {
    case MetricQuality::measured:
      return kivo::tr("Read directly from a documented system interface.");
    case MetricQuality::derived:
      return kivo::tr("Computed from measured counters.");
    case MetricQuality::estimated:
      return kivo::tr("An estimate, not a measurement.");
    case MetricQuality::bestEffort:
      return kivo::tr(
          "Read from a kernel or driver interface that is not a stable, documented one. It may be missing or "
          "change.");
    case MetricQuality::unavailable:
      return kivo::tr("Not available through supported system interfaces.");
  }
  // Reached only for a value outside the listed cases, which then has no help.
  return {};
}

DynamicColor QualityBadge::tint(MetricQuality quality) {
  return quality == MetricQuality::unavailable ? Palette::textTertiary : Palette::warning;
}

void QualityBadge::setReason(const QString& reason) {
  if (reason == reason_) return;
  reason_ = reason;
  refresh();
}

QString QualityBadge::shownHelp() const {
  // An empty reason falls back to the quality's general help.
  return quality_ == MetricQuality::unavailable && !reason_.isEmpty() ? reason_ : help(quality_);
}

void QualityBadge::refresh() {
  const QString shown = shownHelp();
  setToolTip(shown);
  Accessibility::setName(this, shown);
}

QSize QualityBadge::sizeHint() const {
  const QFontMetrics metrics(badgeFont());
  // Size is the shown text's advance plus padding on each side; the header makes this the minimum
  // too, so the text is never cut.
  return {metrics.horizontalAdvance(shown(quality_)) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void QualityBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Resolved at each paint against the widget, so it follows the current appearance.
  const QColor color = tint(quality_).resolve(this);
  QColor fill = color;
  fill.setAlphaF(0.14f);
  const QRectF box = QRectF(rect());
  const qreal radius = box.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
  painter.setPen(color);
  painter.setFont(badgeFont());
  // TextSingleLine keeps the capsule to one line whatever the text contains.
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown(quality_));
}

}  // namespace kivo
