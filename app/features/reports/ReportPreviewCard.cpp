#include "features/reports/ReportPreviewCard.h"

#include "design/BareLayout.h"
#include "design/Icons.h"
#include "design/SeverityLook.h"
#include "design/SidewaysScroll.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/reports/ReportTableView.h"
#include "features/reports/ReportsPresenter.h"
#include "texts/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kSectionPadding = 6;
constexpr int kIconSize = 14;

// A section title inside the preview ("Findings", a table's title), 6 px below what precedes it.
QWidget* sectionTitle(ToneLabel* label, QWidget* parent) {
  auto* frame = new QWidget(parent);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, kSectionPadding, 0, 0);
  column->setSpacing(0);
  column->addWidget(label);
  return frame;
}

// The column of a section of the preview, its title first.
QVBoxLayout* titledColumn(QWidget* frame, ToneLabel* title) {
  auto* column = bareColumn(frame);
  column->addWidget(sectionTitle(title, frame));
  return column;
}

// The report's title with its period on the same line at the right edge, or, when the card is
// too narrow for both, the period under the title; each breaks between words where even its own
// line is too narrow (a large font): a long period never widens the page.
class HeadingRow final : public QWidget {
 public:
  HeadingRow(QLabel* title, QLabel* period, QWidget* parent)
      : QWidget(parent), title_(title), period_(period) {
    title_->setParent(this);
    period_->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const int title = lineWidth(title_);
    const int period = lineWidth(period_);
    return {title + kGap + period, heightForWidth(title + kGap + period)};
  }
  QSize minimumSizeHint() const override {
    return {std::min(Typeface::pixels(kLeastWidth), sizeHint().width()), 0};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (fitsOnOneLine(width))
      return std::max(heightAt(title_, lineWidth(title_)),
                      periodTop() + heightAt(period_, lineWidth(period_)));
    return heightAt(title_, width) + kLineGap + heightAt(period_, width);
  }

 protected:
  bool event(QEvent* event) override {
    // New texts change what fits.
    if (event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    place();
  }

 private:
  static constexpr int kGap = 12;
  static constexpr int kLineGap = 2;
  static constexpr int kLeastWidth = 160;

  // The width of the label's text unbroken: its widest line.
  static int lineWidth(const QLabel* label) {
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    const QMargins margins = label->contentsMargins();
    return widest + margins.left() + margins.right() + 2 * label->margin() + 1;
  }
  // The label's height with its text broken between words at this width (one line when it fits).
  static int heightAt(const QLabel* label, int width) {
    const QMargins margins = label->contentsMargins();
    const int room = std::max(width - margins.left() - margins.right() - 2 * label->margin(), 1);
    const QRect text = label->fontMetrics().boundingRect(
        QRect(0, 0, room, 1 << 20), Qt::TextWordWrap | Qt::TextWrapAnywhere, label->text());
    return text.height() + margins.top() + margins.bottom() + 2 * label->margin();
  }
  // Breaks the label's text only where its line is wider than the room it has.
  static void wrapWhereNeeded(QLabel* label, int width) {
    const bool wrap = lineWidth(label) > width;
    if (label->wordWrap() != wrap) label->setWordWrap(wrap);
  }

  // On one line the period's first line stands on the title's baseline; a second line (where
  // recording began) goes below it, and the row is as tall as both.
  int periodTop() const {
    return std::max(title_->fontMetrics().ascent() - period_->fontMetrics().ascent(), 0);
  }

  bool fitsOnOneLine(int width) const { return lineWidth(title_) + kGap + lineWidth(period_) <= width; }

  void place() {
    if (fitsOnOneLine(width())) {
      // One line, on the title's baseline.
      const int title = lineWidth(title_);
      const int period = lineWidth(period_);
      wrapWhereNeeded(title_, title);
      wrapWhereNeeded(period_, period);
      title_->setGeometry(0, 0, title, heightAt(title_, title));
      period_->setGeometry(width() - period, periodTop(), period, heightAt(period_, period));
    } else {
      const int title = std::min(lineWidth(title_), width());
      const int period = std::min(lineWidth(period_), width());
      wrapWhereNeeded(title_, width());
      wrapWhereNeeded(period_, width());
      const int titleHeight = heightAt(title_, title);
      title_->setGeometry(0, 0, title, titleHeight);
      period_->setGeometry(0, titleHeight + kLineGap, period, heightAt(period_, period));
    }
    // The layouts above give this row its size hint's height, not its height for this width: the
    // period under the title (and the line saying where recording began) would be cut.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
  }

  QLabel* title_;
  QLabel* period_;
};

// One finding: its severity's symbol and its title, both in the severity's colour.
class FindingLine : public QWidget {
 public:
  FindingLine(const ReportPreview::FindingLine& line, QWidget* parent) : QWidget(parent) {
    auto* row = bareRow(this, 6);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSize, kIconSize);
    // A finding names a process: cut like a table cell, never widening the card.
    text_ = new ReportCellLabel(QString(), Typeface::system(12), Palette::accent, this);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    setLine(line);
  }

  void setLine(const ReportPreview::FindingLine& line) {
    line_ = line;
    text_->setFullText(line.text);
    text_->setTone(SeverityLook::color(line.severity));
    paintIcon();
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) paintIcon();
    QWidget::changeEvent(event);
  }

 private:
  void paintIcon() {
    icon_->setPixmap(Icons::pixmap(SeverityLook::symbol(line_.severity), kIconSize,
                                   SeverityLook::color(line_.severity).resolve(this), devicePixelRatioF()));
  }

  ReportPreview::FindingLine line_;
  QLabel* icon_ = nullptr;
  ReportCellLabel* text_ = nullptr;
};

}  // namespace

ReportPreviewCard::ReportPreviewCard(QWidget* parent) : Card(QStringLiteral("Preview"), {}, {}, parent) {
  setObjectName(QStringLiteral("reports.preview"));

  title_ = new ToneLabel(QString(), Typeface::system(16, QFont::Bold), Palette::textPrimary, this);
  title_->setObjectName(QStringLiteral("reports.previewTitle"));
  period_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, this);
  period_->setObjectName(QStringLiteral("reports.previewPeriod"));
  addContent(new HeadingRow(title_, period_, this));

  metricTable_ = new ReportTableView(this);
  metricTable_->setObjectName(QStringLiteral("reports.metrics"));
  metricTable_->setListName(kivo::tr("Metrics"));
  // A table wider than the card (many columns at a large font) scrolls sideways on its own.
  addContent(new SidewaysScroll(metricTable_, this));

  auto* tables = new QWidget(this);
  tablesColumn_ = bareColumn(tables);
  addContent(tables);

  findingsFrame_ = new QWidget(this);
  findingsFrame_->setObjectName(QStringLiteral("reports.findings"));
  findingsColumn_ = titledColumn(
      findingsFrame_, new ToneLabel(kivo::tr("Findings"), Typeface::label(), Palette::textSecondary));
  addContent(findingsFrame_);

  auto* limitations = new QWidget(this);
  limitations->setObjectName(QStringLiteral("reports.limitations"));
  limitationsColumn_ = titledColumn(
      limitations, new ToneLabel(kivo::tr("Limitations"), Typeface::label(), Palette::textSecondary));
  addContent(limitations);
}

void ReportPreviewCard::setPreview(const ReportPreview& preview) {
  title_->setText(preview.title);
  period_->setText(preview.period);
  metricTable_->setTable(preview.metrics);

  // Sections are kept by position and given their new texts; only surplus ones go.
  while (tableSections_.size() > preview.tables.size()) {
    tableSections_.back().frame->hide();
    tableSections_.back().frame->deleteLater();
    tableSections_.pop_back();
  }
  for (std::size_t i = 0; i < preview.tables.size(); ++i) {
    const ReportTable& table = preview.tables[i];
    if (i == tableSections_.size()) {
      auto* frame = new QWidget;
      auto* title = new ToneLabel(QString(), Typeface::label(), Palette::textSecondary);
      QVBoxLayout* column = titledColumn(frame, title);
      auto* note = new ToneLabel(QString(), Typeface::caption(), Palette::textTertiary, frame);
      note->setWordWrap(true);
      column->addWidget(note);
      auto* view = new ReportTableView(frame);
      column->addWidget(new SidewaysScroll(view, frame));
      tablesColumn_->addWidget(frame);
      tableSections_.push_back({frame, title, note, view});
    }
    tableSections_[i].frame->setObjectName(QStringLiteral("reports.table.%1").arg(i));
    tableSections_[i].title->setText(table.title);
    tableSections_[i].note->setText(table.note);
    tableSections_[i].note->setVisible(!table.note.isEmpty());
    tableSections_[i].view->setTable(table);
  }

  while (findingLines_.size() > preview.findings.size()) {
    findingLines_.back()->hide();
    findingLines_.back()->deleteLater();
    findingLines_.pop_back();
  }
  for (std::size_t i = 0; i < preview.findings.size(); ++i) {
    if (i == findingLines_.size()) {
      auto* line = new FindingLine(preview.findings[i], findingsFrame_);
      findingsColumn_->addWidget(line);
      findingLines_.push_back(line);
    } else {
      static_cast<FindingLine*>(findingLines_[i])->setLine(preview.findings[i]);
    }
  }
  findingsFrame_->setVisible(!preview.findings.empty());

  while (limitationLines_.size() > static_cast<std::size_t>(preview.limitations.size())) {
    limitationLines_.back()->hide();
    limitationLines_.back()->deleteLater();
    limitationLines_.pop_back();
  }
  for (qsizetype i = 0; i < preview.limitations.size(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (index == limitationLines_.size()) {
      auto* line = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary);
      line->setWordWrap(true);
      limitationsColumn_->addWidget(line);
      limitationLines_.push_back(line);
    }
    limitationLines_[index]->setText(preview.limitations[i]);
  }
}

}  // namespace kivo
