/*
 * Builds the preference domains of one launch and picks which one holds the settings. The settings
 * file goes under the launch-argument layer. In test mode, a freshly erased suite file is added
 * and takes the settings.
 */
#include "settings/PreferenceDomains.h"

#include "settings/LaunchOptions.h"

namespace kivo {

Preferences& PreferenceDomains::settings() const {
  if (testSuite) return *testSuite;
  return *standard;
}

// Goes straight to the file rather than through standard, whose storage() is null when it has no
// base.
PreferenceStorage& PreferenceDomains::storage() const {
  if (testSuite) return *testSuite;
  return *standardFile;
}

// The launch-argument layer has no save delay of its own, so the file behind it is reached through
// the raw pointer.
void PreferenceDomains::delaySaves(int milliseconds) const {
  standardFile->setSaveDelay(milliseconds);
  if (testSuite) testSuite->setSaveDelay(milliseconds);
}

PreferenceDomains PreferenceDomains::forLaunch(const QStringList& arguments) {
  PreferenceDomains domains;
  auto file = std::make_unique<JsonFilePreferences>(JsonFilePreferences::standardPath());
  // The pointer is taken before the move. The launch-argument layer then owns the file, and the
  // pointer lives only as long as standard does.
  domains.standardFile = file.get();
  domains.standard = std::make_unique<LaunchArgumentPreferences>(arguments, std::move(file));
  if (LaunchOptions::testMode(*domains.standard)) {
    const QString suite = JsonFilePreferences::testSuitePath();
    // Erased before the constructor reads it, so each test launch starts from no settings.
    JsonFilePreferences::erase(suite);
    domains.testSuite = std::make_unique<JsonFilePreferences>(suite);
  }
  return domains;
}

}  // namespace kivo
