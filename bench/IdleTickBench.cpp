#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "settings/MemoryPreferences.h"
#include "shell/AppSection.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/Shell.h"

#include "BenchApplication.h"
#include "ModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

using namespace kivo;

namespace {

// The same figures at every tick; only the date moves, as on an idle machine.
TelemetrySnapshot idleSnapshot(int tick) {
  TelemetrySnapshot snapshot;
  snapshot.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()).addSecs(2 * tick);
  snapshot.sequence = tick + 1;
  snapshot.interval = 2;
  CPUSample cpu;
  cpu.total = {0.03, 0.01, 0.96};
  for (int c = 0; c < 8; ++c) cpu.cores.push_back({0.03, 0.01, 0.96});
  cpu.loadAverage = {0.2, 0.2, 0.2};
  cpu.interval = 2;
  snapshot.cpu = cpu;
  MemorySample memory;
  memory.physical = 16ULL << 30;
  memory.used = 6ULL << 30;
  memory.app = 3ULL << 30;
  memory.wired = 1ULL << 30;
  memory.cached = 4ULL << 30;
  memory.free = 6ULL << 30;
  memory.pressure = MemoryPressureLevel::normal;
  snapshot.memory = memory;
  snapshot.thermal = ThermalLevel::nominal;
  ProcessSample processes;
  for (int i = 0; i < 200; ++i) {
    ProcessRecord record;
    record.pid = 100 + i;
    record.name = QStringLiteral("process-%1").arg(i);
    record.user = QStringLiteral("ada");
    record.hasStatistics = true;
    record.cpuPercent = i % 3 == 0 ? 0.5 : 0.0;
    record.memory = static_cast<std::uint64_t>(i + 1) << 20;
    processes.processes.push_back(record);
  }
  processes.total = static_cast<int>(processes.processes.size());
  snapshot.processes = processes;
  snapshot.values = {{MetricID::cpuTotal, 4},   {MetricID::cpuUser, 3},      {MetricID::cpuSystem, 1},
                     {MetricID::memUsed, 6e9},  {MetricID::thermalState, 0}, {MetricID::processCount, 200},
                     {MetricID::netDown, 1000}, {MetricID::netUp, 500},      {MetricID::diskRead, 0},
                     {MetricID::diskWrite, 0},  {MetricID::selfCPU, 0.2}};
  return snapshot;
}

// One tick of an idle machine with a section's page shown in the main window: the model takes
// the snapshot, the page updates what changed, and whatever it asked for (layouts, paints into
// the offscreen backing store) is done. A page whose layout never settles, or that relayouts or
// repaints what did not change, stands out against the others.
void BM_IdleTick(benchmark::State& state) {
  bench::ensureApplication();
  const AppSection section = AppSections::allCases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(AppSections::rawValue(section).toStdString());
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard(
      {{QStringLiteral("KIVODataDir"), dir.path()}, {QStringLiteral("KIVOUITest"), QStringLiteral("YES")}});
  AppSettings settings(domain);
  MonitorModel::Environment environment;  // this machine's capability table, GPUs and system
  environment.monotonicNow = [] { return 1000.0; };
  MonitorModel model(settings, standard, environment);
  test::waitForWorker(model);
  model.shutdown();  // only the snapshots given here
  {
    Shell shell(model, settings, standard);
    int tick = 0;
    for (; tick < 5; ++tick) model.ingest(idleSnapshot(tick));
    shell.showMainWindow();
    shell.mainWindow()->resize(1280, 860);
    shell.mainWindow()->root()->select(section);
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    for (auto _ : state) {
      state.PauseTiming();
      auto snapshot = std::make_shared<const TelemetrySnapshot>(idleSnapshot(tick++));
      state.ResumeTiming();
      model.ingest(std::move(snapshot));
      // Posted layouts, then the paint they lead to.
      QApplication::processEvents();
      QApplication::processEvents();
    }
  }
}

}  // namespace

BENCHMARK(BM_IdleTick)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);
