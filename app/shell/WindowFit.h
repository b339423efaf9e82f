#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QScreen;
class QWidget;

namespace kivo::WindowFit {

// Where a window opens and how small it may become, on a screen whose free area (less panels)
// is known. Sizes are without the window frame; the position is the frame's top-left.
struct Placement {
  QSize size;
  QSize minimum;
  QPoint position;

  bool operator==(const Placement&) const = default;
};

// The preferred size and the minimum, each cut to the free area less a title bar `titleBar`
// high, so no edge of the window lies off the screen however small it is; centred in the area,
// or on `centre` (another window's middle) as far as the area allows. On a screen of `scale`
// device pixels to one (above 1) the minimum shrinks by that factor: the free area there is the
// screen's pixels over the scale, and a tiling compositor gives a window a share of it whatever
// the minimum asks, so a larger minimum would only cut the window's content off.
Placement fit(const QRect& available, int titleBar, const QSize& preferred, const QSize& minimum,
              const std::optional<QPoint>& centre = std::nullopt, qreal scale = 1);

// Sizes and places a window that has not been shown yet on the screen it will open on (the
// primary screen when none is given), with the style's title bar height and the screen's scale;
// centred on `centre` when one is given.
void apply(QWidget* window, const QSize& preferred, const QSize& minimum, const QScreen* screen = nullptr,
           const std::optional<QPoint>& centre = std::nullopt);

}  // namespace kivo::WindowFit
