#pragma once

#include <QTabBar>

namespace kivo {

// A tab bar that screen readers hear as a list of tabs named for what it switches between (its
// accessible name), not after the current tab, with the current tab selected, as the pointer
// and the keys see it.
class TabList : public QTabBar {
  Q_OBJECT

 public:
  explicit TabList(QWidget* parent = nullptr);

 private:
  void announce(int index);

  int current_ = -1;
};

}  // namespace kivo
