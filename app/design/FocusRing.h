#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace kivo {

// A ring around whatever widget the keyboard moved the focus to, in light and dark alike:
// scroll areas, tables and flat buttons draw no focus of their own or only a faint tint. Focus
// that the pointer gave shows no ring, and a click anywhere takes the ring away until the keys
// move the focus again; so does the focus moving on because the widget that had it was hidden
// (a page switched by other means) or disabled (a clicked button that starts a task). One for
// the application, made with the style.
class FocusRing : public QObject {
  Q_OBJECT

 public:
  explicit FocusRing(QObject* parent = nullptr);
  ~FocusRing() override;

  // The widget the ring is drawn around, if any.
  QWidget* ringed() const;
  // Whether the focus shows as keyboard focus now: what a widget that draws its own ring asks.
  // False while the application has no ring.
  static bool keyboardFocus();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusIn(QWidget* widget, Qt::FocusReason reason);
  void usePointer(QWidget* window);
  void ring(QWidget* widget);

  QPointer<QFocusFrame> frame_;
  QMetaObject::Connection watch_;
  bool keyboard_ = false;
  // The widget that lost the focus last was hidden or disabled: the focus moves on as if by Tab.
  bool lostToHiding_ = false;
};

}  // namespace kivo
