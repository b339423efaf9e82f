#include "features/reports/ReportTableView.h"

#include "design/Accessibility.h"
#include "design/ReadableList.h"

#include "design/ElidedLabel.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kivo {

ReportCellLabel::ReportCellLabel(const QString& text, const QFont& font, DynamicColor tone, QWidget* parent)
    : ToneLabel(QString(), font, tone, parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setCursor(Qt::IBeamCursor);
  // A selectable label lays its text out as a document, which takes its direction from the
  // first letter even inside an isolate: a cell that begins with a quoted right-to-left name
  // would read right to left, PID and figures reordered. The report's sentences run left to
  // right; a name keeps its own direction inside its isolate.
  if (auto* document = findChild<QTextDocument*>()) {
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document->setDefaultTextOption(option);
  }
  setFullText(text);
}

void ReportCellLabel::setFullText(const QString& text) {
  if (text == full_ && !text.isEmpty()) return;
  full_ = text;
  Accessibility::setName(this, full_);
  // Until the layout has given it a width, the whole text; the first resize fits it.
  refit(isVisible() ? width() : 0);
  updateGeometry();
}

// Two lines at most, also when the layout measures a narrow column. The lines are measured as
// laid out: a line that holds a name in another script is taller than the font's own line.
int ReportCellLabel::heightForWidth(int width) const {
  return ReportTableView::linesHeight(ReportTableView::fitCell(full_, font(), width).text, font(), width);
}

QSize ReportCellLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const int width = std::min(metrics.horizontalAdvance(full_) + 1, ReportTableView::kMaxCellWidth);
  return {width, heightForWidth(width)};
}

QSize ReportCellLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  int word = 0;
  for (const QString& part : full_.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    word = std::max(word, metrics.horizontalAdvance(part) + 1);
  const int width = std::min(word, ReportTableView::kLeastCellWidth);
  return {width, heightForWidth(width)};
}

void ReportCellLabel::resizeEvent(QResizeEvent* event) {
  ToneLabel::resizeEvent(event);
  refit(width());
}

void ReportCellLabel::changeEvent(QEvent* event) {
  ToneLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit(width());
}

void ReportCellLabel::refit(int width) {
  const auto fitted = ReportTableView::fitCell(full_, font(), width);
  if (text() != fitted.text) setText(fitted.text);
  setPlainToolTip(this, fitted.cut ? full_ : QString());
}

ReportTableView::FittedCell ReportTableView::fitCell(const QString& text, const QFont& font, int width) {
  if (width <= 0 || text.isEmpty()) return {text, false};
  // Most cells fit on their one line: no layout to make.
  if (QFontMetrics(font).horizontalAdvance(text) < width) return {text, false};
  const auto layOut = [&](QTextLayout& layout, QTextOption::WrapMode mode) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(mode);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
      line.setLineWidth(width);
    layout.endLayout();
  };
  // Broken only between words, as the label breaks it: shown as it is when it fits.
  QTextLayout words(text, font);
  layOut(words, QTextOption::WordWrap);
  bool fits = words.lineCount() <= kMaxLines;
  for (int i = 0; fits && i < words.lineCount(); ++i) fits = words.lineAt(i).naturalTextWidth() <= width;
  if (fits) return {text, false};

  // Else the first lines as they break (a word wider than the column broken where it must), and
  // the rest on the last line, cut with an ellipsis. A line break of our own keeps the label
  // from breaking the lines anew. One pixel is kept spare, as the label measures on its own.
  QTextLayout anywhere(text, font);
  layOut(anywhere, QTextOption::WrapAtWordBoundaryOrAnywhere);
  QString shown;
  for (int i = 0; i + 1 < kMaxLines && i < anywhere.lineCount(); ++i) {
    const QTextLine line = anywhere.lineAt(i);
    shown += QStringView(text).sliced(line.textStart(), line.textLength()).trimmed();
    shown += QLatin1Char('\n');
  }
  const int lastStart = anywhere.lineCount() >= kMaxLines ? anywhere.lineAt(kMaxLines - 1).textStart()
                                                          : static_cast<int>(text.size());
  const QString rest = text.sliced(lastStart);
  const QString cut = QFontMetrics(font).elidedText(rest, Qt::ElideRight, std::max(width - 1, 0));
  shown += cut;
  return {shown, cut != rest};
}

int ReportTableView::linesHeight(const QString& text, const QFont& font, int width) {
  // A line break of the text breaks the line here too, as in the label.
  QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  for (int n = 0; n < kMaxLines; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(width, 1));
    height += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(height));
}

ReportTableView::ReportTableView(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(kColumnSpacing);
  grid_->setVerticalSpacing(kRowSpacing);
  list_ = new ReadableList(this, QString());
}

void ReportTableView::setListName(const QString& name) {
  listName_ = name;
  setAccessibleName(table_.title.isEmpty() ? listName_ : table_.title);
}

QWidget* ReportTableView::rowItem(int row) const {
  if (row < 0 || row >= static_cast<int>(rowItems_.size())) return nullptr;
  return rowItems_[static_cast<std::size_t>(row)];
}

QString ReportTableView::spokenRow(const QStringList& headers, const QStringList& cells) {
  QStringList spoken;
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const QString header = i < headers.size() ? headers[i] : QString();
    spoken << (header.isEmpty() ? cells[i] : header + QLatin1Char(' ') + cells[i]);
  }
  return spoken.join(QStringLiteral(", "));
}

QSize ReportTableView::minimumSizeHint() const {
  return {QWidget::minimumSizeHint().width(), 0};
}

ToneLabel* ReportTableView::cell(int row, int column) const {
  if (row < 0 || row >= shownRows() || column < 0 || column >= static_cast<int>(cells_[row].size()))
    return nullptr;
  return cells_[row][column];
}

ToneLabel* ReportTableView::makeHeader(const QString& text, int column) {
  auto* label = new ToneLabel(text, Typeface::label(), Palette::textSecondary, this);
  label->setObjectName(QStringLiteral("header.%1").arg(column));
  return label;
}

ToneLabel* ReportTableView::makeCell(const QString& text, int row, int column) {
  auto* label = new ReportCellLabel(text, Typeface::value(), Palette::textPrimary, this);
  label->setObjectName(QStringLiteral("cell.%1.%2").arg(row).arg(column));
  return label;
}

void ReportTableView::resizeRow(std::vector<ToneLabel*>& labels, const QStringList& texts, int gridRow,
                                bool header) {
  const auto wanted = static_cast<std::size_t>(texts.size());
  while (labels.size() > wanted) {
    ToneLabel* gone = labels.back();
    labels.pop_back();
    grid_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  for (std::size_t column = 0; column < wanted; ++column) {
    const QString& text = texts[static_cast<qsizetype>(column)];
    if (column < labels.size()) {
      if (header) {
        if (labels[column]->text() != text) labels[column]->setText(text);
      } else {
        static_cast<ReportCellLabel*>(labels[column])->setFullText(text);
      }
      continue;
    }
    const int c = static_cast<int>(column);
    ToneLabel* label = header ? makeHeader(text, c) : makeCell(text, gridRow - 1, c);
    grid_->addWidget(label, gridRow, c, Qt::AlignLeft | Qt::AlignTop);
    labels.push_back(label);
  }
}

void ReportTableView::setTable(const ReportTable& table) {
  table_ = table;
  resizeRow(headers_, table.headers, 0, true);
  const auto shown = static_cast<std::size_t>(std::min<qsizetype>(table.rows.size(), kMaxRows));
  while (cells_.size() > shown) {
    resizeRow(cells_.back(), {}, static_cast<int>(cells_.size()), false);
    cells_.pop_back();
  }
  cells_.resize(shown);
  int columns = static_cast<int>(headers_.size());
  for (std::size_t row = 0; row < shown; ++row) {
    resizeRow(cells_[row], table.rows[static_cast<qsizetype>(row)], static_cast<int>(row) + 1, false);
    columns = std::max(columns, static_cast<int>(cells_[row].size()));
  }
  while (rowItems_.size() > shown) {
    grid_->removeWidget(rowItems_.back());
    rowItems_.back()->hide();
    rowItems_.back()->deleteLater();
    rowItems_.pop_back();
  }
  for (std::size_t row = 0; row < shown; ++row) {
    if (row == rowItems_.size()) {
      auto* item = new QWidget(this);
      item->setObjectName(QStringLiteral("row.%1").arg(row));
      item->setAttribute(Qt::WA_TransparentForMouseEvents);
      list_->add(item);
      rowItems_.push_back(item);
    }
    QWidget* item = rowItems_[row];
    grid_->removeWidget(item);
    grid_->addWidget(item, static_cast<int>(row) + 1, 0, 1, std::max(columns, 1));
    item->lower();
    item->show();
    const QString spoken = spokenRow(table.headers, table.rows[static_cast<qsizetype>(row)]);
    Accessibility::setName(item, spoken);
  }
  setListName(listName_);
  // An empty column after the last takes the spare width, so the grid keeps to the leading edge.
  if (stretchColumn_ != columns) {
    if (stretchColumn_ >= 0) grid_->setColumnStretch(stretchColumn_, 0);
    grid_->setColumnStretch(columns, 1);
    stretchColumn_ = columns;
  }
}

}  // namespace kivo
