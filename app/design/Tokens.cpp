/*
 * Resolves the two-variant colours against an appearance and builds the design's fonts from the
 * application font. Typeface::Set measures the general font in pixels and turns that into a scale
 * against the 12 px body size. Every design size is made with that scale, and the free functions
 * in Typeface all go through the one Set built on the first call to current().
 */
#include "design/Tokens.h"

#include "design/Appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

QColor DynamicColor::resolve(bool isDark) const {
  // Only the three colour channels are taken, so the stored high byte is dropped and the colour is
  // opaque.
  const QRgb value = isDark ? dark : light;
  return QColor(qRed(value), qGreen(value), qBlue(value));
}

QColor DynamicColor::resolve(const QWidget* widget) const {
  return resolve(Appearance::isDark(widget));
}

QColor DynamicColor::resolve(const QPalette& palette) const {
  return resolve(Appearance::isDark(palette));
}

namespace Typeface {

qreal pixelsOf(const QFont& general) {
  // A font set in pixels is taken as it is. Otherwise points convert at dpi/72: 9 pt at 96 dpi
  // gives 9 × 96 / 72 = 12 px.
  if (general.pixelSize() > 0) return general.pixelSize();
  // As Qt converts a point size for the screen: at the primary screen's logical dpi.
  qreal dpi = 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && !QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
    dpi = qRound(screen->logicalDotsPerInchY());
  return general.pointSizeF() * dpi / 72.0;
}

Set::Set(const QFont& general) : family_(general.family()) {
  if (family_.isEmpty()) family_ = QStringLiteral("DejaVu Sans");
  const qreal pixels = pixelsOf(general);
  // A general font of 15 px gives a scale of 15 / 12 = 1.25. A size that is not finite or not
  // above zero keeps the scale at 1.
  if (std::isfinite(pixels) && pixels > 0) scale_ = pixels / kBodyPixels;
  label_ = system(11, QFont::DemiBold);
  label_.setCapitalization(QFont::SmallCaps);
  value_ = system(13, QFont::Medium);
  caption_ = system(11, QFont::Normal);
  // The fixed-pitch font takes the system's monospace family rather than the general family, but
  // its size still follows the scale.
  mono_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono_.setStyleHint(QFont::Monospace);
  mono_.setFixedPitch(true);
  mono_.setPixelSize(this->pixels(12));
  mono_.setWeight(QFont::Normal);
}

int Set::pixels(qreal designPixels) const {
  // At scale 1.25, 11 becomes 13.75 and rounds to 14. A very small design size never reaches zero.
  return std::max(1, qRound(designPixels * scale_));
}

QFont Set::system(qreal designPixels, QFont::Weight weight) const {
  QFont font(family_);
  font.setPixelSize(pixels(designPixels));
  font.setWeight(weight);
  return font;
}

// A function-local static: built once, thread-safe, kept for the life of the process.
const Set& current() {
  // The application font is read once here, so a later change to it does not reach these fonts.
  static const Set set(QGuiApplication::font());
  return set;
}

const QFont& label() {
  return current().label();
}

const QFont& value() {
  return current().value();
}

const QFont& caption() {
  return current().caption();
}

const QFont& mono() {
  return current().mono();
}

QFont system(qreal pixelSize, QFont::Weight weight) {
  return current().system(pixelSize, weight);
}

int pixels(qreal designPixels) {
  return current().pixels(designPixels);
}

QSize pixels(QSize designSize) {
  return {pixels(designSize.width()), pixels(designSize.height())};
}

}  // namespace Typeface

}  // namespace kivo
