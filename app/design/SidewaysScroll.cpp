/*
 * Wraps a content widget in a frameless scroll area that has only a horizontal bar. It reports a
 * height-for-width that fits the whole content, so it never scrolls vertically. The content is
 * laid out at no less than its minimum width; when the area is narrower the bar appears and its
 * height is added. An event filter on the content turns its layout requests into geometry updates.
 */
#include "design/SidewaysScroll.h"

#include "design/Tokens.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {
// The narrowest the holder becomes: a column or two of the table in view.
constexpr int kLeastWidth = 160;
}  // namespace

SidewaysScroll::SidewaysScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::NoFocus);  // what it holds takes the focus
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setWidget(content);
  // Neither the viewport nor the content fills a background, so the page behind shows through.
  viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  content->installEventFilter(this);
}

QSize SidewaysScroll::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  // The preferred width is the content's own, so no bar is needed at the hint.
  return {content.width(), heightForWidth(content.width())};
}

QSize SidewaysScroll::minimumSizeHint() const {
  const int least = Typeface::pixels(kLeastWidth);
  return {least, heightForWidth(least)};
}

int SidewaysScroll::heightForWidth(int width) const {
  if (widget() == nullptr) return 0;
  const int needed = widget()->minimumSizeHint().width();
  const int laidOut = std::max(width, needed);
  int height =
      widget()->hasHeightForWidth() ? widget()->heightForWidth(laidOut) : widget()->sizeHint().height();
  // Example: at width 300 with a content minimum of 500, the content is laid out at 500 and the
  // bar's height is added.
  if (needed > width) height += horizontalScrollBar()->sizeHint().height();
  return height;
}

bool SidewaysScroll::eventFilter(QObject* watched, QEvent* event) {
  // New rows or cells change the height it needs.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace kivo
