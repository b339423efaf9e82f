#pragma once

#include "settings/JsonFilePreferences.h"

namespace kivo {

// The settings file keeps its writer to itself; tests see through this whether a write waits.
struct JsonFilePreferencesTestAccess {
  // Whether a change is still to be written, or being written.
  static bool hasPendingSave(const JsonFilePreferences& domain) {
    return domain.pending_ || domain.writer_.valid();
  }
};

}  // namespace kivo
