/*
 * Builds the model's view of the machine and its clocks. system() points every reader at the live
 * machine: the system info, the GPU devices, the sensor capabilities, the memory-backed mounts,
 * the monitor's own scope, a monotonic clock, UTC wall time, and a log line on standard error.
 * completed() starts from a caller's partial environment, such as one from a test, and takes the
 * real reader for each one left empty.
 */
#include "model/ModelEnvironment.h"

#include "collectors/GPUCollector.h"
#include "collectors/SensorCapabilityResolver.h"
#include "metrics/MonotonicClock.h"
#include "platform/KernelFiles.h"
#include "platform/MountTable.h"

#include <cstdio>

namespace kivo {

ModelEnvironment ModelEnvironment::system() {
  ModelEnvironment environment;
  environment.systemInfo = [] { return SystemInfo::current(); };
  environment.gpuDevices = [] { return GPUCollector().devices(); };
  environment.capabilities = [] { return SensorCapabilityResolver::resolve(); };
  // Gives an empty list when the mount table cannot be read. Otherwise it gives the memory-backed
  // mount points parsed from the table, in the table's order.
  environment.memoryFolders = [] {
    QStringList folders;
    std::string text;
    if (!KernelFiles("/").read("/proc/self/mountinfo", text)) return folders;
    for (const std::string& folder : MountTable::memoryFolders(MountTable::parse(text)))
      folders.append(QString::fromStdString(folder));
    return folders;
  };
  environment.ownScope = [] { return OwnScope::read(); };
  environment.monotonicNow = [] { return MonotonicClock::now(); };
  environment.now = [] { return QDateTime::currentDateTimeUtc(); };
  // Opening checks the whole file: begun beside the first page's building, it slowed the first
  // paint, and sampling starts at that paint.
  environment.historyAtLatest = std::chrono::milliseconds(250);
  // Lines that must reach the user whatever the logging rules (samples lost at quit).
  environment.log = [](const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
  };
  return environment;
}

// Fills only empty readers. sources stays null, and null means the machine itself. historyRetry
// and historyAtLatest keep the caller's values, so a hand-made environment waits 0 ms unless it
// says otherwise, not the 250 ms that system() sets.
ModelEnvironment ModelEnvironment::completed() const {
  ModelEnvironment environment = *this;
  // A full real environment is built even when only one reader is missing. Its lambdas capture
  // nothing, so the copies below share no state.
  const ModelEnvironment real = system();
  if (!environment.systemInfo) environment.systemInfo = real.systemInfo;
  if (!environment.gpuDevices) environment.gpuDevices = real.gpuDevices;
  if (!environment.capabilities) environment.capabilities = real.capabilities;
  if (!environment.memoryFolders) environment.memoryFolders = real.memoryFolders;
  if (!environment.ownScope) environment.ownScope = real.ownScope;
  if (!environment.monotonicNow) environment.monotonicNow = real.monotonicNow;
  if (!environment.now) environment.now = real.now;
  if (!environment.log) environment.log = real.log;
  return environment;
}

}  // namespace kivo
