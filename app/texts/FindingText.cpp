/*
 * Words for analysis findings. Each finding gets a title, an explanation with its numbers
 * formatted through the given ValueFormatter, and a suggested action, each picked by the finding's
 * kind. words bundles title and explanation into a FindingWords pair of callables for callers that
 * only hold a finding. Each switch falls back to an empty string for a kind value it does not
 * list.
 */
#include "texts/FindingText.h"

#include "metrics/OutsideText.h"
#include "texts/Localized.h"

namespace kivo::FindingText {

namespace {

// Abbreviated date without time in the formatter's locale and the local zone ("Jan 5, 2027").
QString abbreviatedDate(const QDateTime& date, const QLocale& locale) {
  // The long format is trimmed down: the full month name becomes the short one and the weekday is
  // removed, so "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
  QString format = locale.dateFormat(QLocale::LongFormat);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  // Both the comma and the plain-space form of the weekday are removed, then the leftover spaces
  // are trimmed, so locales that write the weekday either way lose it.
  format.remove(QStringLiteral("dddd, "));
  format.remove(QStringLiteral("dddd "));
  // The date is taken after converting to local time, so the day shown is the local day, not the
  // UTC one.
  return locale.toString(date.toLocalTime().date(), format.trimmed());
}

}  // namespace

QString title(const Finding& finding) {
  switch (finding.kind) {
    case FindingKind::sustainedCPU:
      return tr("Sustained high CPU usage");
    case FindingKind::memoryPressure:
      return tr("Elevated memory pressure");
    case FindingKind::swapGrowth:
      return tr("Swap usage grew");
    case FindingKind::diskExhaustion:
      return tr("The system volume (/) is filling up");
    case FindingKind::networkAnomaly:
      // Only netUp reads as upload; any other metric on this kind reads as download.
      return finding.metric == MetricID::netUp ? tr("Unusual upload volume") : tr("Unusual download volume");
    case FindingKind::processSpikes:
      // A finding without a subject names an empty string. The subject passes through visibleCell
      // like other outside text.
      return tr("“%1” repeatedly used a full core",
                OutsideText::visibleCell(finding.subject.value_or(QString())));
    case FindingKind::thermalPressure:
      return tr("Thermal pressure");
  }
  return QString();
}

QString explanation(const Finding& finding, const ValueFormatter& f) {
  // The duration is formatted once for all kinds, though the network and spike sentences do not
  // use it.
  const QString duration = f.duration(finding.duration());
  switch (finding.kind) {
    case FindingKind::sustainedCPU:
      return tr("Average CPU usage stayed above %1 for %2 (mean %3, peak %4).",
                f.percent(finding.threshold, 0), duration, f.percent(finding.mean, 1),
                f.percent(finding.peak, 1));
    case FindingKind::memoryPressure:
      return tr("The kernel reported memory pressure at warning level or higher for %1. Highest level: %2.",
                duration, finding.peak >= 2 ? tr("Critical") : tr("Warning"));
    case FindingKind::swapGrowth:
      // Here mean carries the growth and peak the amount reached, both as binary byte counts.
      return tr("Swap in use grew by %1 over %2, reaching %3.", f.bytes(finding.mean, true), duration,
                f.bytes(finding.peak, true));
    case FindingKind::diskExhaustion: {
      // A missing or invalid projected date reads as a dash rather than a bogus date.
      const QString date = finding.projected && finding.projected->isValid()
                               ? abbreviatedDate(*finding.projected, f.locale)
                               : QStringLiteral("—");
      // A rate across recurring clean-ups is the net fall: the sentence names them with it.
      if (finding.occurrences > 1) {
        // For this kind, mean is the fall per day and peak the space that remains; the two
        // sentences differ only in the clean-up clause.
        return tr(
            "Available space fell by about %1 per day over the last %2, with a clean-up about once a day. "
            "%3 remain. At that rate the volume would be full around %4. This is a straight-line "
            "estimate, not a measurement.",
            f.bytes(finding.mean, false), duration, f.bytes(finding.peak, false), date);
      }
      return tr(
          "Available space fell by about %1 per day over the last %2. %3 remain. At that rate the volume "
          "would "
          "be full around %4. This is a straight-line estimate, not a measurement.",
          f.bytes(finding.mean, false), duration, f.bytes(finding.peak, false), date);
    }
    case FindingKind::networkAnomaly:
      // The plural form follows the number of periods; the peak rate fills %1 and the threshold,
      // as the typical rate, fills %2.
      return trCount(
                 "%n one-minute period carried far more traffic than usual: up to %1, against a typical %2.",
                 "%n one-minute periods carried far more traffic than usual: up to %1, against a typical "
                 "%2.",
                 finding.occurrences)
          .arg(f.rate(finding.peak), f.rate(finding.threshold));
    case FindingKind::processSpikes: {
      // Occasions are spikes that overlapped counted once; the spikes are named beside them when
      // more, so the card's count of spikes does not read as another count of occasions.
      QString when = trCount("%n occasion", "%n occasions", finding.occurrences);
      // For example, 3 occasions from 5 spikes read "3 occasions (5 spikes)", while equal counts
      // stay "3 occasions".
      if (finding.sampleCount > finding.occurrences)
        when = tr("%1 (%2)", when, trCount("%n spike", "%n spikes", finding.sampleCount));
      if (finding.concurrent)
        when = tr("%1, up to %2 processes at once", when, QString::number(*finding.concurrent));
      // The highest reading as the spikes' events give it, to a tenth.
      return tr(
          "It kept at least %1 of one core busy for 30 seconds or more on %2. Highest reading: %3 of one "
          "core.",
          f.percent(80, 0), when, f.percent(finding.peak, 1));
    }
    case FindingKind::thermalPressure:
      return tr("The kernel reported a thermal state of Serious or higher for %1.", duration);
  }
  return QString();
}

QString action(const Finding& finding) {
  switch (finding.kind) {
    case FindingKind::sustainedCPU:
      return tr(
          "Open Processes sorted by CPU to see what is running. Sustained load is normal during builds, "
          "exports "
          "or indexing.");
    case FindingKind::memoryPressure:
      return tr(
          "Look at the top processes by memory and close what you do not need. Pressure, not free memory, is "
          "the signal that matters.");
    case FindingKind::swapGrowth:
      return tr(
          "Growing swap means memory was needed beyond the installed RAM. Check which processes hold the "
          "most "
          "memory.");
    case FindingKind::diskExhaustion:
      return tr("Review large files in the file manager before the volume fills.");
    case FindingKind::networkAnomaly:
      return tr(
          "If you were not expecting a large transfer (backup, sync, update), check which apps were active "
          "at "
          "that time.");
    case FindingKind::processSpikes:
      // Spikes are grouped by name: say so rather than let the card read as one process.
      if (finding.concurrent) {
        // A concurrent count means several processes of the name ran together, so the text names
        // no single PID.
        return tr(
            "Several processes share this name, so no single PID is given: find them by name on the "
            "Processes page. If this is not expected work for them, check for an update or a runaway task.");
      }
      return tr(
          "Spikes are counted by process name, so each may have come from another process of that name; "
          "find it by name on the Processes page. If this is not expected work for that process, check it "
          "for an update or a runaway task.");
    case FindingKind::thermalPressure:
      return tr(
          "Make sure the vents are clear and the computer is on a hard surface. One event alone does not "
          "indicate a hardware fault.");
  }
  return QString();
}

FindingWords words(const ValueFormatter& formatter) {
  // The title callable captures nothing. The explanation callable holds its own copy of the
  // formatter, so the FindingWords stays usable after the caller's formatter is gone.
  return {[](const Finding& finding) { return title(finding); },
          [formatter](const Finding& finding) { return explanation(finding, formatter); }};
}

}  // namespace kivo::FindingText
