// The settings file as it changes under a running monitor: broken or doubled by hand, written in
// plain JSON, given on the command line, and written while a slider is dragged.
#include "platform/FileWriter.h"
#include "settings/AppSettings.h"
#include "settings/JsonFilePreferences.h"
#include "settings/LaunchArgumentPreferences.h"
#include "settings/MemoryPreferences.h"
#include "settings/SettingCodecs.h"

#include "SettingsTestAccess.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace kivo {
namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As an editor saves: a new file renamed over the old one.
void writeByHand(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile out(path + QStringLiteral(".new"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  QFile::remove(path);
  ASSERT_TRUE(QFile::rename(out.fileName(), path));
}

QJsonObject fileObject(const QString& path) {
  return QJsonDocument::fromJson(readAll(path)).object();
}

QStringList warnings;
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("kivo.settings"))
    warnings << message;
}

struct Warnings {
  Warnings() {
    warnings.clear();
    previous = qInstallMessageHandler(collect);
  }
  ~Warnings() { qInstallMessageHandler(previous); }
  QtMessageHandler previous;
};

class SettingsFile : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(QStringLiteral("kivo-monitor/settings.json")); }
  QTemporaryDir dir;
};

// A stored value the settings cannot use, whether the file cannot read its form or the setting
// cannot read its value, is kept in the file under "<key>.unreadable" (numbered past one kept
// already) at the first change of that setting; the rest of the file stays as it was. A launch
// argument that does not read is not stored, and the stored value it hid is written over as usual.
TEST_F(SettingsFile, AValueTheSettingsCannotUseIsKeptAsideInTheFileAtTheFirstChange) {
  struct Case {
    const char* name;
    const char* file;  // the settings file before
    QStringList arguments;
    std::function<void(AppSettings&)> change;
    const char* key;
    QJsonObject after;  // entries of the file after the change
  };
  const Case cases[] = {
      {"a text no choice has",
       R"({"appearance": "Sepia", "density": "compact"})",
       {},
       [](AppSettings& s) { s.setAppearance(AppearanceChoice::dark); },
       "appearance",
       {{"appearance", "dark"}, {"appearance.unreadable", "Sepia"}, {"density", "compact"}}},
      {"a number where a flag belongs",
       R"({"showMenuBar": 0, "showMenuBar.unreadable": "kept"})",
       {},
       [](AppSettings& s) { s.setShowMenuBar(false); },
       "showMenuBar",
       {{"showMenuBar", false}, {"showMenuBar.unreadable", "kept"}, {"showMenuBar.unreadable.1", 0}}},
      {"a form this version does not read",
       R"({"latencyHost": null})",
       {},
       [](AppSettings& s) { s.setLatencyHost(QStringLiteral("192.0.2.7")); },
       "latencyHost",
       {{"latencyHost", "192.0.2.7"}, {"latencyHost.unreadable", QJsonValue::Null}}},
      {"a launch argument that does not read",
       R"({"appearance": "light"})",
       {QStringLiteral("-appearance"), QStringLiteral("Sepia")},
       [](AppSettings& s) { s.setAppearance(AppearanceChoice::dark); },
       "appearance",
       {{"appearance", "dark"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeByHand(path(), c.file);
    {
      LaunchArgumentPreferences domain(QStringList{"kivo-monitor"} + c.arguments,
                                       std::make_unique<JsonFilePreferences>(path()));
      Warnings said;
      AppSettings settings(domain);
      c.change(settings);
    }
    EXPECT_EQ(fileObject(path()), c.after) << readAll(path()).toStdString();
  }
}

// Broken by hand while the monitor runs, the file is said as it is at start (on standard error
// and in readError(), which the settings window shows), the settings in use stay, and the next
// change keeps the broken file aside before writing in its place.
TEST_F(SettingsFile, AFileBrokenByHandDuringTheRunIsSaidAsAtStart) {
  JsonFilePreferences domain(path());
  AppSettings settings(domain);
  settings.setAppearance(AppearanceChoice::dark);
  int readErrors = 0;
  QObject::connect(&settings, &AppSettings::readErrorChanged, [&] { ++readErrors; });

  const QByteArray broken(R"({"appearance": "light", )");
  writeByHand(path(), broken);
  {
    Warnings said;
    settings.rereadStored();
    settings.rereadStored();  // said once for one version of the file
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(path() + QStringLiteral(" is not valid JSON: ")))
        << warnings.front().toStdString();
  }
  EXPECT_EQ(readErrors, 1);
  EXPECT_TRUE(settings.readError().startsWith(path() + QStringLiteral(" is not valid JSON: ")))
      << settings.readError().toStdString();
  EXPECT_TRUE(settings.readError().contains(QStringLiteral("settings in use are kept")));
  EXPECT_EQ(settings.appearance(), AppearanceChoice::dark);
  EXPECT_EQ(readAll(path()), broken);

  settings.setDensity(DensityChoice::compact);
  const QString aside = path() + QStringLiteral(".unreadable");
  EXPECT_EQ(readAll(aside), broken);
  EXPECT_TRUE(settings.readError().contains(QStringLiteral("It was kept as ") + aside))
      << settings.readError().toStdString();
  JsonFilePreferences again(path());
  AppSettings next(again);
  EXPECT_EQ(next.appearance(), AppearanceChoice::dark);
  EXPECT_EQ(next.density(), DensityChoice::compact);
}

TEST_F(SettingsFile, AFileMendedByHandBeforeAnyChangeIsNoLongerSaid) {
  JsonFilePreferences domain(path());
  AppSettings settings(domain);
  settings.setAppearance(AppearanceChoice::dark);
  writeByHand(path(), R"({"appearance": )");
  settings.rereadStored();
  ASSERT_FALSE(settings.readError().isEmpty());
  writeByHand(path(), R"({"appearance": "light"})");
  settings.rereadStored();
  EXPECT_TRUE(settings.readError().isEmpty());
  EXPECT_EQ(settings.appearance(), AppearanceChoice::light);
}

// Saved by hand while the monitor runs, the file is read when it is saved, not at the next change
// made in the monitor: a fault is said then, a good value taken then, however the file was put
// there. A named pipe in its place is refused as at start, and reading it never waits.
TEST_F(SettingsFile, AHandEditIsReadWhenItIsSaved) {
  struct Case {
    const char* name;
    std::function<void(const QString& path, const QByteArray& bytes)> save;
  };
  const Case cases[] = {
      {"renamed over the old file, as an editor saves",
       [](const QString& p, const QByteArray& b) { writeByHand(p, b); }},
      {"written in place",
       [](const QString& p, const QByteArray& b) {
         QFile file(p);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(b);
       }},
      {"removed, then made again",
       [](const QString& p, const QByteArray& b) {
         ASSERT_TRUE(QFile::remove(p));
         test::runEventsFor(300);
         QFile file(p);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir here;
    const QString file = here.filePath(QStringLiteral("kivo-monitor/settings.json"));
    JsonFilePreferences domain(file);
    AppSettings settings(domain);
    settings.followOutsideEdits();
    settings.setAppearance(AppearanceChoice::dark);
    int readErrors = 0;
    QObject::connect(&settings, &AppSettings::readErrorChanged, [&] { ++readErrors; });
    Warnings said;

    c.save(file, R"({"appearance": "light", )");
    ASSERT_TRUE(test::waitUntil([&] { return readErrors == 1; }));
    EXPECT_TRUE(settings.readError().startsWith(file + QStringLiteral(" is not valid JSON: ")))
        << settings.readError().toStdString();
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(settings.appearance(), AppearanceChoice::dark);  // the settings in use stay

    c.save(file, R"({"appearance": "light", "density": "compact"})");
    ASSERT_TRUE(test::waitUntil([&] { return settings.appearance() == AppearanceChoice::light; }));
    EXPECT_EQ(settings.density(), DensityChoice::compact);
    EXPECT_TRUE(settings.readError().isEmpty()) << settings.readError().toStdString();
    EXPECT_EQ(readErrors, 2);
    // Its own writes are not read back as edits: nothing more is said.
    settings.setPrivacyMask(true);
    test::runEventsFor(400);
    EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(readErrors, 2);
    EXPECT_EQ(fileObject(file).value(QStringLiteral("density")).toString(), QStringLiteral("compact"));
  }

  QTemporaryDir here;
  const QString file = here.filePath(QStringLiteral("kivo-monitor/settings.json"));
  JsonFilePreferences domain(file);
  AppSettings settings(domain);
  settings.followOutsideEdits();
  settings.setAppearance(AppearanceChoice::dark);
  Warnings said;
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  ASSERT_TRUE(test::waitUntil([&] { return !settings.readError().isEmpty(); }));
  EXPECT_TRUE(settings.readError().contains(QStringLiteral("named pipe")))
      << settings.readError().toStdString();
  EXPECT_EQ(settings.appearance(), AppearanceChoice::dark);
}

// Nothing written yet, the folder does not exist: a file written there by hand is still read.
TEST_F(SettingsFile, AFileWrittenByHandBeforeTheFirstChangeIsReadToo) {
  JsonFilePreferences domain(path());
  AppSettings settings(domain);
  settings.followOutsideEdits();
  ASSERT_FALSE(QFileInfo::exists(QFileInfo(path()).absolutePath()));
  Warnings said;
  writeByHand(path(), R"({"appearance": )");
  ASSERT_TRUE(test::waitUntil([&] { return !settings.readError().isEmpty(); }));
  EXPECT_EQ(warnings.size(), 1);
  writeByHand(path(), R"({"appearance": "dark"})");
  ASSERT_TRUE(test::waitUntil([&] { return settings.appearance() == AppearanceChoice::dark; }));
}

TEST(SettingsDuplicateKeys, EveryKeyHeldTwiceInOneObjectIsNamedWithItsPath) {
  const struct {
    const char* json;
    QStringList expected;
  } cases[] = {
      {R"({"a": 1, "b": 2})", {}},
      {R"({"a": 1, "a": 2, "a": 3})", {"a"}},
      {R"({"telemetry": {"json": {"interval": 2, "interval": 3}}})", {"telemetry.json.interval"}},
      {R"({"rules": {"json": [{"name": "x"}, {"name": "y", "name": "z"}]}})", {"rules.json[1].name"}},
      // The same key in two objects is no duplicate; an escaped spelling is the same key.
      {R"({"a": {"k": 1}, "b": {"k": 2}, "c\u0061": 1, "ca": 2})", {"ca"}},
      // Text that looks like a key inside a value is not one.
      {R"({"a": "\"b\": 1", "b": [":", "{"]})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ASSERT_FALSE(QJsonDocument::fromJson(c.json).isNull());
    EXPECT_EQ(JsonFilePreferences::duplicateKeys(c.json), c.expected);
  }
}

TEST_F(SettingsFile, AKeyWrittenTwiceByHandIsSaidAtStartAndWhenReadAgain) {
  writeByHand(path(), R"({"appearance": "dark", "density": "compact", "appearance": "light"})");
  {
    Warnings said;
    JsonFilePreferences domain(path());
    AppSettings settings(domain);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\"appearance\" more than once")))
        << warnings.front().toStdString();
    warnings.clear();
    writeByHand(path(), R"({"telemetry": {"interval": 2, "interval": 3}})");
    settings.rereadStored();
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("\"telemetry.interval\"")));
    EXPECT_EQ(settings.telemetry().interval, 3);
  }
}

// A setting written by hand as plain JSON is written back as plain JSON, whether the change was
// to it or to another setting; one in the file's own wrapped form stays wrapped.
TEST_F(SettingsFile, PlainJsonWrittenByHandIsWrittenBackPlain) {
  writeByHand(path(), R"({"telemetry": {"interval": 7}, "menuBarItems": ["disk"],)"
                      R"( "retention": {"json": {"raw": 7200}}})");
  JsonFilePreferences domain(path());
  AppSettings settings(domain);
  ASSERT_EQ(settings.telemetry().interval, 7);
  settings.setPrivacyMask(true);
  QJsonObject root = fileObject(path());
  EXPECT_EQ(root.value("telemetry").toObject(), (QJsonObject{{"interval", 7}}));
  EXPECT_TRUE(root.value("menuBarItems").isArray());
  EXPECT_TRUE(root.value("retention").toObject().contains("json"));

  TelemetryConfiguration telemetry = settings.telemetry();
  telemetry.interval = 4;
  settings.setTelemetry(telemetry);
  settings.setMenuBarItems({MenuBarItem::cpu});
  root = fileObject(path());
  EXPECT_EQ(root.value("telemetry").toObject().value("interval").toDouble(), 4);
  EXPECT_FALSE(root.value("telemetry").toObject().contains("json"));
  EXPECT_EQ(root.value("menuBarItems").toArray(), QJsonArray{"cpu"});
  JsonFilePreferences again(path());
  AppSettings next(again);
  EXPECT_EQ(next.telemetry(), telemetry);
  EXPECT_EQ(next.menuBarItems(), std::vector<MenuBarItem>{MenuBarItem::cpu});
  EXPECT_EQ(next.retention().raw, 7200);
}

// "Any key can be given for one run as a launch argument": every argument is a text, and a
// setting reads it as the type it keeps.
TEST(SettingsLaunchArguments, EverySettingReadsItsArgumentAsWritten) {
  const struct {
    QStringList arguments;
    std::function<bool(const AppSettings&)> holds;
    bool said;
  } cases[] = {
      {{"-showMenuBar", "NO"}, [](const AppSettings& s) { return !s.showMenuBar(); }, false},
      {{"-showMenuBar", "0"}, [](const AppSettings& s) { return !s.showMenuBar(); }, false},
      {{"-showMenuBar", "YES"}, [](const AppSettings& s) { return s.showMenuBar(); }, false},
      {{"-showMenuBar", "1"}, [](const AppSettings& s) { return s.showMenuBar(); }, false},
      {{"-menuBarGraphs", "false"}, [](const AppSettings& s) { return !s.menuBarGraphs(); }, false},
      {{"-showMenuBar", "perhaps"}, [](const AppSettings& s) { return s.showMenuBar(); }, true},
      {{"-privacyMask", "YES"}, [](const AppSettings& s) { return s.privacyMask(); }, false},
      {{"-appearance", "dark"},
       [](const AppSettings& s) { return s.appearance() == AppearanceChoice::dark; },
       false},
      {{"-latencyHost", "example.org"},
       [](const AppSettings& s) { return s.latencyHost() == "example.org"; },
       false},
      {{"-telemetry", R"({"interval": 2})"},
       [](const AppSettings& s) { return s.telemetry().interval == 2; },
       false},
      {{"-menuBarItems", R"(["disk"])"},
       [](const AppSettings& s) { return s.menuBarItems() == std::vector<MenuBarItem>{MenuBarItem::disk}; },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    LaunchArgumentPreferences domain(QStringList{"kivo-monitor"} + c.arguments,
                                     std::make_unique<MemoryPreferences>());
    Warnings said;
    AppSettings settings(domain);
    EXPECT_TRUE(c.holds(settings));
    EXPECT_EQ(!warnings.isEmpty(), c.said) << warnings.join('\n').toStdString();
  }
}

// A dragged slider changes the interval many times: the file is written once, a while after
// the last change, or at quit if that comes first; a write that then fails is shown.
TEST_F(SettingsFile, ChangesInARowAreWrittenOnceAfterTheLast) {
  JsonFilePreferences domain(path());
  domain.setSaveDelay(50);
  AppSettings settings(domain);
  TelemetryConfiguration telemetry;
  for (int step = 0; step < 29; ++step) {
    telemetry.interval = 1 + step * 0.25;
    settings.setTelemetry(telemetry);
  }
  EXPECT_FALSE(QFileInfo::exists(path()));  // nothing written while the slider moves
  EXPECT_TRUE(JsonFilePreferencesTestAccess::hasPendingSave(domain));
  ASSERT_TRUE(test::waitUntil([&] { return !JsonFilePreferencesTestAccess::hasPendingSave(domain); }));
  JsonFilePreferences written(path());
  EXPECT_EQ(AppSettings(written).telemetry(), telemetry);

  // Quitting writes what still waits.
  settings.setDensity(DensityChoice::compact);
  domain.saveBeforeQuit();
  EXPECT_FALSE(JsonFilePreferencesTestAccess::hasPendingSave(domain));
  JsonFilePreferences atQuit(path());
  EXPECT_EQ(AppSettings(atQuit).density(), DensityChoice::compact);

  // A write that fails after the delay is shown as one that failed at once.
  int saveErrors = 0;
  QObject::connect(&settings, &AppSettings::saveErrorChanged, [&] { ++saveErrors; });
  test::failNextWrite(FileWriter::Step::sync, EIO);
  settings.setPrivacyMask(true);
  EXPECT_TRUE(settings.saveError().isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return !settings.saveError().isEmpty(); }));
  EXPECT_EQ(saveErrors, 1);
}

// The file is written on a thread of its own; a change made while it is written is written
// after it, and is not taken for written meanwhile (a hand edit then does not replace it).
TEST_F(SettingsFile, AChangeMadeWhileTheFileIsBeingWrittenIsWrittenAfterIt) {
  JsonFilePreferences domain(path());
  domain.setSaveDelay(20);
  domain.setNumber(QStringLiteral("n"), 1);
  domain.setNumber(QStringLiteral("m"), 1);
  domain.savePending();
  domain.setNumber(QStringLiteral("n"), 2);
  EXPECT_TRUE(JsonFilePreferencesTestAccess::hasPendingSave(domain));
  domain.setNumber(QStringLiteral("m"), 3);
  ASSERT_TRUE(test::waitUntil([&] { return !JsonFilePreferencesTestAccess::hasPendingSave(domain); }));
  JsonFilePreferences written(path());
  EXPECT_EQ(written.number(QStringLiteral("n")), 2);
  EXPECT_EQ(written.number(QStringLiteral("m")), 3);
  EXPECT_TRUE(domain.saveError().isEmpty());
}

// A hand edit saved while a change waits for its write is read before that write, not written
// over, and the settings read it as they read any hand edit.
TEST_F(SettingsFile, AHandEditSavedWhileAChangeWaitsIsKeptByTheWrite) {
  writeByHand(path(), R"({"density": "comfortable", "hand": 1})");
  JsonFilePreferences domain(path());
  domain.setSaveDelay(60'000);
  AppSettings settings(domain);
  settings.setPrivacyMask(true);
  writeByHand(path(), R"({"density": "compact", "hand": 2})");
  domain.savePending();
  ASSERT_TRUE(test::waitUntil([&] { return !JsonFilePreferencesTestAccess::hasPendingSave(domain); }));
  const QJsonObject written = fileObject(path());
  EXPECT_EQ(written.value(QStringLiteral("hand")).toDouble(), 2);
  EXPECT_EQ(written.value(QStringLiteral("density")).toString(), QStringLiteral("compact"));
  EXPECT_EQ(written.value(QStringLiteral("privacyMask")).toBool(), true);
  EXPECT_TRUE(settings.rereadStored());
  EXPECT_EQ(settings.density(), DensityChoice::compact);
}

// Read again while its own write is under way (the file already renamed in place, the outcome not
// yet taken), the file is not taken for a hand edit: a broken file kept aside is still said.
TEST_F(SettingsFile, ReadingAgainDuringItsOwnWriteKeepsWhatTheWriteSays) {
  writeByHand(path(), R"({"hand": 1})");
  JsonFilePreferences domain(path());
  domain.setSaveDelay(60'000);
  const QByteArray broken(R"({"hand": )");
  writeByHand(path(), broken);
  domain.setNumber(QStringLiteral("n"), 1);
  ASSERT_FALSE(domain.readError().isEmpty());
  domain.savePending();
  // Without the event loop, which takes the write's outcome.
  const QString aside = path() + QStringLiteral(".unreadable");
  for (int i = 0; i < 5000 && !fileObject(path()).contains(QStringLiteral("n")); ++i) QThread::msleep(1);
  ASSERT_TRUE(fileObject(path()).contains(QStringLiteral("n")));
  EXPECT_TRUE(domain.reread().isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return !JsonFilePreferencesTestAccess::hasPendingSave(domain); }));
  EXPECT_EQ(readAll(aside), broken);
  EXPECT_TRUE(domain.readError().contains(QStringLiteral("It was kept as ") + aside))
      << domain.readError().toStdString();
}

TEST_F(SettingsFile, WhatWaitsIsWrittenWhenTheDomainGoes) {
  {
    JsonFilePreferences domain(path());
    domain.setSaveDelay(60'000);
    domain.setBool(QStringLiteral("privacyMask"), true);
    EXPECT_FALSE(QFileInfo::exists(path()));
  }
  EXPECT_TRUE(JsonFilePreferences(path()).boolean(QStringLiteral("privacyMask")));
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Ten thousand widgets in a hand-made file froze the window while each was built: a dashboard
// reads at most kMaxWidgets, says what it left out, and the whole stored value is kept aside
// at the first write, not lost.
TEST(SettingsWidgetCap, ADashboardReadsAtMostTheCapAndSaysWhatWasLeftOut) {
  std::vector<WidgetConfig> many;
  for (int i = 0; i < 10'000; ++i) many.emplace_back(WidgetKind::cpu, WidgetSize::small);
  const DashboardPreset mine{QUuid::createUuid(), QStringLiteral("Mine"), many, false};
  MemoryPreferences domain;
  const QByteArray presets = SettingCodecs::encodePresets({mine});
  const QByteArray overrides = SettingCodecs::encodeOverrides(
      {{DashboardPreset::compactID, std::vector<WidgetConfig>(many.begin(), many.begin() + 150)}});
  domain.setData(QStringLiteral("presets"), presets);
  domain.setData(QStringLiteral("builtInOverrides"), overrides);
  Warnings said;
  AppSettings settings(domain);
  ASSERT_EQ(settings.presets().size(), 4u);
  EXPECT_EQ(settings.presets()[3].widgets.size(), DashboardPresets::kMaxWidgets);
  EXPECT_EQ(settings.preset(DashboardPreset::compactID).widgets.size(), DashboardPresets::kMaxWidgets);
  ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
  EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("10000 widgets for the dashboard \"Mine\"")));
  EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("9900 others are left out")));
  EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("\"Compact\"")));

  settings.duplicatePreset(DashboardPreset::overviewID, QStringLiteral("Copy"));
  EXPECT_EQ(domain.data(QStringLiteral("presets.unreadable")), presets);
}

TEST(SettingsWidgetCap, AtMostTheCapOfUserDashboardsIsRead) {
  std::vector<DashboardPreset> many;
  for (std::size_t i = 0; i < DashboardPresets::kMaxUserPresets + 5; ++i)
    many.push_back(
        {QUuid::createUuid(), QString::number(i), {WidgetConfig(WidgetKind::cpu, WidgetSize::small)}, false});
  MemoryPreferences domain;
  domain.setData(QStringLiteral("presets"), SettingCodecs::encodePresets(many));
  Warnings said;
  AppSettings settings(domain);
  EXPECT_EQ(settings.presets().size(), 3 + DashboardPresets::kMaxUserPresets);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings.front().contains(QStringLiteral("the 5 others are left out")));
}

}  // namespace
}  // namespace kivo
