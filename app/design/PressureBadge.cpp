/*
 * Draws the memory-pressure level as a rounded capsule with an icon and a word, tinted by level.
 * With no level it shows a dash in the tertiary text colour and no icon. text, symbol, tint, size
 * and paint are static and take the level as an argument, so any painter can measure and draw a
 * badge. The widget holds the current level, keeps its accessible name and size hint in step, and
 * paints itself through those same statics.
 */
#include "design/PressureBadge.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/Icons.h"
#include "texts/Localized.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {
constexpr double kPadX = 7;
constexpr double kPadY = 3;
constexpr double kIconGap = 4;
constexpr int kIcon = 11;

const QFont& badgeFont() {
  // Built once on first use and shared by size and paint, so the measured width matches what is
  // drawn.
  static const QFont font = Typeface::system(11, QFont::DemiBold);
  return font;
}
}  // namespace

PressureBadge::PressureBadge(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Accessibility::setName(this, accessibleText(level_));
}

void PressureBadge::setLevel(std::optional<MemoryPressureLevel> level) {
  // Equal optionals, both empty included, cause no relayout or repaint.
  if (level == level_) return;
  level_ = level;
  Accessibility::setName(this, accessibleText(level_));
  updateGeometry();
  update();
}

QString PressureBadge::text(std::optional<MemoryPressureLevel> level) {
  if (!level) return QStringLiteral("—");
  switch (*level) {
    case MemoryPressureLevel::normal:
      return tr("Normal");
    case MemoryPressureLevel::warning:
      return tr("Warning");
    case MemoryPressureLevel::critical:
      return tr("Critical");
  }
  // Reached only by a value outside the listed cases, which then reads like no level.
  return QStringLiteral("—");
}

QString PressureBadge::symbol(std::optional<MemoryPressureLevel> level) {
  if (!level) return {};
  // Normal gets the check mark; warning and critical share the triangle and differ only in word
  // and tint.
  return *level == MemoryPressureLevel::normal ? QStringLiteral("checkmark.circle.fill")
                                               : QStringLiteral("exclamationmark.triangle.fill");
}

DynamicColor PressureBadge::tint(std::optional<MemoryPressureLevel> level) {
  if (!level) return Palette::textTertiary;
  switch (*level) {
    case MemoryPressureLevel::normal:
      return Palette::success;
    case MemoryPressureLevel::warning:
      return Palette::warning;
    case MemoryPressureLevel::critical:
      return Palette::danger;
  }
  return Palette::textTertiary;
}

QString PressureBadge::accessibleText(std::optional<MemoryPressureLevel> level) {
  return tr("Memory pressure: ") + text(level);
}

QSizeF PressureBadge::size(std::optional<MemoryPressureLevel> level) {
  const QFontMetricsF metrics(badgeFont());
  double width = metrics.horizontalAdvance(text(level));
  // Icon width and gap are added only when there is a symbol, so the dash badge is narrower.
  if (!symbol(level).isEmpty()) width += kIcon + kIconGap;
  // Rounded up so that toSize in sizeHint never cuts off a fraction. Example: text 40.3 plus icon
  // 15 gives 55.3; with 14 of padding that is 69.3, so the width is 70.
  return {std::ceil(width + 2 * kPadX), std::ceil(metrics.height() + 2 * kPadY)};
}

void PressureBadge::paint(QPainter& painter, const QRectF& rect, std::optional<MemoryPressureLevel> level,
                          bool dark) {
  const QColor color = tint(level).resolve(dark);
  QColor fill = color;
  // The fill is the tint at 14 % opacity; the icon and the text use it at full strength.
  fill.setAlphaF(0.14f);
  // save and restore return the caller's painter unchanged, since paint may draw into a painter it
  // does not own.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // A radius of half the height gives fully round ends.
  const double radius = rect.height() / 2;
  painter.drawRoundedRect(rect, radius, radius);
  const QRectF inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
  double x = inner.left();
  const QString name = symbol(level);
  if (!name.isEmpty()) {
    const QPixmap icon =
        Icons::pixmap(name, kIcon, color, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.drawPixmap(QPointF(x, inner.center().y() - kIcon / 2.0), icon);
    x += kIcon + kIconGap;
  }
  painter.setFont(badgeFont());
  painter.setPen(color);
  painter.drawText(QRectF(x, inner.top(), inner.right() - x + 1, inner.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text(level));
  painter.restore();
}

QSize PressureBadge::sizeHint() const {
  return size(level_).toSize();
}

void PressureBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painted into its own measured size from the top-left corner, not into rect(), so a larger
  // widget does not stretch the capsule.
  paint(painter, QRectF(QPointF(0, 0), size(level_)), level_, Appearance::isDark(this));
}

}  // namespace kivo
