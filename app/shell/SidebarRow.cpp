/*
 * Paints one sidebar row and turns keys into selection steps. keyPressEvent clicks on Return or
 * Enter, emits stepRequested with ±1 or ±kBeyondEnd for the arrows, Home and End, and passes every
 * other key, Space among them, to QAbstractButton. setFigures stores the badge, capsule and count,
 * and only when one changes does it refresh the accessible description and schedule a repaint.
 * paintEvent draws the highlight, focus ring and symbol, then the trailing figure from the right
 * edge, then the title elided into the space left.
 */
#include "shell/SidebarRow.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/FocusRing.h"
#include "design/Icons.h"
#include "design/Tokens.h"
#include "shell/RootPresenter.h"
#include "texts/Localized.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {
// These are unscaled pixels; the height and icon go through Typeface::pixels, while the padding
// and spacing stay fixed.
constexpr int kHeight = 28;
constexpr int kPadding = 10;
constexpr int kIcon = 16;
constexpr int kSpacing = 8;

QFont titleFont() {
  return Typeface::system(13);
}
QFont capsuleFont() {
  return Typeface::system(10, QFont::Bold);
}
// The symbol grows with the title beside it.
int symbolSize() {
  return Typeface::pixels(kIcon);
}
}  // namespace

SidebarRow::SidebarRow(AppSection section, QWidget* parent) : QAbstractButton(parent), section_(section) {
  setObjectName(QStringLiteral("sidebar.") + AppSections::rawValue(section));
  // Checkable, so the sidebar's exclusive group can hold one row checked.
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setText(kivo::tr(AppSections::titleKey(section)));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Accessibility::setRole(this, QAccessible::PageTab);
  updateAccessibility();
}

void SidebarRow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      click();
      break;
    case Qt::Key_Up:
    case Qt::Key_Left:
      emit stepRequested(-1);
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      emit stepRequested(1);
      break;
    // The first and the last page, as in any list of tabs.
    case Qt::Key_Home:
      // The sidebar clamps ±kBeyondEnd to the first or last row.
      emit stepRequested(-kBeyondEnd);
      break;
    case Qt::Key_End:
      emit stepRequested(kBeyondEnd);
      break;
    default:
      QAbstractButton::keyPressEvent(event);
  }
}

void SidebarRow::setFigures(std::optional<QString> badge, std::optional<int> capsule,
                            std::optional<int> count) {
  // Optionals compare equal when both are absent or both hold equal values, so a sample with the
  // same figures costs nothing.
  if (badge == badge_ && capsule == capsule_ && count == count_) return;
  badge_ = std::move(badge);
  capsule_ = capsule;
  count_ = count;
  updateAccessibility();
  update();
}

void SidebarRow::updateAccessibility() {
  // Set only when they change: the toolkit tells screen readers of every setting, and the figures
  // change with every sample.
  Accessibility::setName(this, text());
  // The capsule wins over the count, and the count over the badge: with capsule 3 and badge "42%",
  // the description is the capsule's accessible name.
  QString description;
  if (capsule_) {
    description = RootPresenter::alertCapsuleAccessibleName(*capsule_);
  } else if (count_) {
    description = QString::number(*count_);
  } else {
    description = badge_.value_or(QString());
  }
  Accessibility::setDescription(this, description);
}

QSize SidebarRow::sizeHint() const {
  const QFontMetrics metrics(titleFont());
  // Title advance plus room for a trailing figure: with a 16-pixel symbol, an 80-pixel title and
  // scale 1, this is 20+16+8+80+60 = 184.
  return {kPadding * 2 + symbolSize() + kSpacing + metrics.horizontalAdvance(text()) + Typeface::pixels(60),
          Typeface::pixels(kHeight)};
}

QSize SidebarRow::minimumSizeHint() const {
  // Fits only the padding and the symbol; the title then elides down to nothing.
  return {kPadding * 2 + symbolSize(), Typeface::pixels(kHeight)};
}

void SidebarRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Appearance::isDark(this);
  // The insets leave a gap between the highlights of neighbouring rows.
  const QRectF frame = QRectF(rect()).adjusted(4, 1, -4, -1);
  if (isChecked() || hovered_ || isDown()) {
    QColor fill = Palette::accent.resolve(dark);
    // A checked row gets 0.22 alpha on dark and 0.14 on light; a hovered or pressed row gets 0.07
    // on both.
    fill.setAlphaF(isChecked() ? (dark ? 0.22 : 0.14) : 0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 6, 6);
  }
  if (hasFocus() && FocusRing::keyboardFocus()) {
    painter.setPen(QPen(Palette::accent.resolve(dark), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on pixels, so the ring stays crisp inside the
    // fill.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

  const QColor primary = Palette::textPrimary.resolve(dark);
  const QColor tint = isChecked() ? Palette::accent.resolve(dark) : Palette::textSecondary.resolve(dark);
  int x = kPadding;
  const int icon = symbolSize();
  const QPixmap symbol = Icons::pixmap(AppSections::symbol(section_), icon, tint, devicePixelRatioF());
  // A missing symbol is skipped, but x still advances, so titles stay aligned.
  if (!symbol.isNull()) painter.drawPixmap(QPointF(x, (height() - icon) / 2.0), symbol);
  x += icon + kSpacing;

  // The trailing figure first, so the title is elided against it.
  int right = width() - kPadding;
  if (capsule_) {
    painter.setFont(capsuleFont());
    const QString number = QString::number(*capsule_);
    const QFontMetricsF metrics(painter.font());
    // The pill pads the number by 5 on each side and by 1 above and below, and is centred
    // vertically: a 12-pixel number makes it 22 wide, ending at width() - 10.
    const QRectF pill(right - metrics.horizontalAdvance(number) - 10, (height() - metrics.height() - 2) / 2.0,
                      metrics.horizontalAdvance(number) + 10, metrics.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::danger.resolve(dark));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, number);
    right = qFloor(pill.left()) - kSpacing;
  } else if (badge_ || count_) {
    painter.setFont(Typeface::caption());
    // When both are set, the badge is painted rather than the count.
    const QString figure = badge_ ? *badge_ : QString::number(*count_);
    const QFontMetrics metrics(painter.font());
    const int w = metrics.horizontalAdvance(figure);
    painter.setPen(Palette::textSecondary.resolve(dark));
    painter.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, figure);
    right -= w + kSpacing;
  }

  painter.setFont(titleFont());
  painter.setPen(isEnabled() ? primary : Palette::textTertiary.resolve(dark));
  const QFontMetrics metrics(painter.font());
  // qMax stops a negative width when the figure leaves no room for the title.
  const QString title = metrics.elidedText(text(), Qt::ElideRight, qMax(0, right - x));
  painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace kivo
