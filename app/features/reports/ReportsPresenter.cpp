/*
 * Turns a Report into text ready for the page: a preview, export bytes in one of four formats, a
 * report read back from a saved file, and a comparison of two saved files. The functions feed one
 * another: compare reads both files through readReport, orders them and builds the shared-metric
 * table through ReportGenerator. It names each report with reportName, which joins computerName
 * and recordedCoverage, and lists what only one side has through onlyInOne, which runs onlyIn both
 * ways. Names and texts taken from a report pass through OutsideText before they are shown, while
 * figures go through the ValueFormatter; no state is kept between calls.
 */
#include "features/reports/ReportsPresenter.h"

#include "metrics/OutsideText.h"
#include "pdf/PdfReportRenderer.h"
#include "platform/RegularFileRead.h"
#include "reporting/JsonWriter.h"
#include "texts/AlertText.h"
#include "texts/FindingText.h"
#include "texts/Localized.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace kivo::ReportsPresenter {

namespace {

// An absent value shows as "—"; a present one is formatted for its metric by AlertText::formatted.
QString figure(const std::optional<double>& value, MetricID metric, const ValueFormatter& formatter) {
  return value ? AlertText::formatted(*value, metric, formatter) : QStringLiteral("—");
}

// A report's texts may come from a file, and its tables hold host, volume and process names:
// every cell in its visible form (a composed table's sentences keep the isolates of their names).
// Figures of ours keep the marks their locale gives them.
ReportTable visibleTable(ReportTable table) {
  // The table is taken by value, so the caller's copy keeps its raw cells and only the returned
  // one is changed for the page.
  table.title = OutsideText::visible(table.title);
  table.note = OutsideText::visibleCell(table.note);
  table.rows = ReportGenerator::shownRows(table);
  return table;
}

}  // namespace

// Builds seven columns in header order, one row per series. Minimum, average and maximum go
// through figure, so a missing value reads "—". Samples and the count of gaps are plain numbers: a
// series with three gaps shows "3". The resolution is the series step written as a duration.
ReportTable metricTable(const Report& report, const ValueFormatter& formatter) {
  ReportTable table;
  table.headers = {tr("Metric"),  tr("Minimum"),    tr("Average"), tr("Maximum"),
                   tr("Samples"), tr("Resolution"), tr("Gaps")};
  // The cast is needed because the rows are counted in qsizetype while the series vector uses
  // size_t.
  table.rows.reserve(static_cast<qsizetype>(report.series.size()));
  for (const ReportSeriesSummary& summary : report.series) {
    // The series name may come from a loaded file, so it is shown in its visible form.
    table.rows.append({OutsideText::visible(summary.name), figure(summary.minimum, summary.metric, formatter),
                       figure(summary.average, summary.metric, formatter),
                       figure(summary.maximum, summary.metric, formatter),
                       QString::number(summary.sampleCount), formatter.duration(summary.step),
                       QString::number(summary.gaps.size())});
  }
  return table;
}

// The title and the limitations are shown in visible form, and tables go through visibleTable. The
// metric table comes from metricTable, and each finding keeps its severity beside its title.
ReportPreview preview(const Report& report, const ValueFormatter& formatter, const Localize& localize) {
  ReportPreview preview;
  preview.title = OutsideText::visible(report.title);
  const auto [from, to] = formatter.period(report.from, report.to);
  // For example "2:00 PM → 3:00 PM", with both ends written as the formatter writes a period.
  preview.period = tr("%1 → %2", from, to);
  // A young history covers part of the period: said under it, as the exports say it.
  if (const auto recorded = ReportGenerator::coverage(report, formatter, localize))
    preview.period += u'\n' + *recorded;
  preview.metrics = metricTable(report, formatter);
  preview.tables.reserve(report.tables.size());
  for (const ReportTable& table : report.tables) preview.tables.push_back(visibleTable(table));
  for (const Finding& finding : report.findings)
    preview.findings.push_back({FindingText::title(finding), finding.severity});
  for (const QString& limitation : report.limitations)
    preview.limitations.append(localize(QStringLiteral("• %1")).arg(OutsideText::visible(limitation)));
  return preview;
}

// The PDF comes from PdfReportRenderer, and Markdown and CSV are encoded as UTF-8. JSON may throw
// JsonEncodingError, which is turned into an error sentence. When an error is returned, bytes are
// always absent.
ExportData exportData(const Report& report, ReportFormat format, const ValueFormatter& formatter,
                      const Localize& localize) {
  switch (format) {
    case ReportFormat::pdf: {
      auto bytes = PdfReportRenderer(report, formatter).render();
      // An empty PDF counts as a failed one, so no empty file is written.
      if (!bytes || bytes->isEmpty()) return {std::nullopt, tr("The PDF could not be made.")};
      return {std::move(bytes), {}};
    }
    case ReportFormat::markdown:
      return {ReportGenerator::markdown(report, formatter, localize, FindingText::words(formatter)).toUtf8(),
              {}};
    case ReportFormat::csv:
      return {ReportGenerator::csv(report).toUtf8(), {}};
    case ReportFormat::json:
      try {
        return {ReportGenerator::json(report), {}};
      } catch (const JsonEncodingError& error) {
        return {std::nullopt,
                tr("The report could not be written as JSON: %1", QString::fromUtf8(error.what()))};
      }
  }
  // A format value outside the four cases gives no bytes and an empty error.
  return {std::nullopt, {}};
}

ReadReport readReport(const QString& path, const ValueFormatter& formatter) {
  // Only the file name, not the whole path, appears in the messages.
  const QString name = OutsideText::visible(QFileInfo(path).fileName());
  // Never an ordinary open: a named pipe chosen in the dialog would hold the window until
  // something writes into it.
  const RegularFileRead::Result read = RegularFileRead::read(path, kMaxReportFileBytes);
  // A missing file gets the system's wording for ENOENT; any other failure uses the reason the
  // reader gives.
  if (read.missing) return {std::nullopt, tr("“%1” could not be read: %2.", name, qt_error_string(ENOENT))};
  if (!read.ok()) return {std::nullopt, tr("“%1” could not be read: %2.", name, read.reason)};
  const QByteArray& bytes = read.bytes;
  // Bytes beyond the limit are refused as too large, with the limit of 16777216 bytes written by
  // the formatter.
  if (bytes.size() > kMaxReportFileBytes) {
    return {std::nullopt, tr("“%1” is too large to be a KIVO Monitor report (more than %2).", name,
                             formatter.bytes(static_cast<double>(kMaxReportFileBytes), true))};
  }
  try {
    // The decoder reports a malformed file by throwing. The message is shown in visible form
    // because it may quote the file's own text.
    return {ReportGenerator::decode(bytes), {}};
  } catch (const std::exception& error) {
    // The reader's message names the field and what is wrong with it; it may quote the file.
    return {std::nullopt, tr("“%1” is not a KIVO Monitor report. %2", name,
                             OutsideText::visible(QString::fromUtf8(error.what())))};
  }
}

// Exactly two paths are needed. Reading stops at the first refused file, whose problem becomes the
// message. The message stays absent when both reports are of one kind and share at least one
// metric.
ComparisonOutcome compare(const QStringList& paths, const ValueFormatter& formatter,
                          const Localize& localize) {
  if (paths.size() != 2) return {std::nullopt, tr("Select exactly two reports.")};
  std::vector<Report> reports;
  for (const QString& path : paths) {
    ReadReport read = readReport(path, formatter);
    // When the first file is refused, the second is never read.
    if (!read.report) return {std::nullopt, std::move(read.problem)};
    reports.push_back(std::move(*read.report));
  }
  // A stable sort keeps the chosen order for equal starts. Chosen as B from 10:00 then A from
  // 9:00, the reports come out with the 9:00 one as A.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const Report& a, const Report& b) { return a.from < b.from; });
  ReportComparison comparison{
      visibleTable(ReportGenerator::compare(reports[0], reports[1], formatter, localize)),
      reportName(reports[0], formatter), reportName(reports[1], formatter),
      onlyInOne(reports[0], reports[1], localize)};
  std::optional<QString> message;
  // Whether any metric is shared is judged from the rows left in the comparison table.
  const bool shared = !comparison.table.rows.isEmpty();
  if (reports[0].kind != reports[1].kind) {
    const QString a = localize(ReportGenerator::title(reports[0].kind));
    const QString b = localize(ReportGenerator::title(reports[1].kind));
    message = shared
                  ? tr("The reports are of different kinds (A: %1, B: %2); only the metrics both cover "
                       "are compared.",
                       a, b)
                  : tr("The two reports share no metric: they are of different kinds (A: %1, B: %2).", a, b);
  } else if (!shared) {
    message = tr("The two reports share no metric.");
  }
  return {std::move(comparison), std::move(message)};
}

QString comparisonNames(const ReportComparison& comparison) {
  return tr("A: %1   ·   B: %2", comparison.nameA, comparison.nameB);
}

// The period's second line joins the first with ". ", so "from → to\n<coverage>" is read as "from
// → to. <coverage>".
QString rebuiltText(const ReportPreview& preview) {
  const QString period = QString(preview.period).replace(QLatin1Char('\n'), QStringLiteral(". "));
  return tr("Preview updated: %1, %2", preview.title, period);
}

QString comparedText(const ReportComparison& comparison) {
  // trCount picks the form by row count: one row gives "Comparison shown: 1 metric", twelve give
  // "12 metrics".
  const auto metrics = static_cast<qint64>(comparison.table.rows.size());
  return trCount("Comparison shown: %n metric", "Comparison shown: %n metrics", metrics) +
         QStringLiteral(". ") + tr("A: %1. B: %2.", comparison.nameA, comparison.nameB);
}

// The items are tried in order, host name first, and each scans every system row. A row counts
// only with at least two cells and a first cell equal to the English item or its translation. A
// value that is empty after trimming, or "—", is passed over: with Host name "—" and Model "X",
// the result is "X".
QString computerName(const Report& report) {
  // The rows' items are written in the language the report was made in: ours, or English.
  for (const char* item : {"Host name", "Model", "Chip"}) {
    const QString key = QString::fromLatin1(item);
    for (const QStringList& row : report.system) {
      if (row.size() < 2 || (row[0] != key && row[0] != translated(key))) continue;
      const QString value = row[1].trimmed();
      if (!value.isEmpty() && value != QStringLiteral("—")) return OutsideText::visible(value);
    }
  }
  return tr("a computer it does not name");
}

QString recordedCoverage(const Report& report, const ValueFormatter& formatter) {
  const std::optional<double> recorded = ReportGenerator::recordedSeconds(report);
  // No recorded seconds, or zero or fewer, reads as nothing recorded.
  if (!recorded || *recorded <= 0) return tr("nothing recorded");
  // The period is measured in milliseconds and turned into seconds: a one-hour report gives 3600.
  const double period = static_cast<double>(report.from.msecsTo(report.to)) / 1000.0;
  if (*recorded >= period) return tr("recorded throughout");
  // With 3600 seconds in the period and 1740 recorded, this writes the duration of 1740 seconds,
  // such as "29 min recorded".
  return tr("%1 recorded", formatter.duration(*recorded));
}

QString reportName(const Report& report, const ValueFormatter& formatter) {
  const auto [from, to] = formatter.period(report.from, report.to);
  // Two periods of one length may hold very different amounts of history: each says its own.
  return tr("%1, %2 → %3 (%4)", computerName(report), from, to, recordedCoverage(report, formatter));
}

namespace {

// "“x”, “y”" of the names, each in its visible form.
QString quotedList(const QStringList& names) {
  // Each name is made visible for use inside quotes, then wrapped, and the names are joined with
  // ", ".
  QStringList quoted;
  quoted.reserve(names.size());
  for (const QString& name : names) quoted.append(tr("“%1”", OutsideText::visibleInQuotes(name)));
  return quoted.join(QStringLiteral(", "));
}

// The tables whose rows are hardware, by the title their report gives them.
bool listsHardware(const ReportTable& table, const Localize& localize) {
  // A title matches in English or as localize gives it, since a report keeps the language it was
  // made in.
  for (const char* title : {"Volumes", "Network interfaces"}) {
    const QString key = QString::fromLatin1(title);
    if (table.title == key || table.title == localize(key)) return true;
  }
  return false;
}

// Returns the first table whose title is exactly the same, or nullptr. The pointer is into
// report.tables and is only good while that report is alive and unchanged.
const ReportTable* tableTitled(const Report& report, const QString& title) {
  for (const ReportTable& table : report.tables) {
    if (table.title == title) return &table;
  }
  return nullptr;
}

// What `mine` has that `other` has not, as the parts of one "Only in" line.
QStringList onlyIn(const Report& mine, const Report& other, const Localize& localize) {
  QStringList parts;
  QStringList metrics;
  for (const ReportSeriesSummary& s : mine.series) {
    const bool shared = std::any_of(other.series.begin(), other.series.end(),
                                    [&](const ReportSeriesSummary& t) { return t.metric == s.metric; });
    if (!shared) metrics.append(OutsideText::visible(s.name));
  }
  if (!metrics.isEmpty()) parts.append(metrics.join(QStringLiteral(", ")));
  for (const ReportTable& table : mine.tables) {
    const ReportTable* theirs = tableTitled(other, table.title);
    if (!theirs) {
      // A single title goes through quotedList so it is quoted and made visible like row names.
      parts.append(tr("the table %1", quotedList({table.title})));
      continue;
    }
    if (!listsHardware(table, localize)) continue;
    QStringList rows;
    for (const QStringList& row : table.rows) {
      if (row.isEmpty()) continue;
      // With mine's Volumes rows "Data" and "Backup" and theirs holding "Data", only "Backup" is
      // left over, giving Volumes “Backup”.
      const bool shared = std::any_of(theirs->rows.begin(), theirs->rows.end(), [&](const QStringList& r) {
        return !r.isEmpty() && r.front() == row.front();
      });
      // The raw cell is kept here; quotedList makes it visible when it is written.
      if (!shared) rows.append(row.front());
    }
    if (!rows.isEmpty()) parts.append(tr("%1 %2", OutsideText::visible(table.title), quotedList(rows)));
  }
  QStringList findings;
  for (const Finding& finding : mine.findings) {
    const bool shared = std::any_of(other.findings.begin(), other.findings.end(), [&](const Finding& f) {
      return f.kind == finding.kind && f.subject == finding.subject && f.metric == finding.metric;
    });
    if (!shared) findings.append(FindingText::title(finding));
  }
  if (!findings.isEmpty()) {
    // A finding's title is a sentence of ours holding a name already in its visible form.
    for (QString& title : findings) title = OutsideText::visibleComposed(title);
    // trCount chooses singular or plural by the number of findings, then arg fills in the joined
    // titles.
    parts.append(trCount("the finding: %1", "the findings: %1", findings.size())
                     .arg(findings.join(QStringLiteral(", "))));
  }
  return parts;
}

}  // namespace

// Gives at most two lines, A's first, and none when neither report has anything the other lacks.
QStringList onlyInOne(const Report& a, const Report& b, const Localize& localize) {
  QStringList lines;
  if (const QStringList parts = onlyIn(a, b, localize); !parts.isEmpty())
    lines.append(tr("Only in A: %1.", parts.join(QStringLiteral("; "))));
  if (const QStringList parts = onlyIn(b, a, localize); !parts.isEmpty())
    lines.append(tr("Only in B: %1.", parts.join(QStringLiteral("; "))));
  return lines;
}

}  // namespace kivo::ReportsPresenter
