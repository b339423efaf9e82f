#include "shell/SettingsWindow.h"

#include "design/Accessibility.h"
#include "design/FocusOrder.h"
#include "design/TabList.h"
#include "design/Tokens.h"
#include "features/settings/SettingsView.h"
#include "settings/AppSettings.h"
#include "shell/AppCommands.h"
#include "texts/Localized.h"

#include <QLabel>
#include <QShortcut>
#include <QTabBar>

namespace kivo {

SettingsWindow::SettingsWindow(MonitorModel& model, AppSettings& settings, LaunchAtLogin& launchAtLogin,
                               const TrayHost* trayHost, const AppCommands* commands, QWidget* parent)
    : QTabWidget(parent), settings_(settings) {
  setObjectName(QStringLiteral("settings"));
  // A dialog-type window: Shell makes the main window its transient parent.
  setWindowFlags(Qt::Dialog);
  setWindowTitle(kivo::tr("Settings"));
  setAttribute(Qt::WA_DeleteOnClose);
  setDocumentMode(true);
  // Named for what it switches between; the current tab is the selected one.
  setTabBar(new TabList(this));
  Accessibility::setName(tabBar(), kivo::tr("Settings sections"));
  SettingsView::addPanes(this, model, settings, launchAtLogin, trayHost);

  // A change that could not be saved is said here while it lasts (the next change tries again),
  // and so is a settings file that could not be read at start, with where it is kept.
  saveError_ = new QLabel(this);
  saveError_->setObjectName(QStringLiteral("settings.saveError"));
  saveError_->setTextFormat(Qt::PlainText);
  saveError_->setContentsMargins(8, 0, 8, 0);
  setCornerWidget(saveError_, Qt::TopRightCorner);
  showSaveError();
  connect(&settings, &AppSettings::saveErrorChanged, this, &SettingsWindow::showSaveError);
  connect(&settings, &AppSettings::readErrorChanged, this, &SettingsWindow::showSaveError);
  // A window of settings behaves as a dialog: Escape closes it and screen readers call it one.
  Accessibility::setRole(this, QAccessible::Dialog);
  Accessibility::pressWithReturn(this);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  resize(Typeface::pixels(kDefaultSize));  // its texts grow with the desktop's font
  if (commands) commands->addShortcuts(this);
}

void SettingsWindow::showPane(const QString& name) {
  for (int i = 0; i < count(); ++i) {
    if (widget(i)->objectName() == name) setCurrentIndex(i);
  }
}

void SettingsWindow::showSaveError() {
  const QString& saveError = settings_.saveError();
  const QString& readError = settings_.readError();
  const QString message =
      !saveError.isEmpty() ? kivo::tr("Settings are not saved") : kivo::tr("Settings file not read");
  QStringList details;
  if (!saveError.isEmpty()) details << saveError;
  if (!readError.isEmpty()) details << readError;
  const QString error = details.join(u'\n');
  // The six tabs keep their whole width: the message takes the room they leave, and where that
  // is too little only a warning sign stays, its tooltip and name still saying what happened.
  const QMargins margins = saveError_->contentsMargins();
  const int needed = fontMetrics().horizontalAdvance(message) + margins.left() + margins.right();
  const bool fits = needed <= width() - tabBar()->sizeHint().width();
  const QString shown = error.isEmpty() ? QString() : fits ? message : QStringLiteral("\u26A0");
  QFont font = this->font();
  if (!fits) font.setPixelSize(Typeface::pixels(16));
  saveError_->setFont(font);
  if (saveError_->text() != shown) saveError_->setText(shown);
  saveError_->setToolTip(error);
  Accessibility::setName(saveError_, message);
  Accessibility::setDescription(saveError_, error);
  saveError_->setVisible(!error.isEmpty());
}

bool SettingsWindow::focusNextPrevChild(bool next) {
  // The pane shown starts at its first control, like the pages of the main window.
  FocusOrder::followScreen(currentWidget());
  return QTabWidget::focusNextPrevChild(next);
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
  QTabWidget::resizeEvent(event);
  showSaveError();
}

// The panes show what the file holds now: one edited by hand while the window was away is read
// again when it shows or comes to the front (a stat when nothing changed).
void SettingsWindow::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  settings_.rereadStored();
  showSaveError();
}

void SettingsWindow::changeEvent(QEvent* event) {
  QTabWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) showSaveError();
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) settings_.rereadStored();
}

}  // namespace kivo
