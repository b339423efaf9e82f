#pragma once

#include "analysis/AlertComparison.h"
#include "metrics/Metric.h"
#include "metrics/ValueFormatter.h"
#include "reporting/Report.h"
#include "reporting/ReportInputs.h"
#include "reporting/ReportKind.h"
#include "reporting/ReportTable.h"
#include "storage/StoredEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kivo {

// Maps an English text to the text shown to the reader; the identity gives the English report.
using Localize = std::function<QString(const QString&)>;

// A finding as a reader is told of it: its title and its figures in a sentence. The application
// gives its shared finding texts, so the Markdown says what the PDF and the cards say.
struct FindingWords {
  std::function<QString(const Finding&)> title;
  std::function<QString(const Finding&)> explanation;
};

// Pure functions that build, write and compare reports. No state, no input or output.
namespace ReportGenerator {

// English title key of a kind ("System Overview Report"); not localised here.
QString title(ReportKind kind);

// Builds the report of the inputs. `generated` is the moment written into the report; the
// caller passes the current time.
Report build(const ReportInputs& inputs, const ValueFormatter& formatter, const Localize& localize,
             const QDateTime& generated = QDateTime::currentDateTimeUtc());

// The time of the period covered by samples: from where recording began, less the holes every
// metric with samples shares. Absent when no metric holds a sample.
std::optional<double> recordedSeconds(const Report& report);
// "Recorded from 07:46:09: 3 min of this 1 h period" when recording began after the period's
// start, "Recorded: 50 min of this 1 h period" when it has holes, with " · Asleep — 2 h 1 min" for
// the holes the computer slept through; absent when recorded throughout (or not at all).
std::optional<QString> coverage(const Report& report, const ValueFormatter& formatter,
                                const Localize& localize);

// Text of one present summary value: thermal levels and memory-pressure words by name,
// free disk space in 1000-based bytes, anything else by its unit.
QString display(double value, MetricID metric, MetricUnit unit, const ValueFormatter& formatter,
                const Localize& localize);

// A rule's condition in words: "above 90.0% for 2 min"; the level metrics read "at or above
// Critical". Without a duration the "for" part is left out.
QString alertCondition(MetricID metric, AlertComparison comparison, double threshold,
                       std::optional<double> duration, const ValueFormatter& formatter,
                       const Localize& localize);
// The condition of the rule behind a stored alert event, read from its payload (threshold,
// comparison and, when stored, duration); absent when the payload does not hold it.
std::optional<QString> alertCondition(const StoredEvent& event, const ValueFormatter& formatter,
                                      const Localize& localize);

// One Markdown table line: "| a | b |\n". A "|" in a cell becomes "\|" and a line break a space,
// so that a cell never ends its row.
QString line(const QStringList& cells);
// Header line, a "---" line of as many cells as headers, then every row as it stands.
QString table(const QStringList& headers, const QList<QStringList>& rows);

// The rows of a table as writers show them: outside text (names, paths, labels) in its visible
// form; composed sentences and the cells that carry a figure of ours keep what the locale put into
// them (the marks after an Arabic percent sign). Shown again as composed, they stay as they are.
QList<QStringList> shownRows(const ReportTable& table);

// The human-readable document.
QString markdown(const Report& report, const ValueFormatter& formatter, const Localize& localize,
                 const FindingWords& words);

// A finding's peak and threshold as its kind means them: a share, a level, bytes, a rate, a
// horizon in days or a number of occasions.
std::pair<QString, QString> findingFigures(const Finding& finding, const ValueFormatter& formatter,
                                           const Localize& localize);
// Every hole of the report once, oldest first, as rows [from, to, length, metrics]: a hole that
// several metrics share is one row naming them ("All metrics" when every metric of the report has
// it). At most `limit` rows; `more` gets how many were left off.
QList<QStringList> holeRows(const Report& report, const ValueFormatter& formatter, const Localize& localize,
                            int limit, int& more);

// What a finding counts: its samples, or for process spikes the spikes ("7 spikes").
QString findingCount(const Finding& finding, const ValueFormatter& formatter, const Localize& localize);
// Every stored bucket of every metric, one line each; locale-independent.
QString csv(const Report& report);
// The JSON form of the report; throws JsonEncodingError when a number is not finite.
QByteArray json(const Report& report);
// Reads a JSON report back; throws ReportFormatError with the reason.
Report decode(const QByteArray& json);

// Averages, change and peaks of every metric both reports cover, in a's order; a is the
// earlier report. A table without rows means the reports share no metric. Each figure is in its
// own report's unit; where the units differ the change reads "Units differ" instead of a ratio.
ReportTable compare(const Report& a, const Report& b, const ValueFormatter& formatter,
                    const Localize& localize);

// One CSV field, quoted (with quotes doubled) when it holds a comma, a quote, a CR or an LF.
QString field(const QString& text);

}  // namespace ReportGenerator

}  // namespace kivo
