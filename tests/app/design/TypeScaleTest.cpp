// The design's type sizes follow the desktop's general font: the default font keeps them, a
// larger one grows them all in proportion.

#include "design/Tokens.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(TypeScale, TheDesktopsFontSizeScalesEveryTypeSize) {
  const QFont before = QApplication::font();
  struct Case {
    qreal points;  // the desktop's general font
    int body;      // the design's 13 px
    int badge;     // the design's 9 px
  };
  const Case cases[] = {
      {9, 13, 9},    // the default: the design's own sizes
      {15, 22, 15},  // a low-vision user's larger font
      {12, 17, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    QFont general = before;
    general.setPointSizeF(c.points);
    QApplication::setFont(general);
    EXPECT_EQ(Typeface::system(13).pixelSize(), c.body);
    EXPECT_EQ(Typeface::system(9).pixelSize(), c.badge);
  }
  // A font given in pixels counts at the 96 dots per inch a point is drawn at.
  QFont pixels = before;
  pixels.setPixelSize(20);
  QApplication::setFont(pixels);
  EXPECT_EQ(Typeface::system(13).pixelSize(), 22);
  QApplication::setFont(before);
  EXPECT_EQ(Typeface::system(13).pixelSize(), qRound(13 * before.pointSizeF() / Typeface::kDefaultPoints));
}

}  // namespace
}  // namespace kivo
