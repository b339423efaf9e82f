#pragma once

#include <QString>

namespace kivo {

class Preferences;

// Where the monitor keeps what it records and what the user chose, as the History and About
// panes show them: the history's folder and the settings file (the test suite's in test mode).
struct DataPlaces {
  QString historyFolder;
  QString settingsFile;

  static DataPlaces of(const Preferences& standard);
};

}  // namespace kivo
