#include "reporting/ExportText.h"
#include "reporting/ReportGaps.h"

#include "ReportFixtures.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kivo;
using namespace kivo::test;

namespace {

constexpr double kHour = 3600;

// A CPU report over the six hours before kEnd whose series holds samples with the given holes,
// recording from `began` (0: before the period), and the given sleep.
Report coveredReport(std::vector<SeriesGap> holes, double began, std::vector<SeriesGap> asleep) {
  ReportInputs inputs = emptyInputs();
  inputs.kind = ReportKind::cpu;
  inputs.from = utc(kEnd - 6 * 3600);
  inputs.to = utc(kEnd);
  inputs.series.clear();
  for (const MetricID metric : ReportKinds::metrics(ReportKind::cpu)) {
    Series s = threePoints(metric, 10, 1, holes);
    if (began > 0) {
      s.start = began;
      s.firstSample = began;
      s.points.front().time = began;
    }
    inputs.series.push_back(std::move(s));
  }
  inputs.asleep = std::move(asleep);
  return buildReport(inputs);
}

StoredEvent systemEvent(double at, const char* code) {
  return event(static_cast<qint64>(at), EventKind::system, QString::fromLatin1(code), {});
}

}  // namespace

// The recorded time counts only time covered by samples; a hole the computer slept through is
// said as sleep.
TEST(ReportCoverage, RecordedTimeLeavesOutHolesAndNamesSleep) {
  const double end = kEnd;
  const double began = end - 2 * kHour - 20 * 60;  // 10 min, then a sleep of 2 h 1 min, then 9 min
  const SeriesGap sleepHole{began + 600, began + 600 + 2 * kHour + 60};
  const struct {
    const char* title;
    std::vector<SeriesGap> holes;
    double began;
    std::vector<SeriesGap> asleep;
    std::optional<QString> coverage;
  } cases[] = {
      {"recorded throughout", {}, 0, {}, std::nullopt},
      {"a hole of 30 min",
       {{end - kHour, end - kHour / 2}},
       0,
       {},
       "Recorded: 5 h 30 min of this 6 h period"},
      {"late start, then a sleep",
       {sleepHole},
       began,
       {{sleepHole.start - 5, sleepHole.end + 5}},
       "Recorded from Mar 1, 2026, 11:45:00 AM: 19 min of this 6 h period · Asleep — 2 h 1 min"},
      {"late start, then a hole that is no sleep",
       {sleepHole},
       began,
       {{end - 5 * kHour, end - 4 * kHour}},
       "Recorded from Mar 1, 2026, 11:45:00 AM: 19 min of this 6 h period"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Report report = coveredReport(c.holes, c.began, c.asleep);
    EXPECT_EQ(ReportGenerator::coverage(report, englishFormatter(), identity()), c.coverage);
    // The same said after the report is read back from its JSON.
    const Report read = Report::fromJson(report.toJson());
    EXPECT_EQ(ReportGenerator::coverage(read, englishFormatter(), identity()), c.coverage);
    int more = 0;
    const QList<QStringList> rows =
        ReportGenerator::holeRows(report, englishFormatter(), identity(), 50, more);
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.holes.size()));
    if (!rows.isEmpty()) {
      const bool asleep = !c.asleep.empty() && ReportGaps::isSleep(c.holes.front(), c.asleep);
      EXPECT_EQ(rows.front()[2].startsWith(QStringLiteral("Asleep — ")), asleep)
          << rows.front()[2].toStdString();
    }
  }
  // A report without any sample says nothing of its coverage (its limitations do).
  EXPECT_FALSE(ReportGenerator::recordedSeconds(buildReport(emptyInputs())));
}

// Sleep is from each "Went to sleep" to the first "Woke up" after it, whatever order the events
// come in (the store gives them newest first).
TEST(ReportCoverage, SleepStretchesPairEachSleepWithTheNextWake) {
  const struct {
    const char* title;
    std::vector<StoredEvent> events;
    std::vector<SeriesGap> asleep;
  } cases[] = {
      {"newest first",
       {systemEvent(500, "system.wake"), systemEvent(400, "system.sleep"), systemEvent(200, "system.wake"),
        systemEvent(100, "system.sleep")},
       {{100, 200}, {400, 500}}},
      {"a wake without a sleep, a sleep without a wake",
       {systemEvent(50, "system.wake"), systemEvent(300, "system.sleep")},
       {}},
      {"two sleeps before a wake: from the later",
       {systemEvent(100, "system.sleep"), systemEvent(150, "system.sleep"), systemEvent(400, "system.wake")},
       {{150, 400}}},
      {"other events", {systemEvent(100, "system.gap"), systemEvent(200, "bookmark")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<SeriesGap> shifted;
    for (const SeriesGap& s : c.asleep) shifted.push_back({s.start + kEnd, s.end + kEnd});
    std::vector<StoredEvent> events = c.events;
    for (StoredEvent& e : events) e.date = e.date.addSecs(kEnd);
    EXPECT_EQ(ReportGaps::asleep(events), shifted);
  }
}

TEST(ReportCoverage, TimeWithoutAnySampleIsWhatEverySeriesMisses) {
  const struct {
    const char* title;
    std::vector<std::vector<SeriesGap>> lists;
    std::vector<SeriesGap> shared;
  } cases[] = {
      {"one series", {{{10, 20}, {30, 40}}}, {{10, 20}, {30, 40}}},
      {"overlap only", {{{10, 20}, {30, 40}}, {{15, 35}}}, {{15, 20}, {30, 35}}},
      {"one series never missed", {{{10, 20}}, {}}, {}},
      {"clipped to the period", {{{-50, 20}, {90, 150}}}, {{0, 20}, {90, 100}}},
      {"no series", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(ReportGaps::shared(c.lists, 0, 100), c.shared);
  }
}

// A finding dated from its analysis window is not said to start before recording began.
TEST(ReportCoverage, AFindingStartsNoEarlierThanTheRecording) {
  ReportInputs inputs = systemInputs();
  const double began = kEnd - 600;
  for (Series& s : inputs.series) {
    if (s.points.empty()) continue;
    s.start = began;
    s.firstSample = began;
  }
  const Report report = buildReport(inputs);
  ASSERT_EQ(report.recordedFrom, utc(kEnd - 600));
  // The fixture's findings start 25 and 15 minutes before the end.
  ASSERT_EQ(report.findings.size(), 2u);
  for (const Finding& finding : report.findings) EXPECT_EQ(finding.start, utc(kEnd - 600));
  EXPECT_EQ(report.findings[0].end, inputs.findings[0].end);
  EXPECT_TRUE(ReportGenerator::markdown(report, englishFormatter(), identity(),
                                        {[](const Finding&) { return QStringLiteral("f"); },
                                         [](const Finding&) { return QString(); }})
                  .contains(englishFormatter().date(utc(kEnd - 600))));
}

// The process table is the sample taken as the report was made, and says so; memory that could
// not be read is no figure.
TEST(ReportCoverage, TopProcessesAreOfTheMomentTheReportWasMade) {
  ReportInputs inputs = incidentInputs();
  inputs.processes.push_back(process(4242, QStringLiteral("ending"), 52.6, 0, 3));
  const Report report = buildReport(inputs);
  const ReportTable* table = nullptr;
  for (const ReportTable& t : report.tables)
    if (t.title == QStringLiteral("Top processes by CPU")) table = &t;
  ASSERT_TRUE(table);
  const QString note = QStringLiteral("At 2:05 PM, when this report was made");
  EXPECT_EQ(table->note, note);
  ASSERT_EQ(table->rows.size(), 2);
  EXPECT_EQ(table->rows[1], (QStringList{"ending", "4242", "52.6%", "—", "3 s"}));
  EXPECT_FALSE(table->value(1, 3).number);
  EXPECT_EQ(table->value(1, 1).number, 4242.0);
  const FindingWords words{[](const Finding&) { return QString(); },
                           [](const Finding&) { return QString(); }};
  const QString md = ReportGenerator::markdown(report, englishFormatter(), identity(), words);
  EXPECT_TRUE(md.contains(QStringLiteral("## Top processes by CPU\n\n") + note + QStringLiteral("\n\n| ")));
  EXPECT_FALSE(md.contains(QStringLiteral("| 0 bytes |")));
  EXPECT_TRUE(ReportGenerator::json(report).contains(("\"note\" : \"" + note + "\"").toUtf8()));
}

// Every cell and event of a JSON table carries its figure beside its text, the same bytes in every
// locale; the texts stay the user's.
TEST(ReportCoverage, JsonTablesGiveEachCellItsFigureInEveryLocale) {
  const auto valuesOf = [](const ValueFormatter& f) {
    const Report report = ReportGenerator::build(systemInputs(), f, identity(), generatedAt());
    const QJsonArray tables = QJsonDocument::fromJson(report.toJson()).object().value("tables").toArray();
    QByteArray values;
    QStringList texts;
    for (const QJsonValue& t : tables) {
      values += QJsonDocument(t.toObject().value("values").toArray()).toJson(QJsonDocument::Compact);
      texts.append(QJsonDocument(t.toObject().value("rows").toArray()).toJson(QJsonDocument::Compact));
    }
    return std::pair{values, texts};
  };
  const auto [english, englishTexts] = valuesOf(englishFormatter());
  const auto [arabic, arabicTexts] = valuesOf(ValueFormatter(QLocale(QLocale::Arabic, QLocale::Egypt)));
  const auto [german, germanTexts] = valuesOf(ValueFormatter(QLocale(QLocale::German, QLocale::Germany)));
  EXPECT_EQ(arabic, english);
  EXPECT_EQ(german, english);
  EXPECT_NE(arabicTexts, englishTexts);
  EXPECT_NE(germanTexts, englishTexts);

  const Report report = buildReport(systemInputs());
  const auto table = [&report](const char* title) {
    for (const ReportTable& t : report.tables)
      if (t.title == QLatin1String(title)) return t;
    return ReportTable{};
  };
  const struct {
    const char* table;
    int row;
    int column;
    ReportCellValue value;
  } cases[] = {
      {"Volumes", 0, 2, {512e9, std::nullopt}},
      {"Volumes", 0, 4, {80.46875, std::nullopt}},
      {"Volumes", 0, 0, {}},
      {"Network interfaces", 0, 3, {3.5e9, std::nullopt}},
      {"Top processes by CPU", 1, 2, {85.5, std::nullopt}},
      {"Battery", 0, 1, {87.6, std::nullopt}},
      {"Events", 0, 0, {std::nullopt, double(kEnd - 200)}},
      {"Events", 0, 3, {91.12005028284099, std::nullopt}},
      {"Events", 1, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(table(c.table).value(c.row, c.column), c.value);
  }
  // An event's moment with its offset, as the local clock reads it.
  EXPECT_TRUE(ReportGenerator::json(report).contains("\"time\" : \"2026-03-01T14:01:40+00:00\""));
  EXPECT_EQ(ExportText::parseIsoDate(QStringLiteral("2026-03-01T15:01:40+01:00")), utc(kEnd - 200));
}

// In Arabic the writers' own figures keep the marks the locale puts in them; only outside text is
// shown with its marks made visible.
TEST(ReportCoverage, ArabicFiguresKeepTheirMarksWhereNamesShowTheirs) {
  const ValueFormatter arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
  ASSERT_TRUE(arabic.percent(87.4, 1).contains(QChar(0x061C))) << "the locale marks its percent sign";
  ReportInputs inputs = systemInputs();
  inputs.processes.push_back(process(66, QStringLiteral("mark\u061Cname"), 1.0, 4096, 1));
  const Report report = ReportGenerator::build(inputs, arabic, identity(), generatedAt());
  const FindingWords words{[](const Finding&) { return QString(); },
                           [](const Finding&) { return QString(); }};
  const QString md = ReportGenerator::markdown(report, arabic, identity(), words);
  const QString shownMark = QStringLiteral("\u2039U+061C\u203A");
  // The one visible mark is the process name's own.
  EXPECT_EQ(md.count(shownMark), 1) << md.toStdString();
  EXPECT_TRUE(md.contains(QStringLiteral("mark") + shownMark + QStringLiteral("name")));
  EXPECT_TRUE(md.contains(arabic.percent(report.tables[0].value(0, 4).number.value(), 0)));
}
