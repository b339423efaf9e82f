/*
 * Finds the folder that holds the history database and the settings file, taking the test suite's
 * settings path when the launch options mark test mode.
 */
#include "features/settings/DataPlaces.h"

#include "model/MonitorModel.h"
#include "settings/JsonFilePreferences.h"
#include "settings/LaunchOptions.h"

#include <QFileInfo>

namespace kivo {

DataPlaces DataPlaces::of(const Preferences& standard) {
  return {QFileInfo(MonitorModel::databasePath(standard)).absolutePath(),
          LaunchOptions::testMode(standard) ? JsonFilePreferences::testSuitePath()
                                            : JsonFilePreferences::standardPath()};
}

}  // namespace kivo
