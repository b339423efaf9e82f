/*
 * Builds the network page's widgets once and keeps them in step with the model, the settings and
 * the latency runner. The constructor builds everything, runs each refresh once so the page starts
 * filled, then connects signals so each refresh runs again when its source changes. The refresh
 * methods get ready-made text from NetworkPresenter and LatencyText and write it into fixed pools
 * of widgets made in build. These are the Wi-Fi rows, DNS rows, change lines and latency figures,
 * matched by index and shown or hidden to fit. Interface rows instead live in a KeyedGrid keyed by
 * interface id. The shared state is showInactive_, wifiLooked_ and the host field, which mirrors
 * the saved latency host.
 */
#include "features/network/NetworkPage.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/CardRow.h"
#include "design/ElidedLabel.h"
#include "design/KeyValueRow.h"
#include "design/KeyedGrid.h"
#include "design/LiveChart.h"
#include "design/MetricFamily.h"
#include "design/PageHeader.h"
#include "design/Readout.h"
#include "design/SourcesCard.h"
#include "design/SymbolView.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "features/network/LatencyRunner.h"
#include "features/network/NetworkPresenter.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace kivo {

namespace {

const QString kDash = QStringLiteral("—");
// The narrowest an interface name is cut to before columns are left out.
constexpr int kNameLeast = 120;

// Small secondary-tone label, used for the Wi-Fi message and the "no change" text.
ToneLabel* message(const QString& text, QWidget* parent) {
  return new ToneLabel(text, Typeface::system(12), Palette::textSecondary, parent);
}

// Returns the row widget for adding to a card, and hands back its layout through the out parameter
// so the caller can fill it.
QWidget* hbox(QWidget* parent, int spacing, QHBoxLayout** layout) {
  auto* row = new QWidget(parent);
  auto* box = bareRow(row, spacing);
  *layout = box;
  return row;
}

}  // namespace

NetworkPage::NetworkPage(MonitorModel& model, AppSettings& settings, QWidget* parent)
    : NetworkPage(model, settings, nullptr, parent) {}

// A runner is made when none is given; setParent(this) then makes the page own it in either case,
// so Qt deletes it with the page.
NetworkPage::NetworkPage(MonitorModel& model, AppSettings& settings, LatencyRunner* runner, QWidget* parent)
    : Page(parent), model_(model), settings_(settings), runner_(runner ? runner : new LatencyRunner(this)) {
  runner_->setParent(this);
  // build must come first, because each refresh dereferences the widget pointers it creates.
  build();
  refreshSnapshot();
  refreshLive();
  refreshWiFi();
  refreshDNS();
  refreshChanges();
  refreshLatency();
  // Two handlers listen to snapshotChanged; this one refreshes the header, chart text and
  // interfaces on every snapshot.
  connect(&model_, &MonitorModel::snapshotChanged, this, &NetworkPage::refreshSnapshot);
  // The first snapshot is when the model first looks for a Wi-Fi adapter, found or not.
  connect(&model_, &MonitorModel::snapshotChanged, this, [this] {
    // Runs the Wi-Fi refresh once, on the first non-null snapshot, because wifiCard's output
    // depends on whether a snapshot exists, and wifiChanged alone might not fire then.
    if (wifiLooked_ || !model_.snapshot()) return;
    wifiLooked_ = true;
    refreshWiFi();
  });
  connect(&model_, &MonitorModel::liveChanged, this, &NetworkPage::refreshLive);
  connect(&model_, &MonitorModel::wifiChanged, this, &NetworkPage::refreshWiFi);
  // The header subtitle is built from model_.dns(), so a DNS change refreshes the snapshot parts
  // as well.
  connect(&model_, &MonitorModel::dnsChanged, this, [this] {
    refreshDNS();
    refreshSnapshot();
  });
  connect(&model_, &MonitorModel::networkEventsChanged, this, &NetworkPage::refreshChanges);
  // The mask affects both the DNS rows and, through refreshSnapshot, the subtitle and the
  // interface rows.
  connect(&settings_, &AppSettings::privacyMaskChanged, this, [this] {
    refreshDNS();
    refreshSnapshot();
  });
  connect(&settings_, &AppSettings::latencyHostChanged, this, [this] {
    // Skips the write when the change came from this very field; the blocker keeps the textChanged
    // handler from saving the text back.
    if (host_->text() != settings_.latencyHost()) {
      const QSignalBlocker blocker(host_);
      host_->setText(settings_.latencyHost());
    }
    refreshLatency();
  });
  connect(runner_, &LatencyRunner::stateChanged, this, &NetworkPage::refreshLatency);
}

void NetworkPage::build() {
  header_ = new PageHeader(QStringLiteral("Network"), std::nullopt, MetricFamily::network);
  addWidget(header_);

  // Throughput beside Wi-Fi and DNS.
  auto* top = new CardRow;
  auto* throughput = new Card(QStringLiteral("Throughput"), MetricFamily::network);
  QHBoxLayout* readouts = nullptr;
  QWidget* readoutRow = hbox(throughput, 24, &readouts);
  down_ = new Readout(std::nullopt, QStringLiteral("Download"), 26, Palette::textPrimary, readoutRow);
  up_ = new Readout(std::nullopt, QStringLiteral("Upload"), 26, Palette::textPrimary, readoutRow);
  readouts->addStretch();
  readouts->addWidget(down_);
  readouts->addWidget(up_);
  readouts->addStretch();
  throughput->addContent(readoutRow);
  chart_ = new LiveChart(throughput);
  chart_->setObjectName(QStringLiteral("network.chart"));
  LiveChartOptions options;
  // The lambda holds its own copy of the formatter, taken when the page is built.
  options.format = [format = model_.format()](double value) { return format.rate(value); };
  options.axis = AxisUnit::bytes(false, QStringLiteral("/s"));
  options.height = 180;
  chart_->setOptions(std::move(options));
  chart_->setBackdrop(Palette::surface);
  throughput->addContent(chart_);
  throughput->addContent(ToneLabel::note(
      tr("Totals add Wi-Fi, Ethernet and cellular links. VPN tunnels are listed below but not "
         "added, since their traffic already crosses one of those links."),
      throughput));
  // Index 0 is download and 1 is upload; refreshLive relies on this order.
  series_ = {LiveSeries{QStringLiteral("down"), tr("Download"), ChartColor::of(MetricFamily::network), {}},
             LiveSeries{QStringLiteral("up"), tr("Upload"), ChartColor::of(MetricFamily::gpu), {}}};
  top->addWidget(throughput);

  auto* side = new QWidget;
  side->setMinimumWidth(Typeface::pixels(300));
  side->setMaximumWidth(Typeface::pixels(400));
  auto* sideColumn = bareColumn(side, 16);
  auto* wifi = new Card(QStringLiteral("Wi-Fi link"), MetricFamily::network, std::nullopt, side);
  wifi->setObjectName(QStringLiteral("network.wifi"));
  // Label order must match the order of wifiCard's rows, since refreshWiFi pairs them by index.
  for (const char* label : {"Signal (RSSI)", "Noise", "Signal-to-noise", "Link rate", "Channel"}) {
    auto* row = new KeyValueRow(tr(label), std::nullopt, std::nullopt, std::nullopt, wifi);
    wifiRows_.push_back(row);
    wifi->addContent(row);
  }
  // Shown by refreshWiFi only when the card has no rows.
  wifiMessage_ = message(QString(), wifi);
  wifi->addContent(wifiMessage_);
  wifi->addContent(ToneLabel::note(tr("The network name is not shown: KIVO Monitor never reads it."), wifi));
  sideColumn->addWidget(wifi);
  auto* dns = new Card(QStringLiteral("DNS and routing"), MetricFamily::network, std::nullopt, side);
  dns->setObjectName(QStringLiteral("network.dns"));
  // Paired by index with dnsRows' output in refreshDNS.
  for (const char* label : {"Primary interface", "Router", "DNS servers", "Search domains"}) {
    auto* row = new KeyValueRow(tr(label), std::nullopt, std::nullopt, std::nullopt, dns);
    dnsRows_.push_back(row);
    dns->addContent(row);
  }
  // The DNS card takes what the throughput card leaves, so the column ends with it (no strip of
  // canvas under a short Wi-Fi card on a computer without Wi-Fi).
  sideColumn->addWidget(dns, 1);
  top->addWidget(side);
  addWidget(top);

  // Interfaces.
  auto* interfaces = new Card(QStringLiteral("Interfaces"), MetricFamily::network);
  showInactive_box_ = new QCheckBox(tr("Show inactive interfaces"), interfaces);
  showInactive_box_->setObjectName(QStringLiteral("network.showInactive"));
  showInactive_box_->setFont(Typeface::system(12));
  // clicked fires for user toggles only, so this handler alone sets showInactive_ and rebuilds the
  // grid.
  connect(showInactive_box_, &QCheckBox::clicked, this, [this](bool on) {
    showInactive_ = on;
    refreshInterfaces();
  });
  interfaces->addContent(showInactive_box_);
  // Nine columns; the factory in refreshInterfaces builds exactly one cell for each.
  interfaces_ =
      new KeyedGrid({QStringLiteral("Interface"), QStringLiteral("Kind"), QStringLiteral("Status"),
                     QStringLiteral("Addresses"), QStringLiteral("Download"), QStringLiteral("Upload"),
                     QStringLiteral("Received"), QStringLiteral("Sent"), QStringLiteral("Errors")},
                    6, interfaces);
  interfaces_->setObjectName(QStringLiteral("network.interfaces"));
  // Errors, the totals, the kind and the addresses go first when the card is narrow.
  interfaces_->setDropOrder({8, 7, 6, 1, 3});
  // A long name is cut before any column goes; its whole text is in the tooltip.
  interfaces_->setElideColumns({0}, kNameLeast);
  interfaces->addContent(interfaces_);
  addWidget(interfaces);

  // Latency test beside the network changes.
  auto* bottom = new CardRow;
  bottom->addWidget(buildLatencyCard());
  auto* changes = new Card(QStringLiteral("Network changes"), MetricFamily::network);
  changes->setObjectName(QStringLiteral("network.changes"));
  noChanges_ = message(tr("No change since KIVO Monitor started."), changes);
  changes->addContent(noChanges_);
  // A fixed pool of kChangeLines rows is made here; refreshChanges shows only as many as there are
  // lines.
  for (int i = 0; i < NetworkPresenter::kChangeLines; ++i) {
    QHBoxLayout* line = nullptr;
    QWidget* row = hbox(changes, 8, &line);
    row->setObjectName(QStringLiteral("network.change"));
    // Cell order is symbol, title, interfaces, time; only the interfaces label stretches.
    ChangeLineView view{
        row, new SymbolView(QStringLiteral("network"), ChartColor::of(Palette::success), 14, row),
        new ToneLabel(QString(), Typeface::system(12, QFont::Medium), Palette::textPrimary, row),
        new ElidedLabel(Typeface::caption(), Palette::textSecondary, Qt::ElideRight, row),
        new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, row)};
    line->addWidget(view.symbol);
    line->addWidget(view.title);
    line->addWidget(view.interfaces, 1);
    line->addWidget(view.time);
    changes->addContent(row);
    changes_.push_back(view);
  }
  // The stretch keeps the change lines at the top when the card is taller than its content.
  changes->body()->addStretch();
  bottom->addWidget(changes);
  addWidget(bottom);

  auto* unavailable = new Card(QStringLiteral("Not available"), MetricFamily::network);
  unavailable->addContent(new UnavailableRow(tr("Per-process network traffic"),
                                             tr("Linux keeps no per-process traffic counters; counting them "
                                                "would mean intercepting traffic, which KIVO "
                                                "Monitor does not do."),
                                             unavailable));
  addWidget(unavailable);

  static constexpr std::array kSources{MetricID::netDown, MetricID::netUp};
  addWidget(new SourcesCard(kSources));
}

QWidget* NetworkPage::buildLatencyCard() {
  auto* card = new Card(QStringLiteral("Latency test"), MetricFamily::network);
  card->setObjectName(QStringLiteral("network.latency"));
  QHBoxLayout* controls = nullptr;
  QWidget* controlRow = hbox(card, 8, &controls);
  host_ = new QLineEdit(controlRow);
  host_->setObjectName(QStringLiteral("network.latencyHost"));
  host_->setPlaceholderText(tr("Host"));
  Accessibility::nameAfterPlaceholder(host_);
  host_->setMaximumWidth(Typeface::pixels(220));
  // The saved host is set before textChanged is connected, so filling the field does not trigger a
  // save.
  host_->setText(settings_.latencyHost());
  // Every change is saved, however the text got there (keys, paste, dictation, a screen reader);
  // text the page sets from the setting is set with the signal blocked.
  connect(host_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The guard avoids saving an unchanged value, which would echo back through
    // latencyHostChanged.
    if (text != settings_.latencyHost()) settings_.setLatencyHost(text);
  });
  run_ = new QPushButton(tr("Run Test"), controlRow);
  run_->setObjectName(QStringLiteral("network.latencyRun"));
  // Runs with the saved setting, which the textChanged handler keeps equal to the field's text.
  connect(run_, &QPushButton::clicked, this, [this] { runner_->run(settings_.latencyHost()); });
  controls->addWidget(host_);
  controls->addWidget(run_);
  controls->addStretch();
  card->addContent(controlRow);

  QHBoxLayout* failureLayout = nullptr;
  // refreshLatency shows this row only when a result produced no figures.
  failureRow_ = hbox(card, 6, &failureLayout);
  failureRow_->setObjectName(QStringLiteral("network.latencyFailure"));
  failureLayout->addWidget(
      new SymbolView(QStringLiteral("xmark.octagon"), ChartColor::of(Palette::danger), 14, failureRow_));
  failure_ = new ToneLabel(QString(), Typeface::system(12), Palette::danger, failureRow_);
  failure_->setWordWrap(true);
  failureLayout->addWidget(failure_, 1);
  card->addContent(failureRow_);

  QHBoxLayout* figuresLayout = nullptr;
  figuresRow_ = hbox(card, 24, &figuresLayout);
  figuresRow_->setObjectName(QStringLiteral("network.latencyFigures"));
  figuresLayout->addStretch();
  // Four readouts, paired by index with LatencyText::figures.
  for (const char* caption : {"Average", "Fastest", "Slowest", "Failed"}) {
    auto* readout =
        new Readout(std::nullopt, QString::fromLatin1(caption), 22, Palette::textPrimary, figuresRow_);
    figures_.push_back(readout);
    figuresLayout->addWidget(readout);
  }
  figuresLayout->addStretch();
  card->addContent(figuresRow_);
  card->addContent(ToneLabel::note(
      tr("Times five TCP handshakes to port 443 of the host you enter, only when you press the "
         "button. Nothing is sent after the handshake. This is connection time, which includes more "
         "than a ping's round trip."),
      card));
  card->body()->addStretch();
  return card;
}

void NetworkPage::refreshSnapshot() {
  const TelemetrySnapshot* snapshot = model_.snapshot().get();
  header_->setSubtitle(NetworkPresenter::primarySubtitle(snapshot, model_.dns(), settings_.privacyMask()));
  chart_->setEmptyText(NetworkPresenter::throughputEmptyText(snapshot));
  // Interface rows come from the snapshot, so they refresh with it.
  refreshInterfaces();
}

void NetworkPage::refreshLive() {
  const ValueFormatter& format = model_.format();
  // Passes absence through rather than formatting it, when the model has no latest value for the
  // metric.
  const auto rate = [&](MetricID metric) -> std::optional<QString> {
    if (const auto value = model_.latest(metric)) return format.rate(*value);
    return std::nullopt;
  };
  down_->setValue(rate(MetricID::netDown));
  up_->setValue(rate(MetricID::netUp));
  // The two series objects are reused; assign replaces their points, then both go to the chart
  // together.
  series_[0].assign(model_.live(MetricID::netDown));
  series_[1].assign(model_.live(MetricID::netUp));
  chart_->setSeries(series_);
}

void NetworkPage::refreshWiFi() {
  const auto card = NetworkPresenter::wifiCard(model_.wifi(), model_.snapshot() != nullptr, model_.format());
  for (std::size_t i = 0; i < wifiRows_.size(); ++i) {
    // With three rows in the card, rows 0 to 2 are shown and rows 3 and 4 are hidden.
    const bool shown = i < card.rows.size();
    wifiRows_[i]->setVisible(shown);
    if (shown) wifiRows_[i]->setValue(card.rows[i].value);
  }
  wifiMessage_->setText(card.message);
  // The message shows only when there are no rows, such as when no Wi-Fi link was found.
  wifiMessage_->setVisible(card.rows.empty());
}

void NetworkPage::refreshDNS() {
  const auto rows = NetworkPresenter::dnsRows(model_.dns(), settings_.privacyMask());
  // Bounded by both sizes, so neither side is indexed past its end.
  for (std::size_t i = 0; i < dnsRows_.size() && i < rows.size(); ++i) dnsRows_[i]->setValue(rows[i].value);
}

void NetworkPage::refreshInterfaces() {
  const auto rows = NetworkPresenter::interfaceRows(model_.snapshot().get(), showInactive_,
                                                    settings_.privacyMask(), model_.format());
  QStringList ids;
  for (const auto& row : rows) ids.append(row.id);
  // The factory lays out one row. The first cell is a name widget stacking two elided labels,
  // title then subtitle. It is followed by eight labels, where column 3 (addresses) uses a mono
  // font and can be selected with the mouse.
  interfaces_->setRows(ids, [](QWidget* parent) {
    std::vector<QWidget*> cells;
    auto* name = new QWidget(parent);
    auto* stack = bareColumn(name, 0);
    stack->addWidget(new ElidedLabel(Typeface::value(), Palette::textPrimary, Qt::ElideRight, name));
    stack->addWidget(new ElidedLabel(Typeface::caption(), Palette::textTertiary, Qt::ElideRight, name));
    cells.push_back(name);
    for (int column = 1; column < 9; ++column) {
      const QFont& font = column == 3 ? Typeface::mono() : Typeface::value();
      auto* cell = new ToneLabel(QString(), font, Palette::textPrimary, parent);
      if (column == 3) cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
      cells.push_back(cell);
    }
    return cells;
  });
  for (const auto& row : rows) {
    const auto& cells = interfaces_->cells(row.id);
    // labels[0] is the title and labels[1] the subtitle, as the factory created them.
    const auto labels = cells[0]->findChildren<ElidedLabel*>();
    labels[0]->setFullText(row.title);
    labels[1]->setFullText(row.subtitle.value_or(QString()));
    labels[1]->setVisible(row.subtitle.has_value());
    const std::array<QString, 8> texts{row.kind, row.status,   row.addresses, row.down,
                                       row.up,   row.received, row.sent,      row.errors};
    // texts[i] goes to cells[i + 1], because cell 0 is the name; so cells[2] is the Status column.
    for (std::size_t i = 0; i < texts.size(); ++i) static_cast<ToneLabel*>(cells[i + 1])->setText(texts[i]);
    // A success status is green; any other status uses the secondary tone.
    static_cast<ToneLabel*>(cells[2])->setTone(
        row.statusTone == NetworkPresenter::StatusTone::success ? Palette::success : Palette::textSecondary);
  }
}

void NetworkPage::refreshChanges() {
  const auto lines = NetworkPresenter::changeLines(model_.networkEvents());
  noChanges_->setVisible(lines.empty());
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const bool shown = i < lines.size();
    changes_[i].row->setVisible(shown);
    if (!shown) continue;
    const auto& line = lines[i];
    changes_[i].symbol->setSymbol(line.symbol,
                                  ChartColor::of(line.warning ? Palette::warning : Palette::success));
    changes_[i].title->setText(line.title);
    changes_[i].interfaces->setFullText(line.interfaces);
    changes_[i].time->setText(line.time);
    // Screen readers get one name for the whole line: title, interfaces and time joined by commas.
    Accessibility::setName(changes_[i].row, line.title + QStringLiteral(", ") + line.interfaces +
                                                QStringLiteral(", ") + line.time);
  }
}

void NetworkPage::refreshLatency() {
  run_->setText(runner_->isRunning() ? tr("Testing…") : tr("Run Test"));
  // Enabled according to the runner's canRun for the saved host.
  run_->setEnabled(runner_->canRun(settings_.latencyHost()));
  const auto& result = runner_->result();
  const auto figures =
      result ? LatencyText::figures(*result, model_.format()) : std::vector<LatencyText::Figure>{};
  // With no result, both rows are hidden. A result with no figures shows the failure row, and any
  // figures show the figures row.
  failureRow_->setVisible(result && figures.empty());
  if (result && figures.empty()) failure_->setText(LatencyText::failure(*result));
  figuresRow_->setVisible(!figures.empty());
  for (std::size_t i = 0; i < figures.size() && i < figures_.size(); ++i) {
    figures_[i]->setValue(figures[i].value);
    figures_[i]->setColor(figures[i].warning ? Palette::warning : Palette::textPrimary);
  }
}

}  // namespace kivo
