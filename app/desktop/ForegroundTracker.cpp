/*
 * Tracks whether any application window is in front. Window events caught by an application-wide
 * event filter, and focus changes, are folded into delayed recomputations, each of which emits
 * foregroundComputed. start() installs the filter once. schedule() moves the deadline and either
 * arms a single-shot precise timer or, when it already runs, notes that more events came.
 * onTimer() reports and then waits once more until the deadline.
 */
#include "desktop/ForegroundTracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace kivo {

ForegroundTracker::ForegroundTracker(QObject* parent, std::chrono::milliseconds delay)
    : QObject(parent), delay_(delay), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &ForegroundTracker::onTimer);
}

// The source is replaced on every call, even after the first. An empty one falls back to
// screenWindows.
void ForegroundTracker::start(WindowSource source) {
  source_ = source ? std::move(source) : WindowSource(&ForegroundTracker::screenWindows);
  if (started_) return;
  started_ = true;
  // Without a QGuiApplication nothing is watched; only explicit update() or schedule() calls
  // report.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    app->installEventFilter(this);
    connect(app, &QGuiApplication::focusWindowChanged, this, &ForegroundTracker::schedule);
  }
}

bool ForegroundTracker::inForeground(const std::vector<WindowFacts>& windows) {
  for (const WindowFacts& w : windows)
    if (w.visible && w.exposed && !w.minimized && w.normalLevel && w.titled) return true;
  return false;
}

WindowFacts ForegroundTracker::facts(const QWindow& window) {
  const Qt::WindowFlags flags = window.flags();
  const Qt::WindowType type = window.type();
  WindowFacts f;
  f.visible = window.isVisible();
  f.exposed = window.isExposed();
  // Either the state flag or the visibility being minimized counts.
  f.minimized = (window.windowStates() & Qt::WindowMinimized) || window.visibility() == QWindow::Minimized;
  // The type test excludes popups, tools, tooltips and the like. Stay-on-top and
  // window-manager-bypassing windows are excluded too.
  f.normalLevel = (type == Qt::Window || type == Qt::Dialog) && !(flags & Qt::WindowStaysOnTopHint) &&
                  !(flags & Qt::X11BypassWindowManagerHint);
  const bool customized = flags & Qt::CustomizeWindowHint;
  // A frameless window is never titled. A customized one is titled only with WindowTitleHint, and
  // an uncustomized one keeps its default title bar.
  f.titled = !(flags & Qt::FramelessWindowHint) && (!customized || (flags & Qt::WindowTitleHint));
  return f;
}

bool ForegroundTracker::showsWindows(const QString& platformName) {
  return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

std::vector<WindowFacts> ForegroundTracker::screenWindows() {
  if (!showsWindows(QGuiApplication::platformName())) return {};
  return applicationWindows();
}

std::vector<WindowFacts> ForegroundTracker::applicationWindows() {
  std::vector<WindowFacts> result;
  const auto windows = QGuiApplication::topLevelWindows();
  result.reserve(static_cast<std::size_t>(windows.size()));
  for (const QWindow* window : windows) result.push_back(facts(*window));
  return result;
}

void ForegroundTracker::update() {
  // source_ is empty only when update() runs before start().
  const bool foreground = inForeground(source_ ? source_() : screenWindows());
  emit foregroundComputed(foreground);
}

void ForegroundTracker::schedule() {
  // Each event pushes the deadline to a full delay from now. With a 400 ms delay and events at 0
  // and 300 ms, the timer reports at 400 ms and again at 700 ms.
  due_ = QDeadlineTimer(delay_, Qt::PreciseTimer);
  if (timer_->isActive())
    moreEvents_ = true;
  else
    timer_->start(delay_);
}

void ForegroundTracker::onTimer() {
  update();
  // Events arrived while waiting: report once more a full delay after the last one.
  if (!moreEvents_) return;
  moreEvents_ = false;
  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(due_.remainingTimeAsDuration());
  // Clamped at zero when the deadline passed while update() ran.
  timer_->start(std::max(remaining, std::chrono::milliseconds(0)));
}

bool ForegroundTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched->isWindowType()) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Expose:
      case QEvent::Close:
      case QEvent::WindowStateChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        schedule();
        break;
      default:
        break;
    }
  }
  // Events are only observed, never consumed.
  return QObject::eventFilter(watched, event);
}

}  // namespace kivo
