/*
 * Builds a card that lists each distinct metric given with its name, quality badge, wrapping
 * source text and method caption, with hairlines between entries. Each entry is one widget whose
 * accessible name is accessibleText() of the metric's descriptor, taken from MetricCatalog.
 */
#include "design/SourcesCard.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Hairline.h"
#include "design/QualityBadge.h"
#include "design/ToneLabel.h"
#include "texts/Localized.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// A row of name, badge, stretch and right-aligned source sits above a wrapping method line; the
// stretch pushes the source to the right.
QWidget* entry(const MetricDescriptor& descriptor, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("sources.entry"));
  // To screen readers the whole entry reads as one sentence.
  Accessibility::setName(box, SourcesCard::accessibleText(descriptor));
  auto* column = bareColumn(box, 2);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(new ToneLabel(translated(descriptor.name), Typeface::system(12, QFont::DemiBold),
                               Palette::textPrimary, box));
  auto* badge = new QualityBadge(descriptor.quality, box);
  // An unavailable metric's method says why.
  badge->setReason(translated(descriptor.method));
  row->addWidget(badge);
  row->addStretch(1);
  auto* source = new ToneLabel(descriptor.source, Typeface::mono(), Palette::textSecondary, box);
  source->setObjectName(QStringLiteral("sources.source"));
  source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long list of sources wraps instead of widening the page beyond a small window.
  source->setWordWrap(true);
  source->setAlignment(Qt::AlignRight | Qt::AlignTop);
  row->addWidget(source, 1);
  column->addLayout(row);

  auto* method =
      new ToneLabel(translated(descriptor.method), Typeface::caption(), Palette::textTertiary, box);
  method->setObjectName(QStringLiteral("sources.method"));
  method->setWordWrap(true);
  column->addWidget(method);
  return box;
}

}  // namespace

SourcesCard::SourcesCard(std::span<const MetricID> metrics, QWidget* parent)
    : Card(QStringLiteral("Sources and methods"), std::nullopt, std::nullopt, parent) {
  setObjectName(QStringLiteral("sourcesCard"));
  for (MetricID metric : metrics) {
    // Duplicates are dropped and the first position of each metric is kept; example: A, B, A lists
    // A then B.
    if (std::find(metrics_.begin(), metrics_.end(), metric) == metrics_.end()) metrics_.push_back(metric);
  }
  auto* list = new QWidget(this);
  auto* column = bareColumn(list, 8);
  for (std::size_t i = 0; i < metrics_.size(); ++i) {
    // Dividers go between entries only, never before the first.
    if (i > 0) {
      auto* divider = new Hairline(Qt::Horizontal, list);
      divider->setObjectName(QStringLiteral("sources.divider"));
      column->addWidget(divider);
    }
    column->addWidget(entry(MetricCatalog::descriptor(metrics_[i]), list));
  }
  addContent(list);
}

QString SourcesCard::accessibleText(const MetricDescriptor& descriptor) {
  // Read as "name, quality, source. method".
  return translated(descriptor.name) + QStringLiteral(", ") + QualityBadge::text(descriptor.quality) +
         QStringLiteral(", ") + descriptor.source + QStringLiteral(". ") + translated(descriptor.method);
}

}  // namespace kivo
