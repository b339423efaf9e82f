/*
 * Draws the sampling status at the foot of the sidebar. It shows a hairline on top, a coloured
 * mark, the footer text and, when something stopped answering, a second line in the warning
 * colour. `refresh` runs at construction and on every snapshot or pause change. It caches the
 * text, the note and the paused state, and acts only when one of them changed. `sizeHint` reads
 * the cached note to choose one or two lines.
 */
#include "shell/SamplingFooter.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/Tokens.h"
#include "model/MonitorModel.h"
#include "shell/RootPresenter.h"

#include <QPainter>

namespace kivo {

namespace {
constexpr int kHorizontal = 12;
constexpr int kVertical = 8;
constexpr int kDot = 7;
constexpr int kSpacing = 6;
}  // namespace

SamplingFooter::SamplingFooter(const MonitorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("sidebar.sampling"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(&model, &MonitorModel::snapshotChanged, this, &SamplingFooter::refresh);
  connect(&model, &MonitorModel::pausedChanged, this, &SamplingFooter::refresh);
  refresh();
}

void SamplingFooter::refresh() {
  QString text = RootPresenter::footerText(model_);
  QString note = RootPresenter::footerNote(model_);
  const bool paused = model_.isPaused();
  // Most snapshots change nothing shown, so they end here without a repaint.
  if (text == text_ && note == note_ && paused == paused_) return;
  // This must be computed before `note_` is replaced: it is true only when the note appears or
  // disappears.
  const bool lines = note.isEmpty() != note_.isEmpty();
  text_ = std::move(text);
  note_ = std::move(note);
  paused_ = paused;
  Accessibility::setName(this, note_.isEmpty() ? text_ : text_ + QStringLiteral(". ") + note_);
  setToolTip(note_);
  // The height depends only on the line count, so geometry is recomputed just when the note
  // appears or disappears.
  if (lines) updateGeometry();
  update();
}

QSize SamplingFooter::sizeHint() const {
  const QFontMetrics metrics(Typeface::caption());
  const int lines = note_.isEmpty() ? 1 : 2;
  return {kHorizontal * 2 + kDot + kSpacing + metrics.horizontalAdvance(text_),
          1 + 2 + kVertical * 2 + metrics.height() * lines};
}

void SamplingFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Appearance::isDark(this);
  painter.fillRect(QRect(0, 0, width(), 1), Palette::hairline.resolve(dark));
  // The top inset skips the 1 px hairline and a 2 px gap before the vertical padding.
  const QRect row = rect().adjusted(kHorizontal, 1 + 2 + kVertical, -kHorizontal, -kVertical);
  painter.setPen(Qt::NoPen);
  painter.setBrush((paused_ || !note_.isEmpty() ? Palette::warning : Palette::success).resolve(dark));
  const QRectF mark(row.left(), row.center().y() + 0.5 - kDot / 2.0, kDot, kDot);
  if (paused_) {
    // Two bars, the pause sign, so the state is not told by colour alone (the words follow).
    painter.drawRect(QRectF(mark.left(), mark.top(), kDot * 0.35, kDot));
    painter.drawRect(QRectF(mark.right() - kDot * 0.35, mark.top(), kDot * 0.35, kDot));
  } else {
    painter.drawEllipse(mark);
  }
  painter.setFont(Typeface::caption());
  const int lineHeight = painter.fontMetrics().height();
  const QRect first(row.left(), row.top(), row.width(), lineHeight);
  painter.drawEllipse(QRectF(first.left(), first.center().y() + 0.5 - kDot / 2.0, kDot, kDot));
  painter.setPen(Palette::textSecondary.resolve(dark));
  const QRect textRect = first.adjusted(kDot + kSpacing, 0, 0, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
  // Without a note the footer is a single line, so painting stops after the text.
  if (note_.isEmpty()) return;
  painter.setPen(Palette::warning.resolve(dark));
  const QRect noteRect = textRect.translated(0, lineHeight);
  painter.drawText(noteRect, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(note_, Qt::ElideMiddle, noteRect.width()));
}

}  // namespace kivo
