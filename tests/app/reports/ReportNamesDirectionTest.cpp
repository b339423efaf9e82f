#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/reports/ReportPreviewCard.h"
#include "features/reports/ReportTableView.h"
#include "features/reports/ReportsPresenter.h"
#include "metrics/OutsideText.h"
#include "pdf/PdfReportRenderer.h"
#include "pdf/PdfWriterCanvas.h"
#include "reporting/ReportGenerator.h"
#include "texts/FindingText.h"

#include "ReportFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <vector>

namespace kivo {
namespace {

using test::englishFormatter;
using test::identity;

// How many embeddings, overrides and isolates are open before `at`, counted as the
// bidirectional algorithm closes them (a PDI also closes what was opened inside its isolate).
int openAt(const QString& text, qsizetype at) {
  std::vector<char16_t> stack;
  for (qsizetype i = 0; i < at && i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if ((u >= 0x202A && u <= 0x202E && u != 0x202C) || (u >= 0x2066 && u <= 0x2068)) {
      stack.push_back(u);
    } else if (u == 0x202C) {
      if (!stack.empty() && stack.back() < 0x2066) stack.pop_back();
    } else if (u == 0x2069) {
      while (!stack.empty() && stack.back() < 0x2066) stack.pop_back();
      if (!stack.empty()) stack.pop_back();
    }
  }
  return static_cast<int>(stack.size());
}

// The text drawn on a real PDF page, line by line, wrapped as the document wraps it.
class DrawnLines final : public PdfCanvas {
 public:
  DrawnLines()
      : opened(buffer.open(QIODevice::WriteOnly)), pdf(&buffer, QStringLiteral("t"), QStringLiteral("t")) {}
  void beginPage() override { pdf.beginPage(); }
  std::vector<PdfTextLine> wrap(const QString& text, const PdfFont& font, double width) override {
    return pdf.wrap(text, font, width);
  }
  void drawText(const PdfTextLine& line, const PdfFont&, const QColor&, QPointF) override {
    lines.append(line.text);
  }
  void strokeLine(QPointF, QPointF, double, const QColor&) override {}
  void fillRect(const QRectF&, const QColor&) override {}
  void fillPath(const QPainterPath&, const QColor&) override {}
  void strokePath(const QPainterPath&, double, const QColor&) override {}
  void clipTo(const QRectF&) override {}
  void unclip() override {}

  QStringList lines;

 private:
  QBuffer buffer;
  [[maybe_unused]] bool opened;
  PdfWriterCanvas pdf;
};

// A process spike of the name, a finding about it and the process itself, in an incident report.
Report reportAbout(const QString& name) {
  ReportInputs inputs = test::incidentInputs();
  inputs.processes = {test::process(3049, name, 96.2, 800'000'000, 40)};
  inputs.events = {test::event(test::kEnd - 5, EventKind::process, QStringLiteral("process.spike"),
                               {{QStringLiteral("name"), name},
                                {QStringLiteral("pid"), QStringLiteral("3049")},
                                {QStringLiteral("peak"), QStringLiteral("96.2")},
                                {QStringLiteral("duration"), QStringLiteral("72")}})};
  Finding spikes = test::finding(FindingKind::processSpikes, Severity::warning, MetricID::cpuTotal,
                                 test::kEnd - 900, test::kEnd - 60, 3, 99, 90, 40, name);
  spikes.occurrences = 3;
  inputs.findings = {spikes};
  return test::buildReport(inputs);
}

// A right-to-left process name in a sentence: the isolate holds the name alone, so the PID and
// the figures after it keep the sentence's own order in the preview, the Markdown and the PDF,
// and no mark the monitor adds itself shows as a code point. A name's own marks always do, in the
// sentences and in the table of processes alike.
TEST(ReportNamesDirectionTest, TheSentenceAfterANameLiesOutsideEveryIsolate) {
  const struct {
    const char* what;
    QString name;
    QString shownName;  // the name as every format shows it
  } names[] = {
      {"Arabic", QStringLiteral("\u0633\u0644\u0627\u0645"), QStringLiteral("\u0633\u0644\u0627\u0645")},
      {"Hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
      {"override", QStringLiteral("\u202Eevil.exe"), QStringLiteral("\u2039U+202E\u203Aevil.exe")},
      // Its own isolate around Arabic: shown, so it never reads like the Arabic name alone.
      {"own isolate", QStringLiteral("\u2068\u0633\u0644\u0627\u0645\u2069"),
       QStringLiteral("\u2039U+2068\u203A\u0633\u0644\u0627\u0645\u2039U+2069\u203A")},
      {"Latin", QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg")},
      // Long enough to be broken across lines of a narrow PDF column.
      {"Arabic, long",
       QStringLiteral(
           "\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0648\u0631\u062D\u0645\u0629 "
           "\u0627\u0644\u0644\u0647 \u0648\u0628\u0631\u0643\u0627\u062A\u0647"),
       QStringLiteral(
           "\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0648\u0631\u062D\u0645\u0629 "
           "\u0627\u0644\u0644\u0647 \u0648\u0628\u0631\u0643\u0627\u062A\u0647")},
  };
  const QString spikeAfter = QStringLiteral("”, PID 3049: up to 96.2% of one core for 1 min 12 s");
  const QString findingAfter = QStringLiteral("” repeatedly used a full core");
  const QString legitimate = QStringLiteral("\u2039U+");

  for (const auto& n : names) {
    SCOPED_TRACE(n.what);
    // A name that brings controls of its own shows them as code points.
    const bool override = n.name.contains(QChar(0x202E)) || n.name.contains(QChar(0x2068));
    const Report report = reportAbout(n.name);
    // Each text that tells of the name, with what must follow it.
    const auto check = [&](const char* where, const QString& text, const QString& after) {
      SCOPED_TRACE(where);
      const qsizetype nameAt = text.indexOf(n.shownName);
      ASSERT_GE(nameAt, 0) << text.toStdString();
      const qsizetype afterAt = text.indexOf(after, nameAt + n.shownName.size());
      ASSERT_GE(afterAt, 0) << text.toStdString();
      EXPECT_EQ(openAt(text, afterAt), 0) << text.toStdString();
      EXPECT_EQ(openAt(text, text.size()), 0) << text.toStdString();
      if (!override) {
        EXPECT_FALSE(text.contains(legitimate)) << text.toStdString();
      }
    };

    const ReportPreview preview = ReportsPresenter::preview(report, englishFormatter(), identity());
    const ReportTable* events = nullptr;
    for (const ReportTable& table : preview.tables)
      if (table.title == QStringLiteral("Events")) events = &table;
    ASSERT_TRUE(events);
    ASSERT_EQ(events->rows.size(), 1);
    check("preview event", events->rows.front().back(), spikeAfter);
    ASSERT_EQ(preview.findings.size(), 1u);
    check("preview finding", preview.findings.front().text, findingAfter);
    // The table of processes holds the name as it came: every mark of it shown.
    const QString shownAlone = OutsideText::visible(n.name);
    EXPECT_TRUE(shownAlone.contains(n.shownName));
    const ReportTable* processes = nullptr;
    for (const ReportTable& table : preview.tables)
      if (table.title == QStringLiteral("Top processes by CPU")) processes = &table;
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->rows.size(), 1);
    EXPECT_EQ(processes->rows.front().front(), shownAlone);

    const QString md = ReportGenerator::markdown(report, englishFormatter(), identity(),
                                                 FindingText::words(englishFormatter()));
    const auto lineWith = [&](const QString& part) {
      for (const QString& line : md.split(u'\n'))
        if (line.contains(part)) return line;
      return QString();
    };
    check("Markdown event", lineWith(QStringLiteral("PID 3049")), spikeAfter);
    check("Markdown finding", lineWith(findingAfter), findingAfter);
    EXPECT_TRUE(md.contains(QStringLiteral("| ") + shownAlone + QStringLiteral(" | 3049 |")))
        << md.toStdString();

    DrawnLines pdf;
    PdfReportRenderer(report, englishFormatter()).draw(pdf);
    // On a line of its own where it fits the column (the long name is broken across lines).
    if (!n.name.contains(u' ')) {
      EXPECT_TRUE(pdf.lines.contains(shownAlone)) << pdf.lines.join('\n').toStdString();
    }
    // Every line stands alone: none leaves an isolate open for the lines drawn after it.
    for (const QString& line : pdf.lines) {
      EXPECT_EQ(openAt(line, line.size()), 0) << line.toStdString();
      if (!override) {
        EXPECT_FALSE(line.contains(legitimate)) << line.toStdString();
      }
    }
    // The quote that closes the name, the PID and the finding's words, wherever the lines break.
    for (const QString& part :
         {QStringLiteral("”,"), QStringLiteral("3049:"), QStringLiteral("repeatedly")}) {
      const auto found = std::find_if(pdf.lines.begin(), pdf.lines.end(),
                                      [&](const QString& line) { return line.contains(part); });
      ASSERT_NE(found, pdf.lines.end()) << part.toStdString() << "\n" << pdf.lines.join('\n').toStdString();
      EXPECT_EQ(openAt(*found, found->indexOf(part)), 0) << found->toStdString();
    }
  }
}

// The preview lays a cell out as a document, which would take its direction from the first
// letter even inside an isolate: a cell that begins with a quoted Arabic name would be set right
// to left, right-aligned, with the PID and figures reordered.
TEST(ReportNamesDirectionTest, APreviewCellThatBeginsWithARightToLeftNameReadsLeftToRight) {
  const Report report = reportAbout(QStringLiteral("\u0633\u0644\u0627\u0645"));
  const ReportPreview preview = ReportsPresenter::preview(report, englishFormatter(), identity());
  ReportTableView view;
  view.setTable(preview.tables.back());
  view.show();  // the label lays its text out when shown
  ASSERT_TRUE(view.cell(0, 3));
  EXPECT_TRUE(view.cell(0, 3)->text().startsWith(QStringLiteral("\u201C\u2068")));
  const auto* document = view.cell(0, 3)->findChild<QTextDocument*>();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->firstBlock().textDirection(), Qt::LeftToRight);
}

// A line that holds a name in another script is laid out taller than the font's own line (the
// script's font is taller): a cell of two such lines is as tall as they are, not cut through its
// second line.
TEST(ReportNamesDirectionTest, APreviewCellIsAsTallAsItsLinesWhateverScriptItHolds) {
  for (const QString& name :
       {QStringLiteral("\u0633\u0644\u0627\u0645"), QStringLiteral("\u2068\u0633\u0644\u0627\u0645\u2069"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("ffmpeg")}) {
    const ReportPreview preview =
        ReportsPresenter::preview(reportAbout(name), englishFormatter(), identity());
    QWidget host;
    auto* view = new ReportTableView(&host);
    view->setTable(preview.tables.back());
    host.resize(1000, 400);
    view->resize(1000, 400);
    host.show();
    QCoreApplication::processEvents();
    const ToneLabel* cell = view->cell(0, 3);
    ASSERT_TRUE(cell);
    const auto* document = cell->findChild<QTextDocument*>();
    ASSERT_TRUE(document);
    ASSERT_LE(document->firstBlock().layout()->lineCount(), ReportTableView::kMaxLines) << name.toStdString();
    EXPECT_GE(cell->height(), qCeil(document->size().height())) << name.toStdString();
  }
}

// What a cell shows at a width: whole when it fits in two lines broken between words; else the
// first line and the rest cut with an ellipsis, a word wider than the column broken where it must,
// every line within the width.
TEST(ReportCellFit, TextThatDoesNotFitTwoLinesIsCutWithAnEllipsis) {
  const QFont font = Typeface::value();
  const QFontMetrics metrics(font);
  const QString word = QString(100, u'W');
  const QString words = QStringLiteral("load average stayed high ").repeated(12).trimmed();
  struct Case {
    const char* name;
    QString text;
    int width;
    bool cut;
  };
  for (const Case& c :
       {Case{"fits on one line", QStringLiteral("ffmpeg (3049)"), 200, false},
        Case{"two lines between words", QStringLiteral("load average stayed high"), 110, false},
        Case{"no width yet", word, 0, false}, Case{"one word wider than two lines", word, 120, true},
        Case{"one word on two lines", QString(14, u'W'), 120, false},
        Case{"a long sentence", words, 200, true},
        Case{"joined emoji shown as code points", QStringLiteral("👨‹U+200D›👩").repeated(20), 120, true}}) {
    SCOPED_TRACE(c.name);
    const auto fitted = ReportTableView::fitCell(c.text, font, c.width);
    EXPECT_EQ(fitted.cut, c.cut) << fitted.text.toStdString();
    if (c.width == 0) {
      EXPECT_EQ(fitted.text, c.text);
      continue;
    }
    const QStringList lines = fitted.text.split(QLatin1Char('\n'));
    EXPECT_LE(lines.size(), ReportTableView::kMaxLines);
    if (!fitted.text.contains(QLatin1Char('\n'))) {
      // Whole, left for the label to wrap between words.
      EXPECT_EQ(fitted.text, c.text);
      continue;
    }
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
    EXPECT_EQ(fitted.text.endsWith(QStringLiteral("…")), c.cut);
    // What is shown is the text's beginning.
    const QString shown = QString(fitted.text).remove(QLatin1Char('\n')).remove(QStringLiteral("…"));
    EXPECT_TRUE(QString(c.text).remove(QLatin1Char(' ')).startsWith(QString(shown).remove(QLatin1Char(' '))));
  }
}

// A name that would take the room (five U+FDFD are about 740 px in a font that has them) is cut
// to its column in the preview, which then fits a narrow page; the cell says the whole name in its
// tooltip and accessible description.
TEST(ReportNamesDirectionTest, ALongNameInAPreviewCellIsCutToItsColumn) {
  const QString name = QString(100, u'W');
  const ReportPreview preview = ReportsPresenter::preview(reportAbout(name), englishFormatter(), identity());
  bool found = false;
  for (const ReportTable& table : preview.tables) {
    QWidget host;
    auto* view = new ReportTableView(&host);
    view->setTable(table);
    EXPECT_LE(view->minimumSizeHint().width(), 560) << table.title.toStdString();
    host.resize(560, 400);
    view->resize(560, 400);
    host.show();
    QCoreApplication::processEvents();
    for (int row = 0; row < view->shownRows(); ++row) {
      for (int column = 0; const ToneLabel* cell = view->cell(row, column); ++column) {
        EXPECT_LE(cell->geometry().right(), view->width()) << table.title.toStdString();
        if (!cell->accessibleName().contains(name)) continue;
        found = true;
        EXPECT_TRUE(cell->text().endsWith(QStringLiteral("…"))) << cell->text().toStdString();
        EXPECT_TRUE(cell->toolTip().contains(name));
        EXPECT_EQ(cell->accessibleDescription(), cell->accessibleName());
        EXPECT_LE(cell->height(), 2 * cell->fontMetrics().lineSpacing() + 2);
      }
    }
  }
  EXPECT_TRUE(found);

  // The finding that names it is cut the same way: the whole preview fits the narrow page.
  ReportPreviewCard card;
  card.setPreview(preview);
  EXPECT_LE(card.minimumSizeHint().width(), 560);
}

}  // namespace
}  // namespace kivo
