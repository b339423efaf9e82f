/*
 * Turns a memory sample, and the machine's physical memory size, into the strings and ranges the
 * memory page shows. state(model) takes the snapshot's memory sample and the model's formatter,
 * then hands them to state(sample, format). That function fills each text field with a formatted
 * byte count or page rate. It falls back to a dash wherever the sample or a single value is
 * missing, so the page never shows an empty field. The other functions are stateless helpers for
 * the subtitle, chart range, pressure label and the App memory explanation.
 */
#include "features/memory/MemoryPagePresenter.h"

#include "metrics/OutsideText.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"
#include "texts/ScopeText.h"

#include <algorithm>
#include <cmath>

namespace kivo::MemoryPagePresenter {
namespace {

// Placeholder for absent values; state and rate both return this same text.
const QString kDash = QStringLiteral("—");

// Every byte figure on the page goes through this one conversion, so all of them share the
// formatter's settings.
QString bytes(std::uint64_t value, const ValueFormatter& format) {
  return format.bytes(static_cast<double>(value), true);
}

}  // namespace

std::optional<QString> subtitle(std::uint64_t physical, const ValueFormatter& format, const OwnScope& scope) {
  // A size of 0 means it could not be read, so there is no subtitle rather than "0 usable".
  if (physical == 0) return std::nullopt;
  QString text = tr("%1 usable", bytes(physical, format));
  // The limit is added only when ScopeText yields one, joined by a middle dot.
  if (const auto limit = ScopeText::memoryLimit(scope, format)) text += QStringLiteral(" · ") + *limit;
  return text;
}

std::optional<ChartRange> chartDomain(std::uint64_t physical) {
  if (physical == 0) return std::nullopt;
  return ChartRange{0, static_cast<double>(physical)};
}

QString pressureText(double value) {
  // Both thresholds are inclusive: 1.5 gives Critical, 0.5 gives Warning, 0.49 gives Normal.
  if (value >= 1.5) return tr("Critical");
  if (value >= 0.5) return tr("Warning");
  return tr("Normal");
}

QString rate(const std::optional<double>& pagesPerSecond, const ValueFormatter& format) {
  if (!pagesPerSecond || !std::isfinite(*pagesPerSecond)) return kDash;
  // Negative rates are clamped to zero, so -3.2 shows as "0/s"; the 0 argument asks for no
  // decimals.
  return format.number(std::max(*pagesPerSecond, 0.0), 0) + QStringLiteral("/s");
}

QString appMemoryDefinition(const QStringList& memoryFolders) {
  if (memoryFolders.isEmpty()) {
    return tr(
        "Memory processes allocated themselves, plus all shared memory. No RAM-backed tmpfs "
        "folder is mounted on this computer. Files the kernel caches are not included.");
  }
  // At most six folders are named; with nine, the first six are listed and then "and 3 others".
  constexpr qsizetype kNamed = 6;
  QStringList named;
  for (qsizetype i = 0; i < std::min(memoryFolders.size(), kNamed); ++i)
    named.append(OutsideText::visible(memoryFolders[i]));
  QString folders = named.join(QStringLiteral(", "));
  if (memoryFolders.size() > kNamed)
    folders = tr("%1 and %2", folders, trCount("%n other", "%n others", memoryFolders.size() - kNamed));
  return tr(
      "Memory processes allocated themselves, plus all shared memory: files in the RAM-backed "
      "folders mounted here (tmpfs: %1) count while they exist, even when no process holds them. "
      "Files the kernel caches are not included.",
      folders);
}

std::optional<double> swapFraction(const MemorySample& sample) {
  // Returns nothing without swap instead of dividing by zero; 1 GiB used of 4 GiB gives 0.25.
  if (sample.swapTotal == 0) return std::nullopt;
  return static_cast<double>(sample.swapUsed) / static_cast<double>(sample.swapTotal);
}

MemoryPageState state(const MemorySample* sample, const ValueFormatter& format) {
  MemoryPageState state;
  // Without a sample every text is a dash, while hasSample, swapFraction, pressure and
  // pressureUnavailable keep their defaults.
  if (!sample) {
    state.used = state.app = state.wired = state.compressed = state.cached = state.free = kDash;
    state.swapUsed = state.swapTotal = state.pageSize = kDash;
    state.pageIns = state.pageOuts = state.swapIns = state.swapOuts = kDash;
    return state;
  }
  state.hasSample = true;
  state.used = bytes(sample->used, format);
  state.app = bytes(sample->app, format);
  state.wired = bytes(sample->wired, format);
  state.compressed = sample->compressed ? bytes(*sample->compressed, format) : kDash;
  state.cached = bytes(sample->cached, format);
  state.free = bytes(sample->free, format);
  state.swapUsed = bytes(sample->swapUsed, format);
  state.swapTotal = bytes(sample->swapTotal, format);
  state.swapFraction = swapFraction(*sample);
  state.pageIns = rate(sample->pageInRate, format);
  state.pageOuts = rate(sample->pageOutRate, format);
  state.swapIns = rate(sample->swapInRate, format);
  state.swapOuts = rate(sample->swapOutRate, format);
  // A page size of 0 is treated as unknown.
  state.pageSize = sample->pageSize > 0 ? bytes(sample->pageSize, format) : kDash;
  state.pressure = sample->pressure;
  // Only a present sample can set this, so it separates "no pressure reading" from "no sample at
  // all".
  state.pressureUnavailable = !sample->pressure.has_value();
  return state;
}

MemoryPageState state(const MonitorModel& model) {
  const auto& snapshot = model.snapshot();
  // Null when there is no snapshot yet or the snapshot carries no memory sample.
  return state(snapshot && snapshot->memory ? &*snapshot->memory : nullptr, model.format());
}

}  // namespace kivo::MemoryPagePresenter
