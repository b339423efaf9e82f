/*
 * Turns the model's CPU data into the texts the CPU page shows. Each free function formats one
 * piece and writes an em dash where a value is missing or not finite. state() gathers these pieces
 * into a CPUPageState, using the current snapshot and the live ring of total CPU.
 */
#include "features/cpu/CPUPagePresenter.h"
#include "metrics/OutsideText.h"

#include "model/MonitorModel.h"
#include "texts/Localized.h"
#include "texts/ScopeText.h"

#include <algorithm>
#include <cmath>

namespace kivo::CPUPagePresenter {
namespace {

const QString kDash = QStringLiteral("—");

}  // namespace

QString subtitle(const SystemInfo& system, const OwnScope& scope, const ValueFormatter& format) {
  QString text = OutsideText::visible(system.chip);
  // A core count of zero, meaning it could not be read, leaves the chip name standing alone.
  if (system.topology.physicalCores > 0)
    text += QStringLiteral(" · ") + tr("%1 cores", system.topology.physicalCores);
  if (const auto limit = ScopeText::cpuLimit(scope, format)) text += QStringLiteral(" · ") + *limit;
  return text;
}

std::optional<QString> levelLine(const CPUTopology& topology) {
  if (topology.groups.empty()) return std::nullopt;
  QStringList pieces;
  for (const CPUCoreGroup& group : topology.groups) {
    // There is one piece per group, counting logical CPUs, with the group's name translated.
    pieces << tr("%1 %2 cores").arg(group.logicalCores).arg(translated(group.name));
  }
  return pieces.join(QStringLiteral(" · "));
}

QString percent(double fraction, const ValueFormatter& format) {
  // NaN and infinities become the dash. Otherwise a fraction of 0.375 becomes 37.5 and is shown
  // with one decimal.
  if (!std::isfinite(fraction)) return kDash;
  return format.percent(fraction * 100, 1);
}

QString loadAverage(const std::vector<double>& values, const ValueFormatter& format) {
  if (values.empty()) return kDash;
  QStringList pieces;
  // Each value is judged on its own, so 1.234, NaN, 2 gives "1.23   —   2.00".
  for (double value : values) pieces << (std::isfinite(value) ? format.number(value, 2) : kDash);
  return pieces.join(QStringLiteral("   "));
}

PeakAndAverage peakAndAverage(const LiveRing& series, int last) {
  PeakAndAverage result;
  // last is clamped to between zero and the series size. Asking for 60 points of a 20-point ring
  // reads all 20, and a negative last reads none, leaving both results empty.
  const int count = std::min(std::max(last, 0), series.size());
  double sum = 0;
  int used = 0;
  for (int index = series.size() - count; index < series.size(); ++index) {
    const double value = series[index].value;
    // Skipped points are left out of the divisor too, so 10, NaN, 30 gives a peak of 30 and an
    // average of 20.
    if (!std::isfinite(value)) continue;
    result.peak = result.peak ? std::max(*result.peak, value) : value;
    sum += value;
    ++used;
  }
  if (used > 0) result.average = sum / used;
  return result;
}

QString frequencyReason(const std::vector<SensorCapability>& capabilities) {
  for (const SensorCapability& capability : capabilities) {
    // The first cpu.frequency entry with a non-empty note wins; without one, the fixed sentence
    // below is used.
    if (capability.id == QLatin1String("cpu.frequency") && !capability.note.isEmpty()) {
      return translated(capability.note);
    }
  }
  return tr("KIVO Monitor does not collect it.");
}

CPUPageState state(const MonitorModel& model) {
  const ValueFormatter& format = model.format();
  CPUPageState state;
  const TelemetrySnapshot* snapshot = model.snapshot().get();
  // cpu is null when there is no snapshot or the snapshot has no CPU sample.
  const CPUSample* cpu = snapshot && snapshot->cpu ? &*snapshot->cpu : nullptr;
  state.hasCPU = cpu != nullptr;
  if (cpu) {
    state.total = percent(cpu->total.busy(), format);
    state.user = percent(cpu->total.user, format);
    state.system = percent(cpu->total.system, format);
    state.idle = percent(cpu->total.idle, format);
    state.loadAverage = loadAverage(cpu->loadAverage, format);
    state.measuredInterval = format.number(cpu->interval, 2) + QStringLiteral(" s");
  } else {
    state.total = state.user = state.system = state.idle = state.loadAverage = state.measuredInterval = kDash;
  }
  // This depends only on a snapshot existing, so it can show even when the CPU sample is missing.
  state.samplingInterval = snapshot ? format.number(snapshot->interval, 1) + QStringLiteral(" s") : kDash;
  // Peak and average come from the live ring, not the snapshot, so they can be present while the
  // CPU texts are dashes.
  const PeakAndAverage figures = peakAndAverage(model.live(MetricID::cpuTotal), MonitorModel::kLivePoints);
  state.peak = figures.peak ? format.percent(*figures.peak, 1) : kDash;
  state.average = figures.average ? format.percent(*figures.average, 1) : kDash;
  return state;
}

}  // namespace kivo::CPUPagePresenter
