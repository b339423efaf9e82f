/*
 * Builds the CPU page as three rows of cards plus a sources card, then keeps it current from the
 * monitor model. The constructor creates every widget and keeps the ones that change in members.
 * It connects four model signals to four refresh methods and calls each refresh once, so the page
 * shows the model's present state before any signal arrives. refreshSnapshot takes its texts from
 * CPUPagePresenter::state, while refreshLive rebuilds the stacked chart and the peak and average
 * rows from the live rings. The colour-blind setting is read once here and then followed through
 * environment-change events in event().
 */
#include "features/cpu/CPUPage.h"

#include "design/CappedWidth.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/Environment.h"
#include "design/KeyValueRow.h"
#include "design/LiveChart.h"
#include "design/MetricFamily.h"
#include "design/PageHeader.h"
#include "design/ProcessContribution.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/cpu/CPUPagePresenter.h"
#include "features/cpu/CoreGrid.h"
#include "features/cpu/CoreHeatmap.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"

#include <QVBoxLayout>

#include <array>

namespace kivo {
namespace {}  // namespace

CPUPage::CPUPage(MonitorModel& model, AppSettings&, QWidget* parent) : Page(parent), model_(model) {
  // safe_ records the setting the swatches were built with, so event() can recolour only when the
  // setting actually flips.
  safe_ = Environment::colorBlindSafe(parent);
  const bool safe = safe_;
  const DynamicColor cpuColor = MetricFamilies::color(MetricFamily::cpu, safe);
  // System time takes the thermal family's colour, here and for its chart series in refreshLive,
  // so the row's swatch matches its series.
  const DynamicColor systemColor = MetricFamilies::color(MetricFamily::thermal, safe);

  addWidget(new PageHeader(QStringLiteral("CPU"),
                           CPUPagePresenter::subtitle(model.system(), model.ownScope(), model.format()),
                           MetricFamily::cpu));

  // Total and usage.
  auto* first = new CardRow;
  auto* totalCard = new Card(QStringLiteral("Total"), MetricFamily::cpu);
  totalCard->setObjectName(QStringLiteral("cpu.total"));
  CappedWidth::apply(totalCard, first, 220, 300);
  // The value is left empty here; refreshSnapshot at the end of the constructor fills it.
  total_ = new Readout(std::nullopt, QStringLiteral("100 % = every core busy"), 34, Palette::textPrimary);
  totalCard->addContent(total_);
  totalCard->body()->addStretch(1);
  user_ = new KeyValueRow(kivo::tr("User"), std::nullopt, std::nullopt, cpuColor);
  system_ = new KeyValueRow(kivo::tr("System"), std::nullopt, std::nullopt, systemColor);
  // Idle's swatch is a surface colour rather than a metric family's, so event() leaves it alone
  // when the setting changes.
  idle_ = new KeyValueRow(kivo::tr("Idle"), std::nullopt, std::nullopt, Palette::surfaceRaised);
  user_->setObjectName(QStringLiteral("cpu.user"));
  system_->setObjectName(QStringLiteral("cpu.system"));
  for (KeyValueRow* row : {user_, system_, idle_}) totalCard->addContent(row);
  first->addWidget(totalCard);

  auto* usageCard = new Card(QStringLiteral("Usage"), MetricFamily::cpu);
  usage_ = new LiveChart;
  usage_->setObjectName(QStringLiteral("cpu.usageChart"));
  LiveChartOptions options;
  // With user and system stacked on a 0 to 100 domain, 30 user plus 12 system tops out at 42.
  options.domain = ChartRange{0, 100};
  // The formatter is read through model_ on every call, so labels follow whatever formatter the
  // model holds at that moment.
  options.format = [this](double v) { return model_.format().percent(v, 0); };
  options.axis = AxisUnit::percent(model_.format().locale);
  options.stacked = true;
  options.height = 180;
  usage_->setOptions(std::move(options));
  usage_->setBackdrop(Palette::surface);
  usageCard->addContent(usage_);
  first->addWidget(usageCard);
  addWidget(first);

  // Cores and their recent activity.
  auto* second = new CardRow;
  auto* coresCard = new Card(QStringLiteral("Cores"), MetricFamily::cpu);
  coresCard->setObjectName(QStringLiteral("cpu.cores"));
  grid_ = new CoreGrid;
  // The note stands in for the grid until a snapshot carries CPU data; refreshSnapshot shows
  // exactly one of the two.
  gridEmpty_ = ToneLabel::note(kivo::tr("Collecting samples…"), coresCard);
  gridEmpty_->setObjectName(QStringLiteral("cpu.coresEmpty"));
  coresCard->addContent(grid_);
  coresCard->addContent(gridEmpty_);
  // With no core groups in the topology, neither the level line nor its explanatory note is added.
  if (const auto levels = CPUPagePresenter::levelLine(model.system().topology)) {
    auto* line = new ToneLabel(*levels, Typeface::system(12, QFont::Medium), Palette::textPrimary, coresCard);
    line->setObjectName(QStringLiteral("cpu.levels"));
    line->setWordWrap(true);
    coresCard->addContent(line);
    auto* levelNote = ToneLabel::note(
        kivo::tr("The kernel lists the logical CPUs of each kind under /sys/devices/cpu_core and "
                 "cpu_atom; cores are shown here by number."),
        coresCard);
    levelNote->setObjectName(QStringLiteral("cpu.levelsNote"));
    coresCard->addContent(levelNote);
  }
  // The grid takes the card's spare height: its bars grow rather than leave an empty card.
  coresCard->setFillingContent(grid_);
  second->addWidget(coresCard);

  auto* activityCard = new Card(QStringLiteral("Core activity"), MetricFamily::cpu);
  heatmap_ = new CoreHeatmap;
  heatmap_->setBackdrop(Palette::surface);
  activityCard->addContent(heatmap_);
  activityCard->addContent(ToneLabel::note(
      kivo::tr("One row per core, newest sample on the right. Stronger colour means busier."), activityCard));
  second->addWidget(activityCard);
  addWidget(second);

  // Load, peaks and the busiest processes.
  auto* third = new CardRow;
  auto* loadCard = new Card(QStringLiteral("Load and peaks"), MetricFamily::cpu);
  loadCard->setObjectName(QStringLiteral("cpu.load"));
  loadAverage_ = new KeyValueRow(kivo::tr("Load average (1, 5, 15 min)"), std::nullopt);
  peak_ = new KeyValueRow(kivo::tr("Peak in the live window"), std::nullopt);
  average_ = new KeyValueRow(kivo::tr("Average in the live window"), std::nullopt);
  sampling_ = new KeyValueRow(kivo::tr("Sampling interval"), std::nullopt);
  measured_ = new KeyValueRow(kivo::tr("Measured interval of the last sample"), std::nullopt);
  for (KeyValueRow* row : {loadAverage_, peak_, average_, sampling_, measured_}) loadCard->addContent(row);
  // The reason is read from the model's capabilities once, at construction, and is not refreshed
  // afterwards.
  loadCard->addContent(
      new UnavailableRow(kivo::tr("CPU frequency"), CPUPagePresenter::frequencyReason(model.capabilities())));
  loadCard->body()->addStretch(1);
  third->addWidget(loadCard);

  auto* processCard = new Card(QStringLiteral("Top processes by CPU"), MetricFamily::cpu);
  processes_ = new ProcessContribution(false);
  processCard->addContent(processes_);
  third->addWidget(processCard);
  addWidget(third);

  static constexpr std::array kSources = {MetricID::cpuTotal, MetricID::cpuUser, MetricID::cpuSystem,
                                          MetricID::loadAverage1};
  addWidget(new SourcesCard(kSources));

  // Connected before the first refreshes below, so a change arriving after construction is not
  // missed.
  connect(&model, &MonitorModel::snapshotChanged, this, &CPUPage::refreshSnapshot);
  connect(&model, &MonitorModel::liveChanged, this, &CPUPage::refreshLive);
  connect(&model, &MonitorModel::coreHistoryChanged, this, &CPUPage::refreshCoreHistory);
  connect(&model, &MonitorModel::processesChanged, this, &CPUPage::refreshProcesses);
  refreshSnapshot();
  refreshLive();
  refreshCoreHistory();
  refreshProcesses();
}

bool CPUPage::event(QEvent* event) {
  // Other environment changes pass straight through. The setting is a bool that differs from
  // safe_, so negating safe_ gives its new value.
  if (event->type() == Environment::changedEventType() && Environment::colorBlindSafe(this) != safe_) {
    safe_ = !safe_;
    user_->setSwatch(MetricFamilies::color(MetricFamily::cpu, safe_));
    system_->setSwatch(MetricFamilies::color(MetricFamily::thermal, safe_));
  }
  return Page::event(event);
}

void CPUPage::refreshSnapshot() {
  // The state also carries peak and average texts, but this method ignores them; refreshLive sets
  // those rows instead.
  const CPUPageState state = CPUPagePresenter::state(model_);
  total_->setValue(state.total);
  user_->setValue(state.user);
  system_->setValue(state.system);
  idle_->setValue(state.idle);
  loadAverage_->setValue(state.loadAverage);
  sampling_->setValue(state.samplingInterval);
  measured_->setValue(state.measuredInterval);

  const auto& snapshot = model_.snapshot();
  // The snapshot and its cpu sample are dereferenced only when hasCPU is true, and state() sets
  // that only when both exist.
  if (state.hasCPU) grid_->setCores(snapshot->cpu->cores);
  grid_->setVisible(state.hasCPU);
  gridEmpty_->setVisible(!state.hasCPU);
}

void CPUPage::refreshLive() {
  // Both series are rebuilt whole on every live change: each starts with empty points, which
  // assign then fills from the model's ring.
  std::vector<LiveSeries> series(2);
  series[0] = {QStringLiteral("user"), kivo::tr("User"), ChartColor::of(MetricFamily::cpu), {}};
  series[0].assign(model_.live(MetricID::cpuUser));
  series[1] = {QStringLiteral("system"), kivo::tr("System"), ChartColor::of(MetricFamily::thermal), {}};
  series[1].assign(model_.live(MetricID::cpuSystem));
  usage_->setSeries(std::move(series));
  // Peak and average follow the live series.
  const PeakAndAverage figures =
      CPUPagePresenter::peakAndAverage(model_.live(MetricID::cpuTotal), MonitorModel::kLivePoints);
  // A missing figure, from an empty ring or one with no finite points, clears the row with
  // nullopt. state() would write a dash instead.
  peak_->setValue(figures.peak ? std::optional(model_.format().percent(*figures.peak, 1)) : std::nullopt);
  average_->setValue(figures.average ? std::optional(model_.format().percent(*figures.average, 1))
                                     : std::nullopt);
}

void CPUPage::refreshCoreHistory() {
  // The heatmap is given the address of the model's history rather than a copy.
  heatmap_->setHistory(&model_.coreHistory());
}

void CPUPage::refreshProcesses() {
  processes_->setSample(model_.processes(), model_.format());
}

}  // namespace kivo
