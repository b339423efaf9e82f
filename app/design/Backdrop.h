#pragma once

#include "design/Tokens.h"

#include <QPainter>
#include <QWidget>

#include <optional>

namespace kivo {

// The plain fill (a card's surface) a figure that repaints at every tick stands on. A widget
// that paints it itself is opaque, so its repaint reaches nothing under it.
class Backdrop {
 public:
  void set(QWidget* widget, std::optional<DynamicColor> color) {
    color_ = color;
    widget->setAttribute(Qt::WA_OpaquePaintEvent, color_.has_value());
    widget->update();
  }
  void paint(QPainter& painter, const QWidget* widget) const {
    if (color_) painter.fillRect(widget->rect(), color_->resolve(widget));
  }

 private:
  std::optional<DynamicColor> color_;
};

}  // namespace kivo
