/*
 * Paints a fixed-size icon tinted with a ChartColor, rebuilding the pixmap on every paint so the
 * tint follows the current appearance without any cache.
 */
#include "design/SymbolView.h"

#include "design/Tokens.h"

#include "design/Accessibility.h"
#include "design/Icons.h"

#include <QPainter>

namespace kivo {

SymbolView::SymbolView(const QString& symbol, ChartColor tint, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), tint_(tint), size_(Typeface::pixels(size)) {
  // A symbol beside text grows with it.
  setFixedSize(size_, size_);
  Accessibility::hideDecoration(this);
}

void SymbolView::setSymbol(const QString& symbol, ChartColor tint) {
  if (symbol == symbol_ && tint == tint_) return;
  symbol_ = symbol;
  tint_ = tint;
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPixmap pixmap = Icons::pixmap(symbol_, size_, tint_.resolve(this), devicePixelRatioF());
  // A null pixmap from Icons::pixmap leaves the widget blank.
  if (!pixmap.isNull()) painter.drawPixmap(QRect(0, 0, size_, size_), pixmap);
}

}  // namespace kivo
