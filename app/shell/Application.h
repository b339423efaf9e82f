#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QApplication;

namespace kivo {

class MonitorModel;
class Shell;
class SingleInstance;

// Wires one run of the monitor: settings, the model, the desktop services that feed it, the
// windows, and quitting (however asked for) through the model's shutdown. A launch on a
// history that another instance already runs hands over to it and does nothing else.
class Application : public QObject {
  Q_OBJECT
 public:
  explicit Application(QApplication& app);
  // arguments as QCoreApplication::arguments() gives them.
  Application(QApplication& app, const QStringList& arguments);
  ~Application() override;

  // Shows the main window and runs the event loop; returns the exit status after the history
  // has been flushed. Returns 0 at once when another instance took over.
  int run();

  // True when another instance runs this history (and was asked to show itself, unless its
  // windows are on another display).
  bool handedOver() const;
  // After a hand-over, what run() says: on standard output that the running window came
  // forward (or, on Wayland without a token, was opened); on standard error, with status 1,
  // where it runs when that is another display; on standard error the options it could not pass
  // on (empty when none).
  QString handOverNote() const;
  QString notPassedOn() const;
  // Null after a hand-over.
  MonitorModel* model() const;
  Shell* shell() const;
  // What answers other launches and the desktop on the session bus.
  SingleInstance* instance() const;

 private:
  struct Parts;
  // Stops the engine, writes what is queued for the history and the settings; once.
  void finish();
  static void finishAtExit();
  static void noteMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
  QApplication& app_;
  std::unique_ptr<Parts> parts_;
  bool openFailureReported_ = false;
  bool finished_ = false;
};

}  // namespace kivo
