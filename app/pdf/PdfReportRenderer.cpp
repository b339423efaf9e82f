/*
 * Lays a finished report out as a paged PDF on a PdfCanvas, moving a vertical cursor `y` down from
 * kTop towards kBottomLimit, with y growing upward. Every block is measured first with the
 * canvas's `wrap`, and when it would cross the limit `newPage` starts a page, drawing the footer
 * of the page it leaves. `draw` runs the sections in a fixed order and then draws the last footer
 * itself. `heading` and `titleBlock` measure what must follow them (`blockSpace`, `tableStart`) so
 * they break early, while `textBlock` and `row` split across pages only when a block is taller
 * than a whole page. During a table, `tableHeaders` lets `continueTable` repeat the header row at
 * the top of each new page.
 */
#include "pdf/PdfReportRenderer.h"

#include "design/QualityBadge.h"
#include "metrics/OutsideText.h"
#include "pdf/PdfChart.h"
#include "pdf/PdfWriterCanvas.h"
#include "reporting/ReportGenerator.h"
#include "texts/AlertText.h"
#include "texts/FindingText.h"
#include "texts/Localized.h"
#include "texts/SeverityTitle.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>

#ifndef KIVO_VERSION
// Used by `creator` when the running application has no version set.
#define KIVO_VERSION "0"
#endif

namespace kivo {

namespace {

// The report's own colours; they do not follow the application's appearance.
const QColor kInk(14, 18, 34);
const QColor kMuted(89, 96, 120);
const QColor kLine(221, 224, 234);
const QColor kAccent(8, 145, 178);
const QColor kPlotBackground(244, 245, 250);

// 58 + 506 = 564 = kMargin + kColumnWidth (48 + 516), so indented text ends at the same right edge
// as full-width text.
constexpr double kIndent = 58;
constexpr double kIndentWidth = 506;
constexpr double kParagraphSpace = 3;
// A heading moves to a new page whenever less than this remains above the bottom limit, whatever
// its keep is.
constexpr double kHeadingRoom = 60;
constexpr double kChartRoom = 130;
// Bound labels start at kMargin (48) and wrap within kLabelWidth (50), so they end at 98, four
// points left of the plot.
constexpr double kPlotLeft = 102;
constexpr double kLabelWidth = 50;
constexpr double kChartAdvance = 108;
// Height given to a row with no cells, so it still takes room and gets its rule.
constexpr double kEmptyRowHeight = 10;
// Taken off each column's width before wrapping, so text in neighbouring cells never touches.
constexpr double kColumnGutter = 6;
// Holes listed one by one; beyond this many the JSON export holds the rest.
constexpr int kHoleRows = 50;

constexpr PdfFont kTitleFont{22, PdfWeight::bold};
constexpr PdfFont kHeadingFont{13, PdfWeight::bold};
constexpr PdfFont kSmallFont{9, PdfWeight::regular};
constexpr PdfFont kSmallStrongFont{9, PdfWeight::semibold};
constexpr PdfFont kFindingFont{10, PdfWeight::semibold};
constexpr PdfFont kHeaderCellFont{8, PdfWeight::semibold};
constexpr PdfFont kBodyCellFont{8.5, PdfWeight::regular};
constexpr PdfFont kFooterFont{8, PdfWeight::regular};
constexpr PdfFont kBoundFont{7, PdfWeight::regular};

// Room on a fresh page between the top and the bottom limit.
constexpr double kPageRoom = PdfReportRenderer::kTop - PdfReportRenderer::kBottomLimit;

// Rounds the sum up to a whole point: lines of 12.4 and 12.4 give 25. Every cursor move and every
// measurement uses this rounded figure, so what is measured matches what is drawn.
double height(const std::vector<PdfTextLine>& lines) {
  double h = 0;
  for (const PdfTextLine& line : lines) h += line.height;
  return std::ceil(h);
}

// Seconds since the epoch as a double, the unit the chart scale receives for the report's period.
double seconds(const QDateTime& date) {
  return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

// The size is passed explicitly, so the view need not be null-terminated.
QString rawName(std::string_view raw) {
  return translated(QString::fromLatin1(raw.data(), std::ssize(raw)));
}

}  // namespace

PdfReportRenderer::PdfReportRenderer(Report report, ValueFormatter formatter)
    : report(std::move(report)), f(std::move(formatter)) {}

// Falls back to the compile-time KIVO_VERSION when QCoreApplication has no version set.
QString PdfReportRenderer::creator() {
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(KIVO_VERSION);
  return QStringLiteral("KIVO Monitor ") + version;
}

std::optional<QByteArray> PdfReportRenderer::render() {
  QBuffer buffer;
  // Short-circuits: `renderTo` is not called when the buffer cannot be opened.
  if (!buffer.open(QIODevice::WriteOnly) || !renderTo(buffer)) return std::nullopt;
  QByteArray bytes = buffer.data();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

bool PdfReportRenderer::renderTo(QIODevice& device) {
  // The PDF writer would draw into a closed or read-only device without complaint.
  if (!device.isOpen() || !device.isWritable()) return false;
  PdfWriterCanvas pdf(&device, report.title, creator());
  if (!pdf.isOpen()) return false;
  draw(pdf);
  // The writer's own result on closing the document decides success.
  return pdf.finish();
}

// Resets the cursor and page count, so one renderer can draw again. The first `newPage` draws no
// footer because `pageNumber` is still 0. The final `footer` call closes the last page, since
// `newPage` only ever closes the page it leaves. `canvas` is only set for the duration of this
// call.
void PdfReportRenderer::draw(PdfCanvas& target) {
  canvas = &target;
  y = 0;
  pageNumber = 0;
  newPage();
  drawHeader();
  drawSystem();
  drawMetrics();
  drawCharts();
  drawTables();
  drawFindings();
  drawMethods();
  drawGaps();
  drawLimitations();
  footer();
  canvas = nullptr;
}

const Localize& PdfReportRenderer::localize() {
  // A function-local static, so the returned reference stays valid for the life of the process.
  static const Localize function = [](const QString& key) { return translated(key); };
  return function;
}

void PdfReportRenderer::drawHeader() {
  textBlock(OutsideText::visible(report.title), kTitleFont, kInk);
  textBlock(QStringLiteral("KIVO Monitor ") + report.appVersion + QStringLiteral(" · ") + tr("Generated") +
                u' ' + f.date(report.generated),
            kSmallFont, kMuted);
  const auto [from, to] = f.period(report.from, report.to);
  textBlock(tr("Period") + QStringLiteral(": ") + from + QStringLiteral(" → ") + to + QStringLiteral(" · ") +
                tr("Sampling interval") + QStringLiteral(": ") + f.number(report.samplingInterval, 1) +
                QStringLiteral(" s"),
            kSmallFont, kMuted);
  // Printed only when the generator returns a coverage sentence.
  if (const auto recorded = ReportGenerator::coverage(report, f, localize()))
    textBlock(*recorded, kSmallFont, kInk);
  // Ten extra points between the title block and the first section.
  y -= 10;
}

void PdfReportRenderer::drawSystem() {
  const QStringList systemHeaders{tr("Item"), tr("Value")};
  // The heading keeps the table's header and its first two rows with it. Weights {1, 2.4} give
  // Item 1/3.4 × 516 ≈ 151.8 points and Value ≈ 364.2.
  heading(tr("System"), tableStart(systemHeaders, report.system, {1, 2.4}, 2));
  table(systemHeaders, report.system, {1, 2.4});
}

void PdfReportRenderer::drawMetrics() {
  QList<QStringList> metrics;
  metrics.reserve(static_cast<qsizetype>(report.series.size()));
  for (const ReportSeriesSummary& s : report.series) {
    // The quality's title as the badges show it, not its raw name.
    metrics.append({s.name, formatted(s.minimum, s.metric), formatted(s.average, s.metric),
                    formatted(s.maximum, s.metric), QString::number(s.sampleCount),
                    QualityBadge::text(s.quality)});
  }
  const QStringList metricHeaders{tr("Metric"),  tr("Minimum"), tr("Average"),
                                  tr("Maximum"), tr("Samples"), tr("Quality")};
  // The weights sum to 7.7, so Metric gets 2.2/7.7 × 516 ≈ 147.4 points.
  const std::vector<double> metricWeights{2.2, 1.2, 1.2, 1.2, 0.9, 1};
  // Catalogue names and figures of ours, shown with the marks their locale gives them.
  heading(tr("Metrics"), tableStart(metricHeaders, metrics, metricWeights, 2, true));
  table(metricHeaders, metrics, metricWeights, true);
}

void PdfReportRenderer::drawCharts() {
  // These charts have no heading; a series with fewer than two points gets no chart at all.
  for (const ReportSeriesSummary& s : report.series)
    if (s.points.size() >= 2) chart(s);
}

void PdfReportRenderer::drawTables() {
  for (const ReportTable& t : report.tables) {
    // Every column weighs 1 and the first weighs 2. With four headers the sum is 5, giving 206.4
    // points for the first column and 103.2 for each of the rest.
    std::vector<double> weights(static_cast<std::size_t>(t.headers.size()), 1.0);
    if (!weights.empty()) weights.front() = 2;
    // Names in their visible form; our own figures with the marks their locale gives them.
    const QList<QStringList> rows = ReportGenerator::shownRows(t);
    const QString note = OutsideText::visibleCell(t.note);
    // The note sits between the heading and the table, so its height is added to the keep when
    // there is one.
    heading(OutsideText::visible(t.title), (note.isEmpty() ? 0 : blockSpace(note, kSmallFont)) +
                                               tableStart(t.headers, rows, weights, 2, true));
    if (!note.isEmpty()) textBlock(note, kSmallFont, kMuted);
    table(t.headers, rows, weights, true);
  }
}

void PdfReportRenderer::drawFindings() {
  if (!report.findings.empty()) {
    const auto findingTitle = [this](const Finding& finding) {
      return QStringLiteral("• ") + FindingText::title(finding) + QStringLiteral(" — ") +
             Severities::title(finding.severity);
    };
    // When, how long and how far, as the Markdown and JSON give them, so two findings of one kind
    // can be told apart; then the sentence.
    const auto findingText = [this](const Finding& finding) {
      // Peak and threshold come formatted from the generator, the same as the other exports.
      const auto [peak, threshold] = ReportGenerator::findingFigures(finding, f, localize());
      // Milliseconds between start and end, turned into seconds for `f.duration`.
      const double duration = static_cast<double>(finding.start.msecsTo(finding.end)) / 1000.0;
      // Spikes are counted as spikes and as occasions (those that overlapped, once), each named.
      const QString figures =
          finding.kind == FindingKind::processSpikes
              ? tr("First spike: %1 · First to last spike: %2 · Highest: %3 of one core · Occasions: %4 (a "
                   "pattern from %5) · Spikes: %6",
                   f.date(finding.start), f.duration(duration), peak, QString::number(finding.occurrences),
                   f.number(finding.threshold, 0), QString::number(finding.sampleCount))
              : tr("Start: %1 · Duration: %2 · Peak: %3 · Threshold: %4 · Samples: %5", f.date(finding.start),
                   f.duration(duration), peak, threshold, QString::number(finding.sampleCount));
      return figures + u'\n' + FindingText::explanation(finding, f);
    };
    // The keep is measured on the first finding: its title plus all of its text at the indented
    // width it is drawn with.
    const Finding& first = report.findings.front();
    heading(tr("Findings"), blockSpace(findingTitle(first), kFindingFont) +
                                blockSpace(findingText(first), kSmallFont, kIndentWidth));
    for (const Finding& finding : report.findings) {
      // Built once per finding and used twice: `titleBlock` measures it and `textBlock` draws it.
      const QString explanation = findingText(finding);
      titleBlock(findingTitle(finding), kFindingFont, explanation, kSmallFont);
      textBlock(explanation, kSmallFont, kMuted, kIndent, kIndentWidth);
    }
  }
}

void PdfReportRenderer::drawMethods() {
  const auto methodTitle = [](const ReportSeriesSummary& s) {
    return s.name + QStringLiteral(" — ") + s.source;
  };
  // With no series there is nothing to keep, so the keep is 0.
  heading(tr("Collection methods"),
          report.series.empty()
              ? 0
              : blockSpace(methodTitle(report.series.front()), kSmallStrongFont) +
                    blockSpace(translated(report.series.front().method), kBodyCellFont, kIndentWidth));
  for (const ReportSeriesSummary& s : report.series) {
    const QString method = translated(s.method);
    titleBlock(methodTitle(s), kSmallStrongFont, method, kBodyCellFont);
    textBlock(method, kBodyCellFont, kMuted, kIndent, kIndentWidth);
  }
}

void PdfReportRenderer::drawGaps() {
  QList<QStringList> gaps;
  for (const ReportSeriesSummary& s : report.series) {
    if (s.gaps.empty()) continue;
    // Durations in the unit `f.duration` takes. Gaps of 30 and 90 give a total of 120 and a
    // longest of 90.
    double total = 0;
    double longest = 0;
    for (const SeriesGap& gap : s.gaps) {
      total += gap.end - gap.start;
      longest = std::max(longest, gap.end - gap.start);
    }
    gaps.append({s.name, QString::number(s.gaps.size()), f.duration(total), f.duration(longest)});
  }
  const QStringList gapHeaders{tr("Metric"), tr("Gaps"), tr("Total missing"), tr("Longest")};
  const std::vector<double> gapWeights{2, 1, 1.4, 1.4};
  // With no gap anywhere, one sentence stands in for both tables.
  if (gaps.isEmpty()) {
    heading(tr("Data gaps"), blockSpace(tr("No gap in the selected period."), kSmallFont));
    textBlock(tr("No gap in the selected period."), kSmallFont, kMuted);
  } else {
    heading(tr("Data gaps"), tableStart(gapHeaders, gaps, gapWeights, 2, true));
    table(gapHeaders, gaps, gapWeights, true);
    // Each hole once, with the metrics that have it.
    int more = 0;
    // At most kHoleRows rows come back; `more` receives how many holes were left out.
    const QList<QStringList> holes = ReportGenerator::holeRows(report, f, localize(), kHoleRows, more);
    const QStringList holeHeaders{tr("From"), tr("To"), tr("Length"), tr("Metrics")};
    const std::vector<double> holeWeights{1.6, 1.6, 1, 2.2};
    // The hole table has no heading of its own; eight points separate it from the per-metric
    // table.
    y -= 8;
    table(holeHeaders, holes, holeWeights, true);
    if (more > 0)
      textBlock(tr("Further gaps: %1, listed per metric in the JSON export.", QString::number(more)),
                kSmallFont, kMuted);
  }
}

void PdfReportRenderer::drawLimitations() {
  double limitationsKeep = 0;
  // The keep covers the first two limitations, or fewer when there are fewer, and 0 when there are
  // none.
  for (qsizetype i = 0; i < std::min<qsizetype>(2, report.limitations.size()); ++i)
    limitationsKeep += blockSpace(QStringLiteral("• ") + report.limitations[i], kSmallFont);
  heading(tr("Limitations"), limitationsKeep);
  for (const QString& limitation : report.limitations)
    textBlock(QStringLiteral("• ") + limitation, kSmallFont, kMuted);
}

// The footer is drawn before `beginPage`, while `pageNumber` still counts the page being left.
void PdfReportRenderer::newPage() {
  if (pageNumber > 0) footer();
  canvas->beginPage();
  ++pageNumber;
  y = kTop;
}

// Draws lines [first, last), each moving down by its own unrounded height. It never touches `y`;
// callers advance the cursor themselves.
void PdfReportRenderer::drawLines(const std::vector<PdfTextLine>& lines, std::size_t first, std::size_t last,
                                  const PdfFont& font, const QColor& colour, double x, double top) {
  for (std::size_t i = first; i < last; ++i) {
    canvas->drawText(lines[i], font, colour, QPointF(x, top));
    top -= lines[i].height;
  }
}

void PdfReportRenderer::textBlock(const QString& text, const PdfFont& font, const QColor& colour, double x,
                                  double width) {
  const std::vector<PdfTextLine> lines = canvas->wrap(text, font, width);
  const double h = height(lines);
  // The block is drawn whole when it fits where it is, or when it fits a fresh page. With y = 100
  // and h = 50, 100 − 50 < 64 but 50 ≤ 680, so a new page starts and y ends at 744 − 50 − 3 = 691.
  if (y - h >= kBottomLimit || h <= kPageRoom) {
    if (y - h < kBottomLimit) newPage();
    drawLines(lines, 0, lines.size(), font, colour, x, y);
    y -= h + kParagraphSpace;
    return;
  }
  // Taller than a whole page: fill the room left, then go on page after page, breaking between
  // lines, so no text runs past the bottom limit.
  std::size_t first = 0;
  for (;;) {
    std::size_t last = first;
    double used = 0;
    // Takes as many of the remaining lines as stay above the bottom limit.
    while (last < lines.size() && y - (used + lines[last].height) >= kBottomLimit)
      used += lines[last++].height;
    // When nothing fits on a page that is not fresh, a new page is started and the loop tries
    // again. On a fresh page, the one line is drawn anyway so the loop always advances.
    if (last == first) {
      if (y < kTop) {
        newPage();
        continue;
      }
      used = lines[last++].height;  // a single line taller than a page
    }
    drawLines(lines, first, last, font, colour, x, y);
    first = last;
    if (first == lines.size()) {
      // Only the piece on the last page moves the cursor, since earlier pages are already left.
      y -= std::ceil(used) + kParagraphSpace;
      return;
    }
    newPage();
  }
}

void PdfReportRenderer::titleBlock(const QString& title, const PdfFont& font, const QString& text,
                                   const PdfFont& textFont) {
  // A title never ends a page alone. Its text moves on whole when it fits a page, so the title
  // goes with all of it; a text taller than a page breaks between lines, so with its first line.
  const std::vector<PdfTextLine> lines = canvas->wrap(text, textFont, kIndentWidth);
  const double whole = height(lines);
  // The whole text is kept when it fits a page, and so is an empty one; otherwise only the first
  // line is kept, because the text will break between lines anyway.
  const double keep = whole <= kPageRoom || lines.empty() ? whole : std::ceil(lines.front().height);
  const double together = blockSpace(title, font) + keep;
  // Breaks only when title and keep together fit a fresh page but not the rest of this one;
  // otherwise the title stays where it is.
  if (together <= kPageRoom && y - together < kBottomLimit) newPage();
  // Only the title is drawn here; the caller draws the text right after with `textBlock`.
  textBlock(title, font, kInk);
}

void PdfReportRenderer::heading(const QString& text, double keep) {
  // The heading, its rule and what must stay with it; only when that fits a page at all.
  const double together = 12 + blockSpace(text, kHeadingFont) + 8 + keep;
  if (y - kHeadingRoom < kBottomLimit || (together <= kPageRoom && y - together < kBottomLimit)) newPage();
  y -= 12;
  textBlock(text, kHeadingFont, kInk);
  // The rule runs at the cursor left by `textBlock`, so the paragraph space lies between the
  // heading and the rule.
  canvas->strokeLine(QPointF(kMargin, y), QPointF(kMargin + kColumnWidth, y), 1, kAccent);
  y -= 8;
}

// Scales the weights to kColumnWidth; a zero sum gives zero widths instead of dividing by zero.
std::vector<double> PdfReportRenderer::columnWidths(const std::vector<double>& weights) {
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<double> widths;
  widths.reserve(weights.size());
  for (const double weight : weights) widths.push_back(sum > 0 ? weight / sum * kColumnWidth : 0);
  return widths;
}

// Cuts or pads a row to exactly `count` cells: a two-cell row with count 4 gives its two cells
// plus two empty ones.
QStringList PdfReportRenderer::fitted(const QStringList& cells, qsizetype count, bool composed) {
  // Cells hold outside text (host, volume and process names): in its visible form.
  QStringList out;
  out.reserve(count);
  for (qsizetype i = 0; i < std::min(count, cells.size()); ++i)
    out.append(composed ? OutsideText::visibleComposedCell(cells[i]) : OutsideText::visibleCell(cells[i]));
  while (out.size() < count) out.append(QString());
  return out;
}

// Measures a row the way `row` does. The extra 6 matches `finish`'s two 3-point steps around the
// rule.
double PdfReportRenderer::rowSpace(const QStringList& cells, const std::vector<double>& widths, bool header) {
  const PdfFont& font = header ? kHeaderCellFont : kBodyCellFont;
  const std::size_t count = std::min(static_cast<std::size_t>(cells.size()), widths.size());
  double rowHeight = count == 0 ? kEmptyRowHeight : 0;
  for (std::size_t c = 0; c < count; ++c)
    rowHeight = std::max(
        rowHeight, height(canvas->wrap(cells[static_cast<qsizetype>(c)], font, widths[c] - kColumnGutter)));
  return rowHeight + 6;
}

// The header row plus the first `bodyRows` rows, padded as `table` pads them.
double PdfReportRenderer::tableStart(const QStringList& headers, const QList<QStringList>& rows,
                                     const std::vector<double>& weights, int bodyRows, bool composed) {
  const std::vector<double> widths = columnWidths(weights);
  double space = rowSpace(headers, widths, true);
  for (qsizetype i = 0; i < std::min<qsizetype>(bodyRows, rows.size()); ++i)
    space += rowSpace(fitted(rows[i], headers.size(), composed), widths, false);
  return space;
}

// The same advance `textBlock` makes for an unbroken block: rounded height plus paragraph space.
double PdfReportRenderer::blockSpace(const QString& text, const PdfFont& font, double width) {
  return height(canvas->wrap(text, font, width)) + kParagraphSpace;
}

void PdfReportRenderer::table(const QStringList& headers, const QList<QStringList>& rows,
                              const std::vector<double>& weights, bool composed) {
  const std::vector<double> widths = columnWidths(weights);
  // The header row never ends a page alone: it starts where its first row fits beside it.
  const double start = tableStart(headers, rows, weights, 1, composed);
  if (start <= kPageRoom && y - start < kBottomLimit) newPage();
  row(headers, widths, true);
  // Set only after the header row is drawn, so a break inside that row does not repeat it; cleared
  // when the table ends.
  tableHeaders = &headers;
  for (const QStringList& r : rows) row(fitted(r, headers.size(), composed), widths, false);
  tableHeaders = nullptr;
  // Four points below the table's last rule.
  y -= 4;
}

void PdfReportRenderer::continueTable(const std::vector<double>& widths, bool header) {
  newPage();
  // When the row being continued is itself a header, or no table is being drawn, only the page is
  // started.
  if (header || !tableHeaders) return;
  const QStringList* headers = tableHeaders;
  // Cleared while the header is redrawn, so a break inside that row cannot call back here;
  // restored afterwards.
  tableHeaders = nullptr;  // the repeated header itself never repeats
  row(*headers, widths, true);
  tableHeaders = headers;
}

void PdfReportRenderer::row(const QStringList& cells, const std::vector<double>& widths, bool header) {
  const PdfFont& font = header ? kHeaderCellFont : kBodyCellFont;
  const QColor& colour = header ? kMuted : kInk;
  const std::size_t count = std::min(static_cast<std::size_t>(cells.size()), widths.size());

  std::vector<std::vector<PdfTextLine>> lines(count);
  double rowHeight = count == 0 ? kEmptyRowHeight : 0;
  for (std::size_t c = 0; c < count; ++c) {
    lines[c] = canvas->wrap(cells[static_cast<qsizetype>(c)], font, widths[c] - kColumnGutter);
    rowHeight = std::max(rowHeight, height(lines[c]));
  }

  // Three points below the text, a 0.5-point rule in kLine, then three points more.
  const auto finish = [&](double drawn) {
    y -= drawn + 3;
    canvas->strokeLine(QPointF(kMargin, y), QPointF(kMargin + kColumnWidth, y), 0.5, kLine);
    y -= 3;
  };

  // Like `textBlock`: the row is drawn whole when it fits here or on a fresh page. In the second
  // case the header row is repeated first.
  if (y - (rowHeight + 6) >= kBottomLimit || rowHeight + 6 <= kPageRoom) {
    if (y - (rowHeight + 6) < kBottomLimit) continueTable(widths, header);
    double x = kMargin;
    for (std::size_t c = 0; c < count; ++c) {
      drawLines(lines[c], 0, lines[c].size(), font, colour, x, y);
      x += widths[c];
    }
    finish(rowHeight);
    return;
  }

  // A row taller than a whole page goes on across pages, every cell broken between its lines.
  std::vector<std::size_t> next(count, 0);
  std::vector<std::size_t> end(count, 0);
  // After `continueTable`, y can sit below kTop under a repeated header, so `y < kTop` alone
  // cannot tell a fresh page. This flag stops endless page breaks.
  bool fresh = false;  // on a page just begun, below a repeated header at most
  for (;;) {
    double piece = 0;
    bool progress = false;
    for (std::size_t c = 0; c < count; ++c) {
      std::size_t last = next[c];
      double used = 0;
      // The 6 points of row padding stay reserved below each slice.
      while (last < lines[c].size() && y - (used + lines[c][last].height + 6) >= kBottomLimit)
        used += lines[c][last++].height;
      end[c] = last;
      progress = progress || last > next[c];
      piece = std::max(piece, used);
    }
    if (!progress) {
      // Nothing of any cell fits on a page that is not fresh, so the row moves on to a new page
      // first.
      if (y < kTop && !fresh) {
        continueTable(widths, header);
        fresh = true;
        continue;
      }
      // Lines taller than a page: one of each cell, so the row still advances.
      for (std::size_t c = 0; c < count; ++c) {
        if (next[c] < lines[c].size()) {
          end[c] = next[c] + 1;
          piece = std::max(piece, lines[c][next[c]].height);
        }
      }
    }
    double x = kMargin;
    bool done = true;
    for (std::size_t c = 0; c < count; ++c) {
      drawLines(lines[c], next[c], end[c], font, colour, x, y);
      x += widths[c];
      next[c] = end[c];
      done = done && next[c] == lines[c].size();
    }
    if (done) {
      // Only the last page's slice moves the cursor before the closing rule.
      finish(std::ceil(piece));
      return;
    }
    continueTable(widths, header);
    fresh = true;
  }
}

// An absent value is shown as an em dash.
QString PdfReportRenderer::formatted(const std::optional<double>& value, MetricID metric) const {
  return value ? AlertText::formatted(*value, metric, f) : QStringLiteral("—");
}

void PdfReportRenderer::chart(const ReportSeriesSummary& s) {
  // The chart moves to a new page when less than kChartRoom remains above the bottom limit.
  if (y - kChartRoom < kBottomLimit) newPage();
  textBlock(s.name + QStringLiteral(" · ") + rawName(StoreTiers::rawValue(s.tier)) + QStringLiteral(" · ") +
                f.duration(s.step),
            kSmallStrongFont, kInk);

  // With y upward, `plot.y()` is the bottom edge and the top edge lies at the cursor below the
  // title.
  const QRectF plot(kPlotLeft, y - PdfChart::kPlotHeight, PdfChart::kPlotWidth, PdfChart::kPlotHeight);
  // Time runs over the report's whole period rather than the series' own points; values run over
  // the series' minimum and maximum. The scale returns the bounds that are labelled.
  const PdfChart::Scale scale =
      PdfChart::scale(plot, seconds(report.from), seconds(report.to), s.minimum, s.maximum);
  // Gaps are shaded at 12% opacity and the band at 20%.
  QColor gap = kMuted;
  gap.setAlphaF(0.12f);
  QColor band = kAccent;
  band.setAlphaF(0.2f);
  PdfChart::draw(*canvas, scale, s.points, s.step, s.gaps,
                 PdfChart::Colours{kPlotBackground, gap, band, kAccent});

  // The bounds of the value axis, left of the plot; they never move the cursor.
  const auto upper = canvas->wrap(AlertText::formatted(scale.upper, s.metric, f), kBoundFont, kLabelWidth);
  // The upper label starts at the plot's top edge; the lower one starts 9 points above its bottom
  // edge.
  drawLines(upper, 0, upper.size(), kBoundFont, kMuted, kMargin, plot.y() + plot.height());
  const auto lower = canvas->wrap(AlertText::formatted(scale.lower, s.metric, f), kBoundFont, kLabelWidth);
  drawLines(lower, 0, lower.size(), kBoundFont, kMuted, kMargin, plot.y() + 9);

  // A fixed advance below the title, whatever the labels wrapped to.
  y -= kChartAdvance;
}

// Drawn at the fixed kFooterTop, below the bottom limit that content never crosses, with the
// current page's number.
void PdfReportRenderer::footer() {
  const QString text = QStringLiteral("KIVO Monitor · ") + OutsideText::visible(report.title) +
                       QStringLiteral(" · ") + QString::number(pageNumber);
  const auto lines = canvas->wrap(text, kFooterFont, kColumnWidth);
  drawLines(lines, 0, lines.size(), kFooterFont, kMuted, kMargin, kFooterTop);
}

}  // namespace kivo
