#include "design/Announcer.h"

#include "design/Accessibility.h"

#include <QTimer>

namespace kivo {

namespace {
constexpr int kShownMs = 3000;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("announcer"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(0, 0);
  Accessibility::setRole(this, QAccessible::Notification);
  hide();
  // Hidden again soon, so a page shown again later does not show it, and say it, once more.
  hideLater_ = new QTimer(this);
  hideLater_->setSingleShot(true);
  hideLater_->setInterval(kShownMs);
  connect(hideLater_, &QTimer::timeout, this, &QWidget::hide);
}

void Announcer::announce(const QString& text) {
  said_ = text;
  setAccessibleName(text);
  // Shown anew, even when the same news comes twice: each time is a new event.
  hide();
  if (parentWidget() == nullptr || !parentWidget()->isVisible()) return;
  show();
  hideLater_->start();
}

}  // namespace kivo
