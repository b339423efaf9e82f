// The floor under the monitor's first paint: a Qt Widgets main window of the monitor's size with
// one label and nothing else, which reports its first paint as the monitor does
// (KIVO_REPORT_FIRST_PAINT: "kivo-first-paint <milliseconds since the epoch>" on standard error).
// bench/shell-startup.sh builds and runs it beside the monitor.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {

class Window : public QMainWindow {
 protected:
  bool event(QEvent* event) override {
    const bool first = !painted_ && event->type() == QEvent::UpdateRequest;
    const bool handled = QMainWindow::event(event);
    if (first && isVisible()) {
      painted_ = true;
      std::fprintf(stderr, "kivo-first-paint %lld\n",
                   static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
      std::fflush(stderr);
    }
    return handled;
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Window window;
  window.setCentralWidget(new QLabel(QStringLiteral("KIVO Monitor")));
  window.resize(1280, 860);  // the main window's default size
  window.show();
  return application.exec();
}
