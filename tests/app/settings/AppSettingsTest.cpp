/*
 * Tests for AppSettings over an in-memory preference store and a JSON settings file. They check
 * that an empty store gives every default without writing, that unusable stored values fall back
 * without being overwritten, and that object blocks are read field by field with out-of-range
 * numbers held to their range and one "kivo.settings" warning each. Further tests cover round
 * trips through the file, assignments that change nothing, unreadable values kept aside under
 * ".unreadable" keys on the first write, preset operations, and hand edits merged or reread from
 * disk. Warnings are captured by installing a Qt message handler around each construction and
 * restoring the previous one afterwards, and signals are recorded in the order they fire.
 */
#include "settings/AppSettings.h"
#include "settings/JsonFilePreferences.h"
#include "settings/MemoryPreferences.h"
#include "settings/SettingCodecs.h"
#include "settings/SettingFields.h"
#include "settings/UuidText.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace kivo {
namespace {

using K = WidgetKind;
using S = WidgetSize;

// Compact form gives one fixed byte string per object, so bytes seeded into a store with this
// helper can later be compared byte for byte with what the store holds.
QByteArray json(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
QByteArray json(const QJsonArray& array) {
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Reduces a preset to its (kind, size) pairs in order, so two presets can be compared by shape
// while their widget ids, which rebuilt presets get afresh, are ignored.
std::vector<std::pair<K, S>> layout(const DashboardPreset& preset) {
  std::vector<std::pair<K, S>> result;
  for (const auto& w : preset.widgets) result.emplace_back(w.kind, w.size);
  return result;
}

// Widget ids in order, used to show that a rebuilt or copied preset got new ids.
std::vector<QUuid> widgetIds(const DashboardPreset& preset) {
  std::vector<QUuid> ids;
  for (const auto& w : preset.widgets) ids.push_back(w.id);
  return ids;
}

// Compares position by position after copying b's id onto a copy of a's rule, so only the ids may
// differ; lists of different lengths fail at once.
bool sameRulesIgnoringIds(const std::vector<AlertRule>& a, const std::vector<AlertRule>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    AlertRule copy = a[i];
    copy.id = b[i].id;
    if (!(copy == b[i])) return false;
  }
  return true;
}

// Counts every change signal of one settings object.
struct SignalCounter {
  // Connects in the constructor, so every signal from any later call on the settings is recorded.
  explicit SignalCounter(AppSettings& settings) { connectAll(settings); }
  void connectAll(AppSettings& s) {
    // Each signal gets its own slot that appends the signal's name, so fired keeps both the order
    // of emissions and any repeats.
    auto count = [this](const char* name) {
      return [this, name] { fired.append(QString::fromLatin1(name)); };
    };
    QObject::connect(&s, &AppSettings::telemetryChanged, &receiver, count("telemetry"));
    QObject::connect(&s, &AppSettings::retentionChanged, &receiver, count("retention"));
    QObject::connect(&s, &AppSettings::rulesChanged, &receiver, count("rules"));
    QObject::connect(&s, &AppSettings::thresholdsChanged, &receiver, count("thresholds"));
    QObject::connect(&s, &AppSettings::appearanceChanged, &receiver, count("appearance"));
    QObject::connect(&s, &AppSettings::densityChanged, &receiver, count("density"));
    QObject::connect(&s, &AppSettings::colorBlindSafeChanged, &receiver, count("colorBlindSafe"));
    QObject::connect(&s, &AppSettings::privacyMaskChanged, &receiver, count("privacyMask"));
    QObject::connect(&s, &AppSettings::showMenuBarChanged, &receiver, count("showMenuBar"));
    QObject::connect(&s, &AppSettings::menuBarItemsChanged, &receiver, count("menuBarItems"));
    QObject::connect(&s, &AppSettings::menuBarGraphsChanged, &receiver, count("menuBarGraphs"));
    QObject::connect(&s, &AppSettings::notificationsChanged, &receiver, count("notifications"));
    QObject::connect(&s, &AppSettings::includeHostInReportsChanged, &receiver, count("includeHostInReports"));
    QObject::connect(&s, &AppSettings::latencyHostChanged, &receiver, count("latencyHost"));
    QObject::connect(&s, &AppSettings::presetsChanged, &receiver, count("presets"));
    QObject::connect(&s, &AppSettings::builtInOverridesChanged, &receiver, count("builtInOverrides"));
    QObject::connect(&s, &AppSettings::selectedPresetChanged, &receiver, count("selectedPreset"));
  }
  // Context object of every connection: Qt drops the connections when it is destroyed, so a
  // counter never outlives what it appends to.
  QObject receiver;
  QStringList fired;
};

// Every getter gives its default over an empty store, and construction adds no key and makes no
// write, so defaults are never persisted just by reading.
TEST(AppSettings, AnEmptyDomainGivesEveryDefaultAndStaysEmpty) {
  MemoryPreferences domain;
  AppSettings settings(domain);
  EXPECT_EQ(settings.telemetry(), TelemetryConfiguration());
  EXPECT_EQ(settings.retention(), (RetentionPolicy{21600, 1209600, 63072000}));
  EXPECT_EQ(settings.rules(), AlertRule::defaults());
  EXPECT_EQ(settings.rules().size(), 7u);
  EXPECT_EQ(settings.thresholds(), IntelligenceThresholds());
  EXPECT_EQ(settings.appearance(), AppearanceChoice::system);
  EXPECT_EQ(settings.density(), DensityChoice::regular);
  EXPECT_FALSE(settings.colorBlindSafe());
  EXPECT_FALSE(settings.privacyMask());
  EXPECT_TRUE(settings.showMenuBar());
  EXPECT_EQ(settings.menuBarItems(),
            (std::vector{MenuBarItem::cpu, MenuBarItem::memory, MenuBarItem::network}));
  EXPECT_TRUE(settings.menuBarGraphs());
  EXPECT_FALSE(settings.notifications());
  EXPECT_FALSE(settings.includeHostInReports());
  EXPECT_EQ(settings.latencyHost(), QStringLiteral("1.1.1.1"));
  ASSERT_EQ(settings.presets().size(), 3u);
  EXPECT_EQ(settings.presets()[0].widgets.size(), 12u);
  EXPECT_EQ(settings.presets()[1].widgets.size(), 7u);
  EXPECT_EQ(settings.presets()[2].widgets.size(), 8u);
  EXPECT_TRUE(settings.builtInOverrides().empty());
  EXPECT_EQ(settings.selectedPreset(), DashboardPreset::overviewID);
  EXPECT_EQ(domain.writeCount(), 0);
  EXPECT_TRUE(domain.keys().isEmpty());
}

// What each key falls back to when its stored value cannot be used.
struct FallbackCase {
  // Label printed with a failing expectation.
  const char* name;
  QString key;
  // Raw value as given to the store, possibly of a type the key does not accept.
  QVariant stored;
  // Predicate that must hold for settings built over the store holding only this value.
  std::function<bool(const AppSettings&)> holds;
};

std::vector<FallbackCase> fallbackCases() {
  // Each value below starts from valid JSON and spoils one thing, so a case isolates a single
  // reason for the fallback.
  QJsonObject telemetry = TelemetryConfiguration().toJson();
  telemetry.remove(QStringLiteral("flushInterval"));
  QJsonObject telemetryWrongType = TelemetryConfiguration().toJson();
  telemetryWrongType[QStringLiteral("interval")] = QStringLiteral("2");
  // Only hour is removed, so its default 63072000 must come back while 7200 and 1209600 are kept,
  // as the retention case expects; the 3 is dropped with the key.
  QJsonObject retention = RetentionPolicy{7200, 1209600, 3}.toJson();
  retention.remove(QStringLiteral("hour"));
  QJsonArray rules = AlertRule::listToJson(AlertRule::defaults());
  // Rule 3 gets an unknown metric; the case only needs the list read back to equal the defaults up
  // to ids.
  QJsonObject badRule = rules[3].toObject();
  badRule[QStringLiteral("metric")] = 999;
  rules[3] = badRule;
  QJsonObject thresholds = IntelligenceThresholds().toJson();
  thresholds.remove(QStringLiteral("cpuPercent"));
  // A valid user preset beside an invalid one: the case expects only the three built-ins, so one
  // bad user preset drops the stored list as a whole, the valid "Mine" included.
  QJsonObject user =
      DashboardPreset{QUuid::createUuid(), "Mine", {WidgetConfig(K::cpu, S::small)}, false}.toJson();
  QJsonObject badUser = user;
  // A widget size of 3 is the only fault in this preset; sizes 1, 2 and 4 are read elsewhere in
  // this document.
  badUser[QStringLiteral("widgets")] =
      QJsonArray{QJsonObject{{"id", UuidText::format(QUuid::createUuid())}, {"kind", "cpu"}, {"size", 3}}};
  const QJsonArray widgets = DashboardPreset::widgetsToJson({WidgetConfig(K::gpu, S::large)});

  // Builds a predicate that compares one getter's result with an expected value, so each case
  // names only the getter and the default.
  auto defaultsOf = [](auto get, auto expected) {
    return [get, expected](const AppSettings& s) { return get(s) == expected; };
  };
  auto telemetryIsDefault =
      defaultsOf([](const AppSettings& s) { return s.telemetry(); }, TelemetryConfiguration());
  auto onlyBuiltIns = [](const AppSettings& s) {
    // Three presets with compact third means no user preset was added to the built-ins.
    return s.presets().size() == 3 && s.presets()[2].id == DashboardPreset::compactID;
  };
  auto noOverrides = [](const AppSettings& s) {
    // Overview still having its 12 shipped widgets shows no stored override was applied.
    return s.builtInOverrides().empty() && s.presets()[0].widgets.size() == 12;
  };
  auto isOverview =
      defaultsOf([](const AppSettings& s) { return s.selectedPreset(); }, DashboardPreset::overviewID);
  auto showsMenuBar = [](const AppSettings& s) { return s.showMenuBar(); };
  auto defaultItems =
      defaultsOf([](const AppSettings& s) { return s.menuBarItems(); }, AppSettings::defaultMenuBarItems());

  // Valid JSON handed over as text, a number for an enum name, a capitalised or unknown name, or a
  // braced identifier are all treated as unusable here; only the stored form each key expects is
  // read.
  return {
      {"telemetry not JSON", "telemetry", QByteArray("{\"interval\": "), telemetryIsDefault},
      {"telemetry missing a key", "telemetry", json(telemetry), telemetryIsDefault},
      {"telemetry of a wrong type", "telemetry", json(telemetryWrongType), telemetryIsDefault},
      {"telemetry as text", "telemetry", QString::fromUtf8(json(TelemetryConfiguration().toJson())),
       telemetryIsDefault},
      {"retention without hour", "retention", json(retention),
       defaultsOf([](const AppSettings& s) { return s.retention(); },
                  RetentionPolicy{7200, 1209600, 63072000})},
      {"one unreadable rule", "rules", json(rules),
       [](const AppSettings& s) { return sameRulesIgnoringIds(s.rules(), AlertRule::defaults()); }},
      {"rules as an object", "rules", json(QJsonObject{}),
       [](const AppSettings& s) { return s.rules() == AlertRule::defaults(); }},
      {"thresholds missing a key", "thresholds", json(thresholds),
       defaultsOf([](const AppSettings& s) { return s.thresholds(); }, IntelligenceThresholds())},
      {"appearance capitalised", "appearance", QStringLiteral("Dark"),
       defaultsOf([](const AppSettings& s) { return s.appearance(); }, AppearanceChoice::system)},
      {"appearance as a number", "appearance", 2.0,
       defaultsOf([](const AppSettings& s) { return s.appearance(); }, AppearanceChoice::system)},
      {"density unknown", "density", QStringLiteral("spacious"),
       defaultsOf([](const AppSettings& s) { return s.density(); }, DensityChoice::regular)},
      {"showMenuBar as text", "showMenuBar", QStringLiteral("NO"), showsMenuBar},
      {"showMenuBar as a number", "showMenuBar", 0.0, showsMenuBar},
      {"menuBarGraphs as text", "menuBarGraphs", QStringLiteral("false"),
       [](const AppSettings& s) { return s.menuBarGraphs(); }},
      {"menuBarItems with an unknown item", "menuBarItems", QByteArray(R"(["cpu","gpu"])"), defaultItems},
      {"menuBarItems not a list", "menuBarItems", QByteArray(R"("cpu")"), defaultItems},
      {"latencyHost as a number", "latencyHost", 8.0,
       defaultsOf([](const AppSettings& s) { return s.latencyHost(); }, QStringLiteral("1.1.1.1"))},
      {"a user preset with a widget size of 3", "presets", json(QJsonArray{user, badUser}), onlyBuiltIns},
      {"presets as text", "presets", QStringLiteral("[]"), onlyBuiltIns},
      {"overrides of odd length", "builtInOverrides",
       json(QJsonArray{UuidText::format(DashboardPreset::overviewID), widgets, "x"}), noOverrides},
      {"overrides with a bad id", "builtInOverrides", json(QJsonArray{"overview", widgets}), noOverrides},
      {"selectedPreset not an identifier", "selectedPreset", QStringLiteral("overview"), isOverview},
      {"selectedPreset in braces", "selectedPreset", DashboardPreset::compactID.toString(QUuid::WithBraces),
       isOverview},
  };
}

// Each case uses a fresh store, and writes are counted after seeding, so any write by construction
// shows; the stored value must also stay as the store normalizes it, so a fallback never replaces
// what was there.
TEST(AppSettings, UnreadableValuesFallBackToTheirDefaultsAndStayStored) {
  for (const auto& c : fallbackCases()) {
    MemoryPreferences domain;
    domain.set(c.key, c.stored);
    const int writes = domain.writeCount();
    AppSettings settings(domain);
    EXPECT_TRUE(c.holds(settings)) << c.name;
    EXPECT_EQ(domain.writeCount(), writes) << c.name;
    EXPECT_EQ(domain.object(c.key), Preferences::normalized(c.stored)) << c.name;
  }
}

// Global because a Qt message handler is a plain function pointer and cannot capture state.
QStringList settingsWarnings;

// Only warnings a user can turn off as "kivo.settings" count.
void collectSettingsWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Other categories and other message types are dropped, so unrelated output does not change the
  // counts the tests assert.
  if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("kivo.settings"))
    settingsWarnings << message;
}

// One bad field must not reset its whole block, nor pass silently; an interval outside
// what its setting allows is clamped (a flush interval of 1e308 would lose everything
// to a crash).
TEST(AppSettings, ObjectsAreReadFieldByFieldAndIntervalsClampedToTheirRanges) {
  // Values chosen apart from the defaults, so a field that falls back shows: interval 3 against
  // its default of 2, battery saver off against its default of on.
  TelemetryConfiguration custom;
  custom.interval = 3;
  custom.backgroundInterval = 12;
  custom.processInterval = 6;
  custom.slowInterval = 60;
  custom.batterySaver = false;
  custom.flushInterval = 45;
  const RetentionPolicy retention{5400, 604800, 7776000};
  IntelligenceThresholds thresholds;
  thresholds.cpuPercent = 70;
  thresholds.processEpisodes = 5;

  // Each row names the block, the one field overwritten in it, the value put there and what the
  // settings must then hold.
  const struct {
    const char* key;
    const char* field;
    QJsonValue stored;
    std::function<bool(const AppSettings&)> holds;
  } cases[] = {
      {"telemetry", "interval", "abc",
       [&](const AppSettings& s) {
         TelemetryConfiguration expected = custom;
         expected.interval = 2;
         return s.telemetry() == expected;
       }},
      {"telemetry", "flushInterval", 1e308,
       [&](const AppSettings& s) { return s.telemetry().flushInterval == 300; }},
      {"telemetry", "flushInterval", -5,
       [&](const AppSettings& s) { return s.telemetry().flushInterval == 0; }},
      {"telemetry", "interval", 0.2, [&](const AppSettings& s) { return s.telemetry().interval == 1; }},
      {"telemetry", "interval", 11, [&](const AppSettings& s) { return s.telemetry().interval == 10; }},
      {"telemetry", "backgroundInterval", 31,
       [&](const AppSettings& s) {
         // Clamping one field must leave its neighbours alone: backgroundInterval 31 becomes 30
         // while interval keeps the custom 3.
         return s.telemetry().backgroundInterval == 30 && s.telemetry().interval == 3;
       }},
      {"telemetry", "processInterval", 0.1,
       [&](const AppSettings& s) { return s.telemetry().processInterval == 2; }},
      {"telemetry", "slowInterval", 5,
       [&](const AppSettings& s) { return s.telemetry().slowInterval == 10; }},
      {"telemetry", "slowInterval", 600,
       [&](const AppSettings& s) { return s.telemetry().slowInterval == 120; }},
      {"telemetry", "batterySaver", "false",
       [&](const AppSettings& s) {
         TelemetryConfiguration expected = custom;
         expected.batterySaver = true;
         return s.telemetry() == expected;
       }},
      {"retention", "hour", -1,
       [&](const AppSettings& s) {
         return s.retention() == RetentionPolicy{5400, 604800, 7776000};
       }},
      {"retention", "raw", "6h",
       [&](const AppSettings& s) {
         return s.retention() == RetentionPolicy{21600, 604800, 7776000};
       }},
      {"thresholds", "processEpisodes", 2.5,
       [&](const AppSettings& s) {
         IntelligenceThresholds expected = thresholds;
         expected.processEpisodes = 3;
         return s.thresholds() == expected;
       }},
      {"thresholds", "cpuPercent", QJsonValue(),
       [&](const AppSettings& s) {
         return s.thresholds().cpuPercent == 85 && s.thresholds().processEpisodes == 5;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "." + c.field);
    // Rebuilt for every case, so only the one field named by the case differs from the custom
    // state.
    QJsonObject objects[] = {custom.toJson(), retention.toJson(), thresholds.toJson()};
    QJsonObject& object = objects[QString(c.key) == "telemetry" ? 0 : QString(c.key) == "retention" ? 1 : 2];
    object[QLatin1String(c.field)] = c.stored;
    MemoryPreferences domain;
    // All three blocks are stored, so the single-warning check also proves the two untouched
    // blocks read without complaint.
    domain.setData("telemetry", json(objects[0]));
    domain.setData("retention", json(objects[1]));
    domain.setData("thresholds", json(objects[2]));
    settingsWarnings.clear();
    // The handler is installed only around construction and the previous one restored straight
    // after, so only warnings from reading are collected.
    const QtMessageHandler previous = qInstallMessageHandler(collectSettingsWarning);
    AppSettings settings(domain);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(c.holds(settings));
    // Exactly one warning: the bad field is reported once, and no other field or block adds any.
    ASSERT_EQ(settingsWarnings.size(), 1) << settingsWarnings.join("\n").toStdString();
    // The warning names the block and field as "key.field", e.g. "telemetry.flushInterval".
    EXPECT_TRUE(settingsWarnings.front().contains(QString(c.key) + "." + c.field))
        << settingsWarnings.front().toStdString();
    // Stored bytes are still the edited object: reading, clamping included, writes nothing back.
    EXPECT_EQ(domain.data(c.key), json(object)) << "reading writes nothing";
  }
}

// Every row of a field table, through the same path: a value unlike its default comes back from
// JSON and from the settings' reader as it was; a value of the wrong type falls back to the
// default, and a number beyond either end of its range is held to that end (a whole number falls
// back), each alone and named.
template <typename S>
void checkFieldTable(const QString& key) {
  const S defaults;
  for (const FieldRow<S>& row : S::fields) {
    // The generic lambda's template parameter recovers the member's type from the variant, so bool
    // and numeric fields take different branches.
    std::visit(
        [&]<typename T>(T S::*member) {
          SCOPED_TRACE(std::string(row.key));
          // Stores one value for this row into the defaults' JSON, reads the whole struct back,
          // and checks that the reader's adjusted flag, the warning count and the warning's
          // "key.field" name all agree.
          const auto read = [&](const QJsonValue& stored, bool adjusts) {
            QJsonObject object = defaults.toJson();
            object[QLatin1String(row.key)] = stored;
            SettingFieldReader reader(key, object);
            settingsWarnings.clear();
            const QtMessageHandler previous = qInstallMessageHandler(collectSettingsWarning);
            const S value = SettingFields::read<S>(reader);
            qInstallMessageHandler(previous);
            EXPECT_EQ(reader.adjusted(), adjusts);
            EXPECT_EQ(settingsWarnings.size(), adjusts ? 1 : 0) << settingsWarnings.join("\n").toStdString();
            if (adjusts && !settingsWarnings.isEmpty()) {
              EXPECT_TRUE(settingsWarnings.front().contains(key + "." + row.key));
            }
            return value;
          };
          // A value apart from the default: a bool flipped, a number raised by 1, so a reader that
          // ignored the stored field would be caught.
          S changed;
          if constexpr (std::is_same_v<T, bool>) {
            changed.*member = !(defaults.*member);
          } else {
            changed.*member = defaults.*member + 1;
          }
          // Round trip through toJson and fromJson must keep the changed field.
          EXPECT_EQ(S::fromJson(changed.toJson()), changed);
          EXPECT_EQ(read(changed.toJson().value(QLatin1String(row.key)), false), changed);
          // A string in any field is the wrong type: one warning, and the whole struct equals the
          // defaults.
          EXPECT_EQ(read(QStringLiteral("x"), true), defaults);
          // Bools and infinite ends have nothing beyond them to test and are skipped.
          for (const double end : {row.range.lower, row.range.upper}) {
            if (std::is_same_v<T, bool> || !std::isfinite(end)) continue;
            // Steps past the end by at least 1 and by the end's own size: a lower end of 1 gives
            // 0, an upper end of 10 gives 20, a lower end of 0 gives -1.
            const double beyond = end + (end == row.range.lower ? -1 : 1) * std::max(1.0, end);
            S expected = defaults;
            // A double beyond its range is held to that end; a whole-number field keeps its
            // default, as expected is left at defaults.
            if constexpr (std::is_same_v<T, double>) expected.*member = end;
            EXPECT_EQ(read(beyond, true), expected) << beyond;
          }
        },
        row.member);
  }
}

TEST(AppSettings, EveryFieldOfATableIsWrittenReadAndHeldToItsRange) {
  // The key passed here is the block name the warnings must contain.
  checkFieldTable<TelemetryConfiguration>(QStringLiteral("telemetry"));
  checkFieldTable<RetentionPolicy>(QStringLiteral("retention"));
  checkFieldTable<IntelligenceThresholds>(QStringLiteral("thresholds"));
}

// 1e308 is read as 300; the first write of the block keeps the original bytes under
// "telemetry.unreadable", and the new block with the clamped 300 and interval 1 is what a later
// run reads.
TEST(AppSettings, AFieldReplacedOnReadingIsKeptAsideAtTheFirstWrite) {
  QJsonObject telemetry = TelemetryConfiguration().toJson();
  telemetry["flushInterval"] = 1e308;
  MemoryPreferences domain;
  domain.setData("telemetry", json(telemetry));
  AppSettings settings(domain);
  TelemetryConfiguration faster = settings.telemetry();
  faster.interval = 1;
  settings.setTelemetry(faster);
  EXPECT_EQ(domain.data("telemetry.unreadable"), json(telemetry));
  EXPECT_EQ(AppSettings(domain).telemetry(), faster);
}

// Stored values of the accepted forms that differ from the defaults are taken as they are, not
// treated as fallbacks.
TEST(AppSettings, ValuesThatAreNotFallbacks) {
  MemoryPreferences domain;
  domain.setBool(QStringLiteral("showMenuBar"), false);
  // An empty host string is kept as empty, not replaced by the default host.
  domain.setString(QStringLiteral("latencyHost"), QString());
  domain.setString(QStringLiteral("privacyMask"), QStringLiteral("YES"));  // the domain's Boolean reading
  // The number 1 reads as true.
  domain.setNumber(QStringLiteral("notifications"), 1);
  const QUuid gone = QUuid::createUuid();
  domain.setString(QStringLiteral("selectedPreset"), gone.toString(QUuid::WithoutBraces));  // lower case
  // Duplicates and order of menu bar items are kept as stored.
  domain.setData(QStringLiteral("menuBarItems"), QByteArray(R"(["battery","cpu","battery"])"));
  AppSettings settings(domain);
  EXPECT_FALSE(settings.showMenuBar());
  EXPECT_EQ(settings.latencyHost(), QString());
  EXPECT_TRUE(settings.privacyMask());
  EXPECT_TRUE(settings.notifications());
  // The selected id is kept even though no preset has it.
  EXPECT_EQ(settings.selectedPreset(), gone);  // not compared with the list
  EXPECT_EQ(settings.menuBarItems(),
            (std::vector{MenuBarItem::battery, MenuBarItem::cpu, MenuBarItem::battery}));
}

// Values written into settings.json by hand: one outside what the settings window offers is
// brought to the nearest end it offers, and a setting written as plain JSON instead of the
// file's own wrapped form is read as that JSON; whatever is not used as it stands is said.
TEST(AppSettings, HandWrittenValuesAreHeldToTheWindowsRangesAndTakenInPlainJson) {
  // Defaults to compare against where a case expects the other blocks untouched.
  const TelemetryConfiguration sampling;
  const RetentionPolicy keeping;
  const struct {
    const char* name;
    const char* entry;
    std::function<bool(const AppSettings&)> holds;
    // Null means the case must produce no warning at all.
    const char* said;  // what the one warning names, or none
  } cases[] = {
      {"an interval below the slider", R"("telemetry": {"json": {"interval": -5}})",
       [](const AppSettings& s) { return s.telemetry().interval == 1; }, "telemetry.interval"},
      {"an interval above the slider, in plain JSON", R"("telemetry": {"interval": 60})",
       [](const AppSettings& s) { return s.telemetry().interval == 10; }, "telemetry.interval"},
      {"a tray interval below its slider", R"("telemetry": {"json": {"backgroundInterval": 0.5}})",
       [](const AppSettings& s) { return s.telemetry().backgroundInterval == 2; },
       "telemetry.backgroundInterval"},
      {"a retention beyond the longest choice", R"("retention": {"json": {"hour": 1e300}})",
       [](const AppSettings& s) { return s.retention().hour == 157'680'000; }, "retention.hour"},
      {"a retention of nothing, in plain JSON", R"("retention": {"raw": 0})",
       [](const AppSettings& s) { return s.retention().raw == 3'600; }, "retention.raw"},
      {"a retention between the choices", R"("retention": {"minute": 1000000})",
       [](const AppSettings& s) { return s.retention().minute == 1'000'000; }, nullptr},
      {"sampling in plain JSON", R"("telemetry": {"interval": 3})",
       [&](const AppSettings& s) {
         TelemetryConfiguration expected = sampling;
         expected.interval = 3;
         return s.telemetry() == expected && s.retention() == keeping;
       },
       nullptr},
      {"indicators in plain JSON", R"("menuBarItems": ["disk", "cpu"])",
       [](const AppSettings& s) {
         return s.menuBarItems() == std::vector{MenuBarItem::disk, MenuBarItem::cpu};
       },
       nullptr},
      {"sampling as a plain number", R"("telemetry": 3)",
       [&](const AppSettings& s) { return s.telemetry() == sampling; }, "telemetry"},
      {"a host name as an object", R"("latencyHost": {"host": "example.org"})",
       [](const AppSettings& s) { return s.latencyHost() == AppSettings::kDefaultLatencyHost; },
       "latencyHost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory per case, so no file carries over from an earlier case.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entry becomes the only key of a JSON object, the form of the whole settings file.
    file.write(QByteArray("{") + c.entry + "}");
    file.close();
    JsonFilePreferences domain(path);
    settingsWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectSettingsWarning);
    AppSettings settings(domain);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(c.holds(settings));
    if (!c.said) {
      EXPECT_TRUE(settingsWarnings.isEmpty()) << settingsWarnings.join("\n").toStdString();
      continue;
    }
    ASSERT_EQ(settingsWarnings.size(), 1) << settingsWarnings.join("\n").toStdString();
    EXPECT_TRUE(settingsWarnings.front().contains(QLatin1String(c.said)))
        << settingsWarnings.front().toStdString();
  }
}

TEST(AppSettings, EveryPropertyRoundTripsThroughTheSettingsFile) {
  QTemporaryDir dir;
  // The subdirectory does not exist in a fresh temporary directory, so saving has to create it for
  // the file to be read back.
  const QString path = dir.filePath(QStringLiteral("kivo-monitor/settings.json"));
  TelemetryConfiguration telemetry;
  // Fractional values such as 1.5, 0.1 and 31536000.5 check that doubles survive the file exactly.
  telemetry.interval = 1.5;
  telemetry.batterySaver = false;
  telemetry.flushInterval = 0.1;
  std::vector<AlertRule> rules{AlertRule::defaults()[0], AlertRule::defaults()[5]};
  rules[0].threshold = 77.7;
  rules[1].isEnabled = false;
  IntelligenceThresholds thresholds;
  thresholds.processEpisodes = 9;
  thresholds.cpuPercent = 60.5;
  const QUuid userID = QUuid::createUuid();
  const std::vector<WidgetConfig> compactWidgets{WidgetConfig(K::alerts, S::large),
                                                 WidgetConfig(K::cpu, S::small)};
  const std::vector<WidgetConfig> orphanWidgets{WidgetConfig(K::gpu, S::medium)};
  const QUuid orphan = QUuid::createUuid();

  std::vector<DashboardPreset> presets;
  {
    JsonFilePreferences domain(path);
    AppSettings settings(domain);
    settings.setTelemetry(telemetry);
    settings.setRetention({3600, 1209600, 31536000.5});
    settings.setRules(rules);
    settings.setThresholds(thresholds);
    settings.setAppearance(AppearanceChoice::dark);
    settings.setDensity(DensityChoice::comfortable);
    settings.setColorBlindSafe(true);
    settings.setPrivacyMask(true);
    settings.setShowMenuBar(false);
    settings.setMenuBarItems({MenuBarItem::disk, MenuBarItem::disk, MenuBarItem::battery});
    settings.setMenuBarGraphs(false);
    settings.setNotifications(true);
    settings.setIncludeHostInReports(true);
    // Surrounding spaces are stored and read back as given; the host is not trimmed.
    settings.setLatencyHost(QStringLiteral(" example.org "));
    presets = settings.presets();
    presets.push_back({userID, QStringLiteral("Mine"), {WidgetConfig(K::topMemory, S::large)}, false});
    settings.setPresets(presets);
    // Changing a built-in's widgets records an override for it.
    settings.updateWidgets(compactWidgets, DashboardPreset::compactID);
    // Adds an override for an id no built-in has; it is expected back after reloading.
    settings.setBuiltInOverrides([&] {
      auto map = settings.builtInOverrides();
      map[orphan] = orphanWidgets;
      return map;
    }());
    settings.setSelectedPreset(userID);
    // Taken again after every change, so the widget ids compared after reloading are those of the
    // final state.
    presets = settings.presets();
    EXPECT_TRUE(domain.lastError().isEmpty()) << domain.lastError().toStdString();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();

  JsonFilePreferences domain(path);
  AppSettings settings(domain);
  EXPECT_EQ(settings.telemetry(), telemetry);
  EXPECT_EQ(settings.retention(), (RetentionPolicy{3600, 1209600, 31536000.5}));
  EXPECT_EQ(settings.rules(), rules);
  EXPECT_EQ(settings.thresholds(), thresholds);
  EXPECT_EQ(settings.appearance(), AppearanceChoice::dark);
  EXPECT_EQ(settings.density(), DensityChoice::comfortable);
  EXPECT_TRUE(settings.colorBlindSafe());
  EXPECT_TRUE(settings.privacyMask());
  EXPECT_FALSE(settings.showMenuBar());
  EXPECT_EQ(settings.menuBarItems(),
            (std::vector{MenuBarItem::disk, MenuBarItem::disk, MenuBarItem::battery}));
  EXPECT_FALSE(settings.menuBarGraphs());
  EXPECT_TRUE(settings.notifications());
  EXPECT_TRUE(settings.includeHostInReports());
  EXPECT_EQ(settings.latencyHost(), QStringLiteral(" example.org "));
  EXPECT_EQ(settings.selectedPreset(), userID);
  ASSERT_EQ(settings.presets().size(), 4u);
  EXPECT_EQ(settings.presets()[2], presets[2]);  // the override keeps its widget ids
  EXPECT_EQ(settings.presets()[3], presets[3]);
  EXPECT_EQ(settings.builtInOverrides().at(orphan), orphanWidgets);  // kept, though no built-in has the id
  // Two overrides: the one for compact and the orphan.
  EXPECT_EQ(settings.builtInOverrides().size(), 2u);

  // Constructing over a full file writes nothing.
  QFile again(path);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), written);
  const QJsonObject root = QJsonDocument::fromJson(written).object();
  // Identifiers are stored in UuidText's format, choices by lower-case name, and Booleans as JSON
  // Booleans.
  EXPECT_EQ(root.value(QStringLiteral("selectedPreset")).toString(), UuidText::format(userID));
  EXPECT_EQ(root.value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
  EXPECT_TRUE(root.value(QStringLiteral("privacyMask")).isBool());
}

// Assignments equal to the current value, and preset operations on unknown ids or on a built-in,
// must write nothing and emit nothing.
TEST(AppSettings, EqualAssignmentsWriteNothingAndSignalNothing) {
  MemoryPreferences domain;
  AppSettings settings(domain);
  SignalCounter spy(settings);
  settings.setPrivacyMask(false);
  settings.setShowMenuBar(true);
  settings.setTelemetry(TelemetryConfiguration());
  settings.setRules(AlertRule::defaults());
  settings.setLatencyHost(QStringLiteral("1.1.1.1"));
  settings.setMenuBarItems(AppSettings::defaultMenuBarItems());
  settings.setSelectedPreset(DashboardPreset::overviewID);
  settings.setPresets(settings.presets());
  // An unknown preset id matches no preset, so nothing changes.
  settings.updateWidgets(settings.presets()[0].widgets, QUuid::createUuid());  // unknown id
  settings.resetBuiltIn(QUuid::createUuid());
  // Deleting a built-in is refused: three presets remain.
  settings.deletePreset(DashboardPreset::overviewID);
  EXPECT_EQ(domain.writeCount(), 0);
  EXPECT_TRUE(spy.fired.isEmpty()) << spy.fired.join(',').toStdString();
  EXPECT_EQ(settings.presets().size(), 3u);

  // A real change makes exactly one write and one signal; repeating it makes no second write.
  settings.setPrivacyMask(true);
  EXPECT_EQ(domain.writeCount(), 1);
  EXPECT_EQ(spy.fired, QStringList{QStringLiteral("privacyMask")});
  EXPECT_EQ(domain.object(QStringLiteral("privacyMask")), QVariant(true));
  settings.setPrivacyMask(true);
  EXPECT_EQ(domain.writeCount(), 1);
}

// Three kinds of unusable values: JSON cut short, a capitalised choice and an unknown menu bar
// item.
TEST(AppSettings, AnUnreadableValueIsKeptAsideWhenFirstReplaced) {
  MemoryPreferences domain;
  const QByteArray corrupt("{\"interval\": 2, \"backgroundInterval\"");
  domain.setData(QStringLiteral("telemetry"), corrupt);
  domain.setString(QStringLiteral("appearance"), QStringLiteral("Dark"));
  domain.setData(QStringLiteral("menuBarItems"), QByteArray(R"(["cpu","gpu"])"));
  AppSettings settings(domain);
  const int before = domain.writeCount();

  // An assignment equal to the fallback changes nothing and writes nothing: the raw value stays.
  settings.setAppearance(AppearanceChoice::system);
  EXPECT_EQ(domain.writeCount(), before);
  EXPECT_EQ(domain.string(QStringLiteral("appearance")), QStringLiteral("Dark"));

  // The new value and the kept-aside old one land in the same single write.
  settings.setAppearance(AppearanceChoice::dark);
  EXPECT_EQ(domain.string(QStringLiteral("appearance")), QStringLiteral("dark"));
  EXPECT_EQ(domain.string(QStringLiteral("appearance.unreadable")), QStringLiteral("Dark"));
  EXPECT_EQ(domain.writeCount(), before + 1);  // both in one write

  TelemetryConfiguration faster;
  faster.interval = 1;
  // The cut-short bytes are kept exactly under "telemetry.unreadable", and the unknown-item list
  // under its own key.
  settings.setTelemetry(faster);
  EXPECT_EQ(domain.data(QStringLiteral("telemetry.unreadable")), corrupt);
  settings.setMenuBarItems({MenuBarItem::battery});
  EXPECT_EQ(domain.data(QStringLiteral("menuBarItems.unreadable")), QByteArray(R"(["cpu","gpu"])"));

  // Only the first replacement moves it: later writes leave the kept value alone.
  settings.setAppearance(AppearanceChoice::light);
  EXPECT_EQ(domain.string(QStringLiteral("appearance.unreadable")), QStringLiteral("Dark"));

  // A new construction reads the replaced values, not the kept-aside ones.
  AppSettings reread(domain);
  EXPECT_EQ(reread.telemetry(), faster);
  EXPECT_EQ(reread.appearance(), AppearanceChoice::light);
}

TEST(AppSettings, AnUnreadableValueNeverOverwritesOneKeptEarlier) {
  // An earlier run kept one unreadable appearance; this run finds another.
  MemoryPreferences domain;
  // A kept value already exists, so the newly replaced "Sepia" goes to "appearance.unreadable.1"
  // and "Dark" is left in place.
  domain.setString(QStringLiteral("appearance.unreadable"), QStringLiteral("Dark"));
  domain.setString(QStringLiteral("appearance"), QStringLiteral("Sepia"));
  AppSettings settings(domain);
  settings.setAppearance(AppearanceChoice::light);
  EXPECT_EQ(domain.string(QStringLiteral("appearance")), QStringLiteral("light"));
  EXPECT_EQ(domain.string(QStringLiteral("appearance.unreadable")), QStringLiteral("Dark"));
  EXPECT_EQ(domain.string(QStringLiteral("appearance.unreadable.1")), QStringLiteral("Sepia"));
}

// A NaN or infinite value is not stored, yet it stays in memory and still emits its signal.
TEST(AppSettings, AValueThatWouldNotReadBackIsNotWritten) {
  MemoryPreferences domain;
  AppSettings settings(domain);
  SignalCounter spy(settings);
  TelemetryConfiguration broken;
  broken.interval = std::numeric_limits<double>::quiet_NaN();
  settings.setTelemetry(broken);
  EXPECT_FALSE(domain.contains(QStringLiteral("telemetry")));
  EXPECT_TRUE(std::isnan(settings.telemetry().interval));  // the assignment stands in memory
  EXPECT_EQ(spy.fired, QStringList{QStringLiteral("telemetry")});

  auto rules = AlertRule::defaults();
  rules[0].threshold = std::numeric_limits<double>::infinity();
  settings.setRules(rules);
  EXPECT_FALSE(domain.contains(QStringLiteral("rules")));
}

// Settings held through a pointer, so a test can construct new settings over the same store to act
// as a later run; domain is declared first, so it exists before settings is built from it.
class PresetOperations : public ::testing::Test {
 protected:
  // Bounds-checked, so a test with fewer presets than expected fails instead of reading past the
  // list.
  const DashboardPreset& at(std::size_t i) const { return settings->presets().at(i); }
  MemoryPreferences domain;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(domain);
};

TEST_F(PresetOperations, AChangedBuiltInKeepsItsWidgetsAcrossRuns) {
  const auto overviewIds = widgetIds(at(0));
  const std::vector<WidgetConfig> widgets{WidgetConfig(K::cpu, S::large), WidgetConfig(K::thermal, S::small)};
  SignalCounter spy(*settings);
  // One update emits presets and then builtInOverrides, in that order.
  settings->updateWidgets(widgets, DashboardPreset::performanceID);
  EXPECT_EQ(spy.fired, (QStringList{QStringLiteral("presets"), QStringLiteral("builtInOverrides")}));
  EXPECT_EQ(settings->builtInOverrides().at(DashboardPreset::performanceID), widgets);

  // A new construction over the same store: the override survives while name and built-in flag
  // come from the shipped preset.
  settings = std::make_unique<AppSettings>(domain);
  EXPECT_EQ(at(1).widgets, widgets);
  EXPECT_EQ(at(1).name, QStringLiteral("Performance"));
  EXPECT_TRUE(at(1).isBuiltIn);
  EXPECT_EQ(layout(at(0)), layout(*DashboardPreset::builtIn(DashboardPreset::overviewID)));
  // Overview has no override, so it is rebuilt with its shipped layout and fresh widget ids.
  EXPECT_NE(widgetIds(at(0)), overviewIds);
  // Only user presets are stored, and there are none here, so the stored list is empty.
  EXPECT_EQ(domain.data(QStringLiteral("presets")), QByteArray("[]"));

  // An empty list is a layout like any other.
  settings->updateWidgets({}, DashboardPreset::overviewID);
  EXPECT_TRUE(AppSettings(domain).presets()[0].widgets.empty());
}

TEST_F(PresetOperations, ResetGivesABuiltInItsShippedLayoutBack) {
  settings->updateWidgets({WidgetConfig(K::gpu, S::large)}, DashboardPreset::compactID);
  // Ids of a separately built shipped compact preset, to compare with the ids after reset.
  const auto before = widgetIds(*DashboardPreset::builtIn(DashboardPreset::compactID));
  settings->resetBuiltIn(DashboardPreset::compactID);
  EXPECT_EQ(settings->builtInOverrides().count(DashboardPreset::compactID), 0u);
  // The override is gone from the stored data as well as from memory.
  EXPECT_EQ(SettingCodecs::decodeOverrides(*domain.data(QStringLiteral("builtInOverrides")))->size(), 0u);
  EXPECT_EQ(layout(at(2)), layout(*DashboardPreset::builtIn(DashboardPreset::compactID)));
  // The shipped compact layout of 8 widgets returns with fresh ids, and a new run reads the same
  // layout.
  EXPECT_EQ(at(2).widgets.size(), 8u);
  EXPECT_NE(widgetIds(at(2)), before);
  EXPECT_EQ(layout(AppSettings(domain).presets()[2]), layout(at(2)));
}

TEST_F(PresetOperations, ObserversMayEditPresetsWhileAnOperationTellsThem) {
  settings->updateWidgets({WidgetConfig(K::gpu, S::large)}, DashboardPreset::compactID);
  QObject receiver;
  // A slot that adds a preset whenever overrides change; the size check stops it adding without
  // end should the signal fire repeatedly.
  QObject::connect(settings.get(), &AppSettings::builtInOverridesChanged, &receiver, [&] {
    if (settings->presets().size() < 8)
      settings->duplicatePreset(DashboardPreset::overviewID, QStringLiteral("c"));
  });
  // Reset and update must still reach their own result while the slot edits the list: each adds
  // exactly one copy, 3 to 4, then 4 to 5.
  settings->resetBuiltIn(DashboardPreset::compactID);
  EXPECT_EQ(layout(at(2)), layout(*DashboardPreset::builtIn(DashboardPreset::compactID)));
  EXPECT_EQ(settings->presets().size(), 4u);
  settings->updateWidgets({WidgetConfig(K::cpu, S::small)}, DashboardPreset::performanceID);
  EXPECT_EQ(layout(at(1)), (std::vector<std::pair<K, S>>{{K::cpu, S::small}}));
  EXPECT_EQ(settings->presets().size(), 5u);
}

// Resetting a user preset changes nothing and makes no write.
TEST_F(PresetOperations, ResetOfAUserPresetChangesNothing) {
  const QUuid copy = settings->duplicatePreset(DashboardPreset::compactID, QStringLiteral("Mine"));
  const auto presets = settings->presets();
  const int writes = domain.writeCount();
  settings->resetBuiltIn(copy);
  EXPECT_EQ(settings->presets(), presets);
  EXPECT_EQ(domain.writeCount(), writes);
}

TEST_F(PresetOperations, DuplicateAppendsAUserCopyWithNewIds) {
  settings->duplicatePreset(DashboardPreset::compactID, QStringLiteral("First"));
  // The name is kept exactly, spaces included.
  const QUuid id = settings->duplicatePreset(DashboardPreset::overviewID, QStringLiteral(" Overview "));
  ASSERT_EQ(settings->presets().size(), 5u);
  // The copy is appended last, after the built-ins and the earlier copy.
  const DashboardPreset& copy = at(4);
  EXPECT_EQ(copy.id, id);
  EXPECT_EQ(copy.name, QStringLiteral(" Overview "));
  EXPECT_FALSE(copy.isBuiltIn);
  EXPECT_EQ(layout(copy), layout(at(0)));
  // Every widget id of the copy differs from every id in the source.
  for (const auto& widget : copy.widgets) {
    for (const auto& original : at(0).widgets) EXPECT_NE(widget.id, original.id);
  }
  // Duplicating does not change the selection.
  EXPECT_EQ(settings->selectedPreset(), DashboardPreset::overviewID);
  const auto stored = SettingCodecs::decodePresets(*domain.data(QStringLiteral("presets")));
  ASSERT_TRUE(stored);
  // Only the two copies are stored; built-ins are left out.
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->at(1), copy);

  // An id that matches nothing copies the first preset.
  const QUuid fallback = settings->duplicatePreset(QUuid::createUuid(), QStringLiteral("x"));
  EXPECT_EQ(layout(settings->preset(fallback)), layout(at(0)));
  EXPECT_EQ(settings->preset(QUuid::createUuid()).id, DashboardPreset::overviewID);
}

TEST_F(PresetOperations, DeletingTheSelectedUserPresetSelectsOverview) {
  const QUuid a = settings->duplicatePreset(DashboardPreset::overviewID, QStringLiteral("A"));
  const QUuid b = settings->duplicatePreset(DashboardPreset::overviewID, QStringLiteral("B"));
  settings->setSelectedPreset(b);
  // Deleting a preset that is not selected leaves the selection alone.
  settings->deletePreset(a);
  EXPECT_EQ(settings->selectedPreset(), b);
  EXPECT_EQ(settings->presets().size(), 4u);
  // Deleting the selected preset selects overview and stores that choice; the stored user list is
  // then empty.
  settings->deletePreset(b);
  EXPECT_EQ(settings->selectedPreset(), DashboardPreset::overviewID);
  EXPECT_EQ(domain.string(QStringLiteral("selectedPreset")), UuidText::format(DashboardPreset::overviewID));
  EXPECT_EQ(settings->presets().size(), 3u);
  EXPECT_EQ(domain.data(QStringLiteral("presets")), QByteArray("[]"));

  // Overview is built in, so deleting it leaves the count at 3.
  settings->deletePreset(DashboardPreset::overviewID);
  EXPECT_EQ(settings->presets().size(), 3u);
}

TEST_F(PresetOperations, AssigningTheListStoresOnlyUserPresets) {
  auto presets = settings->presets();
  const DashboardPreset one{
      QUuid::createUuid(), QStringLiteral("One"), {WidgetConfig(K::disk, S::small)}, false};
  const DashboardPreset two{QUuid::createUuid(), QStringLiteral("Two"), {}, false};
  // Two is placed between built-ins and one at the end; only these two are stored, in list order,
  // with built-ins dropped.
  presets.insert(presets.begin() + 1, two);
  presets.push_back(one);
  settings->setPresets(presets);
  const auto stored = SettingCodecs::decodePresets(*domain.data(QStringLiteral("presets")));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (std::vector<DashboardPreset>{two, one}));
  const QJsonArray array = QJsonDocument::fromJson(*domain.data(QStringLiteral("presets"))).array();
  // The small size is stored as the number 1.
  EXPECT_EQ(array[1].toObject().value(QStringLiteral("widgets")).toArray()[0].toObject().value("size"),
            QJsonValue(1));

  // After a new construction the built-ins come first, then the user presets in stored order.
  AppSettings reread(domain);
  ASSERT_EQ(reread.presets().size(), 5u);
  EXPECT_EQ(reread.presets()[3], two);
  EXPECT_EQ(reread.presets()[4], one);

  // A list emptied by a caller still answers with a preset.
  settings->setPresets({});
  EXPECT_EQ(settings->preset(DashboardPreset::compactID).id, DashboardPreset::overviewID);
}

// Overrides are stored as a flat array of id and widget list pairs.
TEST(AppSettingsOverrides, StoredSizesReadBackAndUnknownIdsAreKept) {
  MemoryPreferences domain;
  const QUuid stranger = QUuid::createUuid();
  const QJsonArray widgets{
      QJsonObject{{"id", UuidText::format(QUuid::createUuid())}, {"kind", "cpu"}, {"size", 1}},
      QJsonObject{{"id", UuidText::format(QUuid::createUuid())}, {"kind", "memory"}, {"size", 2}},
      QJsonObject{{"id", UuidText::format(QUuid::createUuid()).toLower()}, {"kind", "alerts"}, {"size", 4}}};
  domain.setData(QStringLiteral("builtInOverrides"),
                 json(QJsonArray{UuidText::format(stranger), widgets,
                                 UuidText::format(DashboardPreset::compactID), widgets}));
  AppSettings settings(domain);
  // Stored sizes 1, 2 and 4 read back as small, medium and large.
  EXPECT_EQ(
      layout(settings.presets()[2]),
      (std::vector<std::pair<K, S>>{{K::cpu, S::small}, {K::memory, S::medium}, {K::alerts, S::large}}));
  // An override for an unknown id is kept in the map but adds no preset.
  EXPECT_EQ(settings.builtInOverrides().count(stranger), 1u);
  EXPECT_EQ(settings.presets().size(), 3u);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Edits the settings file as a person would in an editor that writes a new file over it.
void editByHand(const QString& path, const std::function<void(QJsonObject&)>& edit) {
  // Reads the whole file as one JSON object and passes it to edit.
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
  in.close();
  edit(root);
  // Writes to a second file, removes the original and renames the new one onto its path, so the
  // settings see a new file rather than one rewritten in place.
  QFile out(path + QStringLiteral(".new"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QJsonDocument(root).toJson());
  out.close();
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(out.fileName(), path));
}

// A field of a setting kept as a JSON object (or of the index-th element of one kept as an array).
void setField(QJsonObject& root, const char* key, const char* field, double value, int index = -1) {
  // A missing key or missing "json" gives an empty object, so the field is still inserted.
  QJsonObject wrapped = root.value(QLatin1String(key)).toObject();
  QJsonValue json = wrapped.value(QStringLiteral("json"));
  if (index < 0) {
    QJsonObject object = json.toObject();
    object.insert(QLatin1String(field), value);
    json = object;
  } else {
    QJsonArray array = json.toArray();
    QJsonObject element = array.at(index).toObject();
    element.insert(QLatin1String(field), value);
    array.replace(index, element);
    json = array;
  }
  wrapped.insert(QStringLiteral("json"), json);
  root.insert(QLatin1String(key), wrapped);
}

// A hand edit made after the settings were loaded must survive a later change to the same group
// from the window, unless the change sets that very field.
TEST(AppSettingsHandEdits, AnEditInsideAGroupSurvivesTheNextChangeOfThatGroup) {
  const struct {
    const char* name;
    std::function<void(QJsonObject&)> edit;
    // The change made here, from the settings as they were before the edit.
    std::function<void(AppSettings&, const AppSettings&)> change;
    std::function<void(const AppSettings&)> check;
    const char* signal;
    // How many times engineSettingsReread must fire during the change.
    int engineRereads = 1;
  } cases[] = {
      {"two sampling fields, then the battery saver",
       [](QJsonObject& root) {
         setField(root, "telemetry", "flushInterval", 60);
         setField(root, "telemetry", "processInterval", 2);
       },
       [](AppSettings& settings, const AppSettings& stale) {
         TelemetryConfiguration telemetry = stale.telemetry();
         telemetry.batterySaver = !telemetry.batterySaver;
         settings.setTelemetry(telemetry);
       },
       [](const AppSettings& settings) {
         EXPECT_EQ(settings.telemetry().flushInterval, 60);
         EXPECT_EQ(settings.telemetry().processInterval, 2);
         EXPECT_EQ(settings.telemetry().batterySaver, !TelemetryConfiguration().batterySaver);
       },
       "telemetry"},
      {"the same sampling field: the change made here wins",
       [](QJsonObject& root) { setField(root, "telemetry", "processInterval", 2); },
       [](AppSettings& settings, const AppSettings& stale) {
         TelemetryConfiguration telemetry = stale.telemetry();
         telemetry.processInterval = 10;
         settings.setTelemetry(telemetry);
       },
       [](const AppSettings& settings) { EXPECT_EQ(settings.telemetry().processInterval, 10); }, "telemetry"},
      {"the minute tier, then the raw tier",
       [](QJsonObject& root) { setField(root, "retention", "minute", 2'592'000); },
       [](AppSettings& settings, const AppSettings& stale) {
         RetentionPolicy retention = stale.retention();
         retention.raw = 43'200;
         settings.setRetention(retention);
       },
       [](const AppSettings& settings) {
         EXPECT_EQ(settings.retention().minute, 2'592'000);
         EXPECT_EQ(settings.retention().raw, 43'200);
       },
       "retention"},
      {"one rule's threshold, then another rule switched off",
       [](QJsonObject& root) { setField(root, "rules", "threshold", 55, 0); },
       [](AppSettings& settings, const AppSettings& stale) {
         std::vector<AlertRule> rules = stale.rules();
         rules[1].isEnabled = !rules[1].isEnabled;
         settings.setRules(rules);
       },
       [](const AppSettings& settings) {
         ASSERT_EQ(settings.rules().size(), AlertRule::defaults().size());
         EXPECT_EQ(settings.rules()[0].threshold, 55);
         EXPECT_EQ(settings.rules()[1].isEnabled, !AlertRule::defaults()[1].isEnabled);
       },
       "rules"},
      // Set back to what the window shows: the file held something else, and takes this.
      {"a choice set to what the window shows",
       [](QJsonObject& root) { root.insert(QStringLiteral("appearance"), QStringLiteral("dark")); },
       [](AppSettings& settings, const AppSettings& stale) { settings.setAppearance(stale.appearance()); },
       [](const AppSettings& settings) { EXPECT_EQ(settings.appearance(), AppearanceChoice::system); },
       "appearance", 0},
      // Which field a group set unchanged means is unknown: the hand edit stays, and is shown.
      {"a sampling group set to what the window shows",
       [](QJsonObject& root) { setField(root, "telemetry", "processInterval", 2); },
       [](AppSettings& settings, const AppSettings& stale) { settings.setTelemetry(stale.telemetry()); },
       [](const AppSettings& settings) { EXPECT_EQ(settings.telemetry().processInterval, 2); }, "telemetry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kivo-monitor/settings.json"));
    JsonFilePreferences domain(path);
    AppSettings settings(domain);
    // Every group is in the file, as after earlier changes.
    TelemetryConfiguration telemetry;
    telemetry.slowInterval = 90;
    settings.setTelemetry(telemetry);
    RetentionPolicy retention;
    retention.hour = 90'000'000;
    settings.setRetention(retention);
    std::vector<AlertRule> rules = AlertRule::defaults();
    rules[2].threshold = 42;
    settings.setRules(rules);
    // A copy in memory holding the groups as they were before the edit, standing for what the
    // window shows; each change starts from it.
    MemoryPreferences staleDomain;
    AppSettings stale(staleDomain);
    stale.setTelemetry(settings.telemetry());
    stale.setRetention(settings.retention());
    stale.setRules(settings.rules());

    // The counter is connected after seeding, so only emissions caused by the change are counted.
    editByHand(path, c.edit);
    SignalCounter counter(settings);
    int engine = 0;
    QObject::connect(&settings, &AppSettings::engineSettingsReread, &counter.receiver, [&] { ++engine; });
    c.change(settings, stale);
    c.check(settings);
    // Exactly one signal, the one named by the case.
    EXPECT_EQ(counter.fired, QStringList{QLatin1String(c.signal)});
    EXPECT_EQ(engine, c.engineRereads);
    // The file holds the same: a change wrote only what it changed.
    JsonFilePreferences reread(path);
    AppSettings next(reread);
    c.check(next);
    EXPECT_EQ(next.telemetry().slowInterval, 90);
    EXPECT_EQ(next.retention().hour, 90'000'000);
    EXPECT_EQ(next.rules()[2].threshold, 42);
  }
}

// rereadStored is false while the file is unchanged; after a hand edit it takes every edited
// value, signals each once and reports true.
TEST(AppSettingsHandEdits, ValuesReadAgainAreTakenAndSignalledOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kivo-monitor/settings.json"));
  JsonFilePreferences domain(path);
  AppSettings settings(domain);
  settings.setDensity(DensityChoice::compact);
  settings.setTelemetry(TelemetryConfiguration());
  // The file has just been written by these settings, so there is nothing new to take.
  EXPECT_FALSE(settings.rereadStored());  // nothing changed on disk

  editByHand(path, [](QJsonObject& root) {
    root.insert(QStringLiteral("appearance"), QStringLiteral("dark"));
    setField(root, "telemetry", "flushInterval", 60);
  });
  SignalCounter counter(settings);
  int engine = 0;
  QObject::connect(&settings, &AppSettings::engineSettingsReread, &counter.receiver, [&] { ++engine; });
  EXPECT_TRUE(settings.rereadStored());
  EXPECT_EQ(settings.appearance(), AppearanceChoice::dark);
  EXPECT_EQ(settings.telemetry().flushInterval, 60);
  // Density, set earlier and not edited, is kept.
  EXPECT_EQ(settings.density(), DensityChoice::compact);
  // Sorted before comparing, so the check does not depend on the order of emission.
  counter.fired.sort();
  EXPECT_EQ(counter.fired, (QStringList{QStringLiteral("appearance"), QStringLiteral("telemetry")}));
  // One engine reread for the whole pass, though two values changed.
  EXPECT_EQ(engine, 1);
  // A second call finds nothing new.
  EXPECT_FALSE(settings.rereadStored());

  // Another setting's change keeps both.
  settings.setPrivacyMask(true);
  JsonFilePreferences reread(path);
  AppSettings next(reread);
  EXPECT_EQ(next.appearance(), AppearanceChoice::dark);
  EXPECT_EQ(next.telemetry().flushInterval, 60);
  EXPECT_TRUE(next.privacyMask());
}

}  // namespace
}  // namespace kivo
