/*
 * Times MonitorModel::ingest alone for 8 and 64 cores once the live series are full; every
 * environment callback returns an empty or fixed answer, so no reading of the real machine enters,
 * and each snapshot is copied into a shared pointer with timing paused.
 */
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "settings/MemoryPreferences.h"

#include "ModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace kivo;

namespace {

// What the model does with one snapshot once its live series are full (150 points per metric,
// 150 core rows): the per-tick cost on the GUI thread.
void BM_ModelIngestSteadyState(benchmark::State& state) {
  QTemporaryDir dir;
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  MonitorModel::Environment environment;
  environment.systemInfo = [] { return SystemInfo{}; };
  environment.gpuDevices = [] { return std::vector<GPUDevice>{}; };
  environment.capabilities = [] { return std::vector<SensorCapability>{}; };
  environment.monotonicNow = [] { return 1000.0; };  // findings once, at the first snapshot
  MonitorModel model(settings, standard, environment);

  const int cores = static_cast<int>(state.range(0));
  TelemetrySnapshot snapshot;
  snapshot.date = QDateTime::currentDateTimeUtc();
  // Every metric holds 42 and every core the same load, so each timed snapshot differs from the
  // last only by its date, two seconds later.
  for (MetricID metric : Metric::allCases()) snapshot.values.push_back({metric, 42});
  snapshot.cpu = CPUSample{};
  snapshot.cpu->cores.assign(static_cast<std::size_t>(cores), CPULoad{0.25, 0.25, 0.5});
  // kLivePoints + 1 snapshots fill every live series before timing, and waitForWorker then lets
  // the model's worker catch up.
  for (int i = 0; i < MonitorModel::kLivePoints + 1; ++i) {
    snapshot.date = snapshot.date.addSecs(2);
    model.ingest(std::make_shared<const TelemetrySnapshot>(snapshot));
  }
  test::waitForWorker(model);

  for (auto _ : state) {
    state.PauseTiming();
    snapshot.date = snapshot.date.addSecs(2);
    auto shared = std::make_shared<const TelemetrySnapshot>(snapshot);
    state.ResumeTiming();
    model.ingest(std::move(shared));
  }
  model.shutdown();
}

}  // namespace

// Each Arg is the core count read back through state.range(0).
BENCHMARK(BM_ModelIngestSteadyState)->Arg(8)->Arg(64);
