/*
 * Shows a metric that cannot be read: its name and an unavailable badge on top, with a wrapped
 * reason beneath. One accessible name joins all three, so a screen reader hears the row as a
 * single item.
 */
#include "design/UnavailableRow.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/QualityBadge.h"
#include "design/ToneLabel.h"
#include "texts/Localized.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kivo {

UnavailableRow::UnavailableRow(const QString& label, std::optional<QString> reason, QWidget* parent)
    : QWidget(parent), label_(label) {
  // The minimum vertical policy keeps the row at least as tall as its hint, so a reason wrapped
  // onto more lines is not clipped.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* column = bareColumn(this, kSpacing);
  auto* top = bareRow();
  auto* name = new ToneLabel(label, Typeface::system(12), Palette::textSecondary, this);
  name->setObjectName(QStringLiteral("row.label"));
  top->addWidget(name);
  top->addStretch(1);
  badge_ = new QualityBadge(MetricQuality::unavailable, this);
  top->addWidget(badge_);
  column->addLayout(top);
  reason_ = new ToneLabel(QString(), Typeface::caption(), Palette::textTertiary, this);
  reason_->setObjectName(QStringLiteral("row.reason"));
  reason_->setWordWrap(true);
  column->addWidget(reason_);
  setReason(reason.value_or(defaultReason()));
}

void UnavailableRow::setReason(const QString& reason) {
  // The accessible-name check lets the first call through even when the reason equals the label's
  // initial empty text, as with an empty reason given to the constructor.
  if (reason == reason_->text() && !accessibleName().isEmpty()) return;
  reason_->setText(reason);
  badge_->setReason(reason);
  // The row's name, the badge's text and the reason, joined with commas.
  Accessibility::setName(this, label_ + QStringLiteral(", ") +
                                   QualityBadge::text(MetricQuality::unavailable) + QStringLiteral(", ") +
                                   reason);
}

QString UnavailableRow::shownReason() const {
  return reason_->text();
}

QString UnavailableRow::defaultReason() {
  return kivo::tr("Not available through supported system interfaces.");
}

}  // namespace kivo
