// The floor under the monitor's first paint: a Qt Widgets main window of the monitor's size with
// one label and nothing else, which reports its first paint as the monitor does, once its
// content has been painted
// (KIVO_REPORT_FIRST_PAINT: "kivo-first-paint <milliseconds since the epoch>" on standard error).
// bench/shell-startup.sh builds and runs it beside the monitor.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {

// The label's first paint: a widget paints only into a window on the screen, and the window's
// buffer goes to the screen as that paint ends, so it is told from the event loop after it.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QMetaObject::invokeMethod(
          this,
          [] {
            std::fprintf(stderr, "kivo-first-paint %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  auto* label = new QLabel(QStringLiteral("KIVO Monitor"));
  FirstPaint firstPaint;
  label->installEventFilter(&firstPaint);
  window.setCentralWidget(label);
  window.resize(1280, 860);  // the main window's default size
  window.show();
  return application.exec();
}
