#include "design/KeyedGrid.h"

#include "design/Accessibility.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "texts/Localized.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace kivo {

KeyedGrid::KeyedGrid(const QStringList& titleKeys, int verticalSpacing, QWidget* parent)
    : QWidget(parent),
      body_(new QWidget(this)),
      grid_(new QGridLayout(body_)),
      columns_(static_cast<int>(titleKeys.size())),
      shown_(static_cast<std::size_t>(columns_), true),
      held_(static_cast<std::size_t>(columns_), 0) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(kHorizontalSpacing);
  grid_->setVerticalSpacing(verticalSpacing);
  grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (int column = 0; column < columns_; ++column) {
    auto* title =
        new ToneLabel(translated(titleKeys.at(column)), Typeface::label(), Palette::textSecondary, body_);
    title->setObjectName(QStringLiteral("grid.title"));
    grid_->addWidget(title, 0, column, Qt::AlignLeft | Qt::AlignTop);
    titles_.push_back(title);
  }
  // The last column takes what is left, so the columns stay packed at the leading edge.
  grid_->setColumnStretch(columns_, 1);
  hint_ = body_->sizeHint();
  minimum_ = body_->minimumSizeHint();
}

void KeyedGrid::setRows(const QStringList& ids, const RowFactory& make) {
  if (ids == order_) return;
  // Take every row out of the grid, then put back the ones still wanted in the new order.
  for (const auto& cells : rows_) {
    for (QWidget* cell : cells) grid_->removeWidget(cell);
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (!ids.contains(it.key())) {
      for (QWidget* cell : it.value()) {
        cell->hide();
        cell->deleteLater();
      }
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  for (const QString& id : ids) {
    if (!rows_.contains(id)) rows_.insert(id, make(body_));
  }
  order_ = ids;
  releaseWidths();
  place();
  refit();
}

void KeyedGrid::holdWidths() {
  for (int column = 0; column < columns_; ++column) {
    if (elides(column) || std::find(wrapColumns_.begin(), wrapColumns_.end(), column) != wrapColumns_.end())
      continue;
    int& held = held_[static_cast<std::size_t>(column)];
    held = std::max(held, wholeWidth(column));
  }
}

void KeyedGrid::applyWidths() {
  // A column left out keeps no room.
  for (int column = 0; column < columns_; ++column) {
    const int width = shown_[static_cast<std::size_t>(column)] ? held_[static_cast<std::size_t>(column)] : 0;
    if (grid_->columnMinimumWidth(column) != width) grid_->setColumnMinimumWidth(column, width);
  }
}

void KeyedGrid::releaseWidths() {
  for (int column = 0; column < columns_; ++column) {
    held_[static_cast<std::size_t>(column)] = 0;
    if (grid_->columnMinimumWidth(column) != 0) grid_->setColumnMinimumWidth(column, 0);
  }
}

void KeyedGrid::place() {
  int row = 1;
  for (const QString& id : order_) {
    const auto& cells = rows_.value(id);
    for (int column = 0; column < static_cast<int>(cells.size()) && column < columns_; ++column) {
      grid_->addWidget(cells[static_cast<std::size_t>(column)], row, column, Qt::AlignLeft | Qt::AlignTop);
      cells[static_cast<std::size_t>(column)]->setVisible(shown_[static_cast<std::size_t>(column)]);
    }
    ++row;
  }
  // Any height the grid is given beyond its rows' needs goes below the last row, not between rows.
  for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowStretch(r, 0);
  grid_->setRowStretch(row, 1);
}

void KeyedGrid::setDropOrder(std::vector<int> columns) {
  std::erase_if(columns, [this](int column) { return column < 0 || column >= columns_; });
  dropOrder_ = std::move(columns);
  refit();
}

void KeyedGrid::setWrapColumns(std::vector<int> columns, int least, int most) {
  std::erase_if(columns, [this](int column) { return column < 0 || column >= columns_; });
  wrapColumns_ = std::move(columns);
  wrapLeast_ = std::max(least, 1);
  wrapMost_ = std::max(most, wrapLeast_);
  refit();
}

void KeyedGrid::setElideColumns(std::vector<int> columns, int least) {
  std::erase_if(columns, [this](int column) { return column < 0 || column >= columns_; });
  elideColumns_ = std::move(columns);
  elideLeast_ = std::max(least, 1);
  refit();
}

bool KeyedGrid::elides(int column) const {
  return std::find(elideColumns_.begin(), elideColumns_.end(), column) != elideColumns_.end();
}

QStringList KeyedGrid::hiddenTitles() const {
  QStringList titles;
  for (int column = 0; column < columns_; ++column) {
    if (!shown_[static_cast<std::size_t>(column)])
      titles << static_cast<QLabel*>(titles_[static_cast<std::size_t>(column)])->text();
  }
  return titles;
}

QString KeyedGrid::leftOutHint(const QStringList& titles) {
  if (titles.isEmpty()) return {};
  const QString names = titles.join(QStringLiteral(", "));
  return titles.size() == 1 ? kivo::tr("Not shown for lack of room: %1. A wider window shows it.", names)
                            : kivo::tr("Not shown for lack of room: %1. A wider window shows them.", names);
}

void KeyedGrid::showHiddenHint() {
  const QString hint = leftOutHint(hiddenTitles());
  for (QWidget* title : titles_) title->setToolTip(hint);
  Accessibility::setDescription(this, hint);
}

bool KeyedGrid::isColumnShown(int column) const {
  return column >= 0 && column < columns_ && shown_[static_cast<std::size_t>(column)];
}

int KeyedGrid::naturalWidth(int column) const {
  if (std::find(wrapColumns_.begin(), wrapColumns_.end(), column) != wrapColumns_.end()) return wrapLeast_;
  const int whole = std::max(wholeWidth(column), held_[static_cast<std::size_t>(column)]);
  return elides(column)
             ? std::min(whole,
                        std::max(elideLeast_, titles_[static_cast<std::size_t>(column)]->sizeHint().width()))
             : whole;
}

int KeyedGrid::wholeWidth(int column) const {
  int width = titles_[static_cast<std::size_t>(column)]->sizeHint().width();
  for (const QString& id : order_) {
    const auto& cells = rows_.value(id);
    if (column < static_cast<int>(cells.size())) {
      width = std::max(width, cells[static_cast<std::size_t>(column)]->sizeHint().width());
    }
  }
  return width;
}

int KeyedGrid::neededWidth(const std::vector<bool>& shown) const {
  int width = 0;
  int count = 0;
  for (int column = 0; column < columns_; ++column) {
    if (!shown[static_cast<std::size_t>(column)]) continue;
    width += naturalWidth(column);
    ++count;
  }
  return width + std::max(count - 1, 0) * kHorizontalSpacing;
}

int KeyedGrid::neededWidth() const {
  return neededWidth(shown_);
}

namespace {

// Sizes a word-wrapping label to a width and the height its text takes there. Asking the label
// needs its height lifted first (a fixed height also caps what it answers), and lifting it asks
// the layout around to run again, which fits the label again: so it is measured only when its
// text, font or width differs from the last fit, and a fit that changes nothing asks for nothing.
bool fitLabel(QLabel* label, int width) {
  static const char* const kFitted = "kivoFittedTo";
  const QString fit =
      QString::number(width) + QLatin1Char('\n') + label->font().key() + QLatin1Char('\n') + label->text();
  if (label->property(kFitted).toString() == fit && label->minimumWidth() == width &&
      label->maximumWidth() == width && label->minimumHeight() == label->maximumHeight())
    return false;
  label->setProperty(kFitted, fit);
  int height = 0;
  if (!label->text().isEmpty()) {
    // Measured on the label as it will be, without its old height.
    label->setFixedWidth(width);
    label->setMinimumHeight(0);
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    height = label->heightForWidth(width);
  }
  label->setFixedSize(width, height);
  return true;
}

}  // namespace

void KeyedGrid::fitWrapped(QWidget* cell, int width) const {
  QList<QLabel*> labels = cell->findChildren<QLabel*>();
  if (auto* label = qobject_cast<QLabel*>(cell)) labels.prepend(label);
  bool changed = false;
  for (QLabel* label : labels) {
    if (label->wordWrap()) changed = fitLabel(label, width) || changed;
  }
  // A grid sizes its rows from the cells' hints, not from the width they end with: a cell made
  // of several labels takes their new sizes at once.
  if (changed && !qobject_cast<QLabel*>(cell)) cell->adjustSize();
}

void KeyedGrid::refit() {
  const int room = width();
  if (room <= 0 || fitting_) return;
  fitting_ = true;
  holdWidths();
  // Leave columns out in the given order until the rest fit. A column that was out comes back
  // only with some room to spare, so a figure growing by a digit does not make it flicker.
  constexpr int kSlack = 24;
  const auto fitIn = [this](int limit) {
    std::vector<bool> shown(static_cast<std::size_t>(columns_), true);
    for (int column : dropOrder_) {
      if (neededWidth(shown) <= limit) break;
      shown[static_cast<std::size_t>(column)] = false;
    }
    return shown;
  };
  std::vector<bool> shown = fitIn(room);
  bool returning = false;
  for (int column = 0; column < columns_; ++column) {
    if (shown[static_cast<std::size_t>(column)] && !shown_[static_cast<std::size_t>(column)])
      returning = true;
  }
  if (returning) shown = fitIn(room - kSlack);

  if (shown != shown_) {
    shown_ = shown;
    for (int column = 0; column < columns_; ++column) {
      const bool on = shown_[static_cast<std::size_t>(column)];
      titles_[static_cast<std::size_t>(column)]->setVisible(on);
      for (const QString& id : order_) {
        const auto& cells = rows_.value(id);
        if (column < static_cast<int>(cells.size())) cells[static_cast<std::size_t>(column)]->setVisible(on);
      }
    }
    showHiddenHint();
  }

  // The wrapping columns share what the shown fixed ones leave.
  int used = neededWidth(shown_);
  int wrapping = 0;
  for (int column : wrapColumns_) wrapping += shown_[static_cast<std::size_t>(column)] ? 1 : 0;
  if (wrapping > 0) {
    const int fixed = neededWidth(shown_) - wrapping * wrapLeast_;
    const int width = std::clamp((room - fixed) / wrapping, wrapLeast_, wrapMost_);
    used += wrapping * (width - wrapLeast_);
    for (int column : wrapColumns_) {
      for (const QString& id : order_) {
        const auto& cells = rows_.value(id);
        if (column < static_cast<int>(cells.size()))
          fitWrapped(cells[static_cast<std::size_t>(column)], width);
      }
    }
  }

  // The eliding columns share what is left after that, each up to its whole text.
  int eliding = 0;
  for (int column : elideColumns_) eliding += shown_[static_cast<std::size_t>(column)] ? 1 : 0;
  if (eliding > 0) {
    const int spare = std::max(room - used, 0) / eliding;
    for (int column : elideColumns_) {
      const int width = naturalWidth(column) + spare;
      for (const QString& id : order_) {
        const auto& row = cells(id);  // by reference: refit runs at every change of a text
        if (column < static_cast<int>(row.size()))
          row[static_cast<std::size_t>(column)]->setMaximumWidth(std::min(width, QWIDGETSIZE_MAX));
      }
    }
  }
  applyWidths();
  fitting_ = false;
}

QSize KeyedGrid::sizeHint() const {
  return body_->sizeHint();
}

QSize KeyedGrid::minimumSizeHint() const {
  // Any width will do: columns go and wrap to fit it.
  return {0, body_->minimumSizeHint().height()};
}

bool KeyedGrid::hasHeightForWidth() const {
  return body_->hasHeightForWidth();
}

int KeyedGrid::heightForWidth(int width) const {
  return body_->heightForWidth(width);
}

bool KeyedGrid::event(QEvent* event) {
  // Texts that grew or shrank relayout the body: fit the columns to them, and tell the page
  // only of hints that changed.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
    refit();
    const QSize hint = body_->sizeHint();
    const QSize minimum = body_->minimumSizeHint();
    if (hint != hint_ || minimum != minimum_) {
      hint_ = hint;
      minimum_ = minimum;
      updateGeometry();
    }
    if (event->type() == QEvent::LayoutRequest) return true;
  }
  // Texts measured in another font or style may all be narrower now.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    releaseWidths();
    refit();
  }
  return QWidget::event(event);
}

void KeyedGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  body_->setGeometry(rect());
  refit();
}

const std::vector<QWidget*>& KeyedGrid::cells(const QString& id) const {
  static const std::vector<QWidget*> none;
  const auto it = rows_.constFind(id);
  return it == rows_.constEnd() ? none : it.value();
}

}  // namespace kivo
