/*
 * Lays widgets out in rows of one to four equal columns, each widget taking a span of columns. All
 * geometry comes from the pure place(), which turns the entries' spans, a width and the metrics
 * into frames; heightForWidth and setGeometry both call it on the current spans, so the grid's
 * height follows its width. Each entry pairs a layout item, which the grid owns and deletes on
 * destruction, with its span. Every call that changes spans, order, metrics or items invalidates
 * the layout so Qt lays it out again.
 */
#include "features/dashboard/FlowGrid.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace kivo {

FlowGrid::Metrics FlowGrid::Metrics::forDensity(double density, double typeScale) {
  // A density or type scale that is not finite or not above 0 counts as 1. For density 0.8 and
  // scale 1 the metrics are a least column width of 250, a row height of 176 × 0.85 = 149.6 and
  // spacing of 12.8.
  if (!std::isfinite(density) || density <= 0) density = 1;
  if (!std::isfinite(typeScale) || typeScale <= 0) typeScale = 1;
  return {250 * typeScale, 176 * std::max(density, 0.85) * typeScale, 16 * density};
}

FlowGrid::Placement FlowGrid::place(std::span<const int> spans, double width, const Metrics& metrics) {
  Placement result;
  const double w0 = std::isfinite(width) && width > 0 ? width : 0;
  // Metrics that are not finite count as 0 and negative ones are raised to 0, so no frame gets a
  // negative or undefined size.
  const double m = std::isfinite(metrics.minColumnWidth) ? std::max(metrics.minColumnWidth, 0.0) : 0;
  const double h = std::isfinite(metrics.rowHeight) ? std::max(metrics.rowHeight, 0.0) : 0;
  const double s = std::isfinite(metrics.spacing) ? std::max(metrics.spacing, 0.0) : 0;
  int columns = 1;
  // As many columns as fit with spacing between them, from 1 to 4. For width 900, column 250 and
  // spacing 16: trunc(916 / 266) = 3 columns, each (900 − 32) / 3 ≈ 289.3 wide. With both metrics
  // 0 the grid keeps one column.
  if (m + s > 0) columns = static_cast<int>(std::clamp(std::trunc((w0 + s) / (m + s)), 1.0, 4.0));
  const double column = std::max((w0 - s * (columns - 1)) / columns, 0.0);
  result.columns = columns;
  result.frames.reserve(spans.size());
  int cursor = 0;
  double y = 0;
  // The last card of a row takes the columns its row leaves, so no row ends in an empty gap.
  const auto fillRow = [&] {
    if (cursor > 0 && cursor < columns)
      result.frames.back().setWidth(result.frames.back().width() + (column + s) * (columns - cursor));
  };
  for (int raw : spans) {
    // A span above the column count is cut to it, so a 4-wide card on a 3-column grid fills one
    // row.
    const int span = std::clamp(raw, 1, columns);
    // With 3 columns and a span-2 card at cursor 2, 2 + 2 > 3, so the row is closed: its last card
    // widens by one column plus spacing, and the new card starts the next row.
    if (cursor + span > columns) {
      fillRow();
      cursor = 0;
      y += h + s;
    }
    // x skips the cursor's columns and their gaps; the width covers span columns plus the span − 1
    // gaps inside it.
    result.frames.emplace_back((column + s) * cursor, y, column * span + s * (span - 1), h);
    cursor += span;
  }
  // The final row is filled the same way as every row that was closed.
  fillRow();
  result.height = spans.empty() ? 0 : y + h;
  return result;
}

FlowGrid::FlowGrid(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once no entry is left, which ends the loop; deleting a QWidgetItem leaves
// its widget alive.
FlowGrid::~FlowGrid() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowGrid::setMetrics(const Metrics& metrics) {
  // Exact comparison: identical metrics skip the invalidation and the relayout it triggers.
  if (metrics.minColumnWidth == metrics_.minColumnWidth && metrics.rowHeight == metrics_.rowHeight &&
      metrics.spacing == metrics_.spacing) {
    return;
  }
  metrics_ = metrics;
  invalidate();
}

void FlowGrid::addWidget(QWidget* widget, int span) {
  addChildWidget(widget);
  // addChildWidget makes the widget a child of the layout's parent widget; the new item is owned
  // by the grid.
  entries_.append({new QWidgetItem(widget), span});
  invalidate();
}

void FlowGrid::setSpan(QWidget* widget, int span) {
  for (Entry& entry : entries_) {
    // An unknown widget changes nothing; an unchanged span does not invalidate.
    if (entry.item->widget() == widget && entry.span != span) {
      entry.span = span;
      invalidate();
    }
  }
}

int FlowGrid::span(QWidget* widget) const {
  for (const Entry& entry : entries_) {
    if (entry.item->widget() == widget) return entry.span;
  }
  // 0 marks a widget not in the grid, since every real span is stored as given.
  return 0;
}

void FlowGrid::setOrder(const QList<QWidget*>& order) {
  QList<Entry> sorted;
  sorted.reserve(entries_.size());
  // Entries are taken out of the copy as they are matched, so a widget named twice or not in the
  // grid is skipped.
  QList<Entry> rest = entries_;
  for (QWidget* widget : order) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
      if (rest[i].item->widget() == widget) {
        sorted.append(rest.takeAt(i));
        break;
      }
    }
  }
  sorted.append(rest);
  bool same = true;
  // Both lists hold the same entries, so comparing items in order tells whether anything moved; an
  // unchanged order neither raises widgets nor relayouts.
  for (qsizetype i = 0; i < sorted.size(); ++i) same = same && sorted[i].item == entries_[i].item;
  if (same) return;
  entries_ = sorted;
  // Screen readers follow the order of the parent's children, not the layout's: raising each in
  // turn makes that order the one shown.
  for (const Entry& entry : entries_) {
    if (QWidget* widget = entry.item->widget()) widget->raise();
  }
  invalidate();
}

QList<QWidget*> FlowGrid::widgets() const {
  QList<QWidget*> list;
  for (const Entry& entry : entries_) list.append(entry.item->widget());
  return list;
}

void FlowGrid::addItem(QLayoutItem* item) {
  // Items added through the QLayout interface take one column.
  entries_.append({item, 1});
  invalidate();
}

int FlowGrid::count() const {
  return static_cast<int>(entries_.size());
}

QLayoutItem* FlowGrid::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* FlowGrid::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  // The item is handed to the caller, who then owns it.
  QLayoutItem* item = entries_.takeAt(index).item;
  invalidate();
  return item;
}

Qt::Orientations FlowGrid::expandingDirections() const {
  return Qt::Horizontal;
}

const std::vector<int>& FlowGrid::spans() const {
  // A scratch vector lets const methods return a reference; it stays valid only until the next
  // spans() call.
  spanScratch_.clear();
  for (const Entry& entry : entries_) spanScratch_.push_back(entry.span);
  return spanScratch_;
}

int FlowGrid::heightForWidth(int width) const {
  const std::vector<int>& list = spans();
  // Rounded up so the fractional placement height is never cut short.
  return static_cast<int>(std::ceil(place(list, width, metrics_).height));
}

QSize FlowGrid::sizeHint() const {
  const int width = static_cast<int>(kDefaultWidth);
  return {width, heightForWidth(width)};
}

QSize FlowGrid::minimumSize() const {
  // A zero minimum lets the grid shrink to a single column at any width.
  return {0, 0};
}

void FlowGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const std::vector<int>& list = spans();
  const Placement placement = place(list, rect.width(), metrics_);
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    // place() makes one frame per span, so each entry has a frame at the same index.
    const QRectF& frame = placement.frames[static_cast<std::size_t>(i)];
    // Rounded edges so neighbouring cells keep exactly the spacing between them.
    const int left = rect.x() + static_cast<int>(std::lround(frame.left()));
    const int right = rect.x() + static_cast<int>(std::lround(frame.right()));
    const int top = rect.y() + static_cast<int>(std::lround(frame.top()));
    const int bottom = rect.y() + static_cast<int>(std::lround(frame.bottom()));
    entries_[i].item->setGeometry(QRect(QPoint(left, top), QSize(right - left, bottom - top)));
  }
}

}  // namespace kivo
