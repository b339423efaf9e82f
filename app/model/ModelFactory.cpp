/*
 * Turns settings, preferences and a ModelEnvironment into the parts the model starts from. It
 * works out where the history file lives, opens that file so that failures come back as values
 * instead of exceptions, and reads the machine's facts through the environment's readers. build()
 * applies any launch interval to the settings before it makes the engine, so the engine starts
 * with that interval.
 */
#include "model/ModelFactory.h"

#include "platform/UserFolders.h"
#include "scheduler/TelemetryEngine.h"
#include "scheduler/TelemetrySources.h"
#include "settings/AppSettings.h"
#include "settings/LaunchOptions.h"
#include "settings/Preferences.h"
#include "storage/StoreError.h"
#include "storage/TimeSeriesStore.h"

#include <QDir>

namespace kivo {

QString ModelFactory::databasePath(const Preferences& standard) {
  // An empty data-dir option counts as absent. For example, "/tmp/k" gives
  // "/tmp/k/telemetry.sqlite"; with no option the file is "<dataHome>/KIVO
  // Monitor/telemetry.sqlite".
  const auto given = standard.string(LaunchOptions::kDataDir);
  const QString directory =
      given && !given->isEmpty() ? *given : UserFolders::dataHome() + QStringLiteral("/KIVO Monitor");
  return QDir(directory).filePath(QStringLiteral("telemetry.sqlite"));
}

OpenedHistory ModelFactory::openHistory(const QString& path, const RetentionPolicy& retention) {
  OpenedHistory opened;
  // On failure the store stays null and error holds the text. inUse and folderNotAnswering are set
  // only from a StoreError.
  try {
    opened.store = std::make_shared<TimeSeriesStore>(path, retention);
  } catch (const StoreError& error) {
    // Shown to a person: the sentence, not the error's case name around it.
    opened.error = error.message();
    opened.inUse = error.inUse();
    opened.folderNotAnswering = error.isFolderNotAnswering();
  } catch (const std::exception& error) {
    opened.error = QString::fromUtf8(error.what());
  }
  return opened;
}

// Calls each reader once. All five must be set, for example through completed(), because calling
// an empty std::function throws std::bad_function_call.
MachineReadings ModelFactory::readMachine(const ModelEnvironment& environment) {
  MachineReadings readings;
  readings.system = environment.systemInfo();
  readings.gpuDevices = environment.gpuDevices();
  readings.capabilities = environment.capabilities();
  readings.memoryFolders = environment.memoryFolders();
  readings.ownScope = environment.ownScope();
  return readings;
}

ModelParts ModelFactory::build(AppSettings& settings, const Preferences& standard,
                               const ModelEnvironment& environment) {
  ModelParts parts;
  parts.databasePath = databasePath(standard);

  // For example, a launch interval of 2 sets both the foreground and the background intervals to 2
  // and the process interval to 4, and turns off the battery saver.
  if (const auto interval = LaunchOptions::interval(standard)) {
    // Field by field, as a person changing them one after another would.
    TelemetryConfiguration telemetry = settings.telemetry();
    telemetry.interval = *interval;
    settings.setTelemetry(telemetry);
    telemetry.backgroundInterval = *interval;
    settings.setTelemetry(telemetry);
    telemetry.processInterval = 2 * *interval;
    settings.setTelemetry(telemetry);
    telemetry.batterySaver = false;
    settings.setTelemetry(telemetry);
  }

  // When the environment gives no sources, the engine gets null, which means the machine itself.
  parts.engine = std::make_shared<TelemetryEngine>(nullptr, settings.telemetry(), settings.rules(),
                                                   environment.sources ? environment.sources() : nullptr);

  // The privacy mask is switched on only when test mode and the privacy option are both given.
  if (LaunchOptions::testMode(standard) && standard.boolean(LaunchOptions::kPrivacy)) {
    settings.setPrivacyMask(true);
  }
  return parts;
}

}  // namespace kivo
