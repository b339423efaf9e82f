/*
 * Shows a fixed-size icon as a pixmap that refresh() rebuilds only when the resolved tone colour
 * changes. The colour is resolved for the parent's light or dark appearance, or for the label's
 * own palette when it has no parent. It is resolved again on palette and parent changes.
 */
#include "design/SymbolLabel.h"

#include "design/Tokens.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/Icons.h"

#include <QEvent>

namespace kivo {

SymbolLabel::SymbolLabel(const QString& symbol, int size, DynamicColor tone, QWidget* parent)
    : QLabel(parent), symbol_(symbol), size_(Typeface::pixels(size)), tone_(tone) {
  // A symbol beside text grows with it.
  setFixedSize(size_, size_);
  Accessibility::hideDecoration(this);
  refresh();
}

void SymbolLabel::setSymbol(const QString& symbol, DynamicColor tone) {
  if (symbol == symbol_ && tone == tone_) return;
  symbol_ = symbol;
  tone_ = tone;
  // Cleared so that refresh() rebuilds the pixmap even when the colour stays the same.
  drawn_ = QColor();
  refresh();
}

void SymbolLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) refresh();
}

void SymbolLabel::refresh() {
  const QWidget* around = parentWidget();
  const QColor color =
      tone_.resolve(around != nullptr ? Appearance::isDark(around) : Appearance::isDark(palette()));
  // When the colour matches the one drawn, the pixmap rebuild is skipped.
  if (color == drawn_) return;
  drawn_ = color;
  setPixmap(Icons::pixmap(symbol_, size_, color, devicePixelRatioF()));
}

}  // namespace kivo
