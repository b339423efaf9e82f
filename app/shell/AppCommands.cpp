/*
 * Builds one set of actions with fixed object names and shortcuts, all owned by this object. Each
 * action is wired either to the model or to an optional shell callback. Menus and windows only add
 * these same actions, so every window shares their enabled state, tool tips and titles. The pause
 * title and the bookmark's availability follow model signals and are also set once at the end of
 * construction.
 */
#include "shell/AppCommands.h"

#include "design/Accessibility.h"
#include "model/MonitorModel.h"
#include "shell/RootPresenter.h"
#include "texts/Localized.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace kivo {

AppCommands::AppCommands(MonitorModel& model, WindowCommands commands, QObject* parent)
    : QObject(parent), model_(model), commands_(std::move(commands)) {
  // The object name stays fixed whatever the translated text. Parenting to this object makes it
  // the owner of every action.
  auto make = [this](const QString& text, const char* name, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
  };
  settings_ = make(kivo::tr("Settings…"), "command.settings", QKeySequence(Qt::CTRL | Qt::Key_Comma));
  // The role lets Qt move the action to where the platform expects it, such as the application
  // menu on macOS.
  settings_->setMenuRole(QAction::PreferencesRole);
  connect(settings_, &QAction::triggered, this, [this] {
    // Each shell callback is optional. An empty one leaves the action doing nothing rather than
    // calling an empty function.
    if (commands_.openSettings) commands_.openSettings();
  });
  quit_ = make(kivo::tr("Quit"), "command.quit", QKeySequence::Quit);
  quit_->setMenuRole(QAction::QuitRole);
  connect(quit_, &QAction::triggered, this, [this] {
    if (commands_.quit) commands_.quit();
  });

  // F1 is help on Linux desktops; the About pane is the help this program has.
  about_ = make(kivo::tr("About KIVO Monitor"), "command.about", QKeySequence(Qt::Key_F1));
  about_->setMenuRole(QAction::AboutRole);
  connect(about_, &QAction::triggered, this, [this] {
    if (commands_.openAbout) commands_.openAbout();
  });

  // The text is left empty here. refreshPause() below gives it its title.
  pause_ = make(QString(), "command.pause", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  // The model is the context object, so the connection ends with it. The title changes through
  // pausedChanged, not here.
  connect(pause_, &QAction::triggered, &model_, [this] { model_.setPaused(!model_.isPaused()); });
  // The menu command adds its bookmark at once; only the toolbar asks for a note.
  bookmark_ =
      make(kivo::tr("Add Bookmark"), "command.bookmark", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
  // An empty note.
  connect(bookmark_, &QAction::triggered, &model_, [this] { model_.addBookmark(QString()); });
  refresh_ = make(kivo::tr("Refresh Insights"), "command.refreshInsights",
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  connect(refresh_, &QAction::triggered, &model_, [this] { model_.refreshFindings(); });
  dashboard_ = make(kivo::tr("New Dashboard Window"), "command.newDashboard",
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  connect(dashboard_, &QAction::triggered, this, [this] {
    if (commands_.newDashboardWindow) commands_.newDashboardWindow();
  });

  connect(&model_, &MonitorModel::pausedChanged, this, &AppCommands::refreshPause);
  // Called after the connection is made, so the title is right from the start and after every
  // change.
  refreshPause();
  // The history may open later (it is tried again while it cannot be); storeErrorChanged says when.
  connect(&model_, &MonitorModel::storeErrorChanged, this, &AppCommands::refreshBookmark);
  refreshBookmark();
}

void AppCommands::refreshPause() {
  pause_->setText(RootPresenter::pauseTitle(model_.isPaused()));
}

void AppCommands::refreshBookmark() {
  // A bookmark without a history would be dropped: say so rather than take it.
  const bool open = model_.hasHistory();
  // Disabled rather than hidden. The tool tip says why while there is no history.
  bookmark_->setEnabled(open);
  bookmark_->setToolTip(RootPresenter::bookmarkHelp(open));
}

void AppCommands::addMenus(QMenuBar* bar) const {
  QMenu* file = bar->addMenu(kivo::tr("&File"));
  file->setObjectName(QStringLiteral("menu.file"));
  file->addAction(settings_);
  file->addSeparator();
  file->addAction(quit_);

  QMenu* monitor = bar->addMenu(kivo::tr("&Monitor"));
  monitor->setObjectName(QStringLiteral("menu.monitor"));
  monitor->addAction(pause_);
  monitor->addAction(bookmark_);
  monitor->addAction(refresh_);
  monitor->addSeparator();
  monitor->addAction(dashboard_);

  QMenu* help = bar->addMenu(kivo::tr("&Help"));
  help->setObjectName(QStringLiteral("menu.help"));
  help->addAction(about_);
  Accessibility::openWithF10(bar);
}

void AppCommands::addShortcuts(QWidget* window) const {
  // Gives the window the same action objects as every other window, so its shortcuts trigger the
  // shared actions. Under Qt's default shortcut context, they work while this window is active.
  window->addActions({settings_, quit_, pause_, bookmark_, refresh_, dashboard_, about_});
}

}  // namespace kivo
