/*
 * Builds the memory page: a physical-memory card with the used amount, pressure badge, memory bar
 * and five breakdown rows, a stacked chart of app, wired and compressed memory, a pressure chart
 * or a row saying why pressure is unavailable, swap and paging counters, definitions of the terms,
 * top processes by memory and the metrics' sources. Values and their visibility come from
 * MemoryPagePresenter's state, which refreshSnapshot applies on each snapshotChanged; liveChanged
 * rebuilds the chart series and processesChanged the process list. The colour-blind-safe choice is
 * read at construction and again in event() when the environment changes, recolouring the row
 * swatches and the swap meter.
 */
#include "features/memory/MemoryPage.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/CappedWidth.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/Environment.h"
#include "design/KeyValueRow.h"
#include "design/LiveChart.h"
#include "design/MemoryBar.h"
#include "design/Meter.h"
#include "design/MetricFamily.h"
#include "design/PageHeader.h"
#include "design/PressureBadge.h"
#include "design/ProcessContribution.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/memory/MemoryPagePresenter.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace kivo {
namespace {

// A term in bold and what it means under it, spoken as one.
QWidget* definition(const QString& term, const QString& text) {
  // The block carries the term as its name and the meaning as its description, so a screen reader
  // speaks both as one item.
  auto* block = new QWidget;
  auto* column = bareColumn(block, 1);
  column->addWidget(new ToneLabel(term, Typeface::system(12, QFont::DemiBold), Palette::textPrimary, block));
  auto* body = new ToneLabel(text, Typeface::caption(), Palette::textSecondary, block);
  body->setWordWrap(true);
  column->addWidget(body);
  Accessibility::setName(block, term);
  Accessibility::setDescription(block, text);
  return block;
}

// The first memory.pressure capability with a note gives the reason, translated; without one, a
// fixed text naming the kernel file that is missing.
QString pressureReason(const std::vector<SensorCapability>& capabilities) {
  for (const SensorCapability& capability : capabilities) {
    if (capability.id == QLatin1String("memory.pressure") && !capability.note.isEmpty()) {
      return translated(capability.note);
    }
  }
  return kivo::tr("The kernel offers no pressure stall information (/proc/pressure/memory).");
}

}  // namespace

// safe_ records the palette choice so event() can tell when it changes.
MemoryPage::MemoryPage(MonitorModel& model, AppSettings&, QWidget* parent) : Page(parent), model_(model) {
  safe_ = Environment::colorBlindSafe(parent);
  const bool safe = safe_;
  // colors[0] to colors[3] go to the app, wired, compressed and cached rows in that order, and
  // event() must keep the same order.
  const auto colors = MemoryBar::colors(safe);

  addWidget(new PageHeader(
      QStringLiteral("Memory"),
      MemoryPagePresenter::subtitle(model.system().physicalMemory, model.format(), model.ownScope()),
      MetricFamily::memory));

  auto* first = new CardRow;
  auto* physical = new Card(QStringLiteral("Physical memory"), MetricFamily::memory);
  physical->setObjectName(QStringLiteral("memory.physical"));
  CappedWidth::apply(physical, first, 280, 380);
  auto* top = new QWidget;
  auto* topRow = bareRow(top);
  used_ =
      new Readout(std::nullopt, QStringLiteral("used (app + kernel + compressed)"), 34, Palette::textPrimary);
  topRow->addWidget(used_, 1);
  badge_ = new PressureBadge;
  badge_->setObjectName(QStringLiteral("memory.pressureBadge"));
  topRow->addWidget(badge_, 0, Qt::AlignTop);
  physical->addContent(top);
  bar_ = new MemoryBar;
  bar_->setObjectName(QStringLiteral("memory.bar"));
  physical->addContent(bar_);
  app_ = new KeyValueRow(kivo::tr("App memory"), std::nullopt, std::nullopt, colors[0]);
  wired_ = new KeyValueRow(kivo::tr("Wired memory"), std::nullopt, std::nullopt, colors[1]);
  compressed_ = new KeyValueRow(kivo::tr("Compressed"), std::nullopt, std::nullopt, colors[2]);
  cached_ = new KeyValueRow(kivo::tr("Cached files"), std::nullopt, std::nullopt, colors[3]);
  // Free memory's swatch is a surface colour, not a palette entry, so it stays the same when the
  // palette changes.
  free_ = new KeyValueRow(kivo::tr("Free"), std::nullopt, std::nullopt, Palette::surfaceRaised);
  for (KeyValueRow* row : {app_, wired_, compressed_, cached_, free_}) physical->addContent(row);
  physical->body()->addStretch(1);
  first->addWidget(physical);

  auto* inUseCard = new Card(QStringLiteral("Memory in use"), MetricFamily::memory);
  inUse_ = new LiveChart;
  inUse_->setObjectName(QStringLiteral("memory.inUseChart"));
  LiveChartOptions inUse;
  inUse.domain = MemoryPagePresenter::chartDomain(model.system().physicalMemory);
  // The formatter is fetched from the model at each call, not captured, so the labels use whatever
  // formatter the model holds when they are drawn.
  inUse.format = [this](double v) { return model_.format().bytes(v, true); };
  inUse.axis = AxisUnit::bytes(true);
  inUse.stacked = true;
  inUse.height = 210;
  inUse_->setOptions(std::move(inUse));
  inUse_->setBackdrop(Palette::surface);
  inUseCard->addContent(inUse_);
  first->addWidget(inUseCard);
  addWidget(first);

  auto* second = new CardRow;
  pressureCard_ = new Card(QStringLiteral("Pressure"), MetricFamily::memory, MetricQuality::estimated);
  auto* pressureCard = pressureCard_;
  pressure_ = new LiveChart;
  pressure_->setObjectName(QStringLiteral("memory.pressureChart"));
  LiveChartOptions levels;
  // Pressure levels 0, 1 and 2, one tick each, labelled by pressureText.
  levels.domain = ChartRange{0, 2};
  levels.ticks = std::vector<double>{0, 1, 2};
  levels.format = [](double v) { return MemoryPagePresenter::pressureText(v); };
  levels.height = 120;
  pressure_->setOptions(std::move(levels));
  pressure_->setBackdrop(Palette::surface);
  pressureCard->addContent(pressure_);
  pressureUnavailable_ =
      new UnavailableRow(kivo::tr("Memory pressure level"), pressureReason(model.capabilities()));
  pressureUnavailable_->setObjectName(QStringLiteral("memory.pressureUnavailable"));
  pressureCard->addContent(pressureUnavailable_);
  pressureCard->addContent(ToneLabel::note(
      kivo::tr("Pressure is estimated from the kernel's pressure stall information: how long "
               "tasks waited for memory. It, not the amount of free memory, tells whether this "
               "computer is short of memory."),
      pressureCard));
  pressureCard->body()->addStretch(1);
  second->addWidget(pressureCard);

  auto* swapCard = new Card(QStringLiteral("Swap and paging"), MetricFamily::memory);
  swapCard->setObjectName(QStringLiteral("memory.swap"));
  swapUsed_ = new KeyValueRow(kivo::tr("Swap used"), std::nullopt);
  swapTotal_ = new KeyValueRow(kivo::tr("Swap allocated"), std::nullopt);
  swapMeter_ = new Meter(std::nullopt, MetricFamilies::color(MetricFamily::memory, safe), 6);
  swapMeter_->setObjectName(QStringLiteral("memory.swapMeter"));
  pageIns_ = new KeyValueRow(kivo::tr("Page-ins"), std::nullopt);
  pageOuts_ = new KeyValueRow(kivo::tr("Page-outs"), std::nullopt);
  swapIns_ = new KeyValueRow(kivo::tr("Swap-ins"), std::nullopt);
  swapOuts_ = new KeyValueRow(kivo::tr("Swap-outs"), std::nullopt);
  pageSize_ = new KeyValueRow(kivo::tr("Page size"), std::nullopt);
  swapCard->addContent(swapUsed_);
  swapCard->addContent(swapTotal_);
  swapCard->addContent(swapMeter_);
  for (KeyValueRow* row : {pageIns_, pageOuts_, swapIns_, swapOuts_, pageSize_}) swapCard->addContent(row);
  // Linux counts no page-outs apart from swap: both rows read pswpout, and should not look like
  // two measurements that happen to agree.
  auto* sameCount = ToneLabel::note(
      kivo::tr("On Linux, page-outs and swap-outs are one count: pages written to swap."), swapCard);
  sameCount->setObjectName(QStringLiteral("memory.pageOutsNote"));
  swapCard->addContent(sameCount);
  swapCard->body()->addStretch(1);
  second->addWidget(swapCard);
  addWidget(second);

  auto* third = new CardRow;
  auto* terms = new Card(QStringLiteral("How to read these numbers"));
  auto* termList = new QWidget;
  auto* termColumn = bareColumn(termList, 6);
  termColumn->addWidget(definition(
      kivo::tr("Physical memory"),
      kivo::tr("The RAM the kernel can use (MemTotal): what is installed, less what the firmware and "
               "the kernel set aside at boot. Used + cached files + free always equals it.")));
  termColumn->addWidget(
      definition(kivo::tr("App memory"), MemoryPagePresenter::appMemoryDefinition(model.memoryFolders())));
  termColumn->addWidget(definition(
      kivo::tr("Wired memory"),
      kivo::tr("Memory the kernel holds and cannot give back: its unreclaimable slab, stacks, page "
               "tables, vmalloc areas and driver buffers, and huge pages reserved for programs. None "
               "of it is swapped out or reclaimed.")));
  termColumn->addWidget(definition(
      kivo::tr("Compressed"),
      kivo::tr("Physical RAM occupied by zswap and zram. The data it holds was larger before compression.")));
  termColumn->addWidget(definition(
      kivo::tr("Swap"),
      kivo::tr("Disk space holding memory pages moved out of RAM. It is not part of physical memory.")));
  termColumn->addWidget(definition(
      kivo::tr("Virtual memory"),
      kivo::tr("Address space reserved by processes. It is not a measure of RAM in use and is not shown.")));
  terms->addContent(termList);
  terms->body()->addStretch(1);
  third->addWidget(terms);
  auto* processCard = new Card(QStringLiteral("Top processes by memory"), MetricFamily::memory);
  processes_ = new ProcessContribution(true);
  processCard->addContent(processes_);
  third->addWidget(processCard);
  addWidget(third);

  // The metrics the sources card lists for this page.
  static constexpr std::array kSources = {MetricID::memUsed,       MetricID::memApp,    MetricID::memWired,
                                          MetricID::memCompressed, MetricID::memCached, MetricID::memFree,
                                          MetricID::memPressure,   MetricID::swapUsed,  MetricID::pageIns,
                                          MetricID::pageOuts};
  addWidget(new SourcesCard(kSources));

  connect(&model, &MonitorModel::snapshotChanged, this, &MemoryPage::refreshSnapshot);
  connect(&model, &MonitorModel::liveChanged, this, &MemoryPage::refreshLive);
  connect(&model, &MonitorModel::processesChanged, this, &MemoryPage::refreshProcesses);
  // Filled once here so the page shows the current data before the first signal.
  refreshSnapshot();
  refreshLive();
  refreshProcesses();
}

// Acts only when the reported choice differs from safe_, so repeated environment events recolour
// nothing.
bool MemoryPage::event(QEvent* event) {
  if (event->type() == Environment::changedEventType() && Environment::colorBlindSafe(this) != safe_) {
    // The choice is a bool that differs from safe_, so negating it gives the new value.
    safe_ = !safe_;
    const auto colors = MemoryBar::colors(safe_);
    app_->setSwatch(colors[0]);
    wired_->setSwatch(colors[1]);
    compressed_->setSwatch(colors[2]);
    cached_->setSwatch(colors[3]);
    swapMeter_->setColor(MetricFamilies::color(MetricFamily::memory, safe_));
  }
  return Page::event(event);
}

void MemoryPage::refreshSnapshot() {
  const MemoryPageState state = MemoryPagePresenter::state(model_);
  used_->setValue(state.used);
  badge_->setLevel(state.pressure);
  // The badge is hidden when the state has no pressure level.
  badge_->setVisible(state.pressure.has_value());
  const auto& snapshot = model_.snapshot();
  // The snapshot's memory is dereferenced only when the state says a sample exists; otherwise the
  // bar is hidden and keeps its last contents.
  if (state.hasSample) bar_->setMemory(*snapshot->memory);
  bar_->setVisible(state.hasSample);
  app_->setValue(state.app);
  wired_->setValue(state.wired);
  compressed_->setValue(state.compressed);
  cached_->setValue(state.cached);
  free_->setValue(state.free);
  // Exactly one of the pressure chart and the unavailable row is visible.
  pressure_->setVisible(!state.pressureUnavailable);
  pressureUnavailable_->setVisible(state.pressureUnavailable);
  // The estimate badge belongs to a level; the unavailable row carries its own.
  pressureCard_->setQuality(state.pressureUnavailable ? std::nullopt
                                                      : std::optional(MetricQuality::estimated));
  swapUsed_->setValue(state.swapUsed);
  swapTotal_->setValue(state.swapTotal);
  swapMeter_->setFraction(state.swapFraction);
  // The meter is hidden while there is no swap fraction, such as when no swap is allocated.
  swapMeter_->setVisible(state.swapFraction.has_value());
  pageIns_->setValue(state.pageIns);
  pageOuts_->setValue(state.pageOuts);
  swapIns_->setValue(state.swapIns);
  swapOuts_->setValue(state.swapOuts);
  pageSize_->setValue(state.pageSize);
}

void MemoryPage::refreshLive() {
  // The three memory series are rebuilt from the model's live values on every liveChanged; wired
  // and compressed borrow the disk and GPU chart colours so all three differ.
  std::vector<LiveSeries> series(3);
  series[0] = {QStringLiteral("app"), kivo::tr("App memory"), ChartColor::of(MetricFamily::memory), {}};
  series[0].assign(model_.live(MetricID::memApp));
  series[1] = {QStringLiteral("wired"), kivo::tr("Wired memory"), ChartColor::of(MetricFamily::disk), {}};
  series[1].assign(model_.live(MetricID::memWired));
  series[2] = {QStringLiteral("compressed"), kivo::tr("Compressed"), ChartColor::of(MetricFamily::gpu), {}};
  series[2].assign(model_.live(MetricID::memCompressed));
  inUse_->setSeries(std::move(series));
  // One series for the pressure level, drawn in the warning colour.
  std::vector<LiveSeries> levels(1);
  levels[0] = {
      QStringLiteral("pressure"), kivo::tr("Memory pressure level"), ChartColor::of(Palette::warning), {}};
  levels[0].assign(model_.live(MetricID::memPressure));
  pressure_->setSeries(std::move(levels));
}

void MemoryPage::refreshProcesses() {
  // Hands the whole process sample and the formatter to the contribution list on every
  // processesChanged.
  processes_->setSample(model_.processes(), model_.format());
}

}  // namespace kivo
