/*
 * Tests the shell's pure helpers with hand-built inputs: the section table and launch option, the
 * sidebar badges and footer, the screenshot steps, and the single-instance name and place
 * comparison. Most tests call static functions and compare their strings or optionals with fixed
 * en_US output. The SingleInstance tests build real folders, a symbolic link and, when allowed, a
 * bind mount, so the service name is checked against the file system. The place test builds an
 * owner on a named bus connection the test never opens and feeds it place data from a launch.
 */
#include "metrics/ValueFormatter.h"
#include "settings/MemoryPreferences.h"
#include "shell/AppSection.h"
#include "shell/RootPresenter.h"
#include "shell/ScreenshotHooks.h"
#include "shell/SingleInstance.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <optional>

namespace kivo {
namespace {

using RootPresenter::BadgeFigures;

// Each raw value must parse back to its own section, and allCases must give the thirteen sections
// in the listed order.
TEST(AppSections, RawValuesRoundTripAndTheGroupsHoldEverySectionButOverviewOnce) {
  QStringList raws;
  for (AppSection section : AppSections::allCases()) {
    raws << AppSections::rawValue(section);
    EXPECT_EQ(AppSections::fromRawValue(AppSections::rawValue(section)), section);
  }
  EXPECT_EQ(raws, (QStringList{"overview", "cpu", "gpu", "memory", "disk", "network", "processes", "power",
                               "thermal", "history", "insights", "alerts", "reports"}));
  // Seven hardware and five analysis sections make twelve, one short of the thirteen, matching a
  // table that leaves overview out of both groups.
  EXPECT_EQ(AppSections::hardware().size(), 7u);
  EXPECT_EQ(AppSections::analysis().size(), 5u);
  EXPECT_EQ(AppSections::analysis().front(), AppSection::processes);  // not a hardware row
  // titleKey yields a C string, so STREQ compares its characters rather than the pointer.
  EXPECT_STREQ(AppSections::titleKey(AppSection::thermal), "Thermal & Sensors");
}

// The match is exact and case-sensitive: "Processes" and an unknown word both fall back to
// overview.
TEST(AppSections, TheLaunchOptionSelectsOnlyAnExactRawValue) {
  const struct {
    std::optional<QString> option;
    AppSection expected;
  } cases[] = {
      {QStringLiteral("processes"), AppSection::processes},
      {QStringLiteral("thermal"), AppSection::thermal},
      {QStringLiteral("Processes"), AppSection::overview},
      {QStringLiteral("sandwich"), AppSection::overview},
      {QString(), AppSection::overview},
      {std::nullopt, AppSection::overview},
  };
  for (const auto& c : cases) {
    QMap<QString, QVariant> arguments;
    // With std::nullopt no key is inserted at all, while QString() inserts the key with an empty
    // value; both cases must end on overview.
    if (c.option) arguments.insert(QStringLiteral("KIVOSection"), *c.option);
    const MemoryPreferences standard(arguments);
    // value_or labels the nullopt case as "(absent)" in a failure message.
    EXPECT_EQ(AppSections::initial(standard), c.expected) << c.option.value_or("(absent)").toStdString();
  }
}

TEST(RootPresenter, EveryBadgeIsAbsentUntilItsFigureExists) {
  // A fixed en_US locale keeps every formatted figure the same on any machine.
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  const BadgeFigures none;
  for (AppSection section : AppSections::allCases()) {
    // A default BadgeFigures holds no figure, so for each section all three functions must return
    // nothing.
    EXPECT_FALSE(RootPresenter::badge(section, none, format)) << AppSections::rawValue(section).toStdString();
    EXPECT_FALSE(RootPresenter::alertCapsule(section, none));
    EXPECT_FALSE(RootPresenter::insightCount(section, none));
  }
}

TEST(RootPresenter, BadgesFollowTheTable) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  BadgeFigures figures;
  figures.cpu = 42.4;
  figures.gpu = 7.6;
  figures.memory = 0;  // a zero physical size shows 0 %, not nothing
  figures.netDown = 2'500'000;
  figures.processes = 1234;
  figures.charge = 99.5;
  figures.firing = 3;
  figures.findings = 2;
  // value_or turns an absent badge into "∅", so absence can be checked with the same string
  // comparison.
  auto badge = [&](AppSection section) {
    return RootPresenter::badge(section, figures, format).value_or("∅");
  };
  // The percentages round to the nearest whole: 42.4 gives 42%, 7.6 gives 8%, and 99.5 gives 100%
  // for power.
  EXPECT_EQ(badge(AppSection::cpu), "42%");
  EXPECT_EQ(badge(AppSection::gpu), "8%");
  EXPECT_EQ(badge(AppSection::memory), "0%");
  // The rate text comes from the same formatter, so only the down arrow and its space are fixed
  // here.
  EXPECT_EQ(badge(AppSection::network), "↓ " + format.rate(2'500'000));
  EXPECT_EQ(badge(AppSection::processes), "1234");  // not grouped by the locale
  EXPECT_EQ(badge(AppSection::power), "100%");
  // These sections get no badge even though firing and findings are set; those counts go to the
  // capsule and insight count instead.
  for (AppSection section : {AppSection::overview, AppSection::disk, AppSection::thermal, AppSection::history,
                             AppSection::insights, AppSection::alerts, AppSection::reports}) {
    EXPECT_EQ(badge(section), "∅") << AppSections::rawValue(section).toStdString();
  }
  // The capsule belongs to alerts alone and the count to insights alone; each is absent on the
  // other section.
  EXPECT_EQ(RootPresenter::alertCapsule(AppSection::alerts, figures), 3);
  EXPECT_FALSE(RootPresenter::alertCapsule(AppSection::insights, figures));
  EXPECT_EQ(RootPresenter::insightCount(AppSection::insights, figures), 2);
  EXPECT_FALSE(RootPresenter::insightCount(AppSection::alerts, figures));
  EXPECT_EQ(RootPresenter::alertCapsuleAccessibleName(3), "3 active alerts");
  EXPECT_EQ(RootPresenter::alertCapsuleAccessibleName(1), "1 active alert");
}

// Paused wins over any interval. The one-decimal form is chosen on the raw interval: 9.96 still
// prints "10.0 s", while 15 prints "15 s".
TEST(RootPresenter, FooterTellsWhetherAndHowOftenSamplingRuns) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(RootPresenter::footerText(false, std::nullopt, format), "Starting…");
  EXPECT_EQ(RootPresenter::footerText(false, 2.0, format), "Sampling every 2.0 s");
  EXPECT_EQ(RootPresenter::footerText(false, 9.96, format), "Sampling every 10.0 s");
  EXPECT_EQ(RootPresenter::footerText(false, 15.0, format), "Sampling every 15 s");
  EXPECT_EQ(RootPresenter::footerText(true, 2.0, format), "Sampling paused");
  EXPECT_EQ(RootPresenter::footerText(true, std::nullopt, format), "Sampling paused");
}

// Several volumes are joined with ", " and take "are"; a silent history replaces any volume list
// with its own sentence.
TEST(RootPresenter, FooterNamesWhatDoesNotAnswer) {
  const struct {
    std::vector<QString> volumes;
    bool history;
    const char* note;
  } cases[] = {
      {{}, false, ""},
      {{"/mnt/nas"}, false, "/mnt/nas is not answering"},
      {{"/mnt/nas", "/media/alex/ntfs"}, false, "/mnt/nas, /media/alex/ntfs are not answering"},
      {{}, true, "The history's folder is not answering"},
      {{"/mnt/nas"}, true, "The history's folder is not answering"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RootPresenter::footerNote(c.volumes, c.history), QString::fromUtf8(c.note));
}

// The history's folder is silent whether a write found it so or the history never opened
// because of it; the footer then names the history, not the mount point that holds it.
TEST(RootPresenter, FooterNamesTheHistoryFolderWhenItDidNotAnswerAtOpen) {
  StoreWriteStatus silent;
  silent.code = StoreWriteStatus::kNotAnswering;
  StoreWriteStatus full;
  full.code = 13;  // SQLITE_FULL
  const std::vector<QString> mount{"/tmp/qa/mnt-slow"};
  const struct {
    const char* name;
    std::optional<StoreWriteStatus> writeFailure;
    bool openFolderNotAnswering;
    const char* note;
  } cases[] = {
      {"all well", std::nullopt, false, "/tmp/qa/mnt-slow is not answering"},
      {"a write found it silent", silent, false, "The history's folder is not answering"},
      {"never opened: no answer", std::nullopt, true, "The history's folder is not answering"},
      {"a full disk", full, false, "/tmp/qa/mnt-slow is not answering"},
  };
  // Only a write failure with the not-answering code, or a folder that did not answer at open,
  // marks the history; a full disk leaves the mount's note.
  for (const auto& c : cases) {
    const bool history = RootPresenter::historyNotAnswering(c.writeFailure, c.openFolderNotAnswering);
    EXPECT_EQ(RootPresenter::footerNote(mount, history), QString::fromUtf8(c.note)) << c.name;
  }
}

// Each option has its own delay: 4000 ms for settings, 12000 − 4000 = 8000 for the panel, 32000 −
// 12000 = 20000 for the export, as the panel-only plan's 8000 confirms.
TEST(ScreenshotHooks, TheOptionsGiveTheirStepsInOrderWithDelaysThatAddUp) {
  int settings = 0, panels = 0;
  QStringList exports;
  ScreenshotHooks::Actions actions;
  actions.openSettings = [&] { ++settings; };
  actions.showPanel = [&] { ++panels; };
  actions.exportMenuBar = [&](const QString& directory) { exports << directory; };

  // No options, or "NO" for the panel, gives an empty plan; "1" and "YES" both turn an option on.
  EXPECT_TRUE(ScreenshotHooks::plan(MemoryPreferences(), actions).empty());
  EXPECT_TRUE(ScreenshotHooks::plan(MemoryPreferences({{"KIVOShowMenuPanel", "NO"}}), actions).empty());

  const MemoryPreferences all(
      {{"KIVOOpenSettings", "1"}, {"KIVOShowMenuPanel", "YES"}, {"KIVOExportMenuBar", "/tmp/x"}});
  const auto steps = ScreenshotHooks::plan(all, actions);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].key, "KIVOOpenSettings");
  EXPECT_EQ(steps[1].key, "KIVOShowMenuPanel");
  EXPECT_EQ(steps[2].key, "KIVOExportMenuBar");
  EXPECT_EQ(steps[0].delayMs + steps[1].delayMs + steps[2].delayMs, 32'000);
  EXPECT_EQ(steps[0].delayMs, 4'000);
  EXPECT_EQ(steps[0].delayMs + steps[1].delayMs, 12'000);
  // Running each step calls its callback once, and the export receives the option's directory.
  for (const auto& step : steps) step.action();
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(exports, QStringList{"/tmp/x"});

  const auto panelOnly = ScreenshotHooks::plan(MemoryPreferences({{"KIVOShowMenuPanel", "YES"}}), actions);
  ASSERT_EQ(panelOnly.size(), 1u);
  EXPECT_EQ(panelOnly[0].delayMs, 8'000);
  // Without the tray's hooks a step waits and does nothing.
  const auto empty = ScreenshotHooks::plan(all, {});
  // Nothing is expected: the loop passes as long as calling steps built over empty callbacks
  // returns.
  for (const auto& step : empty) step.action();
}

TEST(SingleInstance, TheNameIsAValidBusNameThatFollowsTheDatabasePath) {
  const QString one = SingleInstance::serviceName(QStringLiteral("/tmp/kivo-a/telemetry.sqlite"));
  // "." and ".." are collapsed first, so both spellings of the same file give one name.
  EXPECT_EQ(one, SingleInstance::serviceName(QStringLiteral("/tmp/./kivo-a/../kivo-a/telemetry.sqlite")));
  EXPECT_NE(one, SingleInstance::serviceName(QStringLiteral("/tmp/kivo-b/telemetry.sqlite")));
  // Elements of letters, digits and underscores, none starting with a digit; at most 255.
  static const QRegularExpression valid(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
  EXPECT_TRUE(valid.match(one).hasMatch()) << one.toStdString();
  // A bus name may have at most 255 characters.
  EXPECT_LE(one.size(), 255);
}

// A second path to the same history folder (a link, a bind mount) gives the same name, so a launch
// through it brings the running window forward; another folder gives another name.
TEST(SingleInstance, TheNameFollowsTheHistoryFolderWhateverPathLeadsToIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/other"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/mounted"));
  // alias is a symbolic link to data, the first of the other paths to one folder.
  ASSERT_TRUE(QFile::link(dir.path() + "/data", dir.path() + "/alias"));
  const QString name = SingleInstance::serviceName(dir.path() + "/data/telemetry.sqlite");
  EXPECT_EQ(name, SingleInstance::serviceName(dir.path() + "/alias/telemetry.sqlite"));
  EXPECT_NE(name, SingleInstance::serviceName(dir.path() + "/other/telemetry.sqlite"));
  // The file name counts too: another database in the same folder gets another name.
  EXPECT_NE(name, SingleInstance::serviceName(dir.path() + "/data/another.sqlite"));
  // A folder on a mount that does not answer is not looked at: its cleaned path stands in.
  const QString unasked = SingleInstance::serviceName(dir.path() + "/data/telemetry.sqlite", false);
  EXPECT_NE(unasked, name);
  EXPECT_EQ(unasked, SingleInstance::serviceName(dir.path() + "/./data/../data/telemetry.sqlite", false));
  EXPECT_NE(unasked, SingleInstance::serviceName(dir.path() + "/alias/telemetry.sqlite", false));
  // Only in a mount namespace of the test's own (tests/private-mounts.sh), so a crash here never
  // leaves a bind mount in the machine's.
  if (qEnvironmentVariable("KIVO_PRIVATE_MOUNTS") != QLatin1String("1")) {
    GTEST_SKIP() << "a bind mount is tried only in a mount namespace of the test's own";
  }
  const QByteArray source = QFile::encodeName(dir.path() + "/data");
  const QByteArray mountPoint = QFile::encodeName(dir.path() + "/mounted");
  // MS_BIND makes data reachable at mounted without any link; mounting usually needs privileges,
  // so failure skips the rest.
  if (::mount(source.constData(), mountPoint.constData(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "a bind mount needs privileges";
  }
  // The bind mount gives a different path with no symbolic link in it, yet the name must stay the
  // same; the detach below runs whether or not this check passes.
  EXPECT_EQ(name, SingleInstance::serviceName(dir.path() + "/mounted/telemetry.sqlite"));
  ::umount2(mountPoint.constData(), MNT_DETACH);
}

// One session bus, two desktops: the owner comes forward only for a launch that can see its
// windows, and otherwise says where they are.
TEST(SingleInstance, TheOwnerComesForwardOnlyWhereTheLaunchCanSeeIt) {
  using Place = SingleInstance::Place;
  // The runtime folder is fixed at /run/user/1000, so an X launch's absolute
  // "/run/user/1000/wayland-0" can match an owner's bare "wayland-0".
  auto place = [](const char* platform, const char* display, const char* wayland) {
    return SingleInstance::placeOf(QString::fromLatin1(platform), QString::fromLatin1(display),
                                   QString::fromLatin1(wayland), QStringLiteral("/run/user/1000"));
  };
  struct Case {
    const char* name;
    Place owner;
    std::optional<Place> caller;  // absent: a desktop's launcher, which sends no place
    const char* elsewhere;        // empty: the same desktop
  };
  // ":72" and "unix:72.0" count as one display, while "localhost:10.0" is another than ":10"; an
  // owner on the offscreen platform is named as having no display.
  const Case cases[] = {
      {"X on the same display", place("xcb", ":72", ""), place("xcb", ":72", ""), ""},
      {"X, the screen and the unix form aside", place("xcb", ":72", ""), place("xcb", "unix:72.0", ""), ""},
      {"X on another display", place("xcb", ":72", ""), place("xcb", ":73", ""), "on display :72"},
      {"a forwarded display is another one", place("xcb", ":10", ""), place("xcb", "localhost:10.0", ""),
       "on display :10"},
      {"a Wayland launch sees an X owner through Xwayland", place("xcb", ":0", ""),
       place("wayland", ":0", "wayland-0"), ""},
      {"an X launch in a Wayland session sees a Wayland owner", place("wayland", ":0", "wayland-0"),
       place("xcb", ":0", "/run/user/1000/wayland-0"), ""},
      {"another Wayland display", place("wayland", "", "wayland-0"), place("wayland", "", "wayland-1"),
       "on the Wayland display wayland-0"},
      {"an owner without a display, a launch on X", place("offscreen", ":72", ""), place("xcb", ":72", ""),
       "without a display (the offscreen platform)"},
      {"both without a display", place("offscreen", "", ""), place("offscreen", "", ""), ""},
      {"a launcher that says nothing of its place", place("xcb", ":72", ""), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh owner, so no place set in one case leaks into the next.
    SingleInstance owner(QDBusConnection(QStringLiteral("kivo-no-bus")),
                         QStringLiteral("/tmp/kivo-place/t.sqlite"));
    owner.setPlace(c.owner);
    // A launcher that sends no place gives an empty map, which must count as the same desktop.
    const QVariantMap data = c.caller ? SingleInstance::placeData(*c.caller) : QVariantMap();
    const auto elsewhere = owner.elsewhereFor(data);
    // An empty note string means no message is expected; the check reads its first character.
    if (!*c.elsewhere) {
      // The failure message is built only when the check fails, that is when elsewhere holds a
      // message, so the dereference has a value to read.
      EXPECT_FALSE(elsewhere) << elsewhere->toStdString();
    } else {
      // A missing message compares as an empty string and so fails against the expected text.
      EXPECT_EQ(elsewhere.value_or(QString()), QString::fromUtf8(c.elsewhere));
    }
  }
}

}  // namespace
}  // namespace kivo
