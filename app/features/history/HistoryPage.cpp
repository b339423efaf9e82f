/*
 * Builds the history page and keeps its widgets in step with the user's choices and the store. The
 * pickers, range control and Reload lead through the choose methods to reload(), which numbers the
 * request and runs HistoryLoad::read on the model's worker with copied choices. Only the newest
 * request's result reaches apply(), which stores it in loaded_ and then syncs the chart cards
 * (kept per metric) and the bookmark rows (kept per id), so unchanged widgets survive a reload.
 * The pointer position is shared across all cards through setHover, and exports always read the
 * last applied load rather than the current choices.
 */
#include "features/history/HistoryPage.h"

#include "design/Accessibility.h"
#include "design/AdaptiveRowLayout.h"
#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/Environment.h"
#include "design/FlowLayout.h"
#include "design/Icons.h"
#include "design/PageHeader.h"
#include "design/SavedNotice.h"
#include "design/SegmentedControl.h"
#include "design/SymbolView.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "desktop/FileManager.h"
#include "features/history/HistoryChart.h"
#include "features/history/HistoryChartCard.h"
#include "features/history/HistoryExport.h"
#include "features/history/HistoryFileDialogs.h"
#include "features/history/HistoryPresenter.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/HistoryText.h"
#include "texts/Localized.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Item data of the compare picker's "Nothing" entry; chooseSecondary selects it when no second
// metric is chosen.
constexpr int kNothing = 0;
// A role past Qt::UserRole, which already holds the raw metric value; only metric rows set it, so
// headers and "Nothing" read false and are drawn flush left.
constexpr int kIndented = Qt::UserRole + 1;

// Draws a family's metrics indented under its heading with the combo box's own delegate, so the
// names themselves carry no leading spaces for a screen reader to spell out.
class IndentedItems : public QAbstractItemDelegate {
 public:
  // The combo box's own delegate, held through a QPointer: if it is destroyed, paint draws nothing
  // and sizeHint returns an empty size.
  IndentedItems(QAbstractItemDelegate* drawn, QObject* parent)
      : QAbstractItemDelegate(parent), drawn_(drawn) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!drawn_) return;
    if (!indented(index)) {
      drawn_->paint(painter, option, index);
      return;
    }
    // The row is drawn by the wrapped delegate from the indent onward, and the strip before it is
    // filled with the window brush here.
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + indent(option));
    painter->fillRect(QRect(option.rect.topLeft(), QSize(indent(option), option.rect.height())),
                      option.palette.window());
    drawn_->paint(painter, shifted, index);
  }
  // Widens the hint by the same indent that paint shifts by, so an indented name gets the same
  // room as an unindented one.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!drawn_) return {};
    QSize size = drawn_->sizeHint(option, index);
    if (indented(index)) size.rwidth() += indent(option);
    return size;
  }

 private:
  static bool indented(const QModelIndex& index) { return index.data(kIndented).toBool(); }
  // The indent is one 'M' of the item's own font, so it grows with a larger desktop font instead
  // of staying a fixed pixel count.
  static int indent(const QStyleOptionViewItem& option) {
    return option.fontMetrics.horizontalAdvance(QLatin1Char('M'));
  }
  QPointer<QAbstractItemDelegate> drawn_;
};

// The metric pickers: a bold, unselectable header per family, then its metrics (data: raw value).
void fillMetrics(QComboBox* combo, bool withNothing) {
  auto* items = new QStandardItemModel(combo);
  if (withNothing) {
    auto* nothing = new QStandardItem(tr("Nothing"));
    nothing->setData(kNothing, Qt::UserRole);
    items->appendRow(nothing);
  }
  for (const HistoryPresenter::MetricGroup& group : HistoryPresenter::metricGroups()) {
    auto* header = new QStandardItem(HistoryPresenter::familyName(group.family));
    header->setFlags(Qt::NoItemFlags);
    QFont bold = combo->font();
    bold.setBold(true);
    header->setFont(bold);
    items->appendRow(header);
    for (MetricID metric : group.metrics) {
      auto* item = new QStandardItem(HistoryPresenter::metricName(metric));
      item->setData(Metric::rawValue(metric), Qt::UserRole);
      item->setData(true, kIndented);
      // The tooltip repeats the full name, because the box's width is capped in buildControls.
      item->setToolTip(HistoryPresenter::metricName(metric));
      items->appendRow(item);
    }
  }
  combo->setModel(items);
  // Set on the view, which keeps the box's own delegate alive for this one to draw with.
  combo->view()->setItemDelegate(new IndentedItems(combo->itemDelegate(), combo));
}

// Looks the row up by its UserRole data. A value not found (-1) leaves the selection alone, and
// the current row is not set again when it already matches.
void selectData(QComboBox* combo, int raw) {
  const int index = combo->findData(raw, Qt::UserRole);
  if (index >= 0 && index != combo->currentIndex()) combo->setCurrentIndex(index);
}

}  // namespace

// Widgets are added from top to bottom in page order: header, write failure, controls, saved
// notice, cards, clock set-back note, status, bookmarks, retention. buildControls must run before
// the Reload icon is set, because it creates reload_. The first reload() comes last, after every
// widget and connection exists.
HistoryPage::HistoryPage(MonitorModel& model, AppSettings& settings, QWidget* parent)
    : Page(parent),
      model_(model),
      settings_(settings),
      dialogs_(HistoryFileDialogs::standard()),
      fileManager_(std::make_unique<FileManager>()) {
  header_ = new PageHeader(QStringLiteral("History"), std::nullopt, MetricFamily::system,
                           QStringLiteral("chart.xyaxis.line"));
  addWidget(header_);
  writeFailure_ = new ToneLabel(QString(), Typeface::system(12), Palette::danger);
  writeFailure_->setObjectName(QStringLiteral("history.writeFailure"));
  writeFailure_->setWordWrap(true);
  writeFailure_->hide();
  addWidget(writeFailure_);
  buildControls();

  // Where the last export went, above the charts it came from.
  saved_ = new SavedNotice;
  saved_->setObjectName(QStringLiteral("history.saved"));
  // The lambda reads fileManager_ when it is called, so one swapped in later through
  // setFileManager is the one asked.
  saved_->setOpener(
      [this](const QString& path, const auto& failed) { fileManager_->showItem(path, this, failed); });
  addWidget(saved_);
  cardsHost_ = new QWidget;
  cardsLayout_ = bareColumn(cardsHost_, static_cast<int>(kSpacing));
  cardsHost_->hide();
  addWidget(cardsHost_);

  // A stretch the wall clock wrote twice, under the charts that mix its two passes.
  clockSetBack_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary);
  clockSetBack_->setObjectName(QStringLiteral("history.clockSetBack"));
  clockSetBack_->setWordWrap(true);
  clockSetBack_->hide();
  addWidget(clockSetBack_);

  status_ = new QWidget;
  status_->setObjectName(QStringLiteral("history.loading"));
  status_->setMinimumHeight(Typeface::pixels(200));
  auto* statusLayout = new QVBoxLayout(status_);
  progress_ = new QProgressBar(status_);
  // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(Typeface::pixels(320));
  statusLayout->addWidget(progress_, 0, Qt::AlignCenter);
  unavailable_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary, status_);
  unavailable_->setObjectName(QStringLiteral("history.unavailable"));
  unavailable_->setWordWrap(true);
  unavailable_->setAlignment(Qt::AlignCenter);
  statusLayout->addWidget(unavailable_);
  addWidget(status_);

  bookmarksCard_ = new Card(QStringLiteral("Bookmarks in this range"));
  bookmarksCard_->setObjectName(QStringLiteral("history.bookmarks"));
  noBookmark_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary);
  noBookmark_->setObjectName(QStringLiteral("history.noBookmark"));
  noBookmark_->setWordWrap(true);
  bookmarksCard_->addContent(noBookmark_);
  auto* rows = new QWidget;
  bookmarkRows_ = bareColumn(rows, 6);
  bookmarksCard_->addContent(rows);
  addWidget(bookmarksCard_);

  auto* kept = new Card(QStringLiteral("How history is kept"));
  kept->setObjectName(QStringLiteral("history.retention"));
  retention_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary);
  retention_->setWordWrap(true);
  kept->addContent(retention_);
  addWidget(kept);

  // A change of the model's events revision triggers a new load, so the bookmark list and chart
  // markers follow the stored events.
  connect(&model_, &MonitorModel::eventsRevisionChanged, this, &HistoryPage::reload);
  connect(&model_, &MonitorModel::storeStatisticsChanged, this, &HistoryPage::refreshSubtitle);
  connect(&model_, &MonitorModel::storeErrorChanged, this, [this] {
    // A history that opens late is read as soon as it is there.
    if (model_.hasHistory() && !loaded_) reload();
    refreshStatus();
  });
  connect(&settings_, &AppSettings::retentionChanged, this, &HistoryPage::refreshRetention);

  refreshSubtitle();
  refreshRetention();
  reload_->setIcon(
      Icons::icon(QStringLiteral("arrow.clockwise"), ChartColor::of(Palette::textPrimary), this));
  reload();
}

HistoryPage::~HistoryPage() = default;

// The initial picks (cpuTotal, no comparison, hour) are written into the widgets before the
// activated and chosen handlers are connected.
void HistoryPage::buildControls() {
  // Pickers on the left, range and Reload on the right; stacked when the page is narrow.
  auto* controls = new QWidget;
  controls->setObjectName(QStringLiteral("history.controls"));
  auto* rows = new AdaptiveRowLayout(12, Typeface::pixels(1000), false, controls);
  // Each picker with its label, and the range with Reload, continue on the next line where the
  // page is too narrow (a large desktop font), rather than making the page scroll sideways.
  auto* pickers = new QWidget(controls);
  auto* pickerFlow = new FlowLayout(12, 8, pickers);
  auto* metricPair = new QWidget(pickers);
  auto* row = bareRow(metricPair, 12);
  auto* metricLabel = new ToneLabel(tr("Metric"), Typeface::system(12), Palette::textSecondary, metricPair);
  row->addWidget(metricLabel);
  metric_ = new QComboBox(metricPair);
  metric_->setObjectName(QStringLiteral("history.metric"));
  Accessibility::labelWith(metric_, metricLabel);
  metric_->setMaximumWidth(Typeface::pixels(260));
  metric_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  metric_->setMinimumContentsLength(14);
  fillMetrics(metric_, false);
  selectData(metric_, Metric::rawValue(primary_));
  row->addWidget(metric_);
  pickerFlow->addWidget(metricPair);

  auto* comparePair = new QWidget(pickers);
  row = bareRow(comparePair, 12);
  auto* compareLabel =
      new ToneLabel(tr("Compare with"), Typeface::system(12), Palette::textSecondary, comparePair);
  row->addWidget(compareLabel);
  compare_ = new QComboBox(comparePair);
  compare_->setObjectName(QStringLiteral("history.compare"));
  Accessibility::labelWith(compare_, compareLabel);
  compare_->setMaximumWidth(Typeface::pixels(280));
  compare_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  compare_->setMinimumContentsLength(14);
  fillMetrics(compare_, true);
  selectData(compare_, kNothing);
  row->addWidget(compare_);
  pickerFlow->addWidget(comparePair);
  rows->addWidget(pickers);

  // At the right end while they fit on one line.
  auto* choices = new QWidget(controls);
  row = bareRow(choices, 12);
  row->addStretch(1);
  auto* choiceHolder = new QWidget(choices);
  auto* choiceFlow = new FlowLayout(12, 8, choiceHolder);
  row->addWidget(choiceHolder);

  ranges_ = new SegmentedControl(choiceHolder);
  ranges_->setObjectName(QStringLiteral("history.range"));
  Accessibility::setName(ranges_, tr("Range"));
  // Each segment's id is the range enum's integer value, which the chosen handler casts back to
  // HistoryRange.
  for (HistoryRange range : HistoryRanges::allCases()) {
    ranges_->addSegment(static_cast<int>(range), HistoryRanges::title(range),
                        QStringLiteral("history.range.") + HistoryRanges::rawValue(range));
  }
  ranges_->setCurrent(static_cast<int>(range_));
  choiceFlow->addWidget(ranges_);

  reload_ = new QPushButton(tr("Reload"), choiceHolder);
  reload_->setObjectName(QStringLiteral("history.reload"));
  reload_->setToolTip(tr("Reload from the store"));
  choiceFlow->addWidget(reload_);
  rows->addWidget(choices);
  addWidget(controls);

  // Only the user's picks change the choices; filling the pickers writes nothing back.
  connect(metric_, &QComboBox::activated, this, [this](int index) {
    // fromRawValue yields an optional; a value it does not map leaves the primary metric
    // unchanged.
    const auto metric = Metric::fromRawValue(metric_->itemData(index, Qt::UserRole).toInt());
    if (metric) choosePrimary(*metric);
  });
  connect(compare_, &QComboBox::activated, this, [this](int index) {
    chooseSecondary(Metric::fromRawValue(compare_->itemData(index, Qt::UserRole).toInt()));
  });
  connect(ranges_, &SegmentedControl::chosen, this,
          [this](int id) { chooseRange(static_cast<HistoryRange>(id)); });
  connect(reload_, &QPushButton::clicked, this, &HistoryPage::reload);
}

// The picker is set first, with its signals blocked, so a programmatic call also moves the picker.
// It is set even when the metric is unchanged, while the early return skips a needless store
// query.
void HistoryPage::choosePrimary(MetricID metric) {
  {
    const QSignalBlocker blocker(metric_);
    selectData(metric_, Metric::rawValue(metric));
  }
  if (metric == primary_) return;
  primary_ = metric;
  reload();
}

// Optionals compare equal when both are empty, so choosing "Nothing" twice does not reload.
void HistoryPage::chooseSecondary(std::optional<MetricID> metric) {
  {
    const QSignalBlocker blocker(compare_);
    selectData(compare_, metric ? Metric::rawValue(*metric) : kNothing);
  }
  if (metric == secondary_) return;
  secondary_ = metric;
  reload();
}

void HistoryPage::chooseRange(HistoryRange range) {
  ranges_->setCurrent(static_cast<int>(range));
  if (range == range_) return;
  range_ = range;
  reload();
}

// Built from the current choices, not from loaded_, together with the model's events revision.
QString HistoryPage::loadIdentity() const {
  return HistoryPresenter::loadIdentity(range_, primary_, secondary_, model_.eventsRevision());
}

// refreshStatus runs first so the status reflects a missing history even when no query is sent.
// The range, metrics and time are copied into the worker lambda, so the store work never reads
// page members. The end time is taken in UTC at the moment of the request.
void HistoryPage::reload() {
  refreshStatus();
  if (!model_.hasHistory()) return;
  // Each request gets the next number; a result whose number is no longer requests_ is ignored
  // when it comes back.
  const std::uint64_t number = ++requests_;
  const HistoryRange range = range_;
  const std::vector<MetricID> metrics = HistoryPresenter::metricsToLoad(primary_, secondary_);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  model_.query(
      this,
      [range, metrics, now](TimeSeriesStore& store) { return HistoryLoad::read(store, range, metrics, now); },
      [this, number](HistoryLoad load) {
        // A load superseded by a newer request is dropped: the page shows the newest choices.
        if (number != requests_) return;
        // An unloaded result leaves the previous load on screen and only updates the status texts.
        if (!load.loaded) {
          refreshStatus();
          return;
        }
        apply(std::move(load));
      });
}

// loaded_ is replaced before the syncs because syncCards and syncBookmarks read it. loadApplied is
// emitted last, after every widget shows the new load.
void HistoryPage::apply(HistoryLoad load) {
  loaded_ = std::move(load);
  syncCards();
  syncBookmarks();
  QStringList steps;
  for (const StoredEvent& step : loaded_->clockSetBacks) {
    // A set-back whose text comes back empty adds no line.
    if (const QString line = HistoryText::clockSetBack(step, model_.format()); !line.isEmpty()) steps << line;
  }
  const QString text = steps.join(u'\n');
  if (clockSetBack_->text() != text) clockSetBack_->setText(text);
  // The note is hidden when no series is shown, because it describes charts.
  clockSetBack_->setVisible(!text.isEmpty() && !loaded_->series.empty());
  refreshStatus();
  emit loadApplied();
}

// Cards of metrics still loaded are reused, and the others are removed from the layout and
// destroyed through deleteLater, which defers deletion to the event loop. Producibility is read
// from the model's capabilities only when a card is created.
void HistoryPage::syncCards() {
  const std::vector<Series>& series = loaded_->series;
  // Cards are kept per metric; a card whose metric is no longer loaded goes.
  std::vector<HistoryChartCard*> kept;
  for (HistoryChartCard* card : cards_) {
    const bool wanted = std::any_of(series.begin(), series.end(),
                                    [&](const Series& s) { return s.metric == card->metric(); });
    if (wanted) {
      kept.push_back(card);
    } else {
      cardsLayout_->removeWidget(card);
      card->hide();
      card->deleteLater();
    }
  }
  std::vector<HistoryChartCard*> ordered;
  const std::vector<double> bookmarks = loaded_->bookmarkTimes();
  for (const Series& one : series) {
    auto found = std::find_if(kept.begin(), kept.end(),
                              [&](HistoryChartCard* card) { return card->metric() == one.metric; });
    HistoryChartCard* card = nullptr;
    if (found != kept.end()) {
      card = *found;
    } else {
      card = new HistoryChartCard(one.metric, model_.format(), producible(one.metric, model_.capabilities()),
                                  cardsHost_);
      const MetricID metric = one.metric;
      connect(card, &HistoryChartCard::hoverMoved, this, &HistoryPage::setHover);
      // The metric is captured by value, so each card's export requests always name that card's
      // metric.
      connect(card, &HistoryChartCard::exportCSVRequested, this, [this, metric] { exportCSV(metric); });
      connect(card, &HistoryChartCard::exportPNGRequested, this, [this, metric] { exportPNG(metric); });
    }
    card->setSeries(one, loaded_->from, loaded_->to, bookmarks);
    card->setRangeTitle(HistoryRanges::title(loaded_->range));
    card->setHover(hover_);
    ordered.push_back(card);
  }
  // Puts each card at its series index. Example: series [memory, cpu] with the layout holding
  // [cpu, memory]: at i=0 memory sits at index 1 and is moved to 0, after which cpu is already at
  // index 1 and stays. A new card is not yet in the layout (indexOf gives -1), so it is inserted
  // here.
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (cardsLayout_->indexOf(ordered[i]) != static_cast<int>(i)) {
      cardsLayout_->removeWidget(ordered[i]);
      cardsLayout_->insertWidget(static_cast<int>(i), ordered[i]);
    }
    ordered[i]->show();
  }
  cards_ = std::move(ordered);
  // Compared charts keep one plot left edge, so the shared pointer line marks one instant on both.
  double labels = 0;
  for (HistoryChartCard* card : cards_) labels = std::max(labels, card->chart()->labelWidth());
  for (HistoryChartCard* card : cards_) card->chart()->setMinimumLabelWidth(labels);
  cardsHost_->setVisible(!cards_.empty());
}

// Rows found for a bookmark id move from bookmarkWidgets_ into the new map, so whatever is left in
// bookmarkWidgets_ afterwards belongs to bookmarks that left the range. New rows are made without
// a parent and are only placed by the ordering loop below, where indexOf returns -1 for them.
void HistoryPage::syncBookmarks() {
  const std::vector<StoredEvent>& bookmarks = loaded_->bookmarks;
  std::map<std::int64_t, QWidget*> rows;
  for (const StoredEvent& bookmark : bookmarks) {
    auto found = bookmarkWidgets_.find(bookmark.id);
    if (found != bookmarkWidgets_.end()) {
      rows.emplace(bookmark.id, found->second);
      bookmarkWidgets_.erase(found);
      continue;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("history.bookmark.") + QString::number(bookmark.id));
    auto* layout = bareRow(row);
    layout->addWidget(
        new SymbolView(QStringLiteral("bookmark.fill"), ChartColor::of(Palette::accent), 14, row));
    auto* date =
        new ToneLabel(model_.format().date(bookmark.date), Typeface::value(), Palette::textPrimary, row);
    layout->addWidget(date);
    auto* note = new ToneLabel(HistoryPresenter::bookmarkNote(bookmark), Typeface::system(12),
                               Palette::textSecondary, row);
    note->setObjectName(QStringLiteral("note"));
    layout->addWidget(note, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("history.bookmark.delete"));
    remove->setAutoRaise(true);
    Accessibility::setName(remove, tr("Delete bookmark"));
    remove->setToolTip(tr("Delete bookmark"));
    remove->setIcon(Icons::icon(QStringLiteral("trash"), ChartColor::of(Palette::textSecondary), this));
    const std::int64_t id = bookmark.id;
    // The id is captured by value; deleting only asks the model, and the row stays until a later
    // load leaves the bookmark out.
    connect(remove, &QToolButton::clicked, this, [this, id] { model_.deleteEvent(id); });
    layout->addWidget(remove);
    rows.emplace(bookmark.id, row);
  }
  // Rows of bookmarks no longer in the range go; the rest are put in list order.
  for (auto& [id, row] : bookmarkWidgets_) {
    bookmarkRows_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  bookmarkWidgets_ = std::move(rows);
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    // at() finds every id here, because the creation loop above put one row per listed bookmark
    // into the map.
    QWidget* row = bookmarkWidgets_.at(bookmarks[i].id);
    if (bookmarkRows_->indexOf(row) != static_cast<int>(i)) {
      bookmarkRows_->removeWidget(row);
      bookmarkRows_->insertWidget(static_cast<int>(i), row);
    }
  }
  noBookmark_->setVisible(bookmarks.empty());
}

// Cards report the pointer through hoverMoved into this method, which hands the same instant to
// every card. The equality check stops an unchanged position from repainting all cards.
void HistoryPage::setHover(std::optional<double> hover) {
  if (hover == hover_) return;
  hover_ = hover;
  for (HistoryChartCard* card : cards_) card->setHover(hover_);
}

// The status area shows whenever no series is on screen. The progress bar is hidden only when the
// history is missing and the model reports an error. Example: not open with no error shows the bar
// with "Opening the history…"; not open with an error hides the bar and shows the error; open
// shows the bar and no text.
void HistoryPage::refreshStatus() {
  const bool hasSeries = loaded_ && !loaded_->series.empty();
  const bool missing = !model_.hasHistory();
  // Until the first attempt at the history has ended there is no error, only a history opening.
  const std::optional<QString> notOpen = HistoryPresenter::notOpenText(!missing, model_.storeError());
  status_->setVisible(!hasSeries);
  progress_->setVisible(!missing || !model_.storeError());
  unavailable_->setVisible(notOpen.has_value());
  if (notOpen) unavailable_->setText(*notOpen);
  noBookmark_->setText(HistoryPresenter::noBookmark(!missing));
  const auto failure = HistoryPresenter::writeFailure(!missing, model_.storeError());
  writeFailure_->setVisible(failure.has_value());
  writeFailure_->setText(failure.value_or(QString()));
}

void HistoryPage::refreshSubtitle() {
  header_->setSubtitle(HistoryPresenter::subtitle(model_.storeStatistics(), model_.format()));
}

void HistoryPage::refreshRetention() {
  retention_->setText(HistoryPresenter::retentionText(settings_.retention(), model_.format()));
}

// Looks only in the last applied load, so it returns nullptr before the first load and for a
// metric the load did not include.
const Series* HistoryPage::loadedSeries(MetricID metric) const {
  if (!loaded_) return nullptr;
  for (const Series& series : loaded_->series) {
    if (series.metric == metric) return &series;
  }
  return nullptr;
}

// A null argument is ignored and the current dialogs stay.
void HistoryPage::setFileDialogs(std::unique_ptr<HistoryFileDialogs> dialogs) {
  if (dialogs) dialogs_ = std::move(dialogs);
}

void HistoryPage::setFileManager(std::unique_ptr<FileManager> fileManager) {
  if (fileManager) fileManager_ = std::move(fileManager);
}

// The file name uses the range of the loaded data, which can differ from range_ if a newer choice
// has not loaded yet. After the dialog, the page is checked for having survived before it is used.
// A failed write clears the previous saved notice before the failure is shown.
void HistoryPage::exportCSV(MetricID metric) {
  const Series* series = loadedSeries(metric);
  if (!series) return;
  // The text is made before the dialog: a load that lands while it is open changes nothing here.
  const QByteArray bytes = HistoryExport::csv(*series);
  const QString name = HistoryExport::fileName(metric, loaded_->range, QStringLiteral("csv"));
  const QPointer<HistoryPage> alive(this);
  const auto path = dialogs_->saveFileName(this, name, tr("CSV files (*.csv)"), QStringLiteral("csv"));
  if (!alive || !path) return;
  if (const auto error = HistoryExport::write(*path, bytes)) {
    saved_->clear();
    dialogs_->showFailure(this, *error);
    return;
  }
  saved_->showSaved(*path);
}

// content.series points into loaded_, so rendering happens before the dialog, while that load is
// still the one on show. Dark is taken only from the appearance setting being dark; the bookmark
// instants are copied into the content.
void HistoryPage::exportPNG(MetricID metric) {
  const Series* series = loadedSeries(metric);
  if (!series) return;
  const std::vector<double> bookmarks = loaded_->bookmarkTimes();
  HistoryExport::ImageContent content;
  content.series = series;
  content.from = loaded_->from;
  content.to = loaded_->to;
  content.bookmarks = bookmarks;
  content.dark = settings_.appearance() == AppearanceChoice::dark;
  content.colorBlindSafe = Environment::colorBlindSafe(this);
  content.format = &model_.format();
  const QByteArray bytes = HistoryExport::png(HistoryExport::render(content));
  // A failed rendering ends the export before any dialog.
  if (bytes.isEmpty()) return;
  const QString name = HistoryExport::fileName(metric, loaded_->range, QStringLiteral("png"));
  const QPointer<HistoryPage> alive(this);
  const auto path = dialogs_->saveFileName(this, name, tr("PNG images (*.png)"), QStringLiteral("png"));
  if (!alive || !path) return;
  if (const auto error = HistoryExport::write(*path, bytes)) {
    saved_->clear();
    dialogs_->showFailure(this, *error);
    return;
  }
  saved_->showSaved(*path);
}

}  // namespace kivo
