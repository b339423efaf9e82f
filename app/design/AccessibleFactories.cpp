#include "design/AccessibleFactories.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QWidget>

#include <utility>
#include <vector>

namespace kivo::AccessibleFactories {

namespace {

std::vector<std::pair<const QMetaObject*, Make>>& registered() {
  static std::vector<std::pair<const QMetaObject*, Make>> list;
  return list;
}

// Asked once per class up the widget's hierarchy, most derived first.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  for (const auto& [type, make] : registered()) {
    if (className == QLatin1StringView(type->className())) return make(widget);
  }
  return Accessibility::interfaceFor(className, widget);
}

// Sees the first widget made with a parent (a widget made alone makes its own children): by
// then the application is whole, and no interface of a widget has been made yet.
class FirstWidget : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
      askOursFirst();
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

// Installed before any widget is asked for its interface.
void start() {
  QAccessible::installFactory(factory);
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new FirstWidget(application));
  Accessibility::quietCaretWhileFocusMoves(application);
}
Q_COREAPP_STARTUP_FUNCTION(start)

}  // namespace

void add(const QMetaObject& type, Make make) {
  registered().emplace_back(&type, make);
}

// The last factory installed is asked first.
void askOursFirst() {
  static const bool moved = [] {
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)moved;
}

}  // namespace kivo::AccessibleFactories
