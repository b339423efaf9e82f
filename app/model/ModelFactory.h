#pragma once

#include "collectors/GPUDevice.h"
#include "collectors/SensorCapability.h"
#include "collectors/SystemInfo.h"
#include "model/ModelEnvironment.h"
#include "storage/RetentionPolicy.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kivo {

class AppSettings;
class Preferences;
class TelemetryEngine;
class TimeSeriesStore;

// The history as an attempt to open it left it: a store, or the reason there is none.
struct OpenedHistory {
  std::shared_ptr<TimeSeriesStore> store;
  std::optional<QString> error;
  bool inUse = false;               // another running instance records into it
  bool folderNotAnswering = false;  // its folder did not answer in time
};

// The machine's constant readings: system information, GPU devices (which may load a vendor's
// library), the capability table's probes and the memory-backed folders. Read once, on the
// model's worker.
struct MachineReadings {
  SystemInfo system;
  std::vector<GPUDevice> gpuDevices;
  std::vector<SensorCapability> capabilities;
  QStringList memoryFolders;
  OwnScope ownScope;
};

// Everything the model is built over: where the history lives and the engine (without the
// history, which the model opens on its worker, as it reads the machine's readings there).
struct ModelParts {
  QString databasePath;
  std::shared_ptr<TelemetryEngine> engine;
};

// Builds what the model runs on, so that the model itself only keeps state and carries actions.
class ModelFactory {
 public:
  // Where the history lives: <dataDir>/telemetry.sqlite with KIVODataDir, else
  // <GenericDataLocation>/KIVO Monitor/telemetry.sqlite.
  static QString databasePath(const Preferences& standard);
  // Never throws: a history that cannot be opened comes back as its error.
  static OpenedHistory openHistory(const QString& path, const RetentionPolicy& retention);
  // Reads the machine's constant readings through the environment's readers (off the GUI thread).
  static MachineReadings readMachine(const ModelEnvironment& environment);
  // Applies the launch arguments that change settings (KIVOInterval, KIVOPrivacy in test mode)
  // and builds the engine; reads nothing of the machine.
  static ModelParts build(AppSettings& settings, const Preferences& standard,
                          const ModelEnvironment& environment);
};

}  // namespace kivo
