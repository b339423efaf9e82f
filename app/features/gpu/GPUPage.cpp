/*
 * Builds the GPU page once from the model's device list, then keeps it current through two refresh
 * methods. The constructor chooses the layout from whether any graphics device exists: with
 * devices it adds the history chart, the explanatory card and the memory rows, and without them
 * fixed unavailable rows. refreshSnapshot picks which of the three utilisation contents is visible
 * and fills the readout, cores and memory from the presenter's state. refreshLive updates the
 * readout and rebuilds the chart's single series. Both run on model signals, both run together on
 * a telemetry settings change, and both run once at the end of the constructor so the first paint
 * is filled.
 */
#include "features/gpu/GPUPage.h"

#include "design/BareLayout.h"
#include "design/CappedWidth.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/KeyValueRow.h"
#include "design/LiveChart.h"
#include "design/PageHeader.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/gpu/GPUPagePresenter.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace kivo {
namespace {

// Word wrap lets long explanations break across lines inside their card instead of widening it.
ToneLabel* wrapped(const QString& text, const QFont& font, DynamicColor tone, QWidget* parent) {
  auto* label = new ToneLabel(text, font, tone, parent);
  label->setWordWrap(true);
  return label;
}

// The device facts in two columns when the card is wide enough, one below 624 (two of 300 and
// the gap).
class DeviceFacts : public QWidget {
 public:
  // The rows are made once, and place only moves them between grid cells. columns_ starts at 0, so
  // the first place(1) always lays them out.
  DeviceFacts(const std::vector<GPUPagePresenter::Row>& rows, QWidget* parent) : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(24);
    grid_->setVerticalSpacing(6);
    for (const auto& row : rows)
      rows_.push_back(new KeyValueRow(row.label, row.value, std::nullopt, std::nullopt, this));
    place(1);
  }

 protected:
  // Each column needs 300 pixels plus the 24-pixel gap; adding one gap to the width accounts for n
  // columns having only n−1 gaps. At 624 wide, (624+24)/324 gives 2; at 623 it gives 1. A narrow
  // or zero width still gets one column.
  void resizeEvent(QResizeEvent*) override { place(std::max(1, (width() + 24) / (300 + 24))); }

 private:
  void place(int columns) {
    // Nothing moves while the column count is unchanged, so resizes within one band cost no
    // relayout.
    if (columns == columns_) return;
    columns_ = columns;
    for (KeyValueRow* row : rows_) grid_->removeWidget(row);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      const int i = static_cast<int>(index);
      // Rows fill across, then down: with 2 columns, index 3 lands in row 1, column 1.
      grid_->addWidget(rows_[index], i / columns, i % columns);
    }
    // Columns in use share the width equally; any of the first four columns that a wider layout
    // used lose their stretch.
    for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  }

  QGridLayout* grid_;
  std::vector<KeyValueRow*> rows_;
  int columns_ = 0;
};

}  // namespace

GPUPage::GPUPage(MonitorModel& model, AppSettings& settings, QWidget* parent)
    : Page(parent), model_(model), settings_(settings) {
  // Without a device there is no subtitle line at all, rather than an empty one.
  const QString names = GPUPagePresenter::subtitle(model.gpuDevices());
  addWidget(new PageHeader(QStringLiteral("GPU"), names.isEmpty() ? std::nullopt : std::optional(names),
                           MetricFamily::gpu));

  auto* first = new CardRow;
  auto* utilization = new Card(QStringLiteral("Utilization"), MetricFamily::gpu, MetricQuality::bestEffort);
  utilization->setObjectName(QStringLiteral("gpu.utilization"));
  // Without a graphics device the chart could never fill, and the note would explain nothing:
  // the utilisation card says so once, across the row.
  const bool hasDevices = !model.gpuDevices().empty();
  // CappedWidth is applied only when the history chart will sit beside this card in the row.
  if (hasDevices) CappedWidth::apply(utilization, first, 240, 320);
  // All three contents go into the card, and refreshSnapshot shows the one that matches the state,
  // so a change of state never rebuilds the card.
  turnedOff_ = new UnavailableRow(kivo::tr("GPU utilization"), GPUText::turnedOff());
  turnedOff_->setObjectName(QStringLiteral("gpu.turnedOff"));
  // The reason text is chosen once, at construction, from whether any device exists.
  noFigure_ = new UnavailableRow(kivo::tr("GPU utilization"),
                                 GPUPagePresenter::noFigureReason(!model.gpuDevices().empty()));
  noFigure_->setObjectName(QStringLiteral("gpu.noFigure"));
  figure_ = new QWidget;
  figure_->setObjectName(QStringLiteral("gpu.figure"));
  auto* figureColumn = bareColumn(figure_, Card::kSpacing);
  readout_ = new Readout(std::nullopt, QStringLiteral("Device utilization reported by the graphics driver"),
                         34, Palette::textPrimary);
  figureColumn->addWidget(readout_);
  figureColumn->addStretch(1);
  cores_ = new KeyValueRow(kivo::tr("GPU cores"), std::nullopt, MetricQuality::bestEffort);
  figureColumn->addWidget(cores_);
  for (QWidget* content : {static_cast<QWidget*>(turnedOff_), static_cast<QWidget*>(noFigure_), figure_}) {
    utilization->addContent(content);
  }
  utilization->body()->addStretch(1);
  first->addWidget(utilization);

  if (hasDevices) {
    auto* historyCard =
        new Card(QStringLiteral("Utilization history"), MetricFamily::gpu, MetricQuality::bestEffort);
    history_ = new LiveChart;
    history_->setObjectName(QStringLiteral("gpu.historyChart"));
    LiveChartOptions options;
    options.domain = ChartRange{0, 100};
    // Values are labelled as whole percentages through the model's formatter, on a fixed 0–100
    // domain so the scale does not jump as utilisation changes.
    options.format = [this](double v) { return model_.format().percent(v, 0); };
    options.axis = AxisUnit::percent(model_.format().locale);
    options.height = 180;
    history_->setOptions(std::move(options));
    history_->setBackdrop(Palette::surface);
    historyCard->addContent(history_);
    first->addWidget(historyCard);
  }
  addWidget(first);

  if (hasDevices) {
    auto* about = new Card(QStringLiteral("About this figure"));
    about->addContent(
        wrapped(kivo::tr("Linux has no common interface for system-wide GPU utilization. The percentage "
                         "above is read from the amdgpu driver's gpu_busy_percent file or from NVIDIA's "
                         "management library; other drivers publish none. It is shown as published, never "
                         "adjusted. Turn it off in Settings › Sampling."),
                Typeface::system(12), Palette::textSecondary, about));
    addWidget(about);
  }

  auto* second = new CardRow;
  auto* memory = new Card(QStringLiteral("Memory"), MetricFamily::gpu, MetricQuality::bestEffort);
  memory->setObjectName(QStringLiteral("gpu.memory"));
  // inUse_ and allocated_ exist only with devices, which is why the refresh tests them for null.
  if (hasDevices) {
    inUse_ = new KeyValueRow(kivo::tr("In use by the GPU"), std::nullopt, MetricQuality::bestEffort);
    allocated_ =
        new KeyValueRow(kivo::tr("Allocated by the driver"), std::nullopt, MetricQuality::bestEffort);
    memory->addContent(inUse_);
    memory->addContent(allocated_);
  } else {
    for (const auto& row : GPUPagePresenter::memoryWithoutDevice()) {
      memory->addContent(new UnavailableRow(row.label, row.reason));
    }
  }
  // The shared-memory note is decided from the state at construction and is not revisited by
  // either refresh.
  const GPUPageState initial = GPUPagePresenter::state(model);
  if (initial.sharedMemoryNote) {
    memory->addContent(
        wrapped(kivo::tr("This GPU shares the computer's main memory; there is no separate video memory "
                         "to report."),
                Typeface::caption(), Palette::textTertiary, memory));
  }
  memory->body()->addStretch(1);
  second->addWidget(memory);
  auto* missing = new Card(QStringLiteral("Not available"), MetricFamily::gpu);
  for (const auto& row : GPUPagePresenter::notAvailable())
    missing->addContent(new UnavailableRow(row.label, row.reason));
  second->addWidget(missing);
  addWidget(second);

  // One card per device, titled with the device's name, with the device id in the object name.
  for (const GPUDevice& device : model.gpuDevices()) {
    auto* card = new Card(QStringLiteral("GPU"), MetricFamily::gpu);
    card->setObjectName(QStringLiteral("gpu.device.%1").arg(device.id));
    // The device's own name, never a translation key.
    if (auto* title = card->findChild<QLabel*>(QStringLiteral("card.title"))) title->setText(device.name);
    card->addContent(new DeviceFacts(GPUPagePresenter::deviceRows(device), card));
    addWidget(card);
  }

  static constexpr std::array kSources = {MetricID::gpuUtilization};
  addWidget(new SourcesCard(kSources));

  connect(&model, &MonitorModel::snapshotChanged, this, &GPUPage::refreshSnapshot);
  connect(&model, &MonitorModel::liveChanged, this, &GPUPage::refreshLive);
  // A telemetry change can turn best-effort metrics on or off, which changes both the visible
  // utilisation content and whether the chart gets data.
  connect(&settings, &AppSettings::telemetryChanged, this, [this] {
    refreshSnapshot();
    refreshLive();
  });
  refreshSnapshot();
  refreshLive();
}

void GPUPage::refreshSnapshot() {
  const GPUPageState state = GPUPagePresenter::state(model_);
  // noFigure and noDevice share one row, and each state shows at most one of the three contents.
  turnedOff_->setVisible(state.utilization == GPUUtilizationState::bestEffortOff);
  noFigure_->setVisible(state.utilization == GPUUtilizationState::noFigure ||
                        state.utilization == GPUUtilizationState::noDevice);
  figure_->setVisible(state.utilization == GPUUtilizationState::figure);
  readout_->setValue(state.readout);
  cores_->setValue(state.cores);
  // The memory rows exist only when devices were present at construction.
  if (inUse_) inUse_->setValue(state.memoryInUse);
  if (allocated_) allocated_->setValue(state.memoryAllocated);
}

void GPUPage::refreshLive() {
  // The readout is set here as well as in refreshSnapshot, so it follows each live sample.
  readout_->setValue(GPUPagePresenter::state(model_).readout);
  // Without devices there is no chart, so only the readout is updated.
  if (!history_) return;
  std::vector<LiveSeries> series(1);
  // The series is rebuilt on each call; with best-effort metrics off it holds no points, which
  // empties the chart rather than leaving the last values.
  series[0] = {QStringLiteral("gpu"), kivo::tr("GPU utilization"), ChartColor::of(MetricFamily::gpu), {}};
  if (settings_.telemetry().bestEffortMetrics) series[0].assign(model_.live(MetricID::gpuUtilization));
  history_->setSeries(std::move(series));
}

}  // namespace kivo
