#pragma once

#include "collectors/GPUDevice.h"
#include "collectors/SensorCapability.h"
#include "collectors/SystemInfo.h"
#include "platform/OwnScope.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kivo {

class TelemetrySources;

// What the model reads from the machine and the clocks, and where it reports what nobody else
// would see; tests replace any of them.
struct ModelEnvironment {
  std::function<SystemInfo()> systemInfo;
  std::function<std::vector<GPUDevice>()> gpuDevices;
  std::function<std::vector<SensorCapability>()> capabilities;
  // Mount points of RAM-backed file systems (tmpfs), whose files count as shared memory.
  std::function<QStringList()> memoryFolders;
  // Whether the monitor sees a PID namespace only, and its own group's CPU and memory limits.
  std::function<OwnScope()> ownScope;
  std::function<double()> monotonicNow;
  std::function<QDateTime()> now;
  // The engine's readings; null gives the machine itself.
  std::function<std::unique_ptr<TelemetrySources>()> sources;
  // One line for standard error (history samples lost at quit).
  std::function<void(const QString& line)> log;
  // How long a history that could not be opened waits before it is tried again.
  std::chrono::milliseconds historyRetry{60'000};
  // The first opening of the history waits on the worker until sampling starts, at most this
  // long; jobs given after it still wait their turn behind it. Zero: it does not wait.
  std::chrono::milliseconds historyAtLatest{0};

  // The real readers and clocks.
  static ModelEnvironment system();
  // Fills what was left out with the real reader.
  ModelEnvironment completed() const;
};

}  // namespace kivo
