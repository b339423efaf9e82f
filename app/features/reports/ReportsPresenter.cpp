#include "features/reports/ReportsPresenter.h"

#include "metrics/OutsideText.h"
#include "pdf/PdfReportRenderer.h"
#include "reporting/JsonWriter.h"
#include "texts/AlertText.h"
#include "texts/FindingText.h"
#include "texts/Localized.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace kivo::ReportsPresenter {

namespace {

QString figure(const std::optional<double>& value, MetricID metric, const ValueFormatter& formatter) {
  return value ? AlertText::formatted(*value, metric, formatter) : QStringLiteral("—");
}

// A report's texts may come from a file, and its tables hold host, volume and process names:
// every cell in its visible form (a composed table's sentences keep the isolates of their names).
ReportTable visibleTable(ReportTable table) {
  table.title = OutsideText::visible(table.title);
  for (QStringList& row : table.rows) {
    for (QString& cell : row)
      cell = table.composed ? OutsideText::visibleComposedCell(cell) : OutsideText::visibleCell(cell);
  }
  return table;
}

}  // namespace

ReportTable metricTable(const Report& report, const ValueFormatter& formatter) {
  ReportTable table;
  table.headers = {tr("Metric"),  tr("Minimum"),    tr("Average"), tr("Maximum"),
                   tr("Samples"), tr("Resolution"), tr("Gaps")};
  table.rows.reserve(static_cast<qsizetype>(report.series.size()));
  for (const ReportSeriesSummary& summary : report.series) {
    table.rows.append({OutsideText::visible(summary.name), figure(summary.minimum, summary.metric, formatter),
                       figure(summary.average, summary.metric, formatter),
                       figure(summary.maximum, summary.metric, formatter),
                       QString::number(summary.sampleCount), formatter.duration(summary.step),
                       QString::number(summary.gaps.size())});
  }
  return table;
}

ReportPreview preview(const Report& report, const ValueFormatter& formatter, const Localize& localize) {
  ReportPreview preview;
  preview.title = OutsideText::visible(report.title);
  const auto [from, to] = formatter.period(report.from, report.to);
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

ExportData exportData(const Report& report, ReportFormat format, const ValueFormatter& formatter,
                      const Localize& localize) {
  switch (format) {
    case ReportFormat::pdf: {
      auto bytes = PdfReportRenderer(report, formatter).render();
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
  return {std::nullopt, {}};
}

ReadReport readReport(const QString& path, const ValueFormatter& formatter) {
  const QString name = OutsideText::visible(QFileInfo(path).fileName());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {std::nullopt, tr("“%1” could not be opened: %2.", name, file.errorString())};
  // Read one byte past the cap, so a longer file is recognised without reading it whole.
  const QByteArray bytes = file.read(kMaxReportFileBytes + 1);
  if (file.error() != QFileDevice::NoError)
    return {std::nullopt, tr("“%1” could not be read: %2.", name, file.errorString())};
  if (bytes.size() > kMaxReportFileBytes) {
    return {std::nullopt, tr("“%1” is too large to be a KIVO Monitor report (more than %2).", name,
                             formatter.bytes(static_cast<double>(kMaxReportFileBytes), true))};
  }
  try {
    return {ReportGenerator::decode(bytes), {}};
  } catch (const std::exception& error) {
    // The reader's message names the field and what is wrong with it; it may quote the file.
    return {std::nullopt, tr("“%1” is not a KIVO Monitor report. %2", name,
                             OutsideText::visible(QString::fromUtf8(error.what())))};
  }
}

ComparisonOutcome compare(const QStringList& paths, const ValueFormatter& formatter,
                          const Localize& localize) {
  if (paths.size() != 2) return {std::nullopt, tr("Select exactly two reports.")};
  std::vector<Report> reports;
  for (const QString& path : paths) {
    ReadReport read = readReport(path, formatter);
    if (!read.report) return {std::nullopt, std::move(read.problem)};
    reports.push_back(std::move(*read.report));
  }
  std::stable_sort(reports.begin(), reports.end(),
                   [](const Report& a, const Report& b) { return a.from < b.from; });
  ReportComparison comparison{
      visibleTable(ReportGenerator::compare(reports[0], reports[1], formatter, localize)),
      formatter.date(reports[0].from), formatter.date(reports[1].from)};
  std::optional<QString> message;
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

}  // namespace kivo::ReportsPresenter
