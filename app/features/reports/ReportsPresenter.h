#pragma once

#include "design/Tokens.h"
#include "features/reports/ReportFormat.h"
#include "metrics/ValueFormatter.h"
#include "reporting/Report.h"
#include "reporting/ReportGenerator.h"
#include "reporting/ReportTable.h"
#include "storage/Severity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo {

// What the preview card shows of one report, every text ready.
struct ReportPreview {
  struct FindingLine {
    QString text;
    Severity severity = Severity::info;
  };
  QString title;
  QString period;       // "from → to", and on a second line where recording began when inside it
  ReportTable metrics;  // untitled: one row per series summary
  std::vector<ReportTable> tables;
  std::vector<FindingLine> findings;
  QStringList limitations;  // each "• text"
};

// One finished build: the number it was requested under, its report and preview.
struct ReportBuild {
  std::uint64_t number = 0;
  std::optional<Report> report;
  ReportPreview preview;
};

// The bytes of an export, or why there are none.
struct ExportData {
  std::optional<QByteArray> bytes;
  QString error;
};

struct ReportComparison {
  ReportTable table;
  // the report's computer, period and coverage: "host-a, Mar 1, 2026, 2:00 PM → 3:00 PM (50 min recorded)"
  QString nameA;
  QString nameB;
  // What only one report has: "Only in A: …", "Only in B: …"; empty when both have the same.
  QStringList onlyIn;
};

// The outcome of a comparison: a message to show (absent clears it) and, when two reports
// were read, the comparison that replaces the one on the page.
struct ComparisonOutcome {
  std::optional<ReportComparison> comparison;
  std::optional<QString> message;
};

namespace ReportsPresenter {

// Rows past this are left off the page (they stay in the report and its exports).
inline constexpr int kMaxTableRows = 40;
// A report file larger than this is not one of ours.
inline constexpr qint64 kMaxReportFileBytes = 16 * 1024 * 1024;

ReportPreview preview(const Report& report, const ValueFormatter& formatter, const Localize& localize);
// The metric table: name, minimum, average, maximum ("—" when absent), samples, resolution, gaps.
ReportTable metricTable(const Report& report, const ValueFormatter& formatter);

// The file's bytes, made before any dialog opens. A report that cannot be encoded gives no
// bytes and the reason, so nothing is written.
ExportData exportData(const Report& report, ReportFormat format, const ValueFormatter& formatter,
                      const Localize& localize);

// Reads one saved JSON report: the report, or a sentence that names the file and says why there
// is none (the system's reason it cannot be opened, its size beyond kMaxReportFileBytes, or the
// reader's own message: the field and what is wrong with it).
struct ReadReport {
  std::optional<Report> report;
  QString problem;  // when there is no report
};
ReadReport readReport(const QString& path, const ValueFormatter& formatter);

// The comparison of the chosen files: exactly two, both reports, the earlier (by `from`, stable
// in the given order) as A. A refused file is named with the reason; reports of two kinds are
// compared on the metrics both cover, and the message says that they differ.
ComparisonOutcome compare(const QStringList& paths, const ValueFormatter& formatter,
                          const Localize& localize);

// "A: %1   ·   B: %2".
QString comparisonNames(const ReportComparison& comparison);
// What a screen reader hears once as a preview the user asked for is shown, and as a comparison
// appears: "Preview updated: System Health Report, …" and "Comparison shown: 12 metrics, …".
QString rebuiltText(const ReportPreview& preview);
QString comparedText(const ReportComparison& comparison);

// The computer a report was made on, as its system rows name it: the host name where the report
// carries it, else the model, else the chip; in its visible form.
QString computerName(const Report& report);
// How much of its period a report holds: "recorded throughout", "29 min recorded" or "nothing
// recorded".
QString recordedCoverage(const Report& report, const ValueFormatter& formatter);
// "<computer>, <from> → <to> (<recorded coverage>)".
QString reportName(const Report& report, const ValueFormatter& formatter);
// What one report has and the other has not, each item in its visible form: its metrics, its
// tables, the volumes and interfaces of a table both have, its findings. "Only in A: …" and
// "Only in B: …", each present only when it lists something.
QStringList onlyInOne(const Report& a, const Report& b, const Localize& localize);

}  // namespace ReportsPresenter

}  // namespace kivo
