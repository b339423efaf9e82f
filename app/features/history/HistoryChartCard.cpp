/*
 * Builds the card for one metric: a wrapping row of six statistic figures with an Export menu, a
 * note on unusable data, the pointer readout, the chart and a note for an empty series. It then
 * updates them in place whenever a series or a pointer instant arrives. setSeries fills the
 * figures from HistoryPresenter and hands the series, bookmarks and summary to the chart.
 * setSeries and setHover both end in refreshReadout, which reads the series and hover back from
 * the chart, so the chart has to be updated first. The chart's hover signal is forwarded
 * unchanged, and the menu's two actions become the card's export signals.
 */
#include "features/history/HistoryChartCard.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Icons.h"
#include "design/ItemListLayout.h"
#include "design/MenuButton.h"
#include "design/MetricFamily.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/history/HistoryChart.h"
#include "features/history/HistoryPresenter.h"
#include "texts/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kivo {

namespace {

// Object names of the statistic columns, indexed in the order HistoryPresenter::statistics returns
// its entries; like values_, it holds six, so that list must not grow past six.
constexpr const char* kStatNames[] = {"minimum", "average", "maximum", "samples", "resolution", "gaps"};

// The six figures in one row, 24 apart, with the Export menu at the right end; where the row
// does not fit they wrap into rows of three, two or one, so the card never forces the page to
// scroll sideways. The last item is the menu.
class StatisticsLayout : public ItemListLayout {
 public:
  explicit StatisticsLayout(QWidget* parent) : ItemListLayout(parent) {}

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  // Only measures: place with apply false runs the same wrapping without moving any item.
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  // The preferred size is one row: every item, the menu included, plus one gap each, at the height
  // that width needs.
  QSize sizeHint() const override {
    int width = 0;
    for (QLayoutItem* item : items()) width += item->sizeHint().width() + kGap;
    return {width, heightForWidth(width)};
  }
  // The smallest width is a single column, the widest figure (every item but the last, which is
  // the menu) beside the menu; the height is left to heightForWidth.
  QSize minimumSize() const override {
    int widest = 0;
    for (qsizetype i = 0; i + 1 < items().size(); ++i)
      widest = std::max(widest, items()[i]->sizeHint().width());
    const int menu = items().isEmpty() ? 0 : items().back()->sizeHint().width();
    return {widest + kGap + menu, 0};
  }
  void setGeometry(const QRect& rect) override {
    // The base call stores the rect, so the layout's geometry() reports it before the items are
    // placed.
    QLayout::setGeometry(rect);
    place(rect, true);
  }

 private:
  static constexpr int kGap = 24;
  static constexpr int kRowGap = 8;

  int place(const QRect& rect, bool apply) const {
    if (items().isEmpty()) return 0;
    const qsizetype figures = items().size() - 1;
    const QSize menu = items().back()->sizeHint();
    // The width left for the figures once the menu and its gap are taken off the right.
    const int room = rect.width() - menu.width() - kGap;
    // The most columns whose widest figures fit beside the menu.
    int columns = 1;
    std::vector<int> widths;
    // Each try sizes column i % tried to its widest figure; if no try fits, the loop still ends on
    // one column. E.g. figures 80, 90, 70, 60, 100, 50 wide with room 496: six columns need 450 +
    // 120 = 570, while three need 80 + 100 + 70 + 48 = 298, so the figures sit in two rows of
    // three.
    for (int tried : {6, 3, 2, 1}) {
      widths.assign(static_cast<std::size_t>(tried), 0);
      for (qsizetype i = 0; i < figures; ++i) {
        int& width = widths[static_cast<std::size_t>(i % tried)];
        width = std::max(width, items()[i]->sizeHint().width());
      }
      int total = kGap * (tried - 1);
      for (int width : widths) total += width;
      columns = tried;
      if (total <= room) break;
    }
    int y = rect.top();
    int firstRow = 0;
    for (qsizetype start = 0; start < figures; start += columns) {
      int height = 0;
      for (qsizetype i = start; i < std::min(figures, start + columns); ++i)
        height = std::max(height, items()[i]->sizeHint().height());
      int x = rect.left();
      for (qsizetype i = start; i < std::min(figures, start + columns); ++i) {
        // start is a multiple of columns, so i - start is the column index whose width the chosen
        // try kept.
        const int width = widths[static_cast<std::size_t>(i - start)];
        if (apply) items()[i]->setGeometry(QRect(x, y, width, height));
        x += width + kGap;
      }
      // The first row's height is kept so the menu can be centred on that row.
      if (start == 0) firstRow = height;
      y += height + kRowGap;
    }
    // Takes off the row gap added after the last row; with no figures y never moves, and the
    // menu's height wins below.
    const int used = y - kRowGap - rect.top();
    if (apply)
      items().back()->setGeometry(QRect(rect.right() + 1 - menu.width(),
                                        rect.top() + (firstRow - menu.height()) / 2, menu.width(),
                                        menu.height()));
    return std::max(used, menu.height());
  }
};

}  // namespace

HistoryChartCard::HistoryChartCard(MetricID metric, const ValueFormatter& format, bool producible,
                                   QWidget* parent)
    : Card(MetricCatalog::descriptor(metric).name, MetricFamilies::of(metric),
           MetricCatalog::descriptor(metric).quality, parent),
      metric_(metric),
      format_(format),
      producible_(producible) {
  setObjectName(QStringLiteral("history.card.") + Metric::keyString(metric));

  auto* stats = new QWidget(this);
  auto* statsLayout = new StatisticsLayout(stats);
  // An empty series yields only the labels; each value starts as a dash until setSeries.
  const auto statistics = HistoryPresenter::statistics(Series{}, format_);
  for (std::size_t i = 0; i < statistics.size(); ++i) {
    auto* stat = new QWidget(stats);
    stat->setObjectName(QStringLiteral("history.stat.") + QLatin1String(kStatNames[i]));
    auto* column = bareColumn(stat, 1);
    column->addWidget(
        new ToneLabel(tr(statistics[i].label), Typeface::label(), Palette::textSecondary, stat));
    auto* value = new ToneLabel(QStringLiteral("—"), Typeface::value(), Palette::textPrimary, stat);
    value->setObjectName(QStringLiteral("value"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(value);
    // The value label of each column is kept so setSeries can change its text in place.
    values_[i] = value;
    statsLayout->addWidget(stat);
  }

  export_ = new MenuButton(stats);
  export_->setObjectName(QStringLiteral("history.export"));
  export_->setText(tr("Export"));
  // Two cards show two Export buttons: each says which chart it exports.
  export_->setAccessibleName(HistoryPresenter::exportName(metric));
  auto* menu = new QMenu(export_);
  QAction* png = menu->addAction(tr("Export Chart as PNG…"));
  png->setObjectName(QStringLiteral("history.export.png"));
  QAction* csv = menu->addAction(tr("Export Data as CSV…"));
  csv->setObjectName(QStringLiteral("history.export.csv"));
  export_->setMenu(menu);
  connect(png, &QAction::triggered, this, &HistoryChartCard::exportPNGRequested);
  connect(csv, &QAction::triggered, this, &HistoryChartCard::exportCSVRequested);
  // Added last because StatisticsLayout treats the final item as the menu.
  statsLayout->addWidget(export_);
  addContent(stats);

  unusable_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  unusable_->setObjectName(QStringLiteral("history.unusable"));
  unusable_->setWordWrap(true);
  unusable_->hide();
  addContent(unusable_);

  readout_ = new ToneLabel(QString(), Typeface::caption(), Palette::textTertiary, this);
  readout_->setObjectName(QStringLiteral("history.readout"));
  addContent(readout_);

  chart_ = new HistoryChart(this);
  chart_->setObjectName(QStringLiteral("history.chart"));
  Accessibility::setName(chart_, HistoryPresenter::metricName(metric));
  chart_->setFamily(MetricFamilies::of(metric));
  // The lambda captures the formatter by reference, as format_ does, so the formatter passed in
  // must outlive the card.
  chart_->setFormat(
      [metric, &format](double value) { return HistoryPresenter::valueText(value, metric, format); },
      AxisUnit::of(metric, format.locale));
  connect(chart_, &HistoryChart::hoverMoved, this, &HistoryChartCard::hoverMoved);
  addContent(chart_);

  empty_ = new ToneLabel(HistoryPresenter::emptyText(producible), Typeface::system(12),
                         Palette::textSecondary, this);
  empty_->setObjectName(QStringLiteral("history.empty"));
  empty_->hide();
  addContent(empty_);

  // Fills the readout for the still empty chart so it has its first text before any setSeries.
  refreshReadout();
  export_->setIcon(Icons::icon(QStringLiteral("square.and.arrow.up"), ChartColor::of(Palette::accent), this));
}

void HistoryChartCard::setSeries(const Series& series, double from, double to,
                                 std::vector<double> bookmarks) {
  const auto statistics = HistoryPresenter::statistics(series, format_, producible_);
  for (std::size_t i = 0; i < statistics.size(); ++i) {
    // A figure without a value shows a dash.
    const QString text = statistics[i].value.value_or(QStringLiteral("—"));
    // Set only on a change, so an unchanged figure does not re-set its label on every load.
    if (values_[i]->text() != text) values_[i]->setText(text);
    // The column's accessible name pairs the label with the value, so a screen reader hears both
    // together.
    Accessibility::setName(values_[i]->parentWidget(), tr(statistics[i].label) + QLatin1Char(' ') + text);
  }
  const auto unusable = HistoryPresenter::unusableText(series);
  // The text changes only when there is a new note; the visibility follows whether there is one at
  // all.
  if (unusable && unusable_->text() != *unusable) unusable_->setText(*unusable);
  unusable_->setVisible(unusable.has_value());
  // The chart starts where recording began when the range reaches back before it.
  chart_->setSeries(series, std::max(from, std::min(series.start, to)), to);
  chart_->setBookmarks(std::move(bookmarks));
  chart_->setSummary(HistoryPresenter::summary(series, format_, producible_));
  // The empty note follows the points alone, while the chart and the readout follow drawsChart,
  // which is also given producible_.
  empty_->setVisible(series.points.empty());
  const bool drawn = HistoryPresenter::drawsChart(series, producible_);
  chart_->setVisible(drawn);
  readout_->setVisible(drawn);
  // Last, because the readout reads the series back from the chart.
  refreshReadout();
}

void HistoryChartCard::setHover(std::optional<double> hover) {
  // The chart takes the instant first; refreshReadout reads it back from there.
  chart_->setHover(hover);
  refreshReadout();
}

void HistoryChartCard::setRangeTitle(const QString& title) {
  // The chart's accessible name joins the metric with the range title.
  const QString name = HistoryPresenter::chartName(metric_, title);
  Accessibility::setName(chart_, name);
}

void HistoryChartCard::refreshReadout() {
  const HistoryPresenter::Readout readout =
      HistoryPresenter::readout(chart_->series(), chart_->hover(), format_);
  if (readout_->text() != readout.text) readout_->setText(readout.text);
  // When the readout is only a hint, the chart's focused point reads nothing and the line turns
  // tertiary; a real reading is shared with the chart and shown in the secondary tone.
  chart_->setPointText(readout.hint ? QString() : readout.text);
  readout_->setTone(readout.hint ? Palette::textTertiary : Palette::textSecondary);
}

}  // namespace kivo
