/*
 * Lays its children out in an AdaptiveRowLayout spaced by kSpacing, with a breakpoint that scales
 * with the typeface.
 */
#include "design/CardRow.h"

#include "design/AdaptiveRowLayout.h"
#include "design/Tokens.h"

namespace kivo {

CardRow::CardRow(QWidget* parent)
    : QWidget(parent), layout_(new AdaptiveRowLayout(kSpacing, Typeface::pixels(kBreakpoint), true, this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardRow::addWidget(QWidget* child) {
  layout_->addWidget(child);
}

}  // namespace kivo
