/*
 * Checks the command-line parser against tables of arguments: the output, status and start
 * decision for each argument list; that every stored setting is accepted as "-KEY VALUE" and
 * reaches the setting; how options in various forms reach the launch domain and Qt; and the
 * open-file limit and headless-display advice. Most tests feed a list of argument words to
 * CommandLine::parse and compare fields of the Outcome it returns.
 */
#include "settings/AppSettings.h"
#include "settings/LaunchArgumentPreferences.h"
#include "settings/MemoryPreferences.h"
#include "shell/CommandLine.h"
#include "texts/BuildInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kivo {
namespace {

// Splits on single spaces, dropping empty parts, and puts the program path first. For example,
// "-KIVODataDir /tmp/h" becomes the program, "-KIVODataDir" and "/tmp/h", and "" becomes the
// program alone. A value containing a space cannot be written in these tables.
QStringList words(const char* line) {
  QStringList list = {QStringLiteral("/usr/bin/kivo-monitor")};
  list += QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
  return list;
}

TEST(CommandLine, EachArgumentListGivesItsOutputStatusAndWhetherTheMonitorStarts) {
  struct Case {
    const char* arguments;
    bool starts;
    int status;
    const char* out;  // the start of stdout
    const char* err;  // all of stderr
  };
  // The exact line expected whenever a case's stdout starts with "KIVO Monitor".
  const QString version = QStringLiteral("KIVO Monitor %1\n").arg(BuildInfo::version());
  const Case cases[] = {
      {"", true, 0, "", ""},
      {"--help", false, 0, "Usage: kivo-monitor [options]\n", ""},
      {"-h", false, 0, "Usage: kivo-monitor [options]\n", ""},
      {"-KIVOSection processes --help", false, 0, "Usage: kivo-monitor [options]\n", ""},
      {"--help --bogus", false, 0, "Usage: kivo-monitor [options]\n", ""},
      {"--version", false, 0, "KIVO Monitor ", ""},
      {"-v", false, 0, "KIVO Monitor ", ""},
      {"--bogus", false, 2, "", "kivo-monitor: Unknown option 'bogus'. See kivo-monitor --help.\n"},
      {"-bogus 1", false, 2, "", "kivo-monitor: Unknown option 'bogus'. See kivo-monitor --help.\n"},
      {"-KIVODataDir", false, 2, "",
       "kivo-monitor: Missing value after '-KIVODataDir'. See kivo-monitor --help.\n"},
      {"-KIVOSection processes -KIVOInterval", false, 2, "",
       "kivo-monitor: Missing value after '-KIVOInterval'. See kivo-monitor --help.\n"},
      {"stray", false, 2, "", "kivo-monitor: Unexpected argument 'stray'. See kivo-monitor --help.\n"},
      // An empty value, as a shell gives an unset variable, is none: not the default history.
      {"-KIVODataDir=", false, 2, "",
       "kivo-monitor: Empty value after '-KIVODataDir'. See kivo-monitor --help.\n"},
      {"--KIVOSection= -KIVODataDir /tmp/h", false, 2, "",
       "kivo-monitor: Empty value after '-KIVOSection'. See kivo-monitor --help.\n"},
      {"-KIVOExportMenuBar=", false, 2, "",
       "kivo-monitor: Empty value after '-KIVOExportMenuBar'. See kivo-monitor --help.\n"},
      {"-KIVOSection process", false, 2, "",
       "kivo-monitor: Unknown section 'process' after '-KIVOSection' (one of overview, cpu, gpu, memory, "
       "disk, network, processes, power, thermal, history, insights, alerts, reports). See kivo-monitor "
       "--help.\n"},
      {"-KIVOSection processes -KIVODataDir /tmp/h", true, 0, "", ""},
      {"-showMenuBar NO -KIVOUITest YES -KIVOInterval 0.5", true, 0, "", ""},
      {"-platform offscreen -reverse -KIVOSection cpu", true, 0, "", ""},
  };
  for (const Case& c : cases) {
    const CommandLine::Outcome outcome = CommandLine::parse(words(c.arguments));
    EXPECT_EQ(outcome.starts, c.starts) << c.arguments;
    EXPECT_EQ(outcome.exitStatus, c.status) << c.arguments;
    // An empty expected out passes this check trivially; the emptiness comparison further down
    // covers that case.
    EXPECT_TRUE(!*c.out || outcome.out.startsWith(QString::fromUtf8(c.out)))
        << c.arguments << ": " << outcome.out.toStdString();
    if (QByteArray(c.out).startsWith("KIVO Monitor")) {
      EXPECT_EQ(outcome.out, version) << c.arguments;
    }
    EXPECT_EQ(outcome.out.isEmpty(), !*c.out) << c.arguments;
    EXPECT_EQ(outcome.err, QString::fromUtf8(c.err)) << c.arguments;
  }
}

// Every setting can be given for one run as "-KEY VALUE": each key the settings write is
// accepted by the command line (an unknown one would end the launch with status 2), and its value,
// given as text, reaches the setting as if stored.
TEST(CommandLine, EverySettingIsAcceptedForOneRunAndReachesTheSetting) {
  // Every setting gets a value that differs from its default, so that each written key can be told
  // apart from defaults later.
  MemoryPreferences stored;
  {
    AppSettings s(stored);
    TelemetryConfiguration telemetry;
    telemetry.interval = 3;
    s.setTelemetry(telemetry);
    s.setRetention(RetentionPolicy{7200, 1209600, 63072000});
    auto rules = AlertRule::defaults();
    // Drops the last default rule so that the rules differ from the defaults.
    rules.pop_back();
    s.setRules(rules);
    IntelligenceThresholds thresholds;
    thresholds.cpuPercent = 50;
    s.setThresholds(thresholds);
    s.setAppearance(AppearanceChoice::dark);
    s.setDensity(DensityChoice::compact);
    s.setColorBlindSafe(true);
    s.setPrivacyMask(true);
    s.setShowMenuBar(false);
    s.setMenuBarItems({MenuBarItem::disk});
    s.setMenuBarGraphs(false);
    s.setNotifications(true);
    s.setIncludeHostInReports(true);
    s.setLatencyHost(QStringLiteral("192.0.2.1"));
    // Changing a built-in preset's widgets writes builtInOverrides. Duplicating a preset adds a
    // user preset, whose id then becomes selectedPreset.
    s.updateWidgets({WidgetConfig(WidgetKind::gpu, WidgetSize::large)}, DashboardPreset::compactID);
    const QUuid mine = s.duplicatePreset(DashboardPreset::overviewID, QStringLiteral("Mine"));
    s.setSelectedPreset(mine);
  }
  const AppSettings written(stored);
  // Keeps only user presets, so the presets row compares what was added and not the built-ins
  // every AppSettings lists.
  auto users = [](const AppSettings& s) {
    std::vector<DashboardPreset> list;
    for (const DashboardPreset& preset : s.presets()) {
      if (!preset.isBuiltIn) list.push_back(preset);
    }
    return list;
  };
  using Same = std::function<bool(const AppSettings&, const AppSettings&)>;
  // Turns a getter into a comparator that tells whether two AppSettings give equal values for it.
  auto same = [](auto get) -> Same {
    return [get](const AppSettings& a, const AppSettings& b) { return get(a) == get(b); };
  };
  // One row per key the settings write. The count check at the end fails when a new key is written
  // but has no row here.
  const std::map<QString, Same> settings = {
      {"telemetry", same([](const AppSettings& s) { return s.telemetry(); })},
      {"retention", same([](const AppSettings& s) { return s.retention(); })},
      {"rules", same([](const AppSettings& s) { return s.rules(); })},
      {"thresholds", same([](const AppSettings& s) { return s.thresholds(); })},
      {"appearance", same([](const AppSettings& s) { return s.appearance(); })},
      {"density", same([](const AppSettings& s) { return s.density(); })},
      {"colorBlindSafe", same([](const AppSettings& s) { return s.colorBlindSafe(); })},
      {"privacyMask", same([](const AppSettings& s) { return s.privacyMask(); })},
      {"showMenuBar", same([](const AppSettings& s) { return s.showMenuBar(); })},
      {"menuBarItems", same([](const AppSettings& s) { return s.menuBarItems(); })},
      {"menuBarGraphs", same([](const AppSettings& s) { return s.menuBarGraphs(); })},
      {"notifications", same([](const AppSettings& s) { return s.notifications(); })},
      {"includeHostInReports", same([](const AppSettings& s) { return s.includeHostInReports(); })},
      {"latencyHost", same([](const AppSettings& s) { return s.latencyHost(); })},
      {"builtInOverrides", same([](const AppSettings& s) { return s.builtInOverrides(); })},
      {"presets", same(users)},
      {"selectedPreset", same([](const AppSettings& s) { return s.selectedPreset(); })},
  };
  MemoryPreferences empty;
  const AppSettings defaults(empty);
  for (const QString& key : stored.keys()) {
    const QVariant value = stored.object(key);
    // Turns the stored value into the text a person would type: booleans become YES or NO, byte
    // arrays are read as UTF-8, and all else uses toString. For example, colorBlindSafe true
    // becomes "-colorBlindSafe YES".
    const QString text = value.typeId() == QMetaType::Bool
                             ? QString::fromLatin1(value.toBool() ? "YES" : "NO")
                         : value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                                   : value.toString();
    const CommandLine::Outcome outcome =
        CommandLine::parse({QStringLiteral("/usr/bin/kivo-monitor"), QLatin1Char('-') + key, text});
    EXPECT_TRUE(outcome.starts) << key.toStdString() << ": " << outcome.err.toStdString();
    // Every key written must also be listed in AppSettings::keys().
    EXPECT_TRUE(AppSettings::keys().contains(key)) << key.toStdString();
    const auto setting = settings.find(key);
    if (setting == settings.end()) {
      ADD_FAILURE() << "no row for the setting " << key.toStdString();
      continue;
    }
    // An empty MemoryPreferences sits behind the launch arguments, so only the command-line value
    // can make given match written.
    LaunchArgumentPreferences launch(outcome.launchArguments, std::make_unique<MemoryPreferences>());
    const AppSettings given(launch);
    EXPECT_TRUE(setting->second(given, written)) << key.toStdString();
    // If the default already equalled the written value, a match would not prove the argument
    // reached the setting.
    EXPECT_FALSE(setting->second(defaults, written)) << key.toStdString() << " was written as its default";
  }
  // Ties the number of written keys to the number of rows, in both directions.
  EXPECT_EQ(stored.keys().size(), qsizetype(settings.size()));
}

TEST(CommandLine, TheOptionsReachTheLaunchDomainWhateverFormTheyWereWrittenIn) {
  struct Case {
    const char* arguments;
    QHash<QString, QString> pairs;
    bool platformGiven;
  };
  // Covers "-k v", "--k=v" and "--k v" forms, a value starting with a dash, and a repeated key,
  // where the last value wins ("NO" then "1" leaves "1"). Qt options are excluded from the pairs
  // but set platformGiven.
  const Case cases[] = {
      {"-KIVOSection processes -KIVODataDir /tmp/h",
       {{"KIVOSection", "processes"}, {"KIVODataDir", "/tmp/h"}},
       false},
      {"--KIVODataDir=/tmp/h --KIVOSection cpu", {{"KIVODataDir", "/tmp/h"}, {"KIVOSection", "cpu"}}, false},
      // A value that starts with a dash is still the value.
      {"-KIVODataDir -odd", {{"KIVODataDir", "-odd"}}, false},
      {"-showMenuBar NO -showMenuBar 1", {{"showMenuBar", "1"}}, false},
      // Qt's own options, flags among them, stay Qt's and take no option's value.
      {"-reverse -KIVOSection cpu -platform offscreen -style=fusion", {{"KIVOSection", "cpu"}}, true},
      {"-display :1", {}, true},
  };
  for (const Case& c : cases) {
    const CommandLine::Outcome outcome = CommandLine::parse(words(c.arguments));
    ASSERT_TRUE(outcome.starts) << c.arguments << ": " << outcome.err.toStdString();
    // The program path stays first, as LaunchArgumentPreferences::parse receives the whole list.
    EXPECT_EQ(outcome.launchArguments.first(), QStringLiteral("/usr/bin/kivo-monitor"));
    EXPECT_EQ(LaunchArgumentPreferences::parse(outcome.launchArguments), c.pairs) << c.arguments;
    EXPECT_EQ(outcome.platformGiven, c.platformGiven) << c.arguments;
  }
}

TEST(CommandLine, QtIsGivenItsOwnOptionsInTheFormItReadsAndNothingElse) {
  struct Case {
    const char* arguments;
    const char* qt;  // what follows the program
  };
  // qtArguments hold the program and then only Qt's options, rewritten from "=" form into separate
  // words. Words consumed as a launch option's value are never passed on, even when they look like
  // Qt options.
  const Case cases[] = {
      {"", ""},
      {"-platform offscreen", "-platform offscreen"},
      // Qt reads no "=" after -platform or -display: it would start on its default platform.
      {"-platform=offscreen", "-platform offscreen"},
      {"--platform=offscreen -display=:1", "-platform offscreen -display :1"},
      {"-style=fusion -reverse -KIVOSection cpu", "-style fusion -reverse"},
      // A launch option's value is not Qt's option, whatever it looks like.
      {"-KIVODataDir -reverse", ""},
      {"-KIVODataDir -platform", ""},
      {"-showMenuBar NO -KIVOInterval 0.5", ""},
  };
  for (const Case& c : cases) {
    const CommandLine::Outcome outcome = CommandLine::parse(words(c.arguments));
    ASSERT_TRUE(outcome.starts) << c.arguments << ": " << outcome.err.toStdString();
    QStringList expected = words(c.qt);
    EXPECT_EQ(outcome.qtArguments, expected)
        << c.arguments << ": " << outcome.qtArguments.join(u' ').toStdString();
  }
}

TEST(CommandLine, TheOpenFileLimitIsRaisedTowardWhatTheMonitorWantsAndNeverLowered) {
  struct Case {
    unsigned long long soft;
    unsigned long long hard;
    unsigned long long asked;
  };
  const unsigned long long wanted = CommandLine::kWantedOpenFiles;
  // The largest unsigned long long, used as infinite here. As the hard limit it still yields
  // wanted; as the soft limit it is kept.
  const unsigned long long infinite = ~0ULL;
  // The cases show the rule: a soft limit at or above wanted is kept, so 100000 stays 100000.
  // Otherwise the ask is the smaller of wanted and hard, for example 1024 under 4096 gives 4096,
  // and 32 under 32 stays 32.
  const Case cases[] = {
      {1024, 524288, wanted},   {1024, 4096, 4096},       {1024, 1024, 1024}, {1024, infinite, wanted},
      {100000, 524288, 100000}, {wanted, 524288, wanted}, {32, 32, 32},       {infinite, infinite, infinite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLine::openFilesToAsk(c.soft, c.hard), c.asked) << c.soft << " under " << c.hard;
  }
}

TEST(CommandLine, TheHelpNamesEveryLaunchAndTestOptionWithItsValue) {
  const QString help = CommandLine::helpText(QStringLiteral("kivo-monitor"));
  // Each launch and test option must appear with its value placeholder, along with the environment
  // form for headless runs.
  for (const char* option :
       {"-h, --help", "-v, --version", "-KIVODataDir DIR", "-KIVOSection SECTION", "-KIVOOpenSettings YES|NO",
        "-KIVOShowMenuPanel YES|NO", "-KIVOExportMenuBar DIR", "-KIVOResizeTo WIDTHxHEIGHT", "-SETTING VALUE",
        "-KIVOUITest YES|NO", "-KIVOInterval SECONDS", "-KIVOAppearance system|light|dark",
        "-KIVOPreset NAME", "-KIVOPrivacy YES|NO", "QT_QPA_PLATFORM=offscreen"}) {
    EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
  }
  EXPECT_TRUE(help.contains(QStringLiteral("overview, cpu, gpu"))) << "the sections are named";
}

TEST(CommandLine, WithoutADisplayAPlainStartSaysHowToRunHeadless) {
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool platformOption;
    bool advised;
  };
  // Advice is expected only when the platform, display and Wayland display are all empty and no
  // -platform option was given. Any one of them present means a display is chosen.
  const Case cases[] = {
      {"", "", "", false, true},           {"offscreen", "", "", false, false}, {"", ":0", "", false, false},
      {"", "", "wayland-0", false, false}, {"", "", "", true, false},
  };
  for (const Case& c : cases) {
    const auto advice =
        CommandLine::displayAdvice(QString::fromUtf8(c.platform), QString::fromUtf8(c.display),
                                   QString::fromUtf8(c.wayland), c.platformOption);
    EXPECT_EQ(advice.has_value(), c.advised) << c.platform << c.display << c.wayland;
    if (advice) {
      EXPECT_TRUE(advice->contains(QStringLiteral("QT_QPA_PLATFORM=offscreen kivo-monitor")));
      // The advice is a single line that includes the headless command.
      EXPECT_FALSE(advice->contains(u'\n'));
    }
  }
}

TEST(CommandLine, TooFewOpenFilesAreSaidWithTheLimitAndWhatToDo) {
  // No advice at exactly kFewestOpenFiles or at 1024. At 32 the advice names the current limit and
  // the ulimit command with kFewestOpenFiles.
  EXPECT_FALSE(CommandLine::openFilesAdvice(CommandLine::kFewestOpenFiles, 4096));
  EXPECT_FALSE(CommandLine::openFilesAdvice(1024, 1024));
  const auto advice = CommandLine::openFilesAdvice(32, 32);
  ASSERT_TRUE(advice);
  EXPECT_TRUE(advice->contains(QStringLiteral("allows 32 (ulimit -n)"))) << advice->toStdString();
  EXPECT_TRUE(advice->contains(QStringLiteral("ulimit -n %1").arg(CommandLine::kFewestOpenFiles)));
}

}  // namespace
}  // namespace kivo
