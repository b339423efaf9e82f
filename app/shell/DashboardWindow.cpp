/*
 * Opens a dashboard preset in a window of its own, apart from the main window. The constructor
 * sets up the window and, when the application's commands are given, a menu bar with the bookmark
 * note in its corner. The page is built only once the model has read the machine. That reading
 * follows `model_.start()`, which `showEvent` calls each time the window shows. Until then `page_`
 * stays unset, and Tab order follows the page as it appears on screen.
 */
#include "shell/DashboardWindow.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/FocusOrder.h"
#include "design/Tokens.h"
#include "features/dashboard/DashboardPage.h"
#include "model/MonitorModel.h"
#include "shell/AppCommands.h"
#include "shell/BookmarkNote.h"
#include "texts/Localized.h"

#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

DashboardWindow::DashboardWindow(MonitorModel& model, const QUuid& presetID, const AppCommands* commands,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), presetID_(presetID) {
  setObjectName(QStringLiteral("dashboardWindow"));
  setWindowTitle(kivo::tr("Dashboard"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kMinimumSize);
  Accessibility::setRole(this, QAccessible::Window);
  Accessibility::pressWithReturn(this);
  resize(Typeface::pixels(kDefaultSize));  // its texts grow with the desktop's font
  auto* layout = bareColumn(this);
  // Only a window given the shared commands gets menus; without them it has no menu bar at all.
  if (commands) {
    auto* menus = new QMenuBar(this);
    commands->addMenus(menus);
    menus->setCornerWidget(new BookmarkNote(model, menus), Qt::TopRightCorner);
    layout->setMenuBar(menus);
  }
  // Built over the machine's readings, which the model reads on its worker at start.
  model.whenMachineRead(this, [this, layout] {
    page_ = new DashboardPage(model_, model_.settings(), presetID_, true, this);
    Accessibility::setName(page_, windowTitle());
    // The page joins the column layout after the menu bar, so it takes all the room left below the
    // menus.
    layout->addWidget(page_);
  });
}

void DashboardWindow::showEvent(QShowEvent* event) {
  // Starting the model here leads to the machine reading that the constructor's callback waits for
  // before it builds the page.
  model_.start();
  QWidget::showEvent(event);
}

bool DashboardWindow::focusNextPrevChild(bool next) {
  FocusOrder::followScreen(page_);
  return QWidget::focusNextPrevChild(next);
}

void DashboardWindow::paintEvent(QPaintEvent*) {
  // The whole window is filled with the canvas colour, resolved for this widget, behind the page.
  QPainter(this).fillRect(rect(), Palette::canvas.resolve(this));
}

}  // namespace kivo
