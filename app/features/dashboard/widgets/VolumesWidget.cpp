/*
 * Builds the dashboard's disk card from fixed blocks, each a name-and-space line over a meter,
 * followed by an "and N more" label and a waiting text. refresh takes WidgetPresenter::volumes,
 * hides the blocks beyond the count and colours each meter from its danger or neutral flag, or
 * else with the disk family colour. A colour change reruns refresh through applyColors.
 */
#include "features/dashboard/widgets/VolumesWidget.h"

#include "design/BareLayout.h"
#include "design/Environment.h"
#include "design/Meter.h"
#include "design/ToneLabel.h"
#include "features/dashboard/WidgetLine.h"
#include "features/dashboard/WidgetPresenter.h"

#include <QBoxLayout>

namespace kivo {

VolumesWidget::VolumesWidget(MonitorModel& model, WidgetSize size, QWidget* parent)
    : WidgetView(model, WidgetKind::disk, size, parent) {
  // Keeps the block array and the presenter's line array the same length, so index i is valid in
  // both.
  static_assert(std::tuple_size_v<decltype(blocks_)> == WidgetPresenter::kVolumeRows);
  auto* layout = columnLayout();
  for (Block& block : blocks_) {
    block.block = new QWidget(column());
    auto* inner = bareColumn(block.block, 3);
    block.line = new WidgetLine(Typeface::system(12, QFont::Medium), Palette::textPrimary,
                                Typeface::caption(), Palette::textSecondary, Qt::ElideRight, block.block);
    block.meter = new Meter(std::nullopt, Palette::accent, 6, block.block);
    inner->addWidget(block.line);
    inner->addWidget(block.meter);
    layout->addWidget(block.block);
  }
  more_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, column());
  more_->setObjectName(QStringLiteral("dashboard.volumes.more"));
  layout->addWidget(more_);
  waiting_ = addWaiting();
  layout->addStretch(0);
  refresh();
}

void VolumesWidget::refresh() {
  const auto state = WidgetPresenter::volumes(model());
  waiting_->setVisible(state.waiting);
  // The accent depends on this widget's colour-blind setting, so it is looked up again on each
  // refresh.
  const DynamicColor accent = MetricFamilies::color(MetricFamily::disk, Environment::colorBlindSafe(this));
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    block.block->setVisible(i < state.count);
    // Hidden blocks keep their old texts and are not updated.
    if (i >= state.count) continue;
    const WidgetPresenter::VolumeLine& line = state.lines[i];
    block.line->setTexts(line.name, line.available);
    block.meter->setFraction(line.meter.fraction);
    // Danger takes precedence over neutral. When neither is set, the meter uses the disk accent.
    block.meter->setColor(line.meter.danger    ? Palette::danger
                          : line.meter.neutral ? Palette::textTertiary
                                               : accent);
  }
  more_->setText(state.more);
  more_->setVisible(!state.more.isEmpty());
}

}  // namespace kivo
