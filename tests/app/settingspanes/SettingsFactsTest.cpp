/*
 * Tests the pure helpers behind the settings panes with fixed inputs and literal expected text.
 * They cover turning a stored sampling interval into a slider position and label, and building
 * retention pickers that keep an unknown stored value as an extra entry. They also cover toggling
 * menu-bar indicators into a canonical list, and turning store statistics, errors, system details
 * and the program's own footprint into display rows. The formatters use an en_US locale, so digit
 * grouping such as "1,234,567" depends on that choice.
 */
#include "TestSupport.h"
#include "features/settings/IndicatorSelection.h"
#include "features/settings/IntervalSlider.h"
#include "features/settings/RetentionChoices.h"
#include "features/settings/SettingsFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kivo {
namespace {

using Items = std::vector<MenuBarItem>;
// The expected lists in the indicator cases follow this declaration order: cpu, memory, network,
// disk, battery.
constexpr auto cpu = MenuBarItem::cpu;
constexpr auto memory = MenuBarItem::memory;
constexpr auto network = MenuBarItem::network;
constexpr auto disk = MenuBarItem::disk;
constexpr auto battery = MenuBarItem::battery;

TEST(IntervalSlider, PositionIsClampedBeforeConversionAndTextKeepsWhatIsStored) {
  // The slider spans whole seconds 1 to 10. A stored value clamps into that range, so 12 gives
  // position 10 and 0.5 gives position 1.
  const IntervalSlider slider{1, 10};
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double stored;
    int position;
    // True only when the stored value equals a whole position the slider can write back. For
    // example, 2.25 shows at position 2 but is not represented by it.
    bool represents;
    // A null entry means only the " s" suffix is checked, because the digits printed for 1e300 are
    // not pinned down.
    const char* text;
  } cases[] = {
      {2, 2, true, "2 s"},         {0.5, 1, false, "0.5 s"},  // the test interval option
      {10, 10, true, "10 s"},      {12, 10, false, "12 s"},  {2.25, 2, false, "2.25 s"},
      {1e300, 10, false, nullptr},  // far beyond an int: no overflow, some text
      {inf, 10, false, "— s"},     {-inf, 1, false, "— s"},  {std::nan(""), 1, false, "— s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slider.position(c.stored), c.position) << c.stored;
    EXPECT_EQ(slider.represents(c.stored), c.represents) << c.stored;
    // The label keeps the stored value unrounded, for example "2.25 s", even though the position
    // is rounded.
    const QString text = IntervalSlider::text(c.stored);
    if (c.text) {
      EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.stored;
    } else {
      EXPECT_TRUE(text.endsWith(QStringLiteral(" s"))) << c.stored;
    }
  }
}

TEST(RetentionChoices, StoredChoiceIsSelectedAndAnUnknownValueIsListedAsItIs) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  // 21'600 s is 6 hours, the second raw choice, so it selects index 1 and adds no extra entry.
  auto picker = RetentionChoices::picker(RetentionChoices::raw(), 21'600, format);
  ASSERT_EQ(picker.entries.size(), 4u);
  EXPECT_EQ(picker.entries[0].title, "1 hour");
  EXPECT_EQ(picker.entries[3].title, "3 days");
  EXPECT_EQ(picker.entries[3].seconds, 259'200);
  EXPECT_EQ(picker.selected, 1);
  EXPECT_FALSE(picker.extra);

  // 5'400 s (90 min) matches no choice. It is appended as a fifth entry titled "1 h 30 min" and
  // selected there.
  picker = RetentionChoices::picker(RetentionChoices::raw(), 5'400, format);
  ASSERT_EQ(picker.entries.size(), 5u);
  EXPECT_TRUE(picker.extra);
  EXPECT_EQ(picker.selected, 4);
  EXPECT_EQ(picker.entries[4].title, "1 h 30 min");
  EXPECT_EQ(picker.entries[4].seconds, 5'400);

  // The defaults are among the choices; a year is 365 days.
  EXPECT_FALSE(RetentionChoices::picker(RetentionChoices::minute(), 1'209'600, format).extra);
  // 63'072'000 s is two 365-day years, the third hour choice.
  EXPECT_EQ(RetentionChoices::picker(RetentionChoices::hour(), 63'072'000, format).selected, 2);
  EXPECT_EQ(RetentionChoices::hour()[1].seconds, 31'536'000);
}

// Toggling rebuilds the whole list, so duplicates in the input collapse and order comes from the
// item order, not from the order of switching.
TEST(IndicatorSelection, StoredListIsAlwaysInCaseOrderWithoutDuplicates) {
  const struct {
    Items current;
    MenuBarItem item;
    bool on;
    Items expected;
  } cases[] = {
      {{memory}, battery, true, {memory, battery}},
      {{memory, battery}, cpu, true, {cpu, memory, battery}},
      {{battery, cpu, cpu, network}, disk, true, {cpu, network, disk, battery}},  // hand-edited list
      {{battery, cpu, cpu, network}, cpu, false, {network, battery}},
      {{cpu}, cpu, false, {}},
      {{cpu}, cpu, true, {cpu}},
  };
  for (const auto& c : cases) {
    // Switching on an item already present leaves one copy. Switching off removes every copy, as
    // the cpu-off case shows.
    EXPECT_EQ(IndicatorSelection::toggled(c.current, c.item, c.on), c.expected);
  }
  EXPECT_EQ(MenuBarItems::title(disk), "Disk activity");
}

TEST(SettingsFacts, StorageRowsShowStatisticsAndWhyTheHistoryIsNotWritten) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  StoreStatistics statistics;
  statistics.rawRows = 1'234'567;
  statistics.minuteRows = 1'000;
  statistics.hourRows = 0;
  statistics.fileBytes = 2'500'000;
  // Figures are given and no error is passed. The oldest row stays absent until earliest is set.
  auto rows = SettingsFacts::storage(statistics, std::nullopt, true, format);
  EXPECT_TRUE(rows.statistics);
  // Raw, minute and hour row counts are joined with " · ".
  EXPECT_EQ(rows.storedSamples, "1,234,567 · 1,000 · 0");
  EXPECT_EQ(rows.databaseSize, format.bytes(std::uint64_t{2'500'000}, false));
  EXPECT_FALSE(rows.oldest);
  EXPECT_FALSE(rows.error);

  statistics.earliest = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  EXPECT_EQ(SettingsFacts::storage(statistics, std::nullopt, true, format).oldest,
            format.date(*statistics.earliest));

  const QString full =
      QStringLiteral("The disk is full: 12 samples are waiting to be written. 3 older rows were dropped.");
  struct Case {
    const char* what;
    std::optional<StoreStatistics> statistics;
    std::optional<QString> error;
    bool open;
    bool showsStatistics;
    std::optional<QString> expected;
  };
  // An error passes through verbatim while the history is open. When it is closed, the error is
  // prefixed with the could-not-be-opened sentence.
  const Case cases[] = {
      {"no history", std::nullopt, QStringLiteral("disk I/O error"), false, false,
       QStringLiteral("The history database could not be opened: disk I/O error")},
      {"open, statistics not read yet", std::nullopt, std::nullopt, true, false, std::nullopt},
      {"open and healthy", statistics, std::nullopt, true, true, std::nullopt},
      // The failure shows beside the figures while it lasts, worded as the model gave it.
      {"open, flush failing", statistics, full, true, true, full},
      {"open, flush failing before the first statistics", std::nullopt, full, true, false, full},
  };
  for (const Case& c : cases) {
    rows = SettingsFacts::storage(c.statistics, c.error, c.open, format);
    // Figures show only when a StoreStatistics is supplied, whatever the error.
    EXPECT_EQ(rows.statistics, c.showsStatistics) << c.what;
    EXPECT_EQ(rows.error, c.expected) << c.what;
    // Erasing needs an open history; without one the button says why it is off.
    EXPECT_EQ(rows.eraseUnavailable.has_value(), !c.open) << c.what;
    if (c.showsStatistics) {
      EXPECT_EQ(rows.storedSamples, "1,234,567 · 1,000 · 0") << c.what;
    }
  }
}

TEST(SettingsFacts, AboutRowsReadDashForWhatIsMissing) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(SettingsFacts::versionLine("0.1.0"), "Version 0.1.0");
  // An empty version reads as a dash rather than an empty label.
  EXPECT_EQ(SettingsFacts::versionLine(""), "Version —");

  SystemInfo system;
  system.model = QStringLiteral("ThinkPad X1");
  system.chip = QStringLiteral("Intel Core i7");
  system.osVersion = QStringLiteral("Debian GNU/Linux 12");
  system.osBuild = QStringLiteral("6.1.0-18-amd64");
  EXPECT_EQ(SettingsFacts::computer(system).system, "Debian GNU/Linux 12 (6.1.0-18-amd64)");
  system.osBuild.clear();
  // The parentheses stay even when the build is cleared; only their contents become a dash.
  EXPECT_EQ(SettingsFacts::computer(system).system, "Debian GNU/Linux 12 (—)");

  // With no CPU figure and no snapshot, all three rows read "—".
  auto rows = SettingsFacts::footprint(std::nullopt, nullptr, format);
  EXPECT_EQ(rows.cpu, "—");
  EXPECT_EQ(rows.memory, "—");
  EXPECT_EQ(rows.collection, "—");

  TelemetrySnapshot snapshot;
  snapshot.selfMemory = 48ull * 1024 * 1024;
  snapshot.collectionTime = 3.25;
  // CPU comes from the separate optional argument, while memory and collection time come from the
  // snapshot.
  rows = SettingsFacts::footprint(1.5, &snapshot, format);
  EXPECT_EQ(rows.cpu, format.percent(1.5, 1));
  EXPECT_EQ(rows.memory, format.bytes(48.0 * 1024 * 1024, true));  // the 1024-based style
  EXPECT_EQ(rows.collection, format.number(3.25, 1) + " ms");
  snapshot.selfMemory.reset();
  EXPECT_EQ(SettingsFacts::footprint(std::nullopt, &snapshot, format).memory, "—");

  // With no snapshot there is no interval line at all. With one, the interval is shown with one
  // decimal, as "2.0 s", unlike the slider's "2 s".
  EXPECT_FALSE(SettingsFacts::intervalInForce(nullptr, format));
  snapshot.interval = 2;
  EXPECT_EQ(SettingsFacts::intervalInForce(&snapshot, format), "2.0 s");
}

}  // namespace
}  // namespace kivo
