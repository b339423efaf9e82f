#pragma once

// What the tests of a window at rest share: a machine with every kind of figure, a shell fed
// by hand, each window or page brought up settled, and a tally of the layouts and paints the
// whole application asks for.

#include "ShellTestSupport.h"

#include "collectors/SensorCapabilityResolver.h"
#include "features/tray/MenuBarPanel.h"
#include "shell/AppSection.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kivo::test {

// A machine with every kind of figure, and a capability table with notes and long sources that
// wrap in their columns.
inline MonitorModel::Environment busyMachine() {
  MonitorModel::Environment environment = quietEnvironment();
  environment.capabilities = [] {
    CapabilityProbes probes;
    probes.power = [] {
      PowerSample power(true, PowerSourceKind::battery, false, false, false);
      power.charge = 70;
      return power;
    };
    probes.gpuStatistics = [] { return std::vector<GPUStatistics>{}; };
    probes.topology = [] { return CPUTopology{}; };
    probes.diskCount = [] { return std::size_t{1}; };
    probes.thermal = [] { return std::optional<ThermalLevel>(ThermalLevel::nominal); };
    probes.memoryPressure = [] { return true; };
    probes.wifi = [] { return std::optional<WiFiLink>{}; };
    probes.gpuDevices = [] { return std::vector<GPUDevice>{}; };
    return SensorCapabilityResolver::resolve(probes);
  };
  return environment;
}

// The same figures at every tick unless `memoryUsed` says otherwise; only the date moves.
inline TelemetrySnapshot figures(int tick, std::uint64_t memoryUsed = 6ULL << 30) {
  TelemetrySnapshot snapshot = snapshotWithWorkers(2.0 * tick, 20);
  snapshot.sequence = tick + 1;
  snapshot.interval = 2;
  CPUSample cpu;
  cpu.total = CPULoad{0.15, 0.05, 0.8};
  cpu.cores = {CPULoad{0.2, 0.1, 0.7}, CPULoad{0.1, 0.0, 0.9}};
  cpu.coreIDs = {0, 1};
  cpu.loadAverage = {0.5, 0.4, 0.3};
  cpu.interval = 2;
  snapshot.cpu = cpu;
  MemorySample memory;
  memory.physical = 16ULL << 30;
  memory.used = memoryUsed;
  memory.app = memoryUsed / 2;
  memory.wired = memoryUsed / 4;
  memory.cached = 4ULL << 30;
  memory.free = memory.physical - memoryUsed - memory.cached;
  memory.pressure = MemoryPressureLevel::normal;
  snapshot.memory = memory;
  snapshot.thermal = ThermalLevel::nominal;
  snapshot.power = PowerSample(true, PowerSourceKind::battery, false, false, false);
  snapshot.power.charge = 70;
  snapshot.selfCPU = 0.3;
  snapshot.selfMemory = 80ULL << 20;
  snapshot.values = {{MetricID::cpuTotal, 20},      {MetricID::cpuUser, 15},
                     {MetricID::cpuSystem, 5},      {MetricID::memUsed, double(memoryUsed)},
                     {MetricID::batteryCharge, 70}, {MetricID::thermalState, 0}};
  return snapshot;
}

// What the whole application asks for while it lives: layouts and paints, by widget.
class Tally : public QObject {
 public:
  Tally() { qApp->installEventFilter(this); }
  ~Tally() override { qApp->removeEventFilter(this); }
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;

  std::map<std::string, int> layouts;
  std::set<QWidget*> laidOut;
  std::set<QWidget*> painted;
  std::map<std::string, int> paints;

  static std::string describe(QObject* object) {
    std::string path;
    for (QObject* at = object; at != nullptr && path.size() < 160; at = at->parent()) {
      const QString name =
          at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName();
      path = name.toStdString() + (path.empty() ? "" : "/" + path);
    }
    return path;
  }
  std::string summary() const {
    std::string text;
    for (const auto& [name, count] : layouts) text += "\n  layout " + name + " x" + std::to_string(count);
    for (const auto& [name, count] : paints) text += "\n  paint " + name + " x" + std::to_string(count);
    return text;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      ++layouts[describe(watched)];
      if (watched->isWidgetType()) laidOut.insert(static_cast<QWidget*>(watched));
    }
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      painted.insert(static_cast<QWidget*>(watched));
      ++paints[describe(watched)];
    }
    return false;
  }
};

// The shell over the busy machine, its main window shown at a common size, fed by hand only.
struct Idle {
  ShellRig rig{{{QStringLiteral("KIVOUITest"), QStringLiteral("YES")}}, busyMachine()};
  int tick = 0;

  Idle() {
    rig.model->shutdown();
    feed(3);
    rig.shell->showMainWindow();
    rig.shell->mainWindow()->resize(1280, 860);
    settle();
  }
  void feed(int ticks) {
    for (int i = 0; i < ticks; ++i) rig.model->ingest(figures(tick++));
  }
  // Long enough for a relayout loop to show itself, and for deferred work to be done.
  static void settle() { runEventsFor(400); }
};

// Each window or page, brought up in its settled state.
struct Surface {
  std::string name;
  std::function<QWidget*(Idle&)> show;
};

inline std::vector<Surface> surfaces() {
  std::vector<Surface> all;
  for (AppSection section : AppSections::allCases()) {
    all.push_back({AppSections::rawValue(section).toStdString(), [section](Idle& idle) -> QWidget* {
                     MainWindow* main = idle.rig.shell->mainWindow();
                     main->root()->select(section);
                     return main;
                   }});
  }
  all.push_back({"settings", [](Idle& idle) -> QWidget* {
                   idle.rig.shell->openSettings();
                   return idle.rig.shell->settingsWindow();
                 }});
  all.push_back({"tray panel", [](Idle& idle) -> QWidget* {
                   auto* panel = new MenuBarPanel(*idle.rig.model, {});
                   panel->setAttribute(Qt::WA_DeleteOnClose);
                   panel->show();
                   return panel;
                 }});
  return all;
}

// Brings up each window or page, settled on the same figures, runs `body` on it, and closes it.
inline void onEverySettledSurface(Idle& idle, const std::function<void(QWidget* window)>& body) {
  for (const Surface& surface : surfaces()) {
    SCOPED_TRACE(surface.name);
    QPointer<QWidget> window = surface.show(idle);
    if (!window) {
      ADD_FAILURE() << "not shown";
      continue;
    }
    Idle::settle();
    idle.feed(2);
    Idle::settle();
    body(window);
    if (window && window != idle.rig.shell->mainWindow()) window->close();
    Idle::settle();
  }
}

}  // namespace kivo::test
