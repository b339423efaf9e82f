#include "design/HintFence.h"

#include <QEvent>

namespace kivo {

HintFence::HintFence(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  child_->setParent(this);
  setSizePolicy(child_->sizePolicy());
  hint_ = child_->sizeHint();
  minimum_ = child_->minimumSizeHint();
  child_->installEventFilter(this);
}

QSize HintFence::held(QSize size, int width) const {
  return {keptWidth(width, size.width()), size.height()};
}

void HintFence::sync() {
  const QSize hint = held(child_->sizeHint(), hint_.width());
  const QSize minimum = held(child_->minimumSizeHint(), minimum_.width());
  if (hint == hint_ && minimum == minimum_) return;
  hint_ = hint;
  minimum_ = minimum;
  updateGeometry();
}

QSize HintFence::sizeHint() const {
  return held(child_->sizeHint(), hint_.width());
}

QSize HintFence::minimumSizeHint() const {
  return held(child_->minimumSizeHint(), minimum_.width());
}

bool HintFence::eventFilter(QObject* watched, QEvent* event) {
  // Texts in another font may all be narrower: the room is measured afresh. This comes before
  // the child has measured itself in the new font, so what it asks next is taken as it is.
  if (watched == child_ && event->type() == QEvent::FontChange) {
    hint_ = QSize();
    minimum_ = QSize();
    updateGeometry();
  }
  return QWidget::eventFilter(watched, event);
}

bool HintFence::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::LayoutRequest:
      // The child asked for a relayout (it has no layout above it but this fence).
      sync();
      return true;
    case QEvent::Show:
      // While hidden the child's requests do not arrive.
      sync();
      break;
    case QEvent::Resize:
      child_->setGeometry(rect());
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

}  // namespace kivo
