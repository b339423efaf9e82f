/*
 * A label that shows as much of its full text as fits and elides the rest. setFullText, resizes
 * and font changes all call refit, which elides to the content width and shows a tooltip with the
 * full text only when something was cut. Its size hint asks for the whole text; with shrinks set
 * it accepts the width of three ellipses.
 */
#include "design/ElidedLabel.h"
#include "design/Accessibility.h"

#include <QEvent>

#include <algorithm>

namespace kivo {

ElidedLabel::ElidedLabel(const QFont& font, DynamicColor tone, Qt::TextElideMode mode, QWidget* parent)
    : ToneLabel(QString(), font, tone, parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text) {
  // An empty text is always applied again, so refit still runs when the text has not changed.
  if (text == full_ && !text.isEmpty()) return;
  full_ = text;
  if (!Accessibility::isFolded(this)) Accessibility::setName(this, full_);
  updateGeometry();
  refit();
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins margins = contentsMargins();
  return {metrics.horizontalAdvance(full_) + 2 * margin() + margins.left() + margins.right() + 1,
          metrics.height() + 2 * margin() + margins.top() + margins.bottom()};
}

void ElidedLabel::setShrinks(bool shrinks) {
  if (shrinks == shrinks_) return;
  shrinks_ = shrinks;
  updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  const QSize whole = sizeHint();
  if (!shrinks_) return whole;
  return {std::min(whole.width(), metrics.horizontalAdvance(QStringLiteral("…")) * 3), whole.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  ToneLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  ToneLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    refit();
  }
}

QString plainToolTip(const QString& text) {
  if (text.isEmpty()) return text;
  // white-space:pre keeps the tooltip as written on one line, and escaping shows the text
  // literally rather than as markup.
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
  const QString tip = plainToolTip(text);
  if (widget->toolTip() != tip) widget->setToolTip(tip);
  Accessibility::setDescription(widget, text);
}

void ElidedLabel::refit() {
  const QRect room = contentsRect().adjusted(margin(), 0, -margin(), 0);
  const QString shown = fontMetrics().elidedText(full_, mode_, std::max(0, room.width()));
  elided_ = shown != full_;
  if (text() != shown) setText(shown);
  // When nothing is cut the tooltip is empty, which clears an earlier one.
  setPlainToolTip(this, elided_ ? full_ : QString());
}

}  // namespace kivo
