/*
 * Exercises MenuBarHooks, which writes the menu-bar indicator to a PNG, renders it as an image and
 * opens the panel window, against a ModelRig's model and settings. The export test compares the
 * file with a MenuBarLabel drawn for all five indicators and checks the user's choice is left as
 * it was. The failure test arms each fault from test::writeFailures and checks the result, the
 * single error line and the folder. The panel test checks the title, accessible name, width,
 * replacement by a second call and the window's lifetime.
 */
#include "features/tray/MenuBarHooks.h"

#include "TraySupport.h"
#include "WriteFailures.h"
#include "design/Appearance.h"
#include "design/Icons.h"
#include "features/tray/MenuBarLabel.h"
#include "features/tray/MenuBarPanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace kivo {
namespace {

using test::busySnapshot;
using test::ModelRig;

TEST(MenuBarHooks, ExportWritesAllFiveIndicatorsAt64PixelsHighWithoutTouchingTheChoice) {
  ModelRig rig;
  // Fourteen snapshots give the indicators figures to draw before anything is exported.
  for (int i = 0; i < 14; ++i) rig.model->ingest(busySnapshot(i, 10 + 5 * i, 64, false));
  // Copies of the chosen items and of every stored value, compared after the export to prove it
  // changed neither.
  const std::vector<MenuBarItem> chosen = rig.settings->menuBarItems();
  const QMap<QString, QVariant> stored = rig.domain.values();
  QTemporaryDir dir;
  // The export has to create the missing nested folders itself, since the assert below requires it
  // to succeed.
  const QString folder = dir.filePath(QStringLiteral("nested/shots"));  // does not exist yet

  ASSERT_TRUE(MenuBarHooks::exportItem(folder, *rig.model, *rig.settings));
  QImage image(folder + QStringLiteral("/menubar-item.png"));
  ASSERT_FALSE(image.isNull());
  // The reference is drawn for all five indicators whatever the user chose, which is what the
  // exported file must match.
  const MenuBarRenderer allFive = MenuBarLabel(*rig.model, *rig.settings)
                                      .image({MenuBarItem::cpu, MenuBarItem::memory, MenuBarItem::network,
                                              MenuBarItem::disk, MenuBarItem::battery});
  EXPECT_EQ(allFive.segments().size(), 5u);
  EXPECT_EQ(image.height(), 64);
  // The exported width is twice the reference width plus 28; for example, a renderer 100 wide
  // gives an image 2 × (100 + 28) = 256 pixels wide.
  EXPECT_EQ(image.width(), static_cast<int>(2 * (allFive.size().width() + 28)));
  // The appearance "system" exports dark: light ink on the dark ground.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(27, 30, 43));
  // The user's choice is as it was, in memory and in the store.
  EXPECT_EQ(rig.settings->menuBarItems(), chosen);
  EXPECT_EQ(rig.domain.values(), stored);

  // Switching to light must give the light ground at the same pixel in a fresh export.
  rig.settings->setAppearance(AppearanceChoice::light);
  ASSERT_TRUE(MenuBarHooks::exportItem(folder, *rig.model, *rig.settings));
  EXPECT_EQ(QImage(folder + QStringLiteral("/menubar-item.png")).pixelColor(1, 1), QColor(233, 235, 242));
  rig.settings->setAppearance(AppearanceChoice::dark);
  // itemImage with dark set to true gives the same dark ground as the exported default.
  EXPECT_EQ(MenuBarHooks::itemImage(*rig.model, *rig.settings, true).pixelColor(1, 1), QColor(27, 30, 43));

  for (bool dark : {false, true}) {
    QImage look = MenuBarHooks::itemImage(*rig.model, *rig.settings, dark);
    // The ratio is set to 1 before each look is saved under trayOutput for inspection.
    look.setDevicePixelRatio(1);
    EXPECT_TRUE(
        look.save(test::trayOutput(QStringLiteral("menubar-item-%1.png").arg(dark ? "dark" : "light"))));
  }
}

TEST(MenuBarHooks, AFailedExportSaysSoOnceAndKeepsTheOldImage) {
  ModelRig rig;
  for (const auto& failure : test::writeFailures()) {
    SCOPED_TRACE(failure.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("menubar-item.png"));
    // An old file sits at the target first; FileWriter::write returns no error on success.
    ASSERT_EQ(FileWriter::write(path, "old image"), std::nullopt);
    // The folder's listing before the export, which must be unchanged afterwards.
    const QStringList before = test::folderState(dir.path());
    // Standard error is captured so the test can count the lines the failure printed.
    testing::internal::CaptureStderr();
    bool written = true;
    {
      // Held inside the block so the fault is in force only for the export call.
      const auto armed = test::arm(failure);
      written = MenuBarHooks::exportItem(dir.path(), *rig.model, *rig.settings);
    }
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    // The captured standard error is a file too, which the size limit also stops.
    if (!failure.real) {
      // For simulated faults the message must name the target file and be exactly one line long.
      EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    // The old image is kept and no other file is left behind.
    EXPECT_EQ(test::folderState(dir.path()), before);
  }
}

TEST(MenuBarHooks, PanelWindowIsTitledReplacedAndGoesWithTheModel) {
  // Icon resources must be loaded before a panel with symbols is built.
  Icons::initResources();
  auto rig = std::make_unique<ModelRig>();
  for (int i = 0; i < 10; ++i) rig->model->ingest(busySnapshot(i, 40 + i, 90, false));
  // Empty actions are enough here; the QPointer reveals when the window is deleted.
  QPointer<QWidget> first = MenuBarHooks::showPanel(*rig->model, *rig->settings, {});
  ASSERT_TRUE(first);
  // Titled and named apart from the main window, for window lists and screen readers alike.
  EXPECT_EQ(first->windowTitle(), QStringLiteral("KIVO Monitor panel"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name),
            QStringLiteral("KIVO Monitor panel"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->width(), 310);
  EXPECT_TRUE(qobject_cast<MenuBarPanel*>(first.data()));

  // A second call replaces the first window: the first pointer is already null when the call
  // returns.
  QPointer<QWidget> second = MenuBarHooks::showPanel(*rig->model, *rig->settings, {});
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  for (bool dark : {false, true}) {
    second->setPalette(Appearance::palette(dark));
    second->setAutoFillBackground(true);
    EXPECT_TRUE(second->grab().save(
        test::trayOutput(QStringLiteral("hook-panel-%1.png").arg(dark ? "dark" : "light"))));
  }
  // Destroying the rig, and with it the model, deletes the panel, so the window never outlives the
  // model it reads.
  rig.reset();
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace kivo
