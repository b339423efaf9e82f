#pragma once

#include "design/ToneLabel.h"
#include "reporting/ReportTable.h"

#include <QFont>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace kivo {

class ReadableList;

// Report text that asks for one line (up to ReportTableView::kMaxCellWidth) but, when room is
// short, wraps; never more than kMaxLines high. What does not fit is cut with an ellipsis, the
// whole text in its tooltip and accessible description, so a long name never widens the page.
class ReportCellLabel final : public ToneLabel {
 public:
  ReportCellLabel(const QString& text, const QFont& font, DynamicColor tone, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }

  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit(int width);

  QString full_;
};

// One report table as a leading-aligned grid: the headers, then at most the first 40 rows, each
// cell selectable and at most two lines high. The table's title is never shown. Cells are kept
// and given new texts when the table changes, so a rebuild of the report does not recreate them.
class ReportTableView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 40;
  static constexpr int kColumnSpacing = 16;
  static constexpr int kRowSpacing = 5;
  static constexpr int kMaxLines = 2;
  // A cell wider than this wraps onto a second line; narrower ones wrap only when room is short.
  static constexpr int kMaxCellWidth = 320;
  // A word wider than this (a long name) is broken or cut when room is short, so a table never
  // asks for more than this for one cell.
  static constexpr int kLeastCellWidth = 120;

  // What a cell shows at `width`: its text when it fits in kMaxLines lines broken between
  // words; else its first lines and then the rest cut with an ellipsis (`cut`).
  struct FittedCell {
    QString text;
    bool cut = false;
    bool operator==(const FittedCell&) const = default;
  };
  static FittedCell fitCell(const QString& text, const QFont& font, int width);
  // The height of the first kMaxLines lines of `text` at this width, as laid out.
  static int linesHeight(const QString& text, const QFont& font, int width);

  explicit ReportTableView(QWidget* parent = nullptr);

  void setTable(const ReportTable& table);
  const ReportTable& table() const { return table_; }
  // Rows on the page (never more than kMaxRows).
  int shownRows() const { return static_cast<int>(cells_.size()); }
  // The label of a data cell, showing the cell as it fits; null when not shown.
  ToneLabel* cell(int row, int column) const;
  // What a screen reader hears for a shown row: each cell after its column's header, whole.
  QWidget* rowItem(int row) const;
  static QString spokenRow(const QStringList& headers, const QStringList& cells);
  // The name the table is read with where it has no title of its own.
  void setListName(const QString& name);

  // The narrowest width the cells allow; no minimum height, since the height follows the width
  // (measured with every cell at its narrowest, it would hold the card open far below the grid).
  QSize minimumSizeHint() const override;

 private:
  ToneLabel* makeHeader(const QString& text, int column);
  ToneLabel* makeCell(const QString& text, int row, int column);
  void resizeRow(std::vector<ToneLabel*>& labels, const QStringList& texts, int gridRow, bool header);

  ReportTable table_;
  QGridLayout* grid_ = nullptr;
  std::vector<ToneLabel*> headers_;
  std::vector<std::vector<ToneLabel*>> cells_;
  // One item per shown row under its cells: Tab reaches the table once, the arrows go row by row.
  std::vector<QWidget*> rowItems_;
  ReadableList* list_ = nullptr;
  QString listName_;
  int stretchColumn_ = -1;
};

}  // namespace kivo
