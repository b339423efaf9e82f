#pragma once

#include <QTabWidget>

class QLabel;

namespace kivo {

class AppCommands;
class AppSettings;
class LaunchAtLogin;
class MonitorModel;
class TrayHost;

// The settings window: a tab widget named "settings", 600 × 520, holding the six panes. While
// the settings cannot be saved, the corner beside the tabs says so, with the reason in its tooltip.
class SettingsWindow : public QTabWidget {
  Q_OBJECT
 public:
  // launchAtLogin: the autostart entry the General pane switches.
  // trayHost: the desktop's tray as the tray icon follows it; the Tray pane's note reads it.
  // commands: the application's commands, whose shortcuts work here too (null: none).
  SettingsWindow(MonitorModel& model, AppSettings& settings, LaunchAtLogin& launchAtLogin,
                 const TrayHost* trayHost = nullptr, const AppCommands* commands = nullptr,
                 QWidget* parent = nullptr);

  // 600 × 520 where the screen has room; the panes scroll when it has less.
  static constexpr QSize kDefaultSize{600, 520};
  static constexpr QSize kMinimumSize{420, 300};

  // Brings the pane of that object name to the front ("settings.about"); another name changes nothing.
  void showPane(const QString& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void showSaveError();

  AppSettings& settings_;
  QLabel* saveError_ = nullptr;
};

}  // namespace kivo
