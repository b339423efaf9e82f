/*
 * Gives TabList screen-reader support. TabListInterface presents the bar as a page tab list whose
 * children are TabInterface objects, created on demand, one per tab index. Each reports its tab's
 * text, rectangle and state and offers a press action. TabList::announce() runs on each
 * currentChanged, remembers the index and sends selected-state changes for the previous and the
 * new tab.
 */
#include "design/TabList.h"

#include "design/AccessibleFactories.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace kivo {

namespace {

// One tab: its text, where it is, whether it is the current one; pressing it makes it current.
class TabInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // The bar is held through a QPointer, so a tab that outlives its bar reports itself invalid
  // instead of touching it.
  TabInterface(QTabBar* bar, int index) : bar_(bar), index_(index) {}

  int index() const { return index_; }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  // Also false once the tab count has dropped to the index or below.
  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  // No QObject backs a single tab.
  QObject* object() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const bool current = index_ == bar_->currentIndex();
    state.disabled = !bar_->isTabEnabled(index_);
    state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
    state.focusable = true;
    // Focused only when this is the current tab and the bar itself has focus.
    state.focused = current && bar_->hasFocus();
    state.selectable = true;
    state.selected = current;
    return state;
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->tabRect(index_);
    return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
  }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name: {
        const QString name = bar_->accessibleTabName(index_);
        // Without an accessible name the tab text is used with '&' removed, so "&Charts" reads
        // "Charts".
        return name.isEmpty() ? bar_->tabText(index_).remove(QLatin1Char('&')) : name;
      }
      case QAccessible::Description:
        return bar_->tabToolTip(index_);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Pressing an enabled tab makes it current; the bar's currentChanged then runs
    // TabList::announce().
    if (name == pressAction() && isValid() && bar_->isTabEnabled(index_)) bar_->setCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

// The bar: a page tab list named by its accessible name, its tabs as children.
class TabListInterface : public QAccessibleWidget {
 public:
  explicit TabListInterface(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~TabListInterface() override {
    // Frees every child interface this list registered.
    for (const auto& [index, id] : tabs_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return bar()->count(); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= bar()->count()) return nullptr;
    // Each index gets one interface, created and registered on first request and found again by
    // its id afterwards.
    if (const auto known = tabs_.find(index); known != tabs_.end())
      return QAccessible::accessibleInterface(known->second);
    auto* tab = new TabInterface(bar(), index);
    tabs_[index] = QAccessible::registerAccessibleInterface(tab);
    return tab;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    // The role and parent are checked before the cast, so only this list's TabInterfaces get cast.
    if (child == nullptr || child->role() != QAccessible::PageTab || child->parent() != this) return -1;
    return static_cast<const TabInterface*>(child)->index();
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // Screen coordinates are mapped into the bar; a point off every tab gives no child.
    const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
    const int index = bar()->tabAt(at);
    return index >= 0 ? child(index) : nullptr;
  }

 private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

  mutable std::map<int, QAccessible::Id> tabs_;
};

// A namespace-scope Registration object pairing TabList with TabListInterface, created at static
// initialisation.
const AccessibleFactories::Registration<TabList, TabListInterface> registration;

}  // namespace

TabList::TabList(QWidget* parent) : QTabBar(parent) {
  connect(this, &QTabBar::currentChanged, this, &TabList::announce);
}

void TabList::announce(int index) {
  const int before = current_;
  // Stored even while no assistive technology is active, so the next announcement knows the
  // previous tab.
  current_ = index;
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
  if (list == nullptr) return;
  QAccessible::State selected;
  selected.selected = true;
  // Both tabs are notified so readers update the old tab's selection as well as the new one's; a
  // negative previous index is skipped.
  for (int tab : {before, index}) {
    QAccessibleInterface* child = tab >= 0 ? list->child(tab) : nullptr;
    if (child == nullptr) continue;
    QAccessibleStateChangeEvent event(child, selected);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace kivo
