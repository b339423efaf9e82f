/*
 * Checks the process table's logic. ProcessRows turns a ProcessSample and a ProcessQuery into
 * filtered, sorted rows and also gives the cell text, column widths, left-out columns, notes and
 * inspector width. ProcessText, OutsideText and ProcessEntries render names, paths and dialog
 * titles built from process data. Most tests build samples with the fixtures, then compare the pid
 * order that build produces or the exact strings returned. The layout tests walk design widths
 * through fittedWidths, droppedForWidth and keyColumnsWidth at several type scales, and the bidi
 * test measures where each character lands in a laid-out line.
 */
#include "ProcessFixtures.h"

#include "features/processes/ProcessEntries.h"
#include "features/processes/ProcessRows.h"
#include "features/processes/ProcessText.h"
#include "metrics/OutsideText.h"
#include "metrics/ValueFormatter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTextLayout>
#include <QTimeZone>

#include <cmath>

using namespace kivo;
using test::process;
using test::sampleOf;

namespace {

// Runs build and keeps each row's pid in display order. The `order` vector that build also fills
// is not inspected here.
std::vector<std::int32_t> pids(const ProcessSample& sample, const ProcessQuery& query) {
  std::vector<ProcessRow> rows;
  std::vector<std::int32_t> order;
  ProcessRows::build(&sample, query, rows, order);
  std::vector<std::int32_t> out;
  for (const ProcessRow& row : rows) out.push_back(row.record.pid);
  return out;
}

// Scope all with uid 1000, so only the search and the sort keys shape the result.
ProcessQuery allBy(std::vector<ProcessSortKey> sort, QString search = {}) {
  ProcessQuery query;
  query.scope = ProcessScope::all;
  query.uid = 1000;
  query.sort = std::move(sort);
  query.search = std::move(search);
  return query;
}

}  // namespace

TEST(ProcessRows, SearchMatchesNamePathOrExactPid) {
  auto withPath = [](ProcessRecord record, QString path) {
    record.path = std::move(path);
    return record;
  };
  // The pids and texts are chosen so that "12" sits inside pids 123 and 412, inside the name
  // Worker12 and inside the path /opt/v12/tool. This tells a substring match on text apart from a
  // whole match on the pid.
  const ProcessSample sample = sampleOf({
      process(12, QStringLiteral("init")),
      process(123, QStringLiteral("other")),
      process(124, QStringLiteral("Worker12")),
      withPath(process(300, QStringLiteral("tool")), QStringLiteral("/opt/v12/tool")),
      process(412, QStringLiteral("x")),
  });
  const ProcessSortKey byPid{ProcessColumn::pid, false};
  struct Case {
    QString search;
    std::vector<std::int32_t> expected;
  };
  // "12" picks pid 12 by its whole number, 124 by name and 300 by path, but not 123 or 412. With
  // an empty search all five rows come back in pid order.
  const std::vector<Case> cases = {
      {QStringLiteral("12"), {12, 124, 300}},  // 123 and 412 only hold 12 in their pid
      {QStringLiteral("12 "), {}},             // a trailing blank matches no pid
      {QStringLiteral("012"), {}},             // not the pid written in decimal
      {QStringLiteral("worker"), {124}},       // case-insensitive name
      {QStringLiteral("/OPT/"), {300}},        // case-insensitive path
      {QString(), {12, 123, 124, 300, 412}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pids(sample, allBy({byPid}, c.search)), c.expected) << c.search.toStdString();
  }
}

// CPU figures: 7 and 9 tie at 12.5, 3 has 0.0, and 2 and 5 have none.
TEST(ProcessRows, InitialOrderPutsAbsentCpuLastAndBreaksTiesByPid) {
  const ProcessSample sample = sampleOf({
      process(5, QStringLiteral("a"), std::nullopt),
      process(3, QStringLiteral("b"), 0.0),
      process(9, QStringLiteral("c"), 12.5),
      process(2, QStringLiteral("d"), std::nullopt),
      process(7, QStringLiteral("e"), 12.5),
  });
  EXPECT_EQ(pids(sample, allBy({ProcessSortKey{}})), (std::vector<std::int32_t>{7, 9, 3, 2, 5}));
  // Ascending: the absent figures (sorting as -1) come first, still ties by pid.
  EXPECT_EQ(pids(sample, allBy({{ProcessColumn::cpu, false}})), (std::vector<std::int32_t>{2, 5, 3, 7, 9}));
}

// Names b, B, a and é, owned by users root, ada, zed and Bob.
TEST(ProcessRows, TextKeysUsePlainOrderAndSortByUserIgnoresTheMask) {
  const ProcessSample sample = sampleOf({
      process(1, QStringLiteral("b"), 1, 0, QStringLiteral("root")),
      process(2, QStringLiteral("B"), 1, 1000, QStringLiteral("ada")),
      process(3, QStringLiteral("a"), 1, 1001, QStringLiteral("zed")),
      process(4, QStringLiteral("é"), 1, 1002, QStringLiteral("Bob")),
  });
  // Plain code-unit order: capitals before small letters, accents after.
  EXPECT_EQ(pids(sample, allBy({{ProcessColumn::name, false}})), (std::vector<std::int32_t>{2, 3, 1, 4}));
  // In code-unit order "Bob" comes before "ada", "root" and "zed", so ascending by user gives 4,
  // 2, 1, 3.
  EXPECT_EQ(pids(sample, allBy({{ProcessColumn::user, false}})), (std::vector<std::int32_t>{4, 2, 1, 3}));
  // Descending is the exact reverse. The sort reads the real user names even though the cells
  // below are masked.
  EXPECT_EQ(pids(sample, allBy({{ProcessColumn::user, true}})), (std::vector<std::int32_t>{3, 1, 2, 4}));
  // With the mask flag set, every user cell reads "•••", whatever the name.
  const ValueFormatter format;
  for (const ProcessRecord& record : sample.processes) {
    EXPECT_EQ(ProcessRows::cellText(record, ProcessColumn::user, format, true), QStringLiteral("•••"));
  }
}

// Pids 10 and 11 belong to uid 1000, the query's uid, and only 11 is marked as an app. Pid 12
// belongs to root.
TEST(ProcessRows, ScopesSelectByUserAndApp) {
  ProcessSample sample = sampleOf({
      process(10, QStringLiteral("mine"), 1, 1000),
      process(11, QStringLiteral("app"), 1, 1000),
      process(12, QStringLiteral("root"), 1, 0),
  });
  sample.processes[1].isApp = true;
  ProcessQuery query = allBy({{ProcessColumn::pid, false}});
  const std::vector<std::pair<ProcessScope, std::vector<std::int32_t>>> cases = {
      {ProcessScope::all, {10, 11, 12}},
      {ProcessScope::mine, {10, 11}},
      {ProcessScope::apps, {11}},
      {ProcessScope::other, {12}},
  };
  // mine keeps the query uid's processes, apps keeps only records marked isApp, and other keeps
  // the rest of the users' processes.
  for (const auto& [scope, expected] : cases) {
    query.scope = scope;
    EXPECT_EQ(pids(sample, query), expected) << ProcessScopes::rawValue(scope).toStdString();
  }
  // The starting scope depends only on the flag: apps when true, mine when false.
  EXPECT_EQ(ProcessScopes::initial(true), ProcessScope::apps);
  EXPECT_EQ(ProcessScopes::initial(false), ProcessScope::mine);
}

// The clicked column leads with the given direction, and the earlier keys follow it. Clicking CPU
// again drops the old CPU key rather than repeating it, so {name, cpu} becomes {cpu, name}.
TEST(ProcessRows, HeaderClickLeadsAndEarlierKeysFollow) {
  auto keys = ProcessRows::sortBy({ProcessSortKey{}}, ProcessColumn::name, false);
  EXPECT_EQ(keys, (std::vector<ProcessSortKey>{{ProcessColumn::name, false}, {ProcessColumn::cpu, true}}));
  keys = ProcessRows::sortBy(keys, ProcessColumn::cpu, false);
  EXPECT_EQ(keys, (std::vector<ProcessSortKey>{{ProcessColumn::cpu, false}, {ProcessColumn::name, false}}));
}

// `bare` has its statistics withheld and no start time. `noMemory` lacks both memory and a CPU
// figure but carries power.
TEST(ProcessRows, CellsShowDashForAbsentFigures) {
  const ValueFormatter format;
  ProcessRecord bare = process(40, QStringLiteral("zombie"), 3.25);
  bare.hasStatistics = false;
  bare.startTime.reset();
  ProcessRecord noMemory = process(41, QStringLiteral("kthread"), std::nullopt);
  noMemory.memory.reset();
  noMemory.power = 1.5;
  const QString dash = QStringLiteral("—");
  struct Case {
    const ProcessRecord* record;
    ProcessColumn column;
    QString expected;
  };
  // Even without statistics, bare still shows its CPU figure and its pid. noMemory's CPU time
  // comes from the fixture's 61 + pid, which is 61 + 41 = 102 seconds. Its power takes two
  // decimals and a " W" unit.
  const std::vector<Case> cases = {
      {&bare, ProcessColumn::memory, dash},
      {&bare, ProcessColumn::threads, dash},
      {&bare, ProcessColumn::cpuTime, dash},
      {&bare, ProcessColumn::power, dash},
      {&bare, ProcessColumn::started, dash},
      {&bare, ProcessColumn::cpu, format.percent(3.25, 1)},
      {&bare, ProcessColumn::pid, QStringLiteral("40")},
      {&noMemory, ProcessColumn::memory, dash},
      {&noMemory, ProcessColumn::cpu, dash},
      {&noMemory, ProcessColumn::power, format.number(1.5, 2) + QStringLiteral(" W")},
      {&noMemory, ProcessColumn::threads, QStringLiteral("3")},
      {&noMemory, ProcessColumn::cpuTime, format.clock(102)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessRows::cellText(*c.record, c.column, format, false), c.expected)
        << static_cast<int>(c.column);
  }
  // A big pid is written without grouping.
  EXPECT_EQ(ProcessRows::cellText(process(4'194'304, QStringLiteral("x")), ProcessColumn::pid, format, false),
            QStringLiteral("4194304"));
}

// countText reads "<shown> shown of <total>", including the zero case.
TEST(ProcessRows, CountNoteAndInspectorWidth) {
  EXPECT_EQ(ProcessRows::countText(0, 0), QStringLiteral("0 shown of 0"));
  EXPECT_EQ(ProcessRows::countText(12, 1150), QStringLiteral("12 shown of 1150"));

  // Below 640 there is no inspector. From 640 its width grows with the page (230 at 640, 319 at
  // 888) and stops at 320 from 889 on. With the second argument false there is no inspector at any
  // width.
  const std::vector<std::pair<int, std::optional<int>>> widths = {
      {639, std::nullopt}, {640, 230}, {888, 319}, {889, 320}, {900, 320}, {1600, 320}};
  for (const auto& [width, expected] : widths)
    EXPECT_EQ(ProcessRows::inspectorWidth(width, true), expected) << width;
  EXPECT_FALSE(ProcessRows::inspectorWidth(1600, false));

  // With nothing to inspect, a narrow page gives the inspector's room to the table's key columns.
  std::array<bool, kProcessColumnCount> hidden{};
  hidden[static_cast<std::size_t>(ProcessColumn::power)] = true;
  // With power hidden, the key columns need 600, the sum of the seven least widths listed.
  const int needs = ProcessRows::keyColumnsWidth(hidden);
  EXPECT_EQ(needs, 160 + 60 + 70 + 90 + 60 + 90 + 70);
  EXPECT_FALSE(ProcessRows::inspectorWidth(860, true, true, needs));  // 860 - 309 - 1 < 600
  // With the third argument false the inspector is kept even at 860, at 309.
  EXPECT_EQ(ProcessRows::inspectorWidth(860, true, false, needs), 309);
  // At 1200, 1200 - 320 - 1 = 879 is left for the table, which is at least 600, so the inspector
  // stays at its cap.
  EXPECT_EQ(ProcessRows::inspectorWidth(1200, true, true, needs), 320);
}

TEST(ProcessRows, RestrictedNoteCountsOnlyOtherUsersHiddenFigures) {
  constexpr std::uint32_t me = 1000;
  enum class Hidden { nothing, io, statistics };
  struct Case {
    ProcessScope scope;
    std::uint32_t uid;
    Hidden hidden;
    int counted;
  };
  const std::vector<Case> cases = {
      {ProcessScope::all, 0, Hidden::io, 1},
      {ProcessScope::other, 0, Hidden::io, 1},
      {ProcessScope::other, 1001, Hidden::statistics, 1},
      {ProcessScope::all, 0, Hidden::nothing, 0},  // another user's, but nothing withheld
      {ProcessScope::all, me, Hidden::io, 0},      // pid 1's io, unreadable even to its owner
      {ProcessScope::other, me, Hidden::statistics, 0},
      {ProcessScope::mine, 0, Hidden::io, 0},  // the note belongs to All and Other users
      {ProcessScope::apps, 0, Hidden::io, 0},
  };
  // Each case pairs pid 1 (its uid and withheld part set by the case) with a pid 2 owned by `me`
  // that has everything, so the count can only be 0 or 1. The sample's own restricted field is set
  // to 2 so that the count cannot simply come from it.
  for (const Case& c : cases) {
    ProcessRecord record = process(1, QStringLiteral("init"), 0.5, c.uid);
    if (c.hidden == Hidden::io) record.diskRead.reset();
    if (c.hidden == Hidden::statistics) record.hasStatistics = false;
    // The sample's own count (every record with a refused file) does not decide.
    const ProcessSample sample = sampleOf({record, process(2, QStringLiteral("mine"), 0.5, me)}, 2);
    const std::string label =
        ProcessScopes::rawValue(c.scope).toStdString() + " uid " + std::to_string(c.uid);
    EXPECT_EQ(ProcessRows::restrictedCount(&sample, c.scope, me), c.counted) << label;
    // The note exists exactly when the count is above zero, and there is none without a sample.
    EXPECT_EQ(ProcessRows::restrictedNote(&sample, c.scope, me).has_value(), c.counted > 0) << label;
  }
  EXPECT_FALSE(ProcessRows::restrictedNote(nullptr, ProcessScope::all, me));

  // Singular and plural.
  ProcessRecord one = process(3, QStringLiteral("daemon"), 0.5, 0);
  one.diskRead.reset();
  // One counted record gives the singular wording with "its". Adding a second one (pid 4) gives
  // the plural with "their".
  ProcessSample sample = sampleOf({one});
  EXPECT_TRUE(ProcessRows::restrictedNote(&sample, ProcessScope::all, me)
                  ->startsWith(QStringLiteral(
                      "1 process belongs to another user. Linux gives an unprivileged app its")));
  one.pid = 4;
  sample.processes.push_back(one);
  EXPECT_TRUE(ProcessRows::restrictedNote(&sample, ProcessScope::other, me)
                  ->startsWith(QStringLiteral(
                      "2 processes belong to other users. Linux gives an unprivileged app their")));
}

TEST(ProcessRows, ColumnsFitBeforeTheTableScrollsSideways) {
  std::array<bool, kProcessColumnCount> hidden{};
  hidden[static_cast<std::size_t>(ProcessColumn::power)] = true;
  const auto sum = [&](const std::array<int, kProcessColumnCount>& widths) {
    int total = 0;
    for (int column = 0; column < kProcessColumnCount; ++column) {
      if (!hidden[static_cast<std::size_t>(column)]) total += widths[static_cast<std::size_t>(column)];
    }
    return total;
  };
  // Sums with power hidden: the ideal widths add up to 840 and the least widths to 700.
  const int ideal = 240 + 60 + 70 + 90 + 60 + 90 + 110 + 120;
  const int least = 160 + 60 + 70 + 90 + 60 + 90 + 70 + 100;
  struct Case {
    int available;
    int total;
  };
  // Wide: the last column reaches the edge. Between: the resizable columns give way. Too
  // narrow even at their minimum: the table scrolls.
  for (const Case& c :
       std::vector<Case>{{1200, 1200}, {ideal, ideal}, {760, 760}, {least, least}, {500, least}}) {
    const auto widths = ProcessRows::fittedWidths(c.available, hidden);
    EXPECT_EQ(sum(widths), c.total) << c.available;
    // This loop also covers the hidden power column. Every width is at least its minimum, and a
    // column that does not resize keeps its ideal width even when extra room is handed out.
    for (int column = 0; column < kProcessColumnCount; ++column) {
      const auto width = ProcessRows::columnWidth(static_cast<ProcessColumn>(column));
      EXPECT_GE(widths[static_cast<std::size_t>(column)], width.minimum)
          << c.available << " column " << column;
      if (!width.resizable) {
        EXPECT_EQ(widths[static_cast<std::size_t>(column)], width.ideal);
      }
    }
  }
  // Power starts hidden, and it has a tooltip.
  EXPECT_TRUE(ProcessRows::hiddenByDefault(ProcessColumn::power));
  EXPECT_FALSE(ProcessRows::columnTip(ProcessColumn::power).isEmpty());
}

// Too narrow for every column at its least width: the least useful go until the rest fit; the
// name, CPU and memory always stay, and a column the user hid is not counted.
TEST(ProcessRows, ColumnsThatCannotFitAreLeftOutLeastUsefulFirst) {
  using C = ProcessColumn;
  std::array<bool, kProcessColumnCount> powerHidden{};
  powerHidden[static_cast<std::size_t>(C::power)] = true;
  const std::array<bool, kProcessColumnCount> allShown{};
  // Columns go in a fixed order. Threads goes first, then Started. By 412 CPU time and User are
  // gone too, and by 100 the PID as well. With power shown it adds to the need, so 710 already
  // loses Threads and 644 loses Started too.
  const struct {
    int available;
    std::array<bool, kProcessColumnCount> hidden;
    std::vector<C> dropped;
  } cases[] = {
      {700, powerHidden, {}},
      {699, powerHidden, {C::threads}},
      {644, powerHidden, {C::threads}},
      {639, powerHidden, {C::threads, C::started}},
      {412, powerHidden, {C::threads, C::cpuTime, C::user, C::started}},
      {100, powerHidden, {C::pid, C::threads, C::cpuTime, C::user, C::started}},
      {710, allShown, {C::threads}},
      {644, allShown, {C::threads, C::started}},
  };
  for (const auto& c : cases) {
    std::vector<C> dropped;  // in column order
    const auto out = ProcessRows::droppedForWidth(c.available, c.hidden);
    for (int column = 0; column < kProcessColumnCount; ++column) {
      if (out[static_cast<std::size_t>(column)]) dropped.push_back(static_cast<C>(column));
    }
    EXPECT_EQ(dropped, c.dropped) << c.available;
  }
}

// The columns hold text, so with a larger desktop font every width grows by the design's type
// scale, and a table as much wider fits and leaves out the same columns.
TEST(ProcessRows, WidthsGrowWithTheTypeScale) {
  using C = ProcessColumn;
  std::array<bool, kProcessColumnCount> powerHidden{};
  powerHidden[static_cast<std::size_t>(C::power)] = true;
  const struct {
    double scale;
    // Each expected value is {minimum, ideal, resizable}. A scaled width rounds to the nearest
    // pixel: at 20/12, 160 becomes 266.7, rounded to 267, and the PID's 60 becomes 100.
    ProcessRows::ColumnWidth name, pid, started;
    int keyColumns;
  } cases[] = {
      {1.0, {160, 240, true}, {60, 60, false}, {100, 120, true}, 600},
      {20.0 / 12, {267, 400, true}, {100, 100, false}, {167, 200, true}, 1001},
      {0.5, {80, 120, true}, {30, 30, false}, {50, 60, true}, 300},
  };
  const auto same = [](const ProcessRows::ColumnWidth& a, const ProcessRows::ColumnWidth& b) {
    return a.minimum == b.minimum && a.ideal == b.ideal && a.resizable == b.resizable;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_TRUE(same(ProcessRows::columnWidth(C::name, c.scale), c.name));
    EXPECT_TRUE(same(ProcessRows::columnWidth(C::pid, c.scale), c.pid));
    EXPECT_TRUE(same(ProcessRows::columnWidth(C::started, c.scale), c.started));
    EXPECT_EQ(ProcessRows::keyColumnsWidth(powerHidden, c.scale), c.keyColumns);
    // Threads go first below 700 design pixels, Started next below 640.
    for (const auto& [design, dropped] : std::vector<std::pair<int, std::vector<C>>>{
             {710, {}}, {690, {C::threads}}, {630, {C::threads, C::started}}}) {
      // Each design width is scaled and rounded the same way (710 at 20/12 becomes 1183), so the
      // same columns should drop at every scale.
      const auto out =
          ProcessRows::droppedForWidth(static_cast<int>(std::lround(design * c.scale)), powerHidden, c.scale);
      std::vector<C> left;
      for (int column = 0; column < kProcessColumnCount; ++column) {
        if (out[static_cast<std::size_t>(column)]) left.push_back(static_cast<C>(column));
      }
      EXPECT_EQ(left, dropped) << design;
    }
    // At the scaled ideal widths, nothing is narrowed.
    const auto widths = ProcessRows::fittedWidths(2000, powerHidden, c.scale);
    EXPECT_EQ(widths[static_cast<std::size_t>(C::name)], c.name.ideal);
  }
}

TEST(ProcessRows, StartedShowsHourAndMinuteAndAppsSayWhatTheyAre) {
  const QDateTime start =
      QDateTime::fromSecsSinceEpoch(1'765'420'447, QTimeZone::utc());  // Dec 11 2025, 02:34:07
  // The started text has a month and day, then hour and minute. The check against ":07" confirms
  // that seconds are left out.
  const QString started = ProcessRows::startedText(start);
  EXPECT_TRUE(started.startsWith(QStringLiteral("Dec 11, "))) << started.toStdString();
  EXPECT_TRUE(started.contains(QStringLiteral("2:34"))) << started.toStdString();
  EXPECT_FALSE(started.contains(QStringLiteral(":07"))) << started.toStdString();
  // The C locale gets a fixed 24-hour "HH:mm". Other locales keep their own minute field but never
  // a seconds one.
  EXPECT_EQ(ProcessRows::shortTimeFormat(QLocale::c()), QStringLiteral("HH:mm"));
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
    const QString format = ProcessRows::shortTimeFormat(locale);
    EXPECT_FALSE(format.contains(u's')) << format.toStdString();
    EXPECT_TRUE(format.contains(QStringLiteral("mm"))) << format.toStdString();
  }

  // No record in this sample is marked as an app.
  ProcessSample sample = sampleOf({process(41, QStringLiteral("tool")), process(42, QStringLiteral("app"))});
  // An empty Apps list gets an explanation. The Mine scope gets none, and once any record is an
  // app, Apps gets none either.
  const auto text = ProcessRows::emptyText(ProcessScope::apps, sample);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(QStringLiteral("started from the desktop")));
  EXPECT_FALSE(ProcessRows::emptyText(ProcessScope::mine, sample));
  // On Wayland the list says why no window leads to its process either.
  const auto wayland = ProcessRows::emptyText(ProcessScope::apps, sample, true);
  ASSERT_TRUE(wayland);
  EXPECT_TRUE(wayland->contains(
      QStringLiteral("Linux does not tell applications which process owns a window on Wayland")));
  EXPECT_FALSE(ProcessRows::emptyText(ProcessScope::mine, sample, true));
  sample.processes[1].isApp = true;
  EXPECT_FALSE(ProcessRows::emptyText(ProcessScope::apps, sample));
  EXPECT_FALSE(ProcessRows::emptyText(ProcessScope::apps, sample, true));
}

TEST(ProcessText, OutsideTextStaysLiteralAndOnOneLine) {
  // Markup stays literal text. A line break or a carriage return becomes ↵ and a tab becomes ⇥, so
  // the name stays on one line. Other control characters such as 0x01 and 0x7F become the
  // replacement character U+FFFD.
  EXPECT_EQ(OutsideText::visible(QStringLiteral("<b>x</b>\nrm\t-rf")),
            QStringLiteral("<b>x</b>\u21B5rm\u21E5-rf"));
  EXPECT_EQ(OutsideText::visible(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(OutsideText::visible(QStringLiteral("a\r\x01\x7f")), QStringLiteral("a\u21B5\uFFFD\uFFFD"));

  const QString home = QStringLiteral("/home/ada");
  // The home prefix is replaced by "~" only where a whole path component ends, which is why
  // "/home/adam" stays as written.
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/home/ada/bin/tool"), false, home),
            QStringLiteral("~/bin/tool"));
  // Only the home folder itself: /home/adam is another user's folder, not "~m".
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/home/adam/x"), false, home),
            QStringLiteral("/home/adam/x"));
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/home/ada"), false, home), QStringLiteral("~"));
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/usr/bin/top"), false, home),
            QStringLiteral("/usr/bin/top"));
  // A home written with a trailing slash still gives "~/bin", and a root home shortens nothing.
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/home/ada/bin"), false, home + u'/'),
            QStringLiteral("~/bin"));
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/usr/bin/top"), false, QStringLiteral("/")),
            QStringLiteral("/usr/bin/top"));
  // An unknown path shows a dash. A masked path shows "•••", and " (deleted)" is still added after
  // the mask.
  EXPECT_EQ(ProcessText::executable(std::nullopt, false, home), QStringLiteral("—"));
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/usr/bin/top"), true, home), QStringLiteral("•••"));
  // A file removed since the start carries the kernel's note, which names nothing private.
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/home/ada/bin/tool"), false, home, true),
            QStringLiteral("~/bin/tool (deleted)"));
  EXPECT_EQ(ProcessText::executable(QStringLiteral("/usr/bin/top"), true, home, true),
            QStringLiteral("••• (deleted)"));

  // Dialogs keep a long name's start and end around "…", at a bounded length.
  const QString longName = QString(200, u'a') + QStringLiteral("END");
  const QString shortened = ProcessText::middleElided(longName);
  EXPECT_EQ(shortened.size(), 48);
  EXPECT_TRUE(shortened.startsWith(QStringLiteral("aaaa")));
  EXPECT_TRUE(shortened.endsWith(QStringLiteral("a\u2026") + QString(21, u'a') + QStringLiteral("END")));
  // A name already short enough comes back unchanged.
  EXPECT_EQ(ProcessText::middleElided(QStringLiteral("editor")), QStringLiteral("editor"));

  ProcessRecord child = process(410, QStringLiteral("editor"));
  child.parentPID = 77;
  const ProcessRecord parent = process(77, QStringLiteral("shell\nx"));
  // The parent's name goes through the same visible form, so its line break shows as ↵. When the
  // lookup finds no parent, only the parent's pid is given.
  EXPECT_EQ(ProcessText::lineage(child, [&](std::int32_t pid) { return pid == 77 ? &parent : nullptr; }),
            QStringLiteral("PID 410 · parent 77 (shell\u21B5x)"));
  EXPECT_EQ(ProcessText::lineage(child, [](std::int32_t) { return nullptr; }),
            QStringLiteral("PID 410 · parent 77"));
}

namespace {

// Where each character of the text lands when laid out on one line, as a label lays it out.
std::vector<qreal> positions(const QString& text) {
  // A line width of 100000 keeps the title on one line. For each index, cursorToX then gives the
  // character's x position in the laid-out text, so characters reordered by bidi show up as
  // falling x values.
  QTextLayout layout(text, QApplication::font());
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(100000);
  layout.endLayout();
  std::vector<qreal> xs;
  for (int i = 0; i < text.size(); ++i) xs.push_back(line.cursorToX(i));
  return xs;
}

}  // namespace

// A name built to mislead (an override that turns "(PID 26663)" into "(36662 DIP)", right-to-left
// letters that pull the figure into their run) shows its controls and leaves the PID after it,
// in its own order: in the dialog's title, the table's cell and the tray panel's row alike.
TEST(ProcessEntries, APidBesideAHostileNameReadsInItsOwnOrder) {
  // The names cover an override character, right-to-left letters alone and beside a number, bidi
  // isolate controls, a blank name and an empty name.
  const QString names[] = {
      QStringLiteral("rtl\u202Etxt.exe"),
      QStringLiteral("\u202Eabc"),
      QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
      QStringLiteral("\u0645\u0631\u062D\u0628\u0627 12"),
      QStringLiteral("\u2067x\u2066"),
      // Its own isolate around right-to-left letters, shown so it does not pass for "سلام".
      QStringLiteral("\u2068\u0633\u0644\u0627\u0645\u2069"),
      QStringLiteral("   "),
      QString(),
  };
  for (const QString& name : names) {
    ProcessRecord record = process(26663, name);
    const QString title = ProcessEntries::confirmationTitle(ProcessAction::quit, record);
    // The pid is located by its parenthesised text. Every character after the "(" must move
    // further right, and nothing of the name may lie to the right of that "(".
    const qsizetype pid = title.indexOf(QStringLiteral("(PID 26663)"));
    ASSERT_GE(pid, 0) << title.toStdString();
    const auto xs = positions(title);
    // The figure and what follows it run left to right...
    for (qsizetype i = pid + 1; i < title.size(); ++i)
      EXPECT_GT(xs[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i - 1)])
          << title.toStdString() << " at " << i;
    // ...after everything of the name.
    for (qsizetype i = 0; i < pid; ++i)
      EXPECT_LE(xs[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(pid)]) << title.toStdString();
    EXPECT_FALSE(title.contains(QChar(0x202E))) << "the override itself is shown, not obeyed";
    // The table cell shows the same visible form as OutsideText, so the cell and the dialog title
    // treat a name alike.
    EXPECT_EQ(ProcessRows::cellText(record, ProcessColumn::name, ValueFormatter(QLocale::c()), false),
              OutsideText::visible(name));
  }
  const auto cell = [](const QString& name) {
    return ProcessRows::cellText(process(26663, name), ProcessColumn::name, ValueFormatter(QLocale::c()),
                                 false);
  };
  // A name wrapped in its own isolate controls must not look like the same letters without them,
  // in the cell or in the title.
  EXPECT_NE(cell(QStringLiteral("\u2068\u0633\u0644\u0627\u0645\u2069")),
            cell(QStringLiteral("\u0633\u0644\u0627\u0645")));
  EXPECT_NE(ProcessEntries::confirmationTitle(
                ProcessAction::quit, process(26663, QStringLiteral("\u2068\u0633\u0644\u0627\u0645\u2069"))),
            ProcessEntries::confirmationTitle(ProcessAction::quit,
                                              process(26663, QStringLiteral("\u0633\u0644\u0627\u0645"))));
  // Without the visible form the title is the spoof the user would have read.
  const QString spoof = QStringLiteral("Quit \u201Crtl\u202Etxt.exe\u201D (PID 26663)?");
  // This string skips the visible form, and here the digit after the "2" lands to its left. The
  // position check above would therefore catch a reversed pid.
  const auto xs = positions(spoof);
  const qsizetype pid = spoof.indexOf(QStringLiteral("26663"));
  EXPECT_LT(xs[static_cast<std::size_t>(pid + 1)], xs[static_cast<std::size_t>(pid)]) << "the check can fail";
}

// The dialogs set a name between quotation marks of their own: a blank name stands there once,
// not quoted a second time, and a line break or a tab shows as a sign on the one line.
TEST(ProcessEntries, DialogsQuoteANameOnce) {
  struct Case {
    QString name;
    QString shown;
  };
  // Blank and empty names pass through unchanged. A tab or a line break becomes its sign.
  const Case cases[] = {
      {QStringLiteral("editor"), QStringLiteral("editor")},
      {QStringLiteral("     "), QStringLiteral("     ")},
      {QString(), QString()},
      {QStringLiteral("\t"), QStringLiteral("\u21E5")},
      {QStringLiteral("two\nlines\ttab"), QStringLiteral("two\u21B5lines\u21E5tab")},
  };
  for (const Case& c : cases) {
    const ProcessRecord record = process(410, c.name);
    const QString quoted = QStringLiteral("\u201C") + c.shown + QStringLiteral("\u201D");
    // Each title wraps the visible name in one pair of curly quotes, followed by its own fixed
    // wording.
    EXPECT_EQ(ProcessEntries::confirmationTitle(ProcessAction::quit, record),
              QStringLiteral("Quit ") + quoted + QStringLiteral(" (PID 410)?"));
    EXPECT_EQ(ProcessEntries::stillRunningTitle(record), quoted + QStringLiteral(" is still running"));
    EXPECT_EQ(ProcessEntries::uncollectedTitle(record), quoted + QStringLiteral(" has already ended"));
    EXPECT_EQ(ProcessEntries::failureText(record, true), quoted + QStringLiteral(" has already ended."));
    // uncollectedText gets the raw name and the parent's pid, and it quotes the name the same way
    // after "Its parent, ".
    EXPECT_TRUE(ProcessEntries::uncollectedText(1, c.name).startsWith(QStringLiteral("Its parent, ") +
                                                                      quoted + QStringLiteral(" (PID 1),")));
  }
}
