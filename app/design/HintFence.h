#pragma once

#include <QSize>
#include <QWidget>

#include <algorithm>

namespace kivo {

// Holds one widget and stands in for it in a layout, passing its size hints and policy through.
// A change inside the widget (a label's new text) relayouts the surroundings only when the
// hints did change: a figure that keeps its width spares the whole card a relayout per tick.
// The width asked for does not narrow for a figure at least half as wide as the widest so far
// (nor until the widget's font changes): a figure that goes from 100 % to 3 % keeps its room, so
// the card is not laid out again at every tick that moves it, while a long name that gives way
// to a short one gives the room back.
class HintFence : public QWidget {
 public:
  // Takes `child` as its own; the child fills the fence.
  HintFence(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  // Passes a change of the child's hints on to the layout; calls to it are cheap when nothing changed.
  void sync();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The width to keep for something now `now` wide whose widest so far was `widest`.
  template <typename T>
  static T keptWidth(T widest, T now) {
    return now * 2 < widest ? now : std::max(widest, now);
  }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSize held(QSize size, int width) const;

  QWidget* child_;
  QSize hint_;
  QSize minimum_;
};

}  // namespace kivo
