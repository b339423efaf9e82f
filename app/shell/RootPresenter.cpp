/*
 * Turns the model's state into the figures and texts the sidebar rows, the footer and the toolbar
 * show, with no widget involved. `BadgeFigures::of` reads the newest values once. `badge`,
 * `alertCapsule` and `insightCount` then choose from those figures per section, so each row is
 * formatted without touching the model again. Each footer function has a model overload that only
 * pulls fields out of the snapshot and passes them on. The plain overloads can be exercised
 * without a model.
 */
#include "shell/RootPresenter.h"

#include "metrics/ValueFormatter.h"
#include "model/MonitorModel.h"
#include "storage/StoreWriteStatus.h"
#include "texts/AlertText.h"
#include "texts/Localized.h"
#include "texts/VolumeText.h"

namespace kivo::RootPresenter {

BadgeFigures BadgeFigures::of(const MonitorModel& model) {
  // Every optional stays empty unless its source exists: memory and charge need a snapshot, memory
  // also needs its memory part, and processes need a process sample.
  BadgeFigures figures;
  figures.cpu = model.latest(MetricID::cpuTotal);
  figures.gpu = model.latest(MetricID::gpuUtilization);
  figures.netDown = model.latest(MetricID::netDown);
  if (const auto& snapshot = model.snapshot()) {
    // A used fraction of 0.42 becomes 42.0, so it formats like the other percent figures.
    if (const auto& memory = snapshot->memory) figures.memory = memory->usedFraction() * 100.0;
    figures.charge = snapshot->power.charge;
  }
  if (const ProcessSample* processes = model.processes()) figures.processes = processes->total;
  // The counts are sizes of the model's current lists, narrowed to int for display.
  figures.firing = static_cast<int>(model.firing().size());
  figures.findings = static_cast<int>(model.findings().size());
  return figures;
}

std::optional<QString> badge(AppSection section, const BadgeFigures& figures, const ValueFormatter& format) {
  auto percent = [&format](const std::optional<double>& value) -> std::optional<QString> {
    if (!value) return std::nullopt;
    // Percent badges are shown with no decimals.
    return format.percent(*value, 0);
  };
  switch (section) {
    case AppSection::cpu:
      return percent(figures.cpu);
    case AppSection::gpu:
      return percent(figures.gpu);
    case AppSection::memory:
      return percent(figures.memory);
    case AppSection::network:
      if (!figures.netDown) return std::nullopt;
      // Only the download rate is shown, marked with a down arrow ahead of the formatted rate.
      return QStringLiteral("↓ ") + format.rate(*figures.netDown);
    case AppSection::processes:
      if (!figures.processes) return std::nullopt;
      return QString::number(*figures.processes);
    case AppSection::power:
      return percent(figures.charge);
    default:
      // Sections such as disk, thermal, alerts and insights get no text badge; alerts and insights
      // show their counts through `alertCapsule` and `insightCount` instead.
      return std::nullopt;
  }
}

std::optional<int> alertCapsule(AppSection section, const BadgeFigures& figures) {
  // A count of zero or below gives nothing, so the capsule disappears when no rule fires.
  if (section != AppSection::alerts || figures.firing <= 0) return std::nullopt;
  return figures.firing;
}

std::optional<int> insightCount(AppSection section, const BadgeFigures& figures) {
  if (section != AppSection::insights || figures.findings <= 0) return std::nullopt;
  return figures.findings;
}

QString alertCapsuleAccessibleName(int count) {
  return AlertText::activeCount(count);
}

QString footerText(bool paused, std::optional<double> interval, const ValueFormatter& format) {
  if (paused) return kivo::tr("Sampling paused");
  if (!interval) return kivo::tr("Starting…");
  // Short intervals keep one decimal and longer ones none: 2.5 is shown with one decimal, 15 with
  // none.
  return kivo::tr("Sampling every %1 s", format.number(*interval, *interval < 10 ? 1 : 0));
}

QString footerText(const MonitorModel& model) {
  std::optional<double> interval;
  if (const auto& snapshot = model.snapshot()) interval = snapshot->interval;
  return footerText(model.isPaused(), interval, model.format());
}

QString footerNote(const std::vector<QString>& volumesNotAnswering, bool historyNotAnswering) {
  // The history first: what is sampled now is not being kept.
  if (historyNotAnswering) return kivo::tr("The history's folder is not answering");
  return VolumeText::notAnswering(volumesNotAnswering);
}

QString footerNote(const MonitorModel& model) {
  const auto& snapshot = model.snapshot();
  // Before the first snapshot the note is empty, even if the history's folder is already not
  // answering.
  if (!snapshot) return {};
  return footerNote(snapshot->volumesNotAnswering,
                    historyNotAnswering(snapshot->storeFailure, model.historyFolderNotAnswering()));
}

bool historyNotAnswering(const std::optional<StoreWriteStatus>& writeFailure, bool openFolderNotAnswering) {
  // Only the not-answering write code counts; a write that fails for another reason leaves this
  // false.
  return openFolderNotAnswering || (writeFailure && writeFailure->code == StoreWriteStatus::kNotAnswering);
}

QString pauseTitle(bool paused) {
  return paused ? kivo::tr("Resume Sampling") : kivo::tr("Pause Sampling");
}
QString pauseHelp(bool paused) {
  return paused ? kivo::tr("Resume sampling") : kivo::tr("Pause sampling");
}
QString pauseSymbol(bool paused) {
  // The symbol names the icon for the action the button takes: play while paused, pause while
  // sampling.
  return paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}
QString bookmarkHelp(bool historyOpen) {
  return historyOpen ? kivo::tr("Mark this moment in the history")
                     : kivo::tr("No history is open, so a bookmark cannot be kept.");
}
QString bookmarkAdded(bool kept) {
  return kept ? kivo::tr("Bookmark added") : kivo::tr("The bookmark could not be saved.");
}

}  // namespace kivo::RootPresenter
