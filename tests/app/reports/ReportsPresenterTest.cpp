#include "features/reports/ReportBuilding.h"
#include "features/reports/ReportFormat.h"
#include "features/reports/ReportsPresenter.h"
#include "reporting/ReportGenerator.h"
#include "storage/StoreTime.h"
#include "storage/TimeSeriesStore.h"
#include "texts/FindingText.h"

#include "LocalZone.h"
#include "ReportFixtures.h"
#include "ReportsTestSupport.h"
#include "StorePlanting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>

#include <sys/stat.h>

namespace kivo {
namespace {

using test::englishFormatter;
using test::identity;
using test::utc;

const QDateTime kNow = utc(1'781'000'000);

TEST(ReportPeriodTest, EveryKindAndRangeGivesItsSpan) {
  struct Case {
    const char* what;
    ReportKind kind;
    HistoryRange range;
    QDateTime incident;
    QDateTime from;
    QDateTime to;
  };
  const Case cases[] = {
      {"hour", ReportKind::cpu, HistoryRange::hour, kNow, kNow.addSecs(-3600), kNow},
      {"week", ReportKind::system, HistoryRange::week, kNow, kNow.addSecs(-604'800), kNow},
      {"year", ReportKind::network, HistoryRange::year, kNow, kNow.addSecs(-31'536'000), kNow},
      {"incident an hour ago", ReportKind::incident, HistoryRange::year, kNow.addSecs(-3600),
       kNow.addSecs(-5400), kNow.addSecs(-1800)},
      {"incident ten minutes ago ends now", ReportKind::incident, HistoryRange::hour, kNow.addSecs(-600),
       kNow.addSecs(-2400), kNow},
      // The clock went back since the moment was chosen: the moment counts as now.
      {"incident in the future", ReportKind::incident, HistoryRange::hour, kNow.addSecs(7200),
       kNow.addSecs(-1800), kNow},
  };
  for (const Case& c : cases) {
    const ReportPeriod period = ReportBuilding::period(c.kind, c.range, c.incident, kNow);
    EXPECT_EQ(period.from, c.from) << c.what;
    EXPECT_EQ(period.to, c.to) << c.what;
    EXPECT_LE(period.from, period.to) << c.what;
  }
}

TEST(ReportPeriodTest, IdentityChangesWithTheMinuteNotWithinIt) {
  ReportChoices choices;
  choices.incidentDate = utc(1'781'000'045);  // 5 s into a minute
  const QString first = choices.identity();
  EXPECT_EQ(first, QStringLiteral("system|hour|29683334|false|0"));
  choices.incidentDate = utc(1'781'000'099);
  EXPECT_EQ(choices.identity(), first);
  choices.incidentDate = utc(1'781'000'100);
  EXPECT_NE(choices.identity(), first);
  choices = {};
  choices.incidentDate = utc(1'781'000'045);
  choices.refresh = 1;
  EXPECT_NE(choices.identity(), first) << "Refresh rebuilds with unchanged choices";
}

TEST(ReportPeriodTest, FindingsOverlappingThePeriodByAnyAmountAreKept) {
  const ReportPeriod period{kNow.addSecs(-3600), kNow};
  const qint64 from = period.from.toSecsSinceEpoch();
  const qint64 to = period.to.toSecsSinceEpoch();
  std::vector<Finding> findings;
  auto add = [&](qint64 start, qint64 end) {
    findings.push_back(test::finding(FindingKind::sustainedCPU, Severity::warning, MetricID::cpuTotal, start,
                                     end, 80, 95, 90, 30));
  };
  add(from - 600, from - 1);   // ended before: out
  add(from - 600, from);       // ends at the start: in
  add(from + 60, from + 120);  // inside: in
  add(to, to + 600);           // starts at the end: in
  add(to + 1, to + 600);       // started after: out
  const auto kept = ReportBuilding::findingsIn(findings, period);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].end, period.from);
  EXPECT_EQ(kept[2].start, period.to);
}

TEST(ReportFormatTest, ProposedNameCarriesTheKindAndTheUtcDate) {
  Report report;
  report.kind = ReportKind::cpu;
  report.generated = QDateTime(QDate(2026, 12, 9), QTime(12, 0), QTimeZone::utc());
  EXPECT_EQ(ReportFormats::proposedFileName(report, ReportFormat::csv),
            QStringLiteral("KIVO-Monitor-cpu-2026-12-09.csv"));
  EXPECT_EQ(ReportFormats::proposedFileName(report, ReportFormat::markdown),
            QStringLiteral("KIVO-Monitor-cpu-2026-12-09.md"));
  // Late evening west of UTC is already the next day in UTC.
  report.kind = ReportKind::incident;
  report.generated = QDateTime(QDate(2026, 12, 9), QTime(22, 30), QTimeZone(-5 * 3600));
  EXPECT_EQ(ReportFormats::proposedFileName(report, ReportFormat::pdf),
            QStringLiteral("KIVO-Monitor-incident-2026-12-10.pdf"));
}

TEST(ReportsPresenterTest, MetricTableShowsADashForAbsentFigures) {
  ReportInputs inputs = test::systemInputs();
  inputs.series.push_back(test::emptySeries(MetricID::gpuUtilization, test::kEnd - 3600, test::kEnd));
  const Report report = ReportGenerator::build(inputs, englishFormatter(), identity(), utc(test::kEnd));
  const ReportTable table = ReportsPresenter::metricTable(report, englishFormatter());
  ASSERT_EQ(table.rows.size(), static_cast<qsizetype>(report.series.size()));
  EXPECT_EQ(table.headers,
            (QStringList{"Metric", "Minimum", "Average", "Maximum", "Samples", "Resolution", "Gaps"}));
  const QStringList& cpu = table.rows.front();
  EXPECT_EQ(cpu[0], report.series.front().name);
  EXPECT_NE(cpu[1], QStringLiteral("—"));
  EXPECT_EQ(cpu[4], QString::number(report.series.front().sampleCount));
  EXPECT_EQ(cpu[5], englishFormatter().duration(60));
  EXPECT_EQ(cpu[6], QStringLiteral("2"));
  const QStringList& gpu = table.rows.back();
  EXPECT_EQ(gpu.mid(1, 3), (QStringList{"—", "—", "—"}));
  EXPECT_EQ(gpu[4], QStringLiteral("0"));
  // Only the process table has a note under its title; the others none, not an empty quote.
  const ReportPreview preview = ReportsPresenter::preview(report, englishFormatter(), identity());
  QStringList notes;
  for (const ReportTable& t : preview.tables) notes.append(t.note);
  EXPECT_EQ(notes, (QStringList{"", "", "At 2:05 PM, when this report was made", "", ""}));
}

TEST(ReportsPresenterTest, ExportBytesAreTheWritersOutput) {
  const Report report =
      ReportGenerator::build(test::systemInputs(), englishFormatter(), identity(), utc(test::kEnd));
  const auto markdown =
      ReportsPresenter::exportData(report, ReportFormat::markdown, englishFormatter(), identity());
  const auto csv = ReportsPresenter::exportData(report, ReportFormat::csv, englishFormatter(), identity());
  const auto json = ReportsPresenter::exportData(report, ReportFormat::json, englishFormatter(), identity());
  const auto pdf = ReportsPresenter::exportData(report, ReportFormat::pdf, englishFormatter(), identity());
  EXPECT_EQ(markdown.bytes, ReportGenerator::markdown(report, englishFormatter(), identity(),
                                                      FindingText::words(englishFormatter()))
                                .toUtf8());
  EXPECT_EQ(csv.bytes, ReportGenerator::csv(report).toUtf8());
  EXPECT_EQ(json.bytes, ReportGenerator::json(report));
  ASSERT_TRUE(pdf.bytes);
  EXPECT_TRUE(pdf.bytes->startsWith("%PDF-"));
}

TEST(ReportsPresenterTest, AReportThatCannotBeEncodedGivesNoBytesAndSaysWhy) {
  Report report =
      ReportGenerator::build(test::systemInputs(), englishFormatter(), identity(), utc(test::kEnd));
  report.series.front().average = std::numeric_limits<double>::quiet_NaN();
  const auto json = ReportsPresenter::exportData(report, ReportFormat::json, englishFormatter(), identity());
  EXPECT_FALSE(json.bytes);
  EXPECT_TRUE(json.error.startsWith(QStringLiteral("The report could not be written as JSON")))
      << json.error.toStdString();
}

class ComparisonTest : public ::testing::Test {
 protected:
  QString save(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString saveReport(const QString& name, ReportKind kind, qint64 end, std::vector<SeriesGap> gaps = {}) {
    ReportInputs inputs = test::systemInputs();
    inputs.kind = kind;
    inputs.from = utc(end - 3600);
    inputs.to = utc(end);
    std::vector<Series> series;
    for (MetricID metric : ReportKinds::metrics(kind))
      series.push_back(test::threePoints(metric, 40, 2, gaps));
    inputs.series = series;
    return save(name, ReportGenerator::json(
                          ReportGenerator::build(inputs, englishFormatter(), identity(), utc(end))));
  }
  ComparisonOutcome compare(const QStringList& paths) {
    return ReportsPresenter::compare(paths, englishFormatter(), identity());
  }
  QTemporaryDir dir;
};

TEST_F(ComparisonTest, ChoicesThatAreNotTwoReportsGiveTheirMessage) {
  const QString a = saveReport("a.json", ReportKind::system, test::kEnd);
  const QString b = saveReport("b.json", ReportKind::system, test::kEnd + 3600);
  QJsonObject lacking = QJsonDocument::fromJson(test::readAll(b)).object();
  lacking.remove(QStringLiteral("limitations"));
  const QString missingKey = save("missing-key.json", QJsonDocument(lacking).toJson());
  const QString other = save("other.json", R"({"name": "not a report"})");
  const QString garbage = save("garbage.json", "\x01\x02 not json");
  QByteArray huge = test::readAll(a);
  huge.append(QByteArray(ReportsPresenter::kMaxReportFileBytes, ' '));
  const QString oversized = save("huge.json", huge);
  const QString fifo = dir.filePath("pipe.json");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  const QString notTwo = QStringLiteral("Select exactly two reports.");
  // Each refused file is named, with the reader's own reason or the system's.
  const struct {
    QStringList paths;
    QString message;
  } cases[] = {
      {{a}, notTwo},
      {{a, b, a}, notTwo},
      {{a, other},
       QStringLiteral(
           "“other.json” is not a KIVO Monitor report. Invalid report at the document: missing key "
           "\"kind\".")},
      {{missingKey, a},
       QStringLiteral("“missing-key.json” is not a KIVO Monitor report. Invalid report at the document: "
                      "missing key \"limitations\".")},
      {{a, garbage},
       QStringLiteral(
           "“garbage.json” is not a KIVO Monitor report. The file is not valid JSON: illegal value "
           "(at byte 1).")},
      {{a, dir.filePath("absent.json")},
       QStringLiteral("“absent.json” could not be read: No such file or directory.")},
      {{dir.path(), a},
       QStringLiteral("“%1” could not be read: it is a folder, not a regular file.")
           .arg(QDir(dir.path()).dirName())},
      // A named pipe is refused at once, never opened to wait for a writer.
      {{a, fifo}, QStringLiteral("“pipe.json” could not be read: it is a named pipe, not a regular file.")},
      // Refused for its size, and told so: it was never read as JSON.
      {{oversized, b},
       QStringLiteral("“huge.json” is too large to be a KIVO Monitor report (more than 16.0 MiB).")},
  };
  for (const auto& c : cases) {
    const ComparisonOutcome outcome = compare(c.paths);
    EXPECT_FALSE(outcome.comparison) << c.paths.join(' ').toStdString();
    EXPECT_EQ(outcome.message, c.message) << c.paths.join(' ').toStdString();
  }
}

// A hand-made report with figures no machine gives (an average of 1e308 bytes, a negative
// maximum) is refused as not a report rather than shown clamped or hundreds of digits long;
// texts from a file are shown in their visible form.
TEST_F(ComparisonTest, ImpossibleFiguresAreRefusedAndTextsFromTheFileShownVisibly) {
  const QString a = saveReport("a.json", ReportKind::memory, test::kEnd);
  const QString b = saveReport("b.json", ReportKind::memory, test::kEnd + 3600);
  const auto withSeries = [&](const QString& name, const QString& from,
                              const std::function<void(QJsonObject&)>& edit) {
    QJsonObject report = QJsonDocument::fromJson(test::readAll(from)).object();
    QJsonArray series = report.value(QStringLiteral("series")).toArray();
    QJsonObject first = series.at(0).toObject();
    edit(first);
    series.replace(0, first);
    report.insert(QStringLiteral("series"), series);
    return save(name, QJsonDocument(report).toJson());
  };
  const QString huge = withSeries("huge.json", b, [](QJsonObject& s) {
    ASSERT_EQ(s.value(QStringLiteral("unit")).toString(), QStringLiteral("bytes"));
    s.insert(QStringLiteral("average"), 1e308);
  });
  const QString negative =
      withSeries("negative.json", b, [](QJsonObject& s) { s.insert(QStringLiteral("maximum"), -4096); });
  const struct {
    QString path;
    QString message;
  } refused[] = {
      {huge, QStringLiteral("“huge.json” is not a KIVO Monitor report. Invalid report at series[0].average: "
                            "1e+308 is beyond what can be measured.")},
      {negative, QStringLiteral("“negative.json” is not a KIVO Monitor report. Invalid report at "
                                "series[0].maximum: -4096 cannot be negative.")},
  };
  for (const auto& bad : refused) {
    const ComparisonOutcome outcome = compare({a, bad.path});
    EXPECT_FALSE(outcome.comparison) << bad.path.toStdString();
    EXPECT_EQ(outcome.message, bad.message);
  }
  // From the earlier file (A), whose names the rows show.
  const QString spoofed = withSeries("spoofed.json", a, [](QJsonObject& s) {
    s.insert(QStringLiteral("name"), QStringLiteral("Memory\u202E desu"));
  });
  const ComparisonOutcome outcome = compare({b, spoofed});
  ASSERT_TRUE(outcome.comparison);
  ASSERT_FALSE(outcome.comparison->table.rows.isEmpty());
  EXPECT_EQ(outcome.comparison->table.rows.front().front(), QStringLiteral("Memory\u2039U+202E\u203A desu"));
}

TEST_F(ComparisonTest, TheEarlierReportIsAWhicheverOrderTheyAreChosenIn) {
  // The early report holds the last 15 minutes of its hour; the late one all of it.
  const QString early = saveReport("early.json", ReportKind::system, test::kEnd,
                                   {SeriesGap{double(test::kEnd - 3600), double(test::kEnd - 900)}});
  const QString late = saveReport("late.json", ReportKind::memory, test::kEnd + 86'400);
  const ComparisonOutcome outcome = compare({late, early});
  ASSERT_TRUE(outcome.comparison);
  EXPECT_EQ(outcome.message, QStringLiteral("The reports are of different kinds (A: System Overview Report, "
                                            "B: Memory Analysis Report); only the metrics both cover are "
                                            "compared."));
  // Each report named by its computer, its period and how much of it was recorded.
  const auto named = [](qint64 end, const char* recorded) {
    const auto [from, to] = englishFormatter().period(utc(end - 3600), utc(end));
    return QStringLiteral("workstation, %1 → %2 (%3)").arg(from, to, QLatin1String(recorded));
  };
  EXPECT_EQ(outcome.comparison->nameA, named(test::kEnd, "15 min recorded"));
  EXPECT_EQ(outcome.comparison->nameB, named(test::kEnd + 86'400, "recorded throughout"));
  // The system report (A) decides the order; only the metrics both cover have rows.
  QStringList names;
  for (const QStringList& row : outcome.comparison->table.rows) names.append(row.front());
  EXPECT_EQ(names, (QStringList{"Memory used", "Memory pressure level", "Swap used"}));
  EXPECT_EQ(ReportsPresenter::comparisonNames(*outcome.comparison),
            QStringLiteral("A: %1   ·   B: %2").arg(outcome.comparison->nameA, outcome.comparison->nameB));
}

// A report from another computer: what only one of the two has is listed, never dropped without a
// word (metrics, tables, volumes and interfaces of a table both have, findings).
TEST(ReportsPresenterTest, WhatOnlyOneReportHasIsListed) {
  const Report here =
      ReportGenerator::build(test::systemInputs(), englishFormatter(), identity(), utc(test::kEnd));
  ReportInputs elsewhereInputs = test::systemInputs();
  elsewhereInputs.system.hostName = QStringLiteral("build\u202Ebox");
  elsewhereInputs.volumes.push_back(test::volume(QStringLiteral("data"), QStringLiteral("xfs"), 4e12, 1e12));
  elsewhereInputs.volumes.push_back(
      test::volume(QStringLiteral("backup"), QStringLiteral("ext4"), 8e12, 7e12));
  elsewhereInputs.findings.push_back(test::finding(FindingKind::thermalPressure, Severity::warning,
                                                   MetricID::thermalState, test::kEnd - 600, test::kEnd, 1.5,
                                                   2, 2, 10));
  const Report elsewhere =
      ReportGenerator::build(elsewhereInputs, englishFormatter(), identity(), utc(test::kEnd));
  Report fewer = here;
  fewer.series.erase(fewer.series.begin());  // no CPU series
  fewer.tables.erase(
      std::remove_if(fewer.tables.begin(), fewer.tables.end(),
                     [](const ReportTable& t) { return t.title == QStringLiteral("Battery"); }),
      fewer.tables.end());
  const QString cpu = here.series.front().name;

  struct Case {
    const char* name;
    const Report* a;
    const Report* b;
    QStringList lines;
  };
  for (const Case& c : {
           Case{"the same report", &here, &here, {}},
           Case{"two more volumes and a finding in B",
                &here,
                &elsewhere,
                {QStringLiteral("Only in B: Volumes “data”, “backup”; the finding: Thermal pressure.")}},
           Case{"a metric and a table only in A",
                &here,
                &fewer,
                {QStringLiteral("Only in A: %1; the table “Battery”.").arg(cpu)}},
           Case{"and the other way round",
                &fewer,
                &here,
                {QStringLiteral("Only in B: %1; the table “Battery”.").arg(cpu)}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportsPresenter::onlyInOne(*c.a, *c.b, identity()), c.lines);
  }
  // The computer as the report names it, in its visible form; without a host name, its model.
  EXPECT_EQ(ReportsPresenter::computerName(elsewhere), QStringLiteral("build‹U+202E›box"));
  ReportInputs anonymous = test::systemInputs();
  anonymous.includeHostName = false;
  EXPECT_EQ(ReportsPresenter::computerName(
                ReportGenerator::build(anonymous, englishFormatter(), identity(), utc(test::kEnd))),
            QStringLiteral("ThinkPad X1 Carbon Gen 11"));
  EXPECT_EQ(ReportsPresenter::computerName(Report{}), QStringLiteral("a computer it does not name"));
}

TEST_F(ComparisonTest, ReportsWithTheSameStartKeepTheChosenOrder) {
  const QString first = saveReport("first.json", ReportKind::cpu, test::kEnd);
  const QString second = saveReport("second.json", ReportKind::system, test::kEnd);
  const ComparisonOutcome outcome = compare({first, second});
  ASSERT_TRUE(outcome.comparison);
  // A is the CPU report: its four metrics in its order, of which the system report has one.
  ASSERT_EQ(outcome.comparison->table.rows.size(), 1);
  EXPECT_EQ(outcome.comparison->table.rows.front().front(), QStringLiteral("CPU usage"));
}

TEST_F(ComparisonTest, ReportsWithoutASharedMetricGiveAnEmptyTableAndSaySo) {
  const ComparisonOutcome outcome = compare({saveReport("cpu.json", ReportKind::cpu, test::kEnd),
                                             saveReport("net.json", ReportKind::network, test::kEnd)});
  ASSERT_TRUE(outcome.comparison);
  EXPECT_TRUE(outcome.comparison->table.rows.isEmpty());
  EXPECT_FALSE(outcome.comparison->table.headers.isEmpty());
  EXPECT_EQ(outcome.message, QStringLiteral("The two reports share no metric: they are of different kinds "
                                            "(A: CPU Analysis Report, B: Network Analysis Report)."));
  // Two reports of one kind compared say nothing more.
  const ComparisonOutcome same = compare({saveReport("cpu-1.json", ReportKind::cpu, test::kEnd),
                                          saveReport("cpu-2.json", ReportKind::cpu, test::kEnd + 60)});
  ASSERT_TRUE(same.comparison);
  EXPECT_EQ(same.comparison->table.rows.size(), 4);
  EXPECT_FALSE(same.message);
}

// The Markdown and JSON keep what the card and the PDF say of a finding: its title, its figures
// formatted as its kind means them, and the processes that ran at once.
TEST(ReportsPresenterTest, ExportedFindingsKeepTheirWordsAndFigures) {
  Report report =
      ReportGenerator::build(test::emptyInputs(), englishFormatter(), identity(), utc(test::kEnd));
  Finding spikes = test::finding(FindingKind::processSpikes, Severity::info, MetricID::cpuTotal,
                                 test::kEnd - 3600, test::kEnd, 3, 196.2, 150, 4, QStringLiteral("xz"));
  spikes.occurrences = 3;
  spikes.concurrent = 2;
  const Finding swap =
      test::finding(FindingKind::swapGrowth, Severity::warning, MetricID::swapUsed, test::kEnd - 7200,
                    test::kEnd, 2147483648.0, 4294967296.0, 3221225472.0, 120);
  const Finding disk = test::finding(FindingKind::diskExhaustion, Severity::critical, MetricID::diskFree,
                                     test::kEnd - 86400, test::kEnd, 14, 4e10, 5e9, 24);
  report.findings = {spikes, swap, disk};

  const auto markdown =
      ReportsPresenter::exportData(report, ReportFormat::markdown, englishFormatter(), identity());
  ASSERT_TRUE(markdown.bytes);
  const QString md = QString::fromUtf8(*markdown.bytes);
  EXPECT_TRUE(md.contains(
      QStringLiteral("| Finding | Severity | Start | Duration | Peak | Threshold | Samples | Details |")));
  const struct {
    const Finding& finding;
    const char* cells;  // severity to samples
  } rows[] = {
      {spikes, " | Info | Mar 1, 2026, 1:05:00 PM | 1 h | 196.2% | 3 or more occasions | 4 spikes | "},
      {swap, " | Warning | Mar 1, 2026, 12:05:00 PM | 2 h | 4.0 GiB | 2.0 GiB | 120 | "},
      {disk, " | Critical | Feb 28, 2026, 2:05:00 PM | 1 d | 40.0 GB | 14 d | 24 | "},
  };
  for (const auto& row : rows) {
    // Markdown escapes the marks of the title and the sentence; these hold none but quotes.
    const QString line = QStringLiteral("| ") + FindingText::title(row.finding) +
                         QString::fromUtf8(row.cells) +
                         FindingText::explanation(row.finding, englishFormatter()) + QStringLiteral(" |\n");
    EXPECT_TRUE(md.contains(line)) << line.toStdString() << "\n" << md.toStdString();
  }
  EXPECT_TRUE(md.contains(QStringLiteral("on 3 occasions (4 spikes), up to 2 processes at once")));
  for (const char* internal : {"processSpikes", "swapGrowth", "(xz)", "3.0 |", "2,147,483,648"})
    EXPECT_FALSE(md.contains(QString::fromUtf8(internal))) << internal;

  const auto json = ReportsPresenter::exportData(report, ReportFormat::json, englishFormatter(), identity());
  ASSERT_TRUE(json.bytes);
  const QJsonObject first =
      QJsonDocument::fromJson(*json.bytes).object().value("findings").toArray().at(0).toObject();
  EXPECT_EQ(first.value("concurrent").toInteger(), 2);
  EXPECT_EQ(first.value("occurrences").toInteger(), 3);
  const Report back = ReportGenerator::decode(*json.bytes);
  EXPECT_EQ(back.findings, report.findings);
  EXPECT_FALSE(back.findings[1].concurrent);
}

// A moment typed into the incident picker on the nights the clocks change in Berlin: 2:30 shown
// twice in autumn is the first (CEST), 2:30 skipped in spring is no moment, others are as typed.
TEST(ReportPeriodTest, ATypedIncidentMomentOnTheNightsTheClocksChange) {
  const test::LocalZone berlin("Europe/Berlin");
  const struct {
    QDate date;
    QTime time;
    QDateTime moment;
  } cases[] = {
      {QDate(2026, 10, 25), QTime(2, 30), QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc())},
      {QDate(2026, 10, 25), QTime(2, 0), QDateTime(QDate(2026, 10, 25), QTime(0, 0), QTimeZone::utc())},
      {QDate(2026, 10, 25), QTime(3, 0), QDateTime(QDate(2026, 10, 25), QTime(2, 0), QTimeZone::utc())},
      {QDate(2026, 10, 25), QTime(1, 59), QDateTime(QDate(2026, 10, 24), QTime(23, 59), QTimeZone::utc())},
      {QDate(2026, 3, 29), QTime(2, 30), QDateTime()},
      {QDate(2026, 3, 29), QTime(2, 0), QDateTime()},
      {QDate(2026, 3, 29), QTime(3, 0), QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())},
      {QDate(2026, 3, 29), QTime(1, 30), QDateTime(QDate(2026, 3, 29), QTime(0, 30), QTimeZone::utc())},
      {QDate(2026, 7, 1), QTime(12, 0, 30, 250),
       QDateTime(QDate(2026, 7, 1), QTime(10, 0, 30, 250), QTimeZone::utc())},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportBuilding::incidentMoment(c.date, c.time), c.moment)
        << c.date.toString(Qt::ISODate).toStdString() << ' ' << c.time.toString().toStdString();
  }
  EXPECT_FALSE(ReportBuilding::incidentMoment(QDate(), QTime(2, 30)).isValid());
  EXPECT_TRUE(ReportBuilding::skippedByClocks(QDate(2026, 3, 29), QTime(2, 59, 59)));
  EXPECT_FALSE(ReportBuilding::skippedByClocks(QDate(2026, 3, 29), QTime(3, 0)));
  EXPECT_FALSE(ReportBuilding::skippedByClocks(QDate(2026, 10, 25), QTime(2, 30)));
  EXPECT_FALSE(ReportBuilding::skippedByClocks(QDate(), QTime(2, 30)));
}

// A metric this computer never produces has no sample and no gap in the report: the monitor was
// not away. One it can produce but has not recorded keeps its gap.
TEST(ReportBuilding, AMetricThisComputerNeverProducesHasNoGap) {
  QTemporaryDir dir;
  TimeSeriesStore store(dir.path() + QStringLiteral("/telemetry.sqlite"));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = 1; i <= 30; ++i)
    store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 20.0}}, now.addSecs(-600 + 10 * i));
  ASSERT_TRUE(store.flush(now));
  const auto row = [](const char* id, bool present) {
    SensorCapability capability;
    capability.id = QString::fromLatin1(id);
    capability.present = present;
    return capability;
  };
  for (const bool present : {false, true}) {
    const std::vector<SensorCapability> capabilities = {row("gpu.utilization", present),
                                                        row("thermal.state", present)};
    ReportInputs inputs = test::incidentInputs();
    inputs.kind = ReportKind::system;
    inputs.from = now.addSecs(-3600);
    inputs.to = now;
    ReportBuilding::queryHistory(store, inputs, now, capabilities);
    for (const Series& series : inputs.series) {
      if (series.metric != MetricID::gpuUtilization && series.metric != MetricID::thermalState) continue;
      EXPECT_TRUE(series.points.empty());
      EXPECT_EQ(series.gaps.empty(), !present) << Metric::key(series.metric);
    }
  }
}

// A report says what it covers: where recording began when that is inside the period, and every
// hole of at least one step of the tier it reads, not only those its few hundred buckets show.
TEST(ReportBuilding, AReportSaysWhatItCovers) {
  const QDateTime now = kNow;
  const std::vector<SensorCapability> none;
  const auto build = [&](TimeSeriesStore& store, ReportKind kind, qint64 seconds) {
    ReportInputs inputs = test::incidentInputs();
    inputs.kind = kind;
    inputs.from = now.addSecs(-seconds);
    inputs.to = now;
    inputs.events.clear();
    inputs.findings.clear();
    ReportBuilding::queryHistory(store, inputs, now, none);
    return ReportGenerator::build(inputs, englishFormatter(), identity(), now);
  };
  const FindingWords words{[](const Finding&) { return QString(); },
                           [](const Finding&) { return QString(); }};

  // A new history: three minutes of every metric of the overview, then an hour's report.
  TimeSeriesStore young(std::nullopt);
  for (qint64 t = -180; t <= 0; t += 2) {
    std::vector<MetricValue> values;
    for (MetricID metric : ReportKinds::metrics(ReportKind::system)) values.push_back({metric, 1.0});
    young.append(values, now.addSecs(t));
  }
  ASSERT_TRUE(young.flush(now));
  const Report hour = build(young, ReportKind::system, 3600);
  EXPECT_EQ(hour.recordedFrom, now.addSecs(-180));
  const QString text = ReportGenerator::markdown(hour, englishFormatter(), identity(), words);
  const auto coverage = ReportGenerator::coverage(hour, englishFormatter(), identity());
  ASSERT_TRUE(coverage);
  EXPECT_TRUE(coverage->startsWith(QStringLiteral("Recorded from "))) << coverage->toStdString();
  EXPECT_TRUE(coverage->endsWith(QStringLiteral(": 3 min of this 1 h period"))) << coverage->toStdString();
  EXPECT_TRUE(text.contains(*coverage));
  EXPECT_TRUE(
      ReportsPresenter::preview(hour, englishFormatter(), identity()).period.endsWith(u'\n' + *coverage));
  EXPECT_TRUE(text.contains(QStringLiteral("No gap in the selected period.")));
  const Report read = Report::fromJson(hour.toJson());
  EXPECT_EQ(read.recordedFrom, hour.recordedFrom);

  // Recording that began between two of the report's buckets is dated by its first sample, not
  // by the bucket that holds it, on every tier the period may read.
  for (const qint64 seconds : {qint64{3600}, qint64{7 * 86400}, qint64{30 * 86400}}) {
    TimeSeriesStore odd(std::nullopt);
    const std::vector<MetricValue> cpu = {{MetricID::cpuTotal, 5.0}};
    for (qint64 t = -177; t <= 0; t += 2) odd.append(cpu, now.addSecs(t));
    ASSERT_TRUE(odd.flush(now));
    EXPECT_EQ(build(odd, ReportKind::system, seconds).recordedFrom, now.addSecs(-177)) << seconds;
  }

  // Thirty days: five-minute samples for the first 23, one a minute for the last seven, with
  // holes of 3 h, 2 h and 40 min in the last week.
  TimeSeriesStore old(std::nullopt);
  const struct {
    qint64 from;
    qint64 to;
  } holes[] = {{-5 * 86400 + 1200, -5 * 86400 + 1200 + 3 * 3600},
               {-3 * 86400 + 600, -3 * 86400 + 600 + 2 * 3600},
               {-86400 - 2400, -86400}};
  for (qint64 t = -30 * 86400; t <= 0; t += t < -7 * 86400 ? 300 : 60) {
    bool away = false;
    for (const auto& hole : holes) away = away || (t > hole.from && t < hole.to);
    if (!away) old.append(std::vector<MetricValue>{{MetricID::cpuTotal, 10.0}}, now.addSecs(t));
    if (t % 3600 == 0) {
      ASSERT_TRUE(old.flush(now.addSecs(t)));  // the queue is bounded
    }
  }
  ASSERT_TRUE(old.flush(now));
  const struct {
    const char* title;
    qint64 seconds;
    StoreTier tier;
    std::vector<double> lengths;  // of the holes, minutes
  } cases[] = {
      {"seven days, minute rows", 7 * 86400, StoreTier::minute, {180, 120, 40}},
      {"thirty days, hour rows: the 40 minutes fill no hour", 30 * 86400, StoreTier::hour, {120, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Report report = build(old, ReportKind::cpu, c.seconds);
    const ReportSeriesSummary& cpu = report.series.front();
    EXPECT_EQ(cpu.tier, c.tier);
    EXPECT_FALSE(report.recordedFrom.isValid());
    ASSERT_EQ(cpu.gaps.size(), c.lengths.size());
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
      EXPECT_NEAR(cpu.gaps[i].duration() / 60, c.lengths[i], c.tier == StoreTier::hour ? 60 : 1);
    EXPECT_FALSE(ReportGenerator::markdown(report, englishFormatter(), identity(), words)
                     .contains(QStringLiteral("No gap")));
    // Each hole is listed on its own row, with the metrics that have it.
    int more = -1;
    const QList<QStringList> holes =
        ReportGenerator::holeRows(report, englishFormatter(), identity(), 50, more);
    EXPECT_EQ(more, 0);
    const auto ofCpu = std::count_if(holes.begin(), holes.end(), [](const QStringList& row) {
      return row.back().split(QStringLiteral(", ")).contains(QStringLiteral("CPU usage"));
    });
    EXPECT_EQ(static_cast<std::size_t>(ofCpu), c.lengths.size());
  }

  // An hour of raw rows: every 2 s, slower while the window was hidden, and one hole of 24 s.
  // Slower sampling is no hole; the 24 s are, though the report's 10-s buckets hide them.
  TimeSeriesStore raw(std::nullopt);
  raw.setRawInterval(2);
  for (qint64 t = -3600; t <= 0;) {
    raw.append(std::vector<MetricValue>{{MetricID::cpuTotal, 10.0}}, now.addSecs(t));
    t += t > -3000 && t < -1800 ? 5 : (t == -600 ? 24 : 2);
  }
  ASSERT_TRUE(raw.flush(now));
  const Report hourOfRows = build(raw, ReportKind::cpu, 3600);
  const ReportSeriesSummary& cpu = hourOfRows.series.front();
  EXPECT_EQ(cpu.tier, StoreTier::raw);
  ASSERT_EQ(cpu.gaps.size(), 1u);
  EXPECT_NEAR(cpu.gaps[0].start - StoreTime::seconds(now), -598, 2);
  EXPECT_NEAR(cpu.gaps[0].duration(), 22, 2);
}

// A history of ten minutes, a sleep of two hours and a few minutes since: the report counts only
// the time with samples and says the hole was sleep, from the store's own events.
TEST(ReportBuilding, ASleepInTheHistoryIsNoRecordedTimeAndReadsAsSleep) {
  const QDateTime now = kNow;
  TimeSeriesStore store(std::nullopt);
  store.setRawInterval(2);
  std::vector<MetricValue> cpu;
  for (const MetricID metric : ReportKinds::metrics(ReportKind::cpu)) cpu.push_back({metric, 12.0});
  for (qint64 t = -150 * 60; t <= 0; t += 2)
    if (t <= -141 * 60 || t >= -20 * 60) store.append(cpu, now.addSecs(t));
  for (const auto& [at, code] : {std::pair{-141 * 60, "system.sleep"}, std::pair{-20 * 60, "system.wake"}}) {
    StoredEvent e;
    e.date = now.addSecs(at);
    e.kind = EventKind::system;
    e.code = QString::fromLatin1(code);
    ASSERT_TRUE(store.record(e));
  }
  ASSERT_TRUE(store.flush(now));
  ReportInputs inputs = test::incidentInputs();
  inputs.kind = ReportKind::cpu;
  inputs.from = now.addSecs(-6 * 3600);
  inputs.to = now;
  ReportBuilding::queryHistory(store, inputs, now, {});
  ASSERT_EQ(inputs.asleep.size(), 1u);
  const Report report = ReportGenerator::build(inputs, englishFormatter(), identity(), now);
  EXPECT_EQ(report.recordedFrom, now.addSecs(-150 * 60));
  const auto recorded = ReportGenerator::recordedSeconds(report);
  ASSERT_TRUE(recorded);
  EXPECT_NEAR(*recorded / 60, 29, 1);
  const auto coverage = ReportGenerator::coverage(report, englishFormatter(), identity());
  ASSERT_TRUE(coverage);
  // The sleep as its events tell it, to the second; the hole at the tier's step.
  EXPECT_TRUE(coverage->endsWith(QStringLiteral(" of this 6 h period · Asleep — 2 h 1 min")))
      << coverage->toStdString();
  int more = 0;
  const QList<QStringList> holes =
      ReportGenerator::holeRows(report, englishFormatter(), identity(), 50, more);
  ASSERT_EQ(holes.size(), 1);
  EXPECT_EQ(holes[0][2], QStringLiteral("Asleep — 2 h 1 min"));
}

// Minute rows kept three days, then the retention raised to fourteen: a week's report reads the
// hour rows that hold the whole week, not the minute rows and a four-day hole before them.
TEST(ReportBuilding, TheTierIsTheOneWhoseRowsHoldThePeriod) {
  const QDateTime now = kNow;
  const auto planted = test::weekWhoseMinuteRowsBeginLate(now);
  TimeSeriesStore& store = *planted;
  const struct {
    const char* title;
    qint64 seconds;
    StoreTier tier;
  } cases[] = {{"a day: the minute rows hold it", 86400, StoreTier::minute},
               {"a week: only the hour rows hold it", 7 * 86400, StoreTier::hour}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ReportInputs inputs = test::incidentInputs();
    inputs.kind = ReportKind::cpu;
    inputs.from = now.addSecs(-c.seconds);
    inputs.to = now;
    ReportBuilding::queryHistory(store, inputs, now, {});
    const Series& series = inputs.series.front();
    EXPECT_EQ(series.tier, c.tier);
    double missing = 0;
    for (const SeriesGap& gap : series.gaps) missing += gap.duration();
    EXPECT_LE(missing, 3600) << "hole of " << missing / 3600 << " h";
    EXPECT_NEAR(static_cast<double>(series.sampleCount()), static_cast<double>(c.seconds) / 60, 120);
    // Read from the hour rows, the report says where the minute detail begins.
    EXPECT_EQ(inputs.finerDetailFrom.has_value(), c.tier == StoreTier::hour);
    if (inputs.finerDetailFrom) {
      // Minute rows were pruned at each hourly flush; the series reads them in buckets of 28 min,
      // but the moment said is the first minute row's, not the start of its bucket.
      EXPECT_NEAR(static_cast<double>(inputs.finerDetailFrom->secsTo(now)) / 86400, 3, 0.1);
      const Series rows = store.series(MetricID::cpuTotal, inputs.from, inputs.to,
                                       std::numeric_limits<int>::max(), StoreTier::minute, now);
      ASSERT_FALSE(rows.points.empty());
      EXPECT_EQ(*inputs.finerDetailFrom, StoreTime::date(rows.points.front().time));
      const Report report = ReportGenerator::build(inputs, englishFormatter(), identity(), now);
      EXPECT_TRUE(report.limitations.contains(
          QStringLiteral("Finer detail begins at %1; the time before it is kept only as hourly summaries, so "
                         "the whole period is read from those.")
              .arg(englishFormatter().date(*inputs.finerDetailFrom))));
    }
  }
}

}  // namespace
}  // namespace kivo
