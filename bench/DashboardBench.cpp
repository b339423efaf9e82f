/*
 * Measures one GUI-thread tick of the dashboard's Overview preset. busySnapshot builds a snapshot
 * whose metric, core and process figures move with the tick; the benchmark first fills the model's
 * live series, waits for its worker and drains pending events, then times only ingest and the
 * event processing that follows, with snapshot building paused out of the timing.
 */
#include "design/Icons.h"
#include "features/dashboard/DashboardPage.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "settings/MemoryPreferences.h"

#include "BenchApplication.h"

#include "ModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace kivo;

namespace {

// A machine with every figure the Overview preset shows: 8 cores, three volumes, a battery,
// 300 processes.
TelemetrySnapshot busySnapshot(const QDateTime& date, int tick) {
  TelemetrySnapshot snapshot;
  snapshot.date = date;
  // The wave stays within -1 and 1, so every metric value lies between 10 and 70; tick 0 gives 40.
  const double wave = std::sin(tick / 5.0);
  for (MetricID metric : Metric::allCases()) snapshot.values.push_back({metric, 40 + 30 * wave});
  CPUSample cpu;
  cpu.total = CPULoad{0.3, 0.1, 0.6};
  // All 8 cores share one load whose first figure swings between 0.05 and 0.45 with the wave.
  cpu.cores.assign(8, CPULoad{0.25 + 0.2 * wave, 0.1, 0.45});
  cpu.loadAverage = {1.5, 1.2, 1.0};
  snapshot.cpu = cpu;
  MemorySample memory;
  memory.physical = 16ull << 30;
  memory.used = 9ull << 30;
  memory.app = 6ull << 30;
  memory.wired = 2ull << 30;
  memory.cached = 4ull << 30;
  memory.pressure = MemoryPressureLevel::normal;
  snapshot.memory = memory;
  for (int i = 0; i < 3; ++i) {
    VolumeInfo volume;
    volume.name = QStringLiteral("volume %1").arg(i);
    volume.mountPoint = QStringLiteral("/mnt/%1").arg(i);
    volume.total = 500ull << 30;
    // Volume i has (100 + 100 i) GiB free of 500: 100, 200 and 300 GiB for i from 0 to 2.
    volume.available = (100ull + 100 * i) << 30;
    snapshot.volumes.push_back(volume);
  }
  snapshot.power = PowerSample(true, PowerSourceKind::battery, false, false, false);
  snapshot.power.charge = 64;
  snapshot.power.minutesToEmpty = 180;
  snapshot.thermal = ThermalLevel::nominal;
  ProcessSample processes;
  for (int pid = 1; pid <= 300; ++pid) {
    ProcessRecord record;
    record.pid = pid;
    record.name = QStringLiteral("process-%1").arg(pid);
    record.hasStatistics = true;
    // fmod keeps each process's CPU figure below 50 while the tick shifts it, so the figures
    // change at every tick.
    record.cpuPercent = std::fmod(pid * 7.3 + tick, 50.0);
    // Process pid holds pid MiB, from 1 MiB up to 300 MiB.
    record.memory = static_cast<std::uint64_t>(pid) << 20;
    processes.processes.push_back(record);
  }
  processes.total = 300;
  snapshot.processes = processes;
  snapshot.selfMemory = 80ull << 20;
  snapshot.collectionTime = 3;
  return snapshot;
}

// One tick on the GUI thread with the Overview preset on screen: the model takes the snapshot
// and announces it, every card updates in place, and the window paints what changed. The
// model's own share is BM_ModelIngestSteadyState.
void BM_DashboardOverviewTick(benchmark::State& state) {
  bench::ensureApplication();
  Icons::initResources();
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  MonitorModel::Environment environment;
  environment.systemInfo = [] { return SystemInfo{}; };
  environment.gpuDevices = [] { return std::vector<GPUDevice>{}; };
  environment.capabilities = [] { return std::vector<SensorCapability>{}; };
  // The monotonic clock is held fixed, so its readings are the same at every tick.
  environment.monotonicNow = [] { return 1000.0; };
  MonitorModel model(settings, standard, environment);

  DashboardPage page(model, settings, DashboardPreset::overviewID, false);
  page.resize(1600, 2000);  // tall enough that all twelve cards are visible
  page.show();
  QDateTime date = QDateTime::currentDateTimeUtc();
  int tick = 0;
  // kLivePoints + 1 snapshots, two seconds apart, run before timing, so the timed ticks work on
  // full live series.
  for (; tick < MonitorModel::kLivePoints + 1; ++tick) {
    date = date.addSecs(2);
    model.ingest(std::make_shared<const TelemetrySnapshot>(busySnapshot(date, tick)));
  }
  // The worker is waited for and queued events are run, so setup work is not counted in the first
  // timed iteration.
  test::waitForWorker(model);
  QApplication::processEvents();

  for (auto _ : state) {
    // Building and sharing the snapshot is paused out; only ingest and the updates and paints it
    // leads to are timed.
    state.PauseTiming();
    date = date.addSecs(2);
    auto shared = std::make_shared<const TelemetrySnapshot>(busySnapshot(date, ++tick));
    state.ResumeTiming();
    model.ingest(std::move(shared));
    // Runs the card updates and repaints that ingest queued, which would otherwise fall outside
    // the measured span.
    QApplication::processEvents();
  }
  model.shutdown();
}

}  // namespace

// Measured in wall-clock time, so event handling and painting count in full rather than as this
// thread's CPU time.
BENCHMARK(BM_DashboardOverviewTick)->Unit(benchmark::kMillisecond)->UseRealTime();
