/*
 * Turns one state of the monitor model into the ready-made texts, flags and colours each dashboard
 * widget shows, with one free function per widget kind. Each function reads the model's snapshot,
 * latest metric values, settings, processes or alerts, formats them through the model's value
 * formatter and fills a plain state struct, putting a dash where a figure is absent. The functions
 * keep no state between calls, so a widget can call its function on every refresh. Fixed-size line
 * arrays are filled from the front and come with a count of the valid lines.
 */
#include "features/dashboard/WidgetPresenter.h"
#include "metrics/OutsideText.h"

#include "design/ProcessRanking.h"
#include "design/SeverityLook.h"
#include "design/ThermalScale.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/AlertText.h"
#include "texts/Localized.h"
#include "texts/PowerText.h"
#include "texts/ThermalText.h"

#include <algorithm>
#include <numeric>

namespace kivo::WidgetPresenter {

namespace {

const QString kDash = QStringLiteral("—");

// A present value becomes a percentage with `digits` fraction digits, and an empty optional
// becomes the dash, so callers need no branch of their own.
QString percentOrDash(const std::optional<double>& value, const ValueFormatter& format, int digits) {
  return value ? format.percent(*value, digits) : kDash;
}

}  // namespace

CPUState cpu(const MonitorModel& model) {
  const ValueFormatter& format = model.format();
  return {percentOrDash(model.latest(MetricID::cpuTotal), format, 0),
          WidgetFigures::cpuCaption(model.snapshot().get(), format)};
}

// The display cases are checked in order: no device outranks readings that are switched off, which
// outranks a snapshot lacking the figure. When none of them applies, `shows` keeps its default of
// figure. Before the first snapshot, a known device with no value therefore shows figure with a
// dash.
GPUState gpu(const MonitorModel& model) {
  GPUState state;
  const auto latest = model.latest(MetricID::gpuUtilization);
  const auto& devices = model.gpuDevices();
  const auto& snapshot = model.snapshot();
  state.value = percentOrDash(latest, model.format(), 0);
  // A figure proves a device even where the list at start found none.
  const bool hasDevice = !devices.empty() || latest || (snapshot && !snapshot->gpu.empty());
  if (!hasDevice) {
    state.shows = GPUUtilizationState::noDevice;
  } else if (!model.settings().telemetry().bestEffortMetrics) {
    state.shows = GPUUtilizationState::bestEffortOff;
  } else if (snapshot && !latest) {
    state.shows = GPUUtilizationState::noFigure;
  }
  // Only the first listed device names the caption. With an empty device list but a live figure,
  // the caption stays empty.
  if (!devices.empty()) state.caption = OutsideText::visible(devices.front().name);
  return state;
}

// Without a snapshot or without a memory sample, only `hasSample` is set (false) and every text
// stays empty.
MemoryState memory(const MonitorModel& model, WidgetSize size) {
  MemoryState state;
  const auto& snapshot = model.snapshot();
  state.hasSample = snapshot && snapshot->memory;
  if (!state.hasSample) return state;
  const MemorySample& memory = *snapshot->memory;
  const ValueFormatter& format = model.format();
  state.used = format.bytes(memory.used, true);
  state.caption = kivo::tr("of %1 used", format.bytes(memory.physical, true));
  state.pressure = memory.pressure;
  // Swap is shown on every size except small. The swap text is filled either way.
  state.swapShown = size != WidgetSize::small;
  state.swapUsed = format.bytes(memory.swapUsed, true);
  return state;
}

std::vector<std::size_t> volumeOrder(const std::vector<VolumeInfo>& volumes) {
  std::vector<std::size_t> order(volumes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const VolumeInfo& x = volumes[a];
    const VolumeInfo& y = volumes[b];
    // A writable volume sorts before a read-only one.
    if (x.isReadOnly != y.isReadOnly) return !x.isReadOnly;
    // Two read-only volumes compare equal, so they keep their input order whatever their fill.
    if (x.isReadOnly) return false;
    return x.usedFraction() > y.usedFraction();
  });
  return order;
}

VolumesState volumes(const MonitorModel& model) {
  VolumesState state;
  const auto& snapshot = model.snapshot();
  state.waiting = !snapshot;
  if (!snapshot) return state;
  const std::vector<std::size_t> order = volumeOrder(snapshot->volumes);
  // Only kVolumeRows lines are filled. With five volumes, count is 3 and `more` reports the other
  // 2.
  state.count = std::min(order.size(), kVolumeRows);
  for (std::size_t i = 0; i < state.count; ++i) {
    const VolumeInfo& volume = snapshot->volumes[order[i]];
    state.lines[i] = {OutsideText::visible(volume.name),
                      volume.isReadOnly
                          ? kivo::tr("Read-only")
                          : kivo::tr("%1 available", model.format().bytes(volume.available, false)),
                      WidgetFigures::volumeMeter(volume)};
  }
  // The count picks the plural form. `more` stays empty when every volume fits.
  if (order.size() > state.count)
    state.more = trCount("and %n more", "and %n more", static_cast<qint64>(order.size() - state.count));
  return state;
}

// Both figures use rate formatting, and each falls back to the dash on its own.
RatesState rates(const MonitorModel& model, MetricID first, MetricID second) {
  const ValueFormatter& format = model.format();
  const auto a = model.latest(first);
  const auto b = model.latest(second);
  return {a ? format.rate(*a) : kDash, b ? format.rate(*b) : kDash};
}

// Before a snapshot, `waiting` stays true and nothing else is set. With a snapshot but no battery,
// only `source` is filled. With a battery, charge, caption, meter and, when known, the time row
// are filled.
BatteryState battery(const MonitorModel& model) {
  BatteryState state;
  const auto& snapshot = model.snapshot();
  state.waiting = !snapshot;
  state.hasBattery = snapshot && snapshot->power.hasBattery;
  if (snapshot && !state.hasBattery) state.source = PowerText::sourceWithoutBattery(snapshot->power.source);
  if (!state.hasBattery) return state;
  const PowerSample& power = snapshot->power;
  state.charge = power.charge ? model.format().percent(*power.charge, 0) : kDash;
  state.caption = PowerText::state(power);
  state.meter = WidgetFigures::batteryMeter(power);
  // When no time is known, `timeLabel` stays empty, which leaves `time` empty too.
  if (const auto time = WidgetFigures::batteryTime(power)) {
    state.timeLabel = time->label;
    state.time = model.format().duration(time->seconds);
  }
  return state;
}

// A snapshot without a level still clears `waiting` and shows the dash. The colour comes from the
// thermal scale only when a level exists and otherwise keeps the primary text colour.
ThermalState thermal(const MonitorModel& model) {
  ThermalState state;
  const auto& snapshot = model.snapshot();
  state.waiting = !snapshot;
  if (!snapshot) return state;
  state.level = snapshot->thermal;
  state.value = state.level ? ThermalText::name(*state.level) : kDash;
  state.caption = ThermalText::caption(state.level);
  if (state.level) state.color = ThermalScale::tone(*state.level);
  return state;
}

// The ranking asks for kProcessRows rows, and `count` is also capped at the array length. Memory
// mode shows bytes, or a dash for a process with no memory figure. CPU mode shows a percentage
// with one digit.
TopState top(const MonitorModel& model, bool byMemory) {
  TopState state;
  const auto rows = ProcessRanking::top(model.processes(), byMemory, WidgetFigures::kProcessRows);
  const ValueFormatter& format = model.format();
  state.count = std::min(rows.size(), state.lines.size());
  for (std::size_t i = 0; i < state.count; ++i) {
    const ProcessRecord& record = *rows[i];
    state.lines[i] = {OutsideText::visible(record.name),
                      byMemory ? (record.memory ? format.bytes(*record.memory, true) : kDash)
                               : percentOrDash(record.cpuPercent, format, 1)};
  }
  return state;
}

// Uptime is measured against the `now` the caller passes. Load shows only the first load-average
// entry, with two digits.
SystemState system(const MonitorModel& model, const QDateTime& now) {
  const SystemInfo& system = model.system();
  const ValueFormatter& format = model.format();
  SystemState state;
  const auto uptime = WidgetFigures::uptime(system, now);
  state.uptime = uptime ? format.duration(*uptime) : kDash;
  const ProcessSample* processes = model.processes();
  state.processes = processes ? QString::number(processes->total) : kDash;
  const auto& snapshot = model.snapshot();
  const bool load = snapshot && snapshot->cpu && !snapshot->cpu->loadAverage.empty();
  state.load = load ? format.number(snapshot->cpu->loadAverage.front(), 2) : kDash;
  state.model = system.model ? OutsideText::visible(*system.model) : kDash;
  return state;
}

// Up to kAlertRows firing rules are listed in the model's order. The watched and findings texts
// are filled only when nothing fires; otherwise the function returns right after the lines.
AlertsState alerts(const MonitorModel& model) {
  AlertsState state;
  const auto& firing = model.firing();
  state.count = std::min(firing.size(), state.lines.size());
  for (std::size_t i = 0; i < state.count; ++i) {
    const AlertRule& rule = firing[i];
    state.lines[i] = {SeverityLook::symbol(rule.severity), SeverityLook::color(rule.severity),
                      AlertText::title(rule)};
  }
  state.calm = firing.empty();
  if (!state.calm) return state;
  const auto& rules = model.settings().rules();
  // A rule this computer can give no value for watches nothing.
  const auto enabled = std::count_if(rules.begin(), rules.end(), [&](const AlertRule& rule) {
    return rule.isEnabled && !AlertText::unavailableHere(rule.metric, model.snapshot().get());
  });
  // The count goes into the text as a plain number, with no plural form.
  state.watched = kivo::tr("%1 rules are being watched.", QString::number(enabled));
  const auto& findings = model.findings();
  state.hasFindings = !findings.empty();
  // The findings text is filled even for zero, and `hasFindings` tells the view which case it has.
  state.findings = kivo::tr("%1 findings in the last 24 hours.", QString::number(findings.size()));
  return state;
}

// Collection time is shown in milliseconds with one digit. Each of the three figures falls back to
// the dash on its own.
OverheadState overhead(const MonitorModel& model) {
  const ValueFormatter& format = model.format();
  const auto& snapshot = model.snapshot();
  return {percentOrDash(model.latest(MetricID::selfCPU), format, 1),
          snapshot && snapshot->selfMemory ? format.bytes(*snapshot->selfMemory, true) : kDash,
          snapshot ? kivo::tr("%1 ms", format.number(snapshot->collectionTime, 1)) : kDash};
}

}  // namespace kivo::WidgetPresenter
