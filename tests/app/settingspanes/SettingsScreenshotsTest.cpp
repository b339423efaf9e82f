/*
 * Saves a PNG of every settings tab in the light and dark palettes, plus the History pane for a
 * run whose history database cannot be opened, and checks that pane's error widgets along the way.
 * Each test builds a SettingsRig, makes a fresh SettingsWindow for each palette, switches tabs,
 * lets events and the model's worker settle, and grabs the window into a folder under the test
 * output directory.
 */
#include "SettingsRig.h"

#include "design/Appearance.h"
#include "design/ControlStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace kivo {
namespace {

using test::SettingsRig;

// Creates the settings subfolder on each call, which mkpath also accepts when it already exists,
// and returns the full path for the named image.
QString outputPath(const QString& name) {
  const QString dir = test::outputDir() + QStringLiteral("/settings");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}

// Every tab in light and dark, fed as a running monitor would be, for a person to look at.
TEST(SettingsScreenshots, EveryTabInLightAndDark) {
  // Set before any window exists, so every grabbed widget is drawn with this style.
  QApplication::setStyle(new ControlStyle);  // the application's style, as AppearanceController sets it
  SettingsRig rig(
      [](AppSettings& settings) {
        // Runs as the rig's prepare step, before the model exists, so the 0.5 interval is stored
        // and then read back from the file.
        TelemetryConfiguration telemetry;
        telemetry.interval = 0.5;
        settings.setTelemetry(telemetry);
      },
      // This computer as it is, so the About rows show real texts.
      [](MonitorModel::Environment& environment) {
        environment.systemInfo = [] { return SystemInfo::current(); };
      });
  // Gives the panes figures to show: a 2 second interval, 71 × 1024 × 1024 = 74,448,896 bytes of
  // own memory and a 3.2 collection time.
  TelemetrySnapshot snapshot = test::snapshotAt(1, {{MetricID::selfCPU, 1.4}});
  snapshot.interval = 2;
  snapshot.selfMemory = 71ull * 1024 * 1024;
  snapshot.collectionTime = 3.2;
  rig.model->ingest(snapshot);
  // Holds one name per tab in the window's order. The loop indexes it by tab position, so it needs
  // an entry for each of window.count() tabs.
  const char* tabs[] = {"general", "sampling", "history", "tray", "privacy", "about"};
  for (bool dark : {false, true}) {
    SettingsWindow window(*rig.model, *rig.settings, rig.launchAtLogin);
    // The window lives on the stack. Deleting it on close would destroy an object its scope still
    // owns.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setPalette(Appearance::palette(dark));
    window.show();
    for (int tab = 0; tab < window.count(); ++tab) {
      window.setCurrentIndex(tab);
      // A pane that becomes current may hand work to the model's worker, and the reply arrives as
      // events. Hence settle, wait for the worker, then settle again before grabbing.
      test::settle();
      test::waitForWorker(*rig.model);
      test::settle();
      const QString name =
          QStringLiteral("%1-%2.png")
              .arg(QLatin1String(tabs[tab]), dark ? QStringLiteral("dark") : QStringLiteral("light"));
      EXPECT_TRUE(window.grab().save(outputPath(name))) << name.toStdString();
    }
  }
}

// The History pane of a run whose database could not be opened.
TEST(SettingsScreenshots, HistoryWithoutADatabase) {
  QTemporaryDir dir;
  // The rig opens its history in a folder that cannot be opened, so the model starts with a store
  // error instead of a database.
  SettingsRig rig({}, {}, test::unopenableDataDir(dir));
  ASSERT_TRUE(rig.model->storeError());
  for (bool dark : {false, true}) {
    SettingsWindow window(*rig.model, *rig.settings, rig.launchAtLogin);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setPalette(Appearance::palette(dark));
    window.show();
    // Index 2 is the History tab, the third name in the first test's tab list.
    window.setCurrentIndex(2);
    test::settle();
    test::waitForWorker(*rig.model);
    test::settle();
    ASSERT_TRUE(window.findChild<QWidget*>(QStringLiteral("settings.storeError")));
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("settings.storeError"))->isHidden());
    auto* error = window.findChild<QLabel*>(QStringLiteral("settings.storeError.text"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("The history database could not be opened: ")));
    // With no database there is no size to show, so the size label must stay hidden.
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("settings.databaseSize"))->isHidden());
    // Nothing could be erased: the button is off and says why.
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("settings.eraseHistory"))->isEnabled());
    auto* why = window.findChild<QLabel*>(QStringLiteral("settings.eraseUnavailable"));
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->isHidden());
    EXPECT_EQ(why->text(), QStringLiteral("No history is open, so there is nothing to erase."));
    EXPECT_TRUE(window.grab().save(outputPath(dark ? QStringLiteral("history-error-dark.png")
                                                   : QStringLiteral("history-error-light.png"))));
  }
}

}  // namespace
}  // namespace kivo
