// Building a one-week system report on the reports page from a history at its steady state,
// from the press of Refresh until the preview shows the new report. The GUI thread's share is
// reported apart: the press (gathering the inputs) and the longest single pass of the event
// loop while the build is under way (applying the preview).

#include "features/reports/ReportsPage.h"
#include "metrics/Metric.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "settings/MemoryPreferences.h"
#include "storage/RetentionPolicy.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"

#include "BenchApplication.h"

#include "ModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

using namespace kivo;

namespace {

// Rows of every metric, tick by tick, in one statement kind.
void fill(sqlite3* db, const char* sql, double from, double to, double step, bool summary) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
  for (double t = from; t < to; t += step) {
    int i = 0;
    for (MetricID metric : Metric::allCases()) {
      const double v = 50 + 40 * std::sin(t / 600 + i++);
      sqlite3_bind_int64(insert, 1, Metric::rawValue(metric));
      if (summary) {
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(t));
        sqlite3_bind_double(insert, 3, v - 3);
        sqlite3_bind_double(insert, 4, v + 4);
        sqlite3_bind_double(insert, 5, v);
        sqlite3_bind_int64(insert, 6, static_cast<sqlite3_int64>(step / 2));
      } else {
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(std::llround(t * 1000)));
        sqlite3_bind_double(insert, 3, v);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
}

// 6 hours of raw samples every 2 s, 14 days of minutes and 60 days of hours: what a week's
// report reads from is all there.
void buildHistory(const QString& path) {
  { TimeSeriesStore schema(path); }
  const double now = std::floor(StoreTime::seconds(QDateTime::currentDateTimeUtc()));
  const RetentionPolicy retention;
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const double hourStart = std::floor(now / 3600) * 3600;
  const double minuteStart = std::floor(now / 60) * 60;
  fill(db, "INSERT INTO hour VALUES(?,?,?,?,?,?)", hourStart - 60 * 86'400, hourStart, 3600, true);
  fill(db, "INSERT INTO minute VALUES(?,?,?,?,?,?)", minuteStart - retention.minute, minuteStart, 60, true);
  fill(db, "INSERT INTO raw VALUES(?,?,?)", now - retention.raw, now, 2, false);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_ReportsPageWeekSystemReport(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir dir;
  buildHistory(dir.path() + QStringLiteral("/telemetry.sqlite"));
  MemoryPreferences domain;
  MemoryPreferences standard({{QStringLiteral("KIVODataDir"), dir.path()}});
  AppSettings settings(domain);
  MonitorModel::Environment environment;
  environment.systemInfo = [] { return SystemInfo{}; };
  environment.gpuDevices = [] { return std::vector<GPUDevice>{}; };
  environment.capabilities = [] { return std::vector<SensorCapability>{}; };
  MonitorModel model(settings, standard, environment);

  ReportsPage page(model, settings);
  page.resize(1200, 900);
  page.show();
  auto* period = page.findChild<QComboBox*>(QStringLiteral("reports.period"));
  period->setCurrentIndex(3);
  emit period->activated(3);  // 7 days
  test::waitForWorker(model);
  QCoreApplication::processEvents();
  auto* refresh = page.findChild<QPushButton*>(QStringLiteral("reports.refresh"));

  double longestGui = 0;
  for (auto _ : state) {
    QElapsedTimer press;
    press.start();
    refresh->click();
    longestGui = std::max(longestGui, press.nsecsElapsed() / 1e6);
    while (page.isBuilding()) {
      QElapsedTimer pass;
      pass.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      longestGui = std::max(longestGui, pass.nsecsElapsed() / 1e6);
    }
  }
  state.counters["guiMaxMs"] = longestGui;
  model.shutdown();
}

}  // namespace

BENCHMARK(BM_ReportsPageWeekSystemReport)->Unit(benchmark::kMillisecond)->UseRealTime();
