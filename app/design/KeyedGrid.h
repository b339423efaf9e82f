#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

namespace kivo {

// A hardware table: a title row in the label face, then one row of cells per identity (an
// interface, a device, a capability). Rows are kept by identity across updates: new ones are
// made by the caller's factory, rows that went away are deleted later, the rest keep their
// widgets (and so their selection) and only move when the order changes.
// The table fits the width it is given, never asking for a sideways scroll: columns that
// wrap share what the others leave, and when that is not enough, columns go in the order the
// caller gave (least important first) and come back once there is room.
// A column of whole texts never narrows while the rows stay the same, and the page around is
// laid out again only when the table's size hints change: a figure that reads narrower, or
// just different, on the next tick relayouts the table alone.
class KeyedGrid : public QWidget {
  Q_OBJECT

 public:
  // Makes the cells of a new row, one per column, parented to the given widget.
  using RowFactory = std::function<std::vector<QWidget*>(QWidget* parent)>;

  KeyedGrid(const QStringList& titleKeys, int verticalSpacing, QWidget* parent = nullptr);

  // Shows exactly these rows, in this order.
  void setRows(const QStringList& ids, const RowFactory& make);
  // The cells of a shown row; empty for an unknown id.
  const std::vector<QWidget*>& cells(const QString& id) const;
  const QStringList& ids() const { return order_; }

  // Columns to leave out, least important first, while the table is wider than its room.
  void setDropOrder(std::vector<int> columns);
  // Columns whose word-wrapping labels share the room the others leave, each between least
  // and most pixels wide.
  void setWrapColumns(std::vector<int> columns, int least, int most);
  // Columns of outside names (cells holding ElidedLabels) that are cut rather than widen the
  // table: each counts as at most `least` pixels when deciding which columns fit, and takes
  // what the others leave, up to its whole text.
  void setElideColumns(std::vector<int> columns, int least);
  // Fits the columns to the current width again; call after changing texts of wrapping cells.
  void refit();
  bool isColumnShown(int column) const;
  // The titles of the columns left out for width, in column order; the shown titles' tooltip
  // names them, so a narrow table does not hide that they exist.
  QStringList hiddenTitles() const;
  // What a table that left columns out for lack of room says of them; empty when none are out.
  static QString leftOutHint(const QStringList& titles);
  // The width the shown columns take, wrapping columns at their narrowest.
  int neededWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

  static constexpr int kHorizontalSpacing = 16;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  int naturalWidth(int column) const;
  int wholeWidth(int column) const;
  bool elides(int column) const;
  int neededWidth(const std::vector<bool>& shown) const;
  void fitWrapped(QWidget* cell, int width) const;
  void showHiddenHint();
  void holdWidths();
  void applyWidths();
  void releaseWidths();

  // The grid lives on a body of its own: Qt tells the parent after every relayout of a layout's
  // widget, and this table passes that on only when its hints changed.
  QWidget* body_;
  QGridLayout* grid_;
  QSize hint_;
  QSize minimum_;
  int columns_;
  QStringList order_;
  QHash<QString, std::vector<QWidget*>> rows_;
  std::vector<QWidget*> titles_;
  std::vector<bool> shown_;
  std::vector<int> dropOrder_;
  std::vector<int> wrapColumns_;
  int wrapLeast_ = 0;
  int wrapMost_ = 0;
  std::vector<int> elideColumns_;
  int elideLeast_ = 0;
  bool fitting_ = false;
  // Per column of whole texts, the widest it has been since the rows last changed.
  std::vector<int> held_;
};

}  // namespace kivo
