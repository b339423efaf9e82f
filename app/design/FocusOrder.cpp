#include "design/FocusOrder.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kivo::FocusOrder {

namespace {

// Disabled stops keep their place in the chain; Tab skips them, so they do not count as the
// page's controls.
bool isTabStop(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// The shown child widgets in reading order: sorted by their top, gathered into lines of
// children whose heights overlap, each line left to right.
std::vector<QWidget*> readingOrder(const QWidget* parent) {
  std::vector<QWidget*> shown;
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child != nullptr && !child->isWindow() && !child->isHidden()) shown.push_back(child);
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  std::vector<QWidget*> ordered;
  ordered.reserve(shown.size());
  for (std::size_t start = 0; start < shown.size();) {
    std::size_t end = start + 1;
    int bottom = shown[start]->geometry().bottom();
    while (end < shown.size() && shown[end]->y() <= bottom) {
      bottom = std::max(bottom, shown[end]->geometry().bottom());
      ++end;
    }
    std::stable_sort(shown.begin() + static_cast<std::ptrdiff_t>(start),
                     shown.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    ordered.insert(ordered.end(), shown.begin() + static_cast<std::ptrdiff_t>(start),
                   shown.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  return ordered;
}

// Chains the stops under `parent` after `previous`; returns how many there are.
int chain(const QWidget* parent, QWidget*& previous) {
  int stops = 0;
  for (QWidget* child : readingOrder(parent)) {
    if (isTabStop(child)) {
      if (previous != nullptr) QWidget::setTabOrder(previous, child);
      previous = child;
      if (child->isEnabled()) ++stops;
    }
    stops += chain(child, previous);
  }
  return stops;
}

}  // namespace

void followScreen(QWidget* root) {
  if (root == nullptr) return;
  QWidget* previous = nullptr;
  const int stops = chain(root, previous);
  // A scrolling page is a stop of its own only while it holds none, so the keys can still
  // scroll a page of text; a page with controls starts at its first control. A click on it
  // still takes the focus, for the page keys.
  if (qobject_cast<QAbstractScrollArea*>(root) != nullptr && (root->focusPolicy() & Qt::ClickFocus) != 0)
    root->setFocusPolicy(stops > 0 ? Qt::ClickFocus : Qt::StrongFocus);
}

}  // namespace kivo::FocusOrder
