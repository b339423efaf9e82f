/*
 * Builds the disk page: a volume list, throughput and free-space charts, a block-device table, a
 * card of figures that cannot be shown, and a sources card. build creates every part once.
 * refreshSnapshot rewrites the header, volumes, SMART reason and device rows from the model's
 * snapshot, and refreshLive sets the readouts and chart series from the live values. Both run once
 * at construction and then on the model's signals. Volume views are kept per mount point across
 * refreshes and are rebuilt or reordered only when the list of mount points changes.
 */
#include "features/disk/DiskPage.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/Environment.h"
#include "design/Hairline.h"
#include "design/KeyedGrid.h"
#include "design/LiveChart.h"
#include "design/Meter.h"
#include "design/MetricFamily.h"
#include "design/PageHeader.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/SymbolView.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/disk/DiskPresenter.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

#include <unistd.h>

namespace kivo {

namespace {

// A volume's small capsule label ("STARTUP").
class Tag : public QWidget {
 public:
  // The size is fixed once from the text: its advance plus 10 wide and its line height plus 4
  // high, which leaves room around the text.
  Tag(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    font_ = Typeface::system(9, QFont::DemiBold);
    const QFontMetrics metrics(font_);
    setFixedSize(metrics.horizontalAdvance(text_) + 10, metrics.height() + 4);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::surfaceRaised.resolve(this));
    const QRectF box(rect());
    // A corner radius of half the height makes both ends fully round.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(font_);
    painter.setPen(Palette::textSecondary.resolve(this));
    painter.drawText(box, Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  QFont font_;
};

}  // namespace

// One volume: name, tags and space; the used meter; file system, mount point and device.
class VolumeView : public QWidget {
 public:
  // Lays out a top row (symbol, name, tags, then the space pushed to the right), the meter, a
  // lower row with caption parts on the left and the meter text on the right, and a divider. The
  // tags and caption are empty layouts that show fills.
  explicit VolumeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("disk.volume"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(5);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    symbol_ = new SymbolView(QStringLiteral("internaldrive"), ChartColor::of(MetricFamily::disk), 16, this);
    name_ = new ToneLabel(QString(), Typeface::system(13, QFont::DemiBold), Palette::textPrimary, this);
    tags_ = new QHBoxLayout;
    tags_->setSpacing(4);
    space_ = new ToneLabel(QString(), Typeface::value(), Palette::textPrimary, this);
    top->addWidget(symbol_);
    top->addWidget(name_);
    top->addLayout(tags_);
    top->addStretch();
    top->addWidget(space_);
    column->addLayout(top);
    meter_ = new Meter(0.0, MetricFamilies::color(MetricFamily::disk, false), 8, this);
    column->addWidget(meter_);
    auto* below = new QHBoxLayout;
    below->setSpacing(16);
    caption_ = new QHBoxLayout;
    caption_->setSpacing(16);
    below->addLayout(caption_);
    below->addStretch();
    meterText_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
    meterText_->setObjectName(QStringLiteral("disk.volume.meterText"));
    below->addWidget(meterText_);
    column->addLayout(below);
    divider_ = new Hairline(Qt::Horizontal, this);
    column->addSpacing(4);
    column->addWidget(divider_);
  }

  // The tag and caption widgets are rebuilt only when their text lists differ from the last call,
  // so an unchanged volume creates no new widgets.
  void show(const DiskPresenter::VolumeBlock& block, bool last) {
    symbol_->setSymbol(block.symbol, ChartColor::of(MetricFamily::disk));
    name_->setText(block.name);
    space_->setText(block.space);
    if (block.tags != tagTexts_) {
      tagTexts_ = block.tags;
      // Repeated takeAt(0) empties the layout from the front. Both the widget and the layout item
      // are deleted, since takeAt only detaches the item.
      while (QLayoutItem* item = tags_->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      for (const QString& tag : block.tags) tags_->addWidget(new Tag(tag, this));
    }
    meter_->setFraction(block.fraction);
    meterText_->setText(block.meterText);
    Accessibility::setName(meter_, block.meterText);
    // Danger takes precedence over neutral. Otherwise the disk colour follows the colour-blind
    // setting, which is read on each call.
    meter_->setColor(block.danger ? Palette::danger
                     : block.neutral
                         ? Palette::textTertiary
                         : MetricFamilies::color(MetricFamily::disk, Environment::colorBlindSafe(this)));
    if (block.caption != captionTexts_) {
      captionTexts_ = block.caption;
      while (QLayoutItem* item = caption_->takeAt(0)) {
        delete item->widget();
        delete item;
      }
      for (const QString& part : block.caption) {
        caption_->addWidget(new ToneLabel(part, Typeface::caption(), Palette::textSecondary, this));
      }
    }
    // The view given `last` draws no divider under itself.
    divider_->setVisible(!last);
    // The accessible name combines the volume's name and its space text.
    Accessibility::setName(this, block.name + QStringLiteral(", ") + block.space);
  }

  Meter* meter() const { return meter_; }

 private:
  SymbolView* symbol_;
  ToneLabel* name_;
  QHBoxLayout* tags_;
  ToneLabel* space_;
  Meter* meter_;
  ToneLabel* meterText_;
  QHBoxLayout* caption_;
  Hairline* divider_;
  QStringList tagTexts_;
  QStringList captionTexts_;
};

// Builds first, then fills both halves once, and only then connects the signals, so every part
// exists before any refresh runs.
DiskPage::DiskPage(MonitorModel& model, QWidget* parent) : Page(parent), model_(model) {
  build();
  refreshSnapshot();
  refreshLive();
  connect(&model_, &MonitorModel::snapshotChanged, this, &DiskPage::refreshSnapshot);
  connect(&model_, &MonitorModel::liveChanged, this, &DiskPage::refreshLive);
}

// The environment's change event reruns refreshSnapshot, which recolours the volume meters from
// the current environment. The event is still passed on to Page.
bool DiskPage::event(QEvent* event) {
  if (event->type() == Environment::changedEventType()) refreshSnapshot();
  return Page::event(event);
}

void DiskPage::build() {
  // The subtitle starts from zero volumes and zero disks until a snapshot arrives.
  header_ = new PageHeader(QStringLiteral("Disk"), DiskPresenter::subtitle(0, 0), MetricFamily::disk);
  addWidget(header_);

  volumesCard_ = new Card(QStringLiteral("Volumes"), MetricFamily::disk);
  volumesCard_->setObjectName(QStringLiteral("disk.volumes"));
  volumesCard_->addContent(
      ToneLabel::note(tr("Volumes are logical: several can share one container and one physical disk, so "
                         "their capacities must not be added together."),
                      volumesCard_));
  auto* list = new QWidget(volumesCard_);
  // The volume views are added to this zero-spacing column in snapshot order by refreshVolumes.
  volumeColumn_ = bareColumn(list, 0);
  volumesCard_->addContent(list);
  // Shown only while no volume is listed and none is reported as not answering.
  noVolumes_ = ToneLabel::note(tr("Collecting samples…"), volumesCard_, false);
  volumesCard_->addContent(noVolumes_);
  // Stays hidden until refreshVolumes has a not-answering text to show.
  notAnswering_ = new ToneLabel(QString(), Typeface::system(12), Palette::warning, volumesCard_);
  notAnswering_->setObjectName(QStringLiteral("disk.notAnswering"));
  notAnswering_->setWordWrap(true);
  notAnswering_->hide();
  volumesCard_->addContent(notAnswering_);
  addWidget(volumesCard_);

  auto* row = new CardRow;
  auto* throughput = new Card(QStringLiteral("Throughput"), MetricFamily::disk);
  auto* readouts = new QWidget(throughput);
  auto* readoutRow = bareRow(readouts, 24);
  read_ = new Readout(std::nullopt, QStringLiteral("Read"), 24, Palette::textPrimary, readouts);
  write_ = new Readout(std::nullopt, QStringLiteral("Write"), 24, Palette::textPrimary, readouts);
  readoutRow->addStretch();
  readoutRow->addWidget(read_);
  readoutRow->addWidget(write_);
  readoutRow->addStretch();
  throughput->addContent(readouts);
  throughput_ = new LiveChart(throughput);
  LiveChartOptions rates;
  // The init-capture copies the formatter into the lambda, so the chart keeps its own copy even if
  // the model's formatter changes later.
  rates.format = [format = model_.format()](double value) { return format.rate(value); };
  rates.axis = AxisUnit::bytes(false, QStringLiteral("/s"));
  rates.height = 180;
  throughput_->setOptions(std::move(rates));
  throughput_->setBackdrop(Palette::surface);
  throughput->addContent(throughput_);
  // The series are kept as members so refreshLive can reassign their points and hand them to the
  // chart again. Write is drawn in the GPU family colour.
  throughputSeries_ = {
      LiveSeries{QStringLiteral("read"), tr("Read"), ChartColor::of(MetricFamily::disk), {}},
      LiveSeries{QStringLiteral("write"), tr("Write"), ChartColor::of(MetricFamily::gpu), {}}};
  row->addWidget(throughput);

  auto* space = new Card(QStringLiteral("Available space on /"), MetricFamily::disk);
  free_ = new Readout(std::nullopt, QStringLiteral("Space an ordinary user can still write"), 24,
                      Palette::textPrimary, space);
  space->addContent(free_);
  space_ = new LiveChart(space);
  LiveChartOptions bytes;
  // Free space uses byte formatting without the per-second unit that the throughput chart has.
  bytes.format = [format = model_.format()](double value) { return format.bytes(value, false); };
  bytes.axis = AxisUnit::bytes(false);
  bytes.height = 180;
  space_->setOptions(std::move(bytes));
  space_->setBackdrop(Palette::surface);
  space->addContent(space_);
  spaceSeries_ = {
      LiveSeries{QStringLiteral("free"), tr("Available"), ChartColor::of(MetricFamily::disk), {}}};
  row->addWidget(space);
  addWidget(row);

  auto* devices = new Card(QStringLiteral("Block devices"), MetricFamily::disk);
  devices->addContent(ToneLabel::note(
      tr("Activity is counted on physical devices. Disk images are listed but excluded from the "
         "totals, because their I/O already appears on the device that holds them."),
      devices));
  devices_ = new KeyedGrid({QStringLiteral("Device"), QStringLiteral("Model"), QStringLiteral("Connection"),
                            QStringLiteral("Size"), QStringLiteral("Read"), QStringLiteral("Write"),
                            QStringLiteral("Total read"), QStringLiteral("Total written")},
                           6, devices);
  devices_->setObjectName(QStringLiteral("disk.devices"));
  // The totals, the connection and the model go first when the card is narrow.
  devices_->setDropOrder({7, 6, 2, 1});
  devices->addContent(devices_);
  devices->addContent(ToneLabel::note(
      tr("Totals count from when each device appeared: the last restart of the computer "
         "for a disk that was there, later for a disk plugged in or an image attached since."),
      devices));
  addWidget(devices);

  auto* unavailable = new Card(QStringLiteral("Not available"), MetricFamily::disk);
  // At build time the reason is computed for no disks. refreshSnapshot replaces it once disks are
  // known. The second argument tells whether the process runs with effective user id 0.
  smart_ = new UnavailableRow(tr("SSD health, wear level and temperature"),
                              DiskPresenter::smartReason({}, ::geteuid() == 0), unavailable);
  smart_->setObjectName(QStringLiteral("disk.smart"));
  unavailable->addContent(smart_);
  unavailable->addContent(new UnavailableRow(
      tr("Per-process disk throughput"),
      tr("Not measured as a rate. The inspector on the Processes page shows how many bytes each "
         "process has read and written since it started."),
      unavailable));
  addWidget(unavailable);

  // The sources card lists the three metrics this page reads live.
  static constexpr std::array kSources{MetricID::diskRead, MetricID::diskWrite, MetricID::diskFree};
  addWidget(new SourcesCard(kSources));
}

void DiskPage::refreshSnapshot() {
  const TelemetrySnapshot* snapshot = model_.snapshot().get();
  // Both counts are zero before any snapshot, and the disk count is also zero when the snapshot
  // has no disk sample.
  const std::size_t volumes = snapshot ? snapshot->volumes.size() : 0;
  const std::size_t disks = snapshot && snapshot->disk ? snapshot->disk->disks.size() : 0;
  header_->setSubtitle(DiskPresenter::subtitle(volumes, disks));
  refreshVolumes();
  // A static empty list gives smartReason a reference to bind to when there is no disk sample.
  static const std::vector<PhysicalDisk> kNoDisks;
  smart_->setReason(DiskPresenter::smartReason(snapshot && snapshot->disk ? snapshot->disk->disks : kNoDisks,
                                               ::geteuid() == 0));

  QStringList ids;
  std::vector<DiskPresenter::DeviceRow> rows;
  if (snapshot && snapshot->disk) {
    for (const PhysicalDisk& disk : snapshot->disk->disks) {
      rows.push_back(DiskPresenter::deviceRow(disk, model_.format()));
      ids.append(disk.bsdName);
    }
  }
  // The device names are the row ids. The factory builds the cells for each new row: 8 labels,
  // with the first in a monospace font and selectable by mouse.
  devices_->setRows(ids, [](QWidget* parent) {
    std::vector<QWidget*> cells;
    for (int column = 0; column < 8; ++column) {
      auto* cell = new ToneLabel(QString(), column == 0 ? Typeface::mono() : Typeface::value(),
                                 Palette::textPrimary, parent);
      if (column == 0) cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
      cells.push_back(cell);
    }
    return cells;
  });
  // Cells are looked up by row id, so setRows must come first. The cast holds because the factory
  // creates only ToneLabels.
  for (const auto& row : rows) {
    const auto& cells = devices_->cells(row.id);
    // The order matches the grid's eight column headers.
    const std::array<QString, 8> texts{row.id,   row.model, row.connection, row.size,
                                       row.read, row.write, row.totalRead,  row.totalWritten};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto* cell = static_cast<ToneLabel*>(cells[i]);
      cell->setText(texts[i]);
      // Secondary rows are dimmed across every cell.
      cell->setTone(row.secondary ? Palette::textSecondary : Palette::textPrimary);
    }
  }
}

// Views are keyed by mount point. When the list of mount points or its order changes, every view
// leaves the layout, views whose mount point has vanished are hidden and deleted later, missing
// views are created, and all are re-added in snapshot order. Each view is then filled with its
// volume's block.
void DiskPage::refreshVolumes() {
  const TelemetrySnapshot* snapshot = model_.snapshot().get();
  static const std::vector<VolumeInfo> none;
  const std::vector<VolumeInfo>& volumes = snapshot ? snapshot->volumes : none;
  QStringList ids;
  for (const VolumeInfo& volume : volumes) ids.append(volume.mountPoint);
  if (ids != volumeOrder_) {
    for (VolumeView* view : std::as_const(volumes_)) volumeColumn_->removeWidget(view);
    for (auto it = volumes_.begin(); it != volumes_.end();) {
      if (!ids.contains(it.key())) {
        it.value()->hide();
        // deleteLater defers the deletion to the event loop, and hide takes the view off screen at
        // once.
        it.value()->deleteLater();
        it = volumes_.erase(it);
      } else {
        ++it;
      }
    }
    for (const QString& id : ids) {
      // operator[] inserts a null pointer for a new mount point, which is then replaced with a new
      // view.
      VolumeView*& view = volumes_[id];
      if (!view) view = new VolumeView(volumeColumn_->parentWidget());
      volumeColumn_->addWidget(view);
    }
    volumeOrder_ = ids;
  }
  const QString home = QDir::homePath();
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const auto block = DiskPresenter::volumeBlock(volumes[i], model_.format(), home);
    // The last volume (by mount point) draws no divider under it.
    volumes_.value(block.id)->show(block, block.id == ids.last());
  }
  const QString silent =
      DiskPresenter::notAnswering(snapshot ? snapshot->volumesNotAnswering : std::vector<QString>{});
  // The collecting note and the not-answering warning never show together, because the note
  // requires an empty warning text.
  noVolumes_->setVisible(volumes.empty() && silent.isEmpty());
  notAnswering_->setText(silent);
  notAnswering_->setVisible(!silent.isEmpty());
}

// Each readout gets the latest value, or nullopt when there is none. Throughput uses rate
// formatting and free space uses byte formatting. The member series are reassigned from the
// model's live history and then handed to their charts.
void DiskPage::refreshLive() {
  const ValueFormatter& format = model_.format();
  const auto value = [&](MetricID metric, bool bytes) -> std::optional<QString> {
    if (const auto latest = model_.latest(metric))
      return bytes ? format.bytes(*latest, false) : format.rate(*latest);
    return std::nullopt;
  };
  read_->setValue(value(MetricID::diskRead, false));
  write_->setValue(value(MetricID::diskWrite, false));
  free_->setValue(value(MetricID::diskFree, true));
  // Index 0 is read and index 1 is write, matching the order in which build created the series.
  throughputSeries_[0].assign(model_.live(MetricID::diskRead));
  throughputSeries_[1].assign(model_.live(MetricID::diskWrite));
  throughput_->setSeries(throughputSeries_);
  spaceSeries_[0].assign(model_.live(MetricID::diskFree));
  space_->setSeries(spaceSeries_);
}

}  // namespace kivo
