/*
 * Sizes and places a window that has not been shown yet inside a screen's free area. fit does the
 * arithmetic on plain sizes and rectangles. apply reads the screen's available geometry, the
 * style's title bar height and the device pixel ratio, passes them to fit, and sets the result on
 * the widget. Within fit, the minimum is cut to the room first. The preferred size is then cut and
 * raised to that minimum, and only then is the frame centred and clamped into the area.
 */
#include "shell/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kivo::WindowFit {

Placement fit(const QRect& available, int titleBar, const QSize& preferred, const QSize& minimum,
              const std::optional<QPoint>& centre, qreal scale) {
  // Room is the area less the title bar, kept at least 1 by 1, so an area shorter than its bar
  // still yields a positive size.
  const int bar = std::max(titleBar, 0);
  const QSize room(std::max(available.width(), 1), std::max(available.height() - bar, 1));
  Placement placement;
  // The minimum gives way first: a window larger than the screen hides its own edges.
  const QSize scaled = scale > 1 ? (QSizeF(minimum) / scale).toSize() : minimum;
  // The size is raised to the minimum only after both are cut, so it never falls below the minimum
  // and neither exceeds the room. For example, a 1920x1080 area, bar 30, preferred 1200x800,
  // minimum 900x600 and scale 2 give minimum 450x300, size 1200x800, frame 1200x830, centred at
  // (360,125).
  placement.minimum = scaled.boundedTo(room);
  placement.size = preferred.boundedTo(room).expandedTo(placement.minimum);
  const QSize frame(placement.size.width(), placement.size.height() + bar);
  const QPoint wanted = centre ? *centre - QPoint(frame.width() / 2, frame.height() / 2)
                               : available.topLeft() + QPoint((available.width() - frame.width()) / 2,
                                                              (available.height() - frame.height()) / 2);
  // Moved back in where it would cross an edge; the top-left edge wins when the frame is larger
  // than the area.
  const auto within = [](int at, int low, int room, int length) {
    // Traced: x = max(min(360, 0+1920-1200), 0) = 360. A 1200-wide frame in a 1000-wide area gives
    // max(min(at, -200), 0) = 0.
    return std::max(std::min(at, low + room - length), low);
  };
  placement.position = QPoint(within(wanted.x(), available.left(), available.width(), frame.width()),
                              within(wanted.y(), available.top(), available.height(), frame.height()));
  return placement;
}

void apply(QWidget* window, const QSize& preferred, const QSize& minimum, const QScreen* screen,
           const std::optional<QPoint>& centre) {
  if (window == nullptr) return;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // With neither a given nor a primary screen, only the raw sizes are set and the window is not
  // moved.
  if (screen == nullptr) {
    window->setMinimumSize(minimum);
    window->resize(preferred);
    return;
  }
  const Placement placement =
      fit(screen->availableGeometry(), window->style()->pixelMetric(QStyle::PM_TitleBarHeight), preferred,
          minimum, centre, screen->devicePixelRatio());
  window->setMinimumSize(placement.minimum);
  window->resize(placement.size);
  window->move(placement.position);
}

}  // namespace kivo::WindowFit
