/*
 * Builds the power page's cards once: battery charge and state beside a charge chart, health
 * beside power flow, a power-source card for computers without a battery, energy by process, and
 * the sources card. They are then refreshed in place from MonitorModel's snapshot, live and
 * process signals. The constructor builds first, refreshes all three parts once, and only then
 * connects the signals, because every refresh dereferences widgets that build creates.
 * refreshSnapshot shows either the two battery rows or the source card according to hasBattery.
 * Lists whose length can change are kept in step by syncRows, and a change of environment reruns
 * refreshSnapshot so the meter colour follows the colour-blind setting.
 */
#include "features/power/PowerPage.h"

#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/Environment.h"
#include "design/KeyValueRow.h"
#include "design/LiveChart.h"
#include "design/Meter.h"
#include "design/MetricFamily.h"
#include "design/PageHeader.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/power/PowerPresenter.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"
#include "texts/PowerText.h"

#include <QVBoxLayout>

#include <array>

namespace kivo {

namespace {

// Returns the new widget and hands back its column layout through the out-parameter, so the caller
// can add rows to that layout later.
QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout) {
  auto* widget = new QWidget(parent);
  auto* box = bareColumn(widget, spacing);
  *layout = box;
  return widget;
}

// Rows are updated in place; a row that appears (a time estimate, the adapter) is added at the
// end and one that goes away is removed, so the short list never flickers.
void syncRows(QVBoxLayout* layout, std::vector<KeyValueRow*>& views,
              const std::vector<PowerPresenter::Row>& rows) {
  // Surplus views are removed from the end. Each is hidden at once and deleted later from the
  // event loop. With five views and three rows, the last two go.
  while (views.size() > rows.size()) {
    KeyValueRow* view = views.back();
    views.pop_back();
    layout->removeWidget(view);
    view->hide();
    view->deleteLater();
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // After the trim there are never more views than rows, so index i can only reach views.size()
    // while appending, and new views join at the end in the same order as the rows.
    if (i == views.size()) {
      auto* view = new KeyValueRow(rows[i].label, rows[i].value, rows[i].quality, std::nullopt,
                                   layout->parentWidget());
      layout->addWidget(view);
      views.push_back(view);
      continue;
    }
    // Existing views are matched to rows by position, not by label, so a row that moves up simply
    // relabels the view in that place.
    views[i]->setLabel(rows[i].label);
    views[i]->setValue(rows[i].value);
    views[i]->setQuality(rows[i].quality);
  }
}

}  // namespace

PowerPage::PowerPage(MonitorModel& model, QWidget* parent) : Page(parent), model_(model) {
  build();
  refreshSnapshot();
  refreshLive();
  refreshProcesses();
  connect(&model_, &MonitorModel::snapshotChanged, this, &PowerPage::refreshSnapshot);
  connect(&model_, &MonitorModel::liveChanged, this, &PowerPage::refreshLive);
  connect(&model_, &MonitorModel::processesChanged, this, &PowerPage::refreshProcesses);
}

bool PowerPage::event(QEvent* event) {
  // Environment changes only affect the snapshot-driven colours and text, so only that refresh
  // runs. The event still goes on to Page so its own handling continues.
  if (event->type() == Environment::changedEventType()) refreshSnapshot();
  return Page::event(event);
}

void PowerPage::build() {
  header_ = new PageHeader(QStringLiteral("Power"), std::nullopt, MetricFamily::power);
  addWidget(header_);

  // With a battery: charge and state beside the charge chart, then health beside flow.
  batteryRow_ = new CardRow;
  batteryRow_->setObjectName(QStringLiteral("power.batteryCards"));
  auto* battery = new Card(QStringLiteral("Battery"), MetricFamily::power);
  battery->setObjectName(QStringLiteral("power.battery"));
  // The battery card's width is bounded in typeface-scaled pixels, from 280 to 380.
  battery->setMinimumWidth(Typeface::pixels(280));
  battery->setMaximumWidth(Typeface::pixels(380));
  QVBoxLayout* readout = nullptr;
  QWidget* readoutColumn = column(battery, Readout::kSpacing, &readout);
  charge_ = new Readout(std::nullopt, std::nullopt, 34, Palette::textPrimary, readoutColumn);
  state_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, readoutColumn);
  readout->addWidget(charge_);
  readout->addWidget(state_);
  battery->addContent(readoutColumn);
  meter_ = new Meter(std::nullopt, MetricFamilies::color(MetricFamily::power, false), 8, battery);
  meter_->setObjectName(QStringLiteral("power.meter"));
  battery->addContent(meter_);
  QWidget* rows = column(battery, 6, &batteryRows_);
  battery->addContent(rows);
  // Its visibility is set in refreshSnapshot from power.lowPowerMode.
  batteryLowPowerUnavailable_ =
      new UnavailableRow(tr("Low Power Mode"), PowerPresenter::lowPowerReason(), battery);
  battery->addContent(batteryLowPowerUnavailable_);
  battery->body()->addStretch();
  batteryRow_->addWidget(battery);
  auto* charge = new Card(QStringLiteral("Charge"), MetricFamily::power);
  chargeChart_ = new LiveChart(charge);
  LiveChartOptions chargeOptions;
  chargeOptions.domain = ChartRange{0, 100};
  // The init-capture stores the formatter by value, so the chart's labels use the copy taken when
  // the page was built.
  chargeOptions.format = [format = model_.format()](double value) { return format.percent(value, 0); };
  chargeOptions.axis = AxisUnit::percent(model_.format().locale);
  chargeOptions.height = 180;
  chargeChart_->setOptions(std::move(chargeOptions));
  chargeChart_->setBackdrop(Palette::surface);
  charge->addContent(chargeChart_);
  charge->addContent(ToneLabel::note(
      tr("The live window covers the last few minutes. Longer charge and discharge history is on "
         "the History page."),
      charge, false));
  // The single series is filled at index 0 by refreshLive, which relies on this one-element
  // vector.
  chargeSeries_ = {
      LiveSeries{QStringLiteral("charge"), tr("Battery charge"), ChartColor::of(MetricFamily::power), {}}};
  batteryRow_->addWidget(charge);
  addWidget(batteryRow_);

  healthRow_ = new CardRow;
  auto* health = new Card(QStringLiteral("Health"), MetricFamily::power, MetricQuality::bestEffort);
  health->setObjectName(QStringLiteral("power.health"));
  QWidget* healthColumn = column(health, 6, &healthRows_);
  health->addContent(healthColumn);
  health->addContent(ToneLabel::note(
      tr("These values come from the battery driver's entries under /sys/class/power_supply, "
         "which differ from driver to driver. Your desktop's power settings remain the reference "
         "for battery health."),
      health));
  health->body()->addStretch();
  healthRow_->addWidget(health);
  auto* flow = new Card(QStringLiteral("Power flow"), MetricFamily::power, MetricQuality::bestEffort);
  flow->setObjectName(QStringLiteral("power.flow"));
  // Flow rows are created from a default sample only to fix how many there are and what their
  // labels say. Refreshes later set only their values.
  for (const auto& row : PowerPresenter::flowRows(PowerSample{}, model_.format())) {
    auto* view = new KeyValueRow(row.label, row.value, row.quality, std::nullopt, flow);
    flowRowViews_.push_back(view);
    flow->addContent(view);
  }
  flowChart_ = new LiveChart(flow);
  LiveChartOptions flowOptions;
  flowOptions.format = [format = model_.format()](double value) {
    return format.number(value, 0) + QStringLiteral(" W");
  };
  flowOptions.axis = AxisUnit::number(QStringLiteral(" W"));
  flowOptions.height = 110;
  flowChart_->setOptions(std::move(flowOptions));
  flowChart_->setBackdrop(Palette::surface);
  flow->addContent(flowChart_);
  flow->addContent(ToneLabel::note(
      tr("Battery flow is voltage × current at the battery: negative while it discharges, positive "
         "while it charges. It is not the computer's total consumption when an adapter is connected."),
      flow));
  flowSeries_ = {
      LiveSeries{QStringLiteral("flow"), tr("Battery flow"), ChartColor::of(MetricFamily::power), {}}};
  healthRow_->addWidget(flow);
  addWidget(healthRow_);

  // Without a battery.
  sourceCard_ = new Card(QStringLiteral("Power source"), MetricFamily::power);
  sourceCard_->setObjectName(QStringLiteral("power.source"));
  source_ = new Readout(std::nullopt, QStringLiteral("This computer has no battery."), 26,
                        Palette::textPrimary, sourceCard_);
  sourceCard_->addContent(source_);
  sourceLowPower_ =
      new KeyValueRow(tr("Low Power Mode"), std::nullopt, std::nullopt, std::nullopt, sourceCard_);
  sourceCard_->addContent(sourceLowPower_);
  sourceLowPowerUnavailable_ =
      new UnavailableRow(tr("Low Power Mode"), PowerPresenter::lowPowerReason(), sourceCard_);
  sourceCard_->addContent(sourceLowPowerUnavailable_);
  // This row is added without being stored, so it never changes and is never hidden.
  sourceCard_->addContent(new UnavailableRow(
      tr("Power drawn by this computer"),
      tr("Computers without a battery publish no power figure through supported system interfaces."),
      sourceCard_));
  addWidget(sourceCard_);

  auto* energy = new Card(QStringLiteral("Energy by process"), MetricFamily::power);
  energy->setObjectName(QStringLiteral("power.energy"));
  QWidget* energyColumn = column(energy, 6, &energyRows_);
  energy->addContent(energyColumn);
  energyUnavailable_ = new UnavailableRow(
      tr("Per-process energy"),
      tr("Linux keeps no per-process energy accounting that an ordinary user can read."), energy);
  energy->addContent(energyUnavailable_);
  addWidget(energy);

  static constexpr std::array kSources{MetricID::batteryCharge, MetricID::batteryPower};
  addWidget(new SourcesCard(kSources));
}

void PowerPage::refreshSnapshot() {
  const TelemetrySnapshot* snapshot = model_.snapshot().get();
  // Without a snapshot all three main groups are hidden and the subtitle is cleared. The energy
  // and sources cards stay as they were.
  if (!snapshot) {
    header_->setSubtitle(std::nullopt);
    batteryRow_->hide();
    healthRow_->hide();
    sourceCard_->hide();
    return;
  }
  const PowerSample& power = snapshot->power;
  const ValueFormatter& format = model_.format();
  header_->setSubtitle(PowerText::state(power));
  // The battery rows and the source card are always set opposite to each other, so exactly one of
  // them is visible.
  batteryRow_->setVisible(power.hasBattery);
  healthRow_->setVisible(power.hasBattery);
  sourceCard_->setVisible(!power.hasBattery);
  if (!power.hasBattery) {
    source_->setValue(PowerText::sourceWithoutBattery(power.source));
    // A low-power text shows the key-value row with that text. When there is none, the unavailable
    // row with its reason is shown instead.
    const auto lowPower = PowerPresenter::lowPowerText(power);
    sourceLowPower_->setVisible(lowPower.has_value());
    sourceLowPower_->setValue(lowPower);
    sourceLowPowerUnavailable_->setVisible(!lowPower);
    // Returns before the battery widgets are touched; they keep their last values but are hidden.
    return;
  }
  charge_->setValue(PowerPresenter::chargeText(power, format));
  state_->setText(PowerText::state(power));
  meter_->setFraction(PowerPresenter::meterFraction(power));
  // The danger colour overrides the family colour whenever the presenter flags the charge.
  // Otherwise the colour-blind-safe variant is chosen from the widget's environment.
  meter_->setColor(PowerPresenter::meterDanger(power)
                       ? Palette::danger
                       : MetricFamilies::color(MetricFamily::power, Environment::colorBlindSafe(this)));
  syncRows(batteryRows_, batteryRowViews_, PowerPresenter::batteryRows(power, format));
  batteryLowPowerUnavailable_->setVisible(!power.lowPowerMode);
  syncRows(healthRows_, healthRowViews_, PowerPresenter::healthRows(power, format));
  const auto flow = PowerPresenter::flowRows(power, format);
  // The loop is bounded by both sizes, so a presenter returning a different number of flow rows
  // than were built cannot index past either vector.
  for (std::size_t i = 0; i < flow.size() && i < flowRowViews_.size(); ++i)
    flowRowViews_[i]->setValue(flow[i].value);
}

void PowerPage::refreshLive() {
  // Each chart is given its whole series vector again after index 0 has been reassigned with the
  // latest live values.
  chargeSeries_[0].assign(model_.live(MetricID::batteryCharge));
  chargeChart_->setSeries(chargeSeries_);
  flowSeries_[0].assign(model_.live(MetricID::batteryPower));
  flowChart_->setSeries(flowSeries_);
}

void PowerPage::refreshProcesses() {
  const auto energy = PowerPresenter::energyRows(model_.processes(), model_.format());
  std::vector<PowerPresenter::Row> rows;
  // Energy entries carry only a name and a value, so they are wrapped as rows with no quality so
  // that they can go through syncRows.
  for (const auto& row : energy) rows.push_back({row.name, row.value, std::nullopt});
  syncRows(energyRows_, energyRowViews_, rows);
  // The parent widget is the energy column made in build. It is hidden when there are no entries,
  // and the unavailable row takes its place.
  energyRows_->parentWidget()->setVisible(!energy.empty());
  energyUnavailable_->setVisible(energy.empty());
}

}  // namespace kivo
