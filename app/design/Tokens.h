#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QSize>

class QPalette;
class QWidget;

namespace kivo {

// A colour with a light and a dark variant (0xRRGGBB each), chosen each time it is painted, so a
// switch of appearance repaints without rebuilding anything.
struct DynamicColor {
  QRgb light = 0;
  QRgb dark = 0;

  // sRGB, alpha 1; the high byte of the stored values is ignored.
  QColor resolve(bool dark) const;
  // Dark when the widget's palette is dark (Appearance::isDark); light for a null widget.
  QColor resolve(const QWidget* widget) const;
  QColor resolve(const QPalette& palette) const;

  constexpr bool operator==(const DynamicColor&) const = default;
};

// The twelve interface colours.
namespace Palette {
inline constexpr DynamicColor canvas{0xF4F5FA, 0x0A0D18};           // page and window background
inline constexpr DynamicColor surface{0xFFFFFF, 0x141828};          // card fill
inline constexpr DynamicColor surfaceRaised{0xEEF0F7, 0x1D2236};    // tracks, raised fills
inline constexpr DynamicColor hairline{0xDDE0EA, 0x262C42};         // borders, grid lines, separators
inline constexpr DynamicColor textPrimary{0x0E1222, 0xF2F4FB};      // main text
inline constexpr DynamicColor textSecondary{0x596078, 0xA3AAC2};    // labels, captions
inline constexpr DynamicColor textTertiary{0x5F657D, 0x9097B0};     // axis labels, least important text
inline constexpr DynamicColor success{0x0A7446, 0x34D399};          // healthy states
inline constexpr DynamicColor warning{0x8F5200, 0xFBBF24};          // warnings, quality badges
inline constexpr DynamicColor danger{0xC0283A, 0xFF6B76};           // critical states, firing alerts
inline constexpr DynamicColor accent{0x0B6E8A, 0x22D3EE};           // the application's tint
inline constexpr DynamicColor accentSecondary{0x5B5BF0, 0x8484FF};  // own-symbol header tiles, bookmarks
}  // namespace Palette

// The edge of an empty track (a core's bar, the idle and free swatches): the raised fill alone
// barely differs from a card's surface in either appearance.
inline constexpr DynamicColor trackEdge{0xC4C8D4, 0x3A4058};

// The four interface fonts, built once on first use from the application font (DejaVu Sans where
// nothing else is set). The design gives pixel sizes at the desktop's default general font (Qt's
// 9 pt, 12 px at 96 dpi), the size of its body text; a larger or smaller general font, as a
// low-vision user sets it for the whole desktop, scales every size of the design by the same
// ratio, so the design's texts keep their proportions and follow the desktop's controls. A
// screen's scale (QT_FONT_DPI, QT_SCALE_FACTOR) already enlarges device-independent pixels and
// leaves the general font's pixel size as it is, so it is not applied twice.
//
// Monospaced digits: Qt 6.4 cannot switch on the "tnum" font feature (QFont::setFeature arrived
// in 6.7); DejaVu Sans draws every digit at the same advance already, so figures do not jitter.
namespace Typeface {

// The design's body text, in pixels: where the general font sits by default.
inline constexpr qreal kBodyPixels = 12;

// A general font's size in device-independent pixels (a size given in points at the logical
// dpi that Qt converts it with).
qreal pixelsOf(const QFont& general);

// The design's fonts for one general font.
class Set {
 public:
  explicit Set(const QFont& general);

  // The general font's pixel size over the design's body size; 1 with the default font.
  qreal scale() const { return scale_; }
  // A size of the design in whole pixels at this scale, at least one.
  int pixels(qreal designPixels) const;
  // The general font's family at a design size and weight.
  QFont system(qreal designPixels, QFont::Weight weight = QFont::Normal) const;

  const QFont& label() const { return label_; }
  const QFont& value() const { return value_; }
  const QFont& caption() const { return caption_; }
  const QFont& mono() const { return mono_; }

 private:
  QString family_;
  qreal scale_ = 1;
  QFont label_;
  QFont value_;
  QFont caption_;
  QFont mono_;
};

// The set of the application font, built on first use.
const Set& current();

const QFont& label();    // 11 px, semibold, small capitals
const QFont& value();    // 13 px, medium, monospaced digits
const QFont& caption();  // 11 px, regular, monospaced digits
const QFont& mono();     // 12 px, regular, fixed pitch
// The application font's family at a design size and weight (for one-off text such as a
// badge at 9 px or a row label at 12 px).
QFont system(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// A design size in pixels at the application font's scale (a glyph drawn in another font, a
// figure of a layout that holds text).
int pixels(qreal designPixels);
// A size of the design (a window's preferred size) at the application font's scale.
QSize pixels(QSize designSize);
}  // namespace Typeface

}  // namespace kivo
