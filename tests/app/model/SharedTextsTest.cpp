/*
 * Checks the shared display texts: translation lookup through an installed QTranslator, Linux
 * wording for keys taken from another system, one-pass placeholder filling, the fixed history
 * ranges, the raw names of the display choices, and the thermal and power wording. Tests that need
 * a translation use the WithTranslator fixture, which installs a ShoutingTranslator only for the
 * length of one test; every other test sees the untranslated keys.
 */
#include "metrics/Metric.h"
#include "model/HistoryRange.h"
#include "settings/AppearanceChoice.h"
#include "settings/DensityChoice.h"
#include "settings/MenuBarItem.h"
#include "texts/Localized.h"
#include "texts/PowerText.h"
#include "texts/ThermalText.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Answers a few keys of the "KIVO" context in upper case, as a loaded translation would.
class ShoutingTranslator : public QTranslator {
 public:
  // Anything outside the "KIVO" context, and any key not listed, gets an empty QString, which Qt
  // reads as "no translation", so the caller falls back to its own text. The "%1 of %2" key
  // answers with a format whose placeholders are swapped, so the test can show that arguments
  // follow the translated order.
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (QByteArrayView(context) != "KIVO") return {};
    const QString text = QString::fromUtf8(source);
    if (text == QStringLiteral("Charging") || text == QStringLiteral("7 days") ||
        text == QStringLiteral("Chip") || text == QStringLiteral("%1 of %2")) {
      return text == QStringLiteral("%1 of %2") ? QStringLiteral("%2 HAS %1") : text.toUpper();
    }
    return {};
  }
  // A QTranslator with no loaded file reports itself empty; this one has no file, so it reports
  // itself non-empty and answers from code instead.
  bool isEmpty() const override { return false; }
};

class WithTranslator : public ::testing::Test {
 protected:
  // Installed for each test and removed in TearDown, before the member is destroyed, so no
  // translation leaks into the next test and Qt never holds a pointer to a destroyed translator.
  void SetUp() override { QCoreApplication::installTranslator(&translator); }
  void TearDown() override { QCoreApplication::removeTranslator(&translator); }
  ShoutingTranslator translator;
};

// The fixture installs the translator after start-up, so these results change only if each text is
// looked up when it is asked for rather than once and kept.
TEST_F(WithTranslator, TextsAreLookedUpAtTheTimeOfTheCall) {
  PowerSample charging;
  charging.isCharging = true;
  EXPECT_EQ(PowerText::state(charging), QStringLiteral("CHARGING"));
  EXPECT_EQ(HistoryRanges::title(HistoryRange::week), QStringLiteral("7 DAYS"));
  EXPECT_EQ(HistoryRanges::title(HistoryRange::day), QStringLiteral("24 hours"));  // no translation: the key
  // The translated format may reorder its placeholders.
  EXPECT_EQ(tr("%1 of %2", QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b HAS a"));
}

// Keys naming another system's idea of a thing read in Linux's words, unless a translation
// answers them; the key itself (what reports and the catalogue keep) is unchanged.
TEST(Localized, KeysOfAnotherSystemReadInLinuxWords) {
  // Each key is paired with the text a user should see. "Memory used" maps to itself and acts as
  // the control: a key with no Linux wording passes through unchanged.
  const struct {
    const char* key;
    const char* shown;
  } cases[] = {
      {"Wired memory", "Kernel and locked memory"},
      {"App memory", "App and shared memory"},
      {"App memory + wired + compressed.", "App and shared memory + kernel and locked memory + compressed."},
      {"Startup volume available", "Space available on /"},
      {"Chip", "Processor"},
      {"Memory used", "Memory used"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tr(c.key), QString::fromUtf8(c.shown)) << c.key;
    // The QString overload translated() must agree with tr() on the same key.
    EXPECT_EQ(translated(QString::fromUtf8(c.key)), QString::fromUtf8(c.shown)) << c.key;
  }
  // The catalogue still stores the original key; only the text shown to the user is reworded.
  EXPECT_EQ(MetricCatalog::descriptor(MetricID::memWired).name, QStringLiteral("Wired memory"));
  // Sweeps every metric's name and method text after translation. Both "Startup" and "startup" are
  // listed because QString::contains is case-sensitive by default.
  for (const MetricID metric : Metric::allCases()) {
    const MetricDescriptor& d = MetricCatalog::descriptor(metric);
    for (const QString& shown : {translated(d.name), translated(d.method)}) {
      for (const char* word : {"Wired", "+ wired", "Startup", "startup"})
        EXPECT_FALSE(shown.contains(QLatin1String(word))) << shown.toStdString();
    }
  }
}

TEST_F(WithTranslator, ATranslationWinsOverTheLinuxWording) {
  // With the translator installed, its answer "CHIP" wins over the built-in Linux wording
  // "Processor" for the same key.
  EXPECT_EQ(tr("Chip"), QStringLiteral("CHIP"));
}

// Arguments are not scanned again after they are put in. The "%2" inside the first argument
// survives as "100%2", and the argument "%3" is not replaced by "y".
TEST(Localized, FillsPlaceholdersInOnePass) {
  EXPECT_EQ(tr("%1 is high", QStringLiteral("100%2")), QStringLiteral("100%2 is high"));
  EXPECT_EQ(tr("%1 %2 for %3", QStringLiteral("%3"), QStringLiteral("x"), QStringLiteral("y")),
            QStringLiteral("%3 x for y"));
  // A "%" followed by a space is not a placeholder, so a key without arguments keeps it as
  // written.
  EXPECT_EQ(tr("80 % of one core"), QStringLiteral("80 % of one core"));
}

// Each range has a fixed number of seconds: 6 × 3600 = 21600, 30 × 86400 = 2592000 and 365 × 86400
// = 31536000. Raw names must also round-trip through fromRawValue.
TEST(HistoryRange, FixedLengthsAndTitles) {
  const struct {
    HistoryRange range;
    const char* raw;
    double seconds;
    const char* title;
  } cases[] = {
      {HistoryRange::hour, "hour", 3600, "1 hour"},
      {HistoryRange::sixHours, "sixHours", 21600, "6 hours"},
      {HistoryRange::day, "day", 86400, "24 hours"},
      {HistoryRange::week, "week", 604800, "7 days"},
      {HistoryRange::month, "month", 2592000, "30 days"},
      {HistoryRange::year, "year", 31536000, "1 year"},
  };
  // The size check stops the test first, so the allCases()[i] lookups below stay in range.
  ASSERT_EQ(HistoryRanges::allCases().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(HistoryRanges::allCases()[i], c.range);
    EXPECT_EQ(HistoryRanges::rawValue(c.range), QString::fromUtf8(c.raw));
    EXPECT_EQ(HistoryRanges::fromRawValue(QString::fromUtf8(c.raw)), c.range);
    EXPECT_EQ(HistoryRanges::seconds(c.range), c.seconds);
    EXPECT_EQ(HistoryRanges::title(c.range), QString::fromUtf8(c.title));
  }
  // A range across a daylight-saving change or a leap day is still its fixed length.
  const QDateTime now = QDateTime::fromString(QStringLiteral("2024-03-31T12:00:00Z"), Qt::ISODate);
  // seconds() returns a double, so it is cast to qint64 for addSecs. In UTC, 2592000 s back from
  // 31 March at 12:00 lands on 1 March at 12:00, exactly 30 calendar days earlier.
  const QDateTime start = now.addSecs(-static_cast<qint64>(HistoryRanges::seconds(HistoryRange::month)));
  EXPECT_EQ(start.secsTo(now), 2592000);
  EXPECT_EQ(start, QDateTime::fromString(QStringLiteral("2024-03-01T12:00:00Z"), Qt::ISODate));
}

TEST(DisplayChoices, RawValuesAreCaseNamesInOrderAndMatchExactly) {
  // Maps each case through its type's raw-value function, keeping the allCases order, so the
  // comparison checks both the names and their order.
  auto raw = [](auto cases, auto rawValue) {
    QStringList names;
    for (auto c : cases) names << rawValue(c);
    return names;
  };
  EXPECT_EQ(raw(AppearanceChoices::allCases(), AppearanceChoices::rawString),
            (QStringList{"system", "light", "dark"}));
  EXPECT_EQ(raw(DensityChoices::allCases(), DensityChoices::rawString),
            (QStringList{"compact", "regular", "comfortable"}));
  EXPECT_EQ(raw(MenuBarItems::allCases(), MenuBarItems::rawString),
            (QStringList{"cpu", "memory", "network", "disk", "battery"}));
  EXPECT_EQ(AppearanceChoices::fromRawValue(u"dark"), AppearanceChoice::dark);
  // Matching is exact and case-sensitive: "Dark" yields no value.
  EXPECT_FALSE(AppearanceChoices::fromRawValue(u"Dark"));
  // A JSON number is not turned into a density choice; only a matching string is.
  EXPECT_FALSE(DensityChoices::fromJson(QJsonValue(1)));
  EXPECT_EQ(MenuBarItems::fromJson(QJsonValue(QStringLiteral("battery"))), MenuBarItem::battery);
  // An unknown name such as "gpu" is rejected, not mapped to some default item.
  EXPECT_FALSE(MenuBarItems::fromJson(QJsonValue(QStringLiteral("gpu"))));
}

TEST(ThermalText, NamesAndExplanationsPerLevel) {
  const struct {
    ThermalLevel level;
    const char* name;
    const char* explanation;
  } cases[] = {
      {ThermalLevel::nominal, "Nominal", "The system is within its normal thermal range."},
      // The levels are read from the thermal zones' trip points: passive cooling (throttling)
      // starts at "Fair", and the kernel powers off at the critical trip.
      {ThermalLevel::fair, "Fair", "The system is warm. The kernel may begin to reduce performance."},
      {ThermalLevel::serious, "Serious", "The system is hot. The kernel may reduce performance."},
      {ThermalLevel::critical, "Critical",
       "The system is at its critical temperature. The kernel shuts the computer down to protect it."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThermalText::name(c.level), QString::fromUtf8(c.name));
    EXPECT_EQ(ThermalText::explanation(c.level), QString::fromUtf8(c.explanation));
  }
}

// Precedence, traced through the table: charged beats charging (first row), charging beats the
// source (second row, even on battery), and only then does the source decide. AC power reads the
// same with or without a battery.
TEST(PowerText, StateIsChargedThenChargingThenTheSource) {
  const struct {
    bool hasBattery;
    PowerSourceKind source;
    bool charging;
    bool charged;
    const char* expected;
  } cases[] = {
      {true, PowerSourceKind::ac, true, true, "Fully charged"},
      {true, PowerSourceKind::battery, true, false, "Charging"},
      {true, PowerSourceKind::ac, false, false, "On AC power, not charging"},
      {false, PowerSourceKind::ac, false, false, "On AC power, not charging"},
      {true, PowerSourceKind::battery, false, false, "On battery"},
      {false, PowerSourceKind::ups, false, false, "On UPS power"},
      {false, PowerSourceKind::unknown, false, false, "Power source unknown"},
  };
  for (const auto& c : cases) {
    // The arguments are hasBattery, source, charging and charged in the table's order; the last
    // flag is false in every case.
    const PowerSample sample(c.hasBattery, c.source, c.charging, c.charged, false);
    EXPECT_EQ(PowerText::state(sample), QString::fromUtf8(c.expected)) << c.expected;
  }
  // The source names used on their own, apart from the state sentence.
  EXPECT_EQ(PowerText::source(PowerSourceKind::ac), QStringLiteral("AC adapter"));
  EXPECT_EQ(PowerText::source(PowerSourceKind::battery), QStringLiteral("Battery"));
  EXPECT_EQ(PowerText::source(PowerSourceKind::ups), QStringLiteral("UPS"));
  EXPECT_EQ(PowerText::source(PowerSourceKind::unknown), QStringLiteral("Unknown"));
}

}  // namespace
}  // namespace kivo
