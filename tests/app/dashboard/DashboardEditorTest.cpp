/*
 * Tests DashboardEditor, which edits and names dashboard presets by going through AppSettings; the
 * tests check each change by reading the settings back. Each fixture test builds an AppSettings
 * over an in-memory MemoryPreferences domain. It then makes editors from a preset id and a
 * detached flag. The flag decides four things: whether saving also selects the new preset, how the
 * layout menu ends, whether the editor follows the selection, and whether a custom preset is
 * removed or a built-in one reset. The last test runs the same flow against the test-suite JSON
 * file that PreferenceDomains::forLaunch picks from launch arguments, then rereads that file.
 */
#include "features/dashboard/DashboardEditor.h"

#include "collectors/SystemInfo.h"
#include "metrics/ValueFormatter.h"
#include "settings/AppSettings.h"
#include "settings/JsonFilePreferences.h"
#include "settings/MemoryPreferences.h"
#include "settings/PreferenceDomains.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace kivo {
namespace {

using Role = LayoutMenuEntry::Role;

// Keeps the role of each menu entry except the per-preset ones, so a test can compare the menu's
// fixed tail however many presets are listed.
std::vector<Role> roles(const std::vector<LayoutMenuEntry>& entries) {
  std::vector<Role> out;
  for (const auto& entry : entries) {
    if (entry.role != Role::preset) out.push_back(entry.role);
  }
  return out;
}

// Members are built in declaration order, so domain exists before settings is constructed from it;
// each test gets a fresh, empty domain.
struct EditorFixture : ::testing::Test {
  MemoryPreferences domain;
  AppSettings settings{domain};
};

TEST_F(EditorFixture, LayoutMenuOffersResetForBuiltInsAndDeleteForCustomOnes) {
  // A main page (detached false) on the performance preset: it is the second preset listed, so
  // entry 1 is checked and entry 0 is not.
  DashboardEditor main(settings, DashboardPreset::performanceID, false);
  auto entries = main.layoutMenu();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, "Overview");
  EXPECT_FALSE(entries[0].checked);
  EXPECT_TRUE(entries[1].checked);
  // A built-in preset offers reset, not delete, and a main page ends with a divider and the
  // new-window entry.
  EXPECT_EQ(roles(entries),
            (std::vector<Role>{Role::divider, Role::saveAs, Role::reset, Role::divider, Role::openWindow}));
  EXPECT_EQ(entries.back().text, "Open in New Window");

  // duplicatePreset returns the new custom preset's id; it is listed after the three built-ins,
  // which is why entry 3 is checked below.
  const QUuid custom = settings.duplicatePreset(DashboardPreset::overviewID, QStringLiteral("Mine"));
  DashboardEditor detached(settings, custom, true);
  entries = detached.layoutMenu();
  // A detached page's menu ends with the delete entry: no divider, no new window.
  EXPECT_EQ(roles(entries), (std::vector<Role>{Role::divider, Role::saveAs, Role::remove}));
  EXPECT_EQ(entries.back().text, "Delete Layout");
  EXPECT_TRUE(entries[3].checked);
  EXPECT_EQ(entries[3].text, "Mine");
}

TEST_F(EditorFixture, SavingTrimsTheNameAndOnlyTheMainPageSelectsIt) {
  DashboardEditor main(settings, DashboardPreset::overviewID, false);
  // A name of only spaces and a tab is rejected: saveAs returns an empty optional, no preset is
  // added beyond the three built-ins, and the editor stays where it was.
  EXPECT_FALSE(main.saveAs(QStringLiteral(" \t ")));
  EXPECT_EQ(settings.presets().size(), 3u);
  EXPECT_EQ(main.presetID(), DashboardPreset::overviewID);

  // Leading and trailing whitespace is trimmed ("  Work \t" is stored as "Work"), and a main page
  // both moves to the copy and selects it.
  const auto saved = main.saveAs(QStringLiteral("  Work \t"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(settings.preset(*saved).name, "Work");
  EXPECT_EQ(main.presetID(), *saved);
  EXPECT_EQ(settings.selectedPreset(), *saved);

  // A detached page also moves to its own copy, but the selected preset stays "Work".
  DashboardEditor detached(settings, DashboardPreset::compactID, true);
  const auto other = detached.saveAs(QStringLiteral("Side"));
  ASSERT_TRUE(other);
  EXPECT_EQ(detached.presetID(), *other);
  EXPECT_EQ(settings.selectedPreset(), *saved);
}

TEST_F(EditorFixture, DeletingACustomPresetShowsOverviewFirst) {
  const QUuid custom = settings.duplicatePreset(DashboardPreset::compactID, QStringLiteral("Mine"));
  settings.setSelectedPreset(custom);
  DashboardEditor main(settings, custom, false);
  DashboardEditor detached(settings, DashboardPreset::performanceID, true);
  // On a custom preset, resetOrDelete deletes it: the main page falls back to Overview, the
  // selection follows, and the preset count is back to three.
  main.resetOrDelete();
  EXPECT_EQ(main.presetID(), DashboardPreset::overviewID);
  EXPECT_EQ(settings.selectedPreset(), DashboardPreset::overviewID);
  EXPECT_EQ(settings.presets().size(), 3u);
  // The selection changed: a detached page stays on its own preset.
  EXPECT_FALSE(detached.followSelection());
  EXPECT_EQ(detached.presetID(), DashboardPreset::performanceID);
}

// add appends at medium size; shift by -1 moves the added widget one slot earlier, to index
// shipped.size() - 1, and resize keeps its new size.
TEST_F(EditorFixture, EditsGoThroughTheSettingsAndResetRestoresTheShippedLayout) {
  DashboardEditor editor(settings, DashboardPreset::compactID, false);
  const auto shipped = editor.preset().widgets;
  editor.add(WidgetKind::topCPU);
  ASSERT_EQ(editor.preset().widgets.size(), shipped.size() + 1);
  const WidgetConfig added = editor.preset().widgets.back();
  EXPECT_EQ(added.size, WidgetSize::medium);
  editor.resize(added.id, WidgetSize::large);
  editor.shift(added.id, -1);
  EXPECT_EQ(editor.preset().widgets[shipped.size() - 1].id, added.id);
  EXPECT_EQ(editor.preset().widgets[shipped.size() - 1].size, WidgetSize::large);
  // Moving a widget onto itself reports false; moving it onto the first widget puts it at index 0.
  EXPECT_FALSE(editor.move(added.id, added.id));
  EXPECT_TRUE(editor.move(added.id, shipped[0].id));
  EXPECT_EQ(editor.preset().widgets[0].id, added.id);
  editor.remove(added.id);
  EXPECT_EQ(editor.preset().widgets.size(), shipped.size());

  // On a built-in preset, resetOrDelete restores the shipped layout; only kinds are compared, in
  // order.
  editor.resetOrDelete();
  const auto reset = editor.preset().widgets;
  ASSERT_EQ(reset.size(), shipped.size());
  for (std::size_t i = 0; i < reset.size(); ++i) EXPECT_EQ(reset[i].kind, shipped[i].kind);
}

// The settings read back at most kMaxWidgets widgets for a dashboard: one added past that would
// be left out at the next start, so none is added.
TEST_F(EditorFixture, NoWidgetIsAddedPastWhatTheSettingsReadBack) {
  DashboardEditor editor(settings, DashboardPreset::compactID, false);
  // Fills the preset up to the cap, asserting that canAdd allows every step below it.
  while (editor.preset().widgets.size() < DashboardPresets::kMaxWidgets) {
    ASSERT_TRUE(editor.canAdd());
    editor.add(WidgetKind::cpu);
  }
  EXPECT_FALSE(editor.canAdd());
  // At the cap, add changes nothing.
  editor.add(WidgetKind::cpu);
  EXPECT_EQ(editor.preset().widgets.size(), DashboardPresets::kMaxWidgets);
  // A second AppSettings over the same domain reads back exactly the widgets the editor holds.
  AppSettings reread(domain);
  EXPECT_EQ(reread.preset(DashboardPreset::compactID).widgets, editor.preset().widgets);
}

TEST_F(EditorFixture, AWindowWhoseIdNamesNoPresetAdoptsTheOneItShows) {
  // "New Dashboard Window" opens with a fresh id: the page shows the first preset and acts on it.
  DashboardEditor fresh(settings, QUuid::createUuid(), true);
  // A random id matches no preset, so the page falls back to Overview; the add below lands in
  // Overview itself.
  EXPECT_EQ(fresh.presetID(), DashboardPreset::overviewID);
  fresh.add(WidgetKind::alerts);
  EXPECT_EQ(settings.preset(DashboardPreset::overviewID).widgets.back().kind, WidgetKind::alerts);
  EXPECT_TRUE(fresh.layoutMenu()[0].checked);

  // A preset deleted elsewhere: the page adopts what it now shows.
  const QUuid custom = settings.duplicatePreset(DashboardPreset::compactID, QStringLiteral("Mine"));
  DashboardEditor detached(settings, custom, true);
  // Deleting the preset behind the editor: adoptShownPreset returns true and switches to Overview,
  // a built-in, so the menu ends with reset.
  settings.deletePreset(custom);
  EXPECT_TRUE(detached.adoptShownPreset());
  EXPECT_EQ(detached.presetID(), DashboardPreset::overviewID);
  EXPECT_EQ(roles(detached.layoutMenu()).back(), Role::reset);
}

// systemLine joins chip, OS version and formatted memory with " · "; zero memory gives "—" as the
// last part.
TEST(DashboardEditorText, SystemLineAndPresetNames) {
  SystemInfo system;
  system.chip = QStringLiteral("AMD Ryzen 7 7840U");
  system.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
  system.physicalMemory = 32ull << 30;
  const ValueFormatter format;
  EXPECT_EQ(
      DashboardEditor::systemLine(system, format),
      "AMD Ryzen 7 7840U · Debian GNU/Linux 12 (bookworm) · " + format.bytes(system.physicalMemory, true));
  system.physicalMemory = 0;
  EXPECT_TRUE(DashboardEditor::systemLine(system, format).endsWith(QStringLiteral(" · —")));
  DashboardPreset custom{QUuid::createUuid(), QStringLiteral("<b>Mine</b>"), {}, false};
  // displayName returns a custom preset's name as stored, markup included.
  EXPECT_EQ(DashboardEditor::displayName(custom), "<b>Mine</b>");
}

// Test mode keeps the settings in their own suite file: edits land there and a new launch of
// the same suite reads them back.
TEST(DashboardEditorFile, EditsReachTheTestSuiteFile) {
  QTemporaryDir config;
  // Points the per-user config location at the temporary directory, so the suite file is written
  // under it for this test only.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // With these arguments forLaunch picks the test-suite domain, as asserted below.
  const QStringList arguments{QStringLiteral("kivo-monitor"), QStringLiteral("-KIVOUITest"),
                              QStringLiteral("YES")};
  QUuid saved;
  {
    const PreferenceDomains domains = PreferenceDomains::forLaunch(arguments);
    ASSERT_TRUE(domains.testSuite);
    AppSettings settings(domains.settings());
    DashboardEditor editor(settings, DashboardPreset::overviewID, false);
    editor.add(WidgetKind::overhead);
    // value() throws if saveAs fails; the name is stored trimmed as "Nightly".
    saved = editor.saveAs(QStringLiteral(" Nightly ")).value();
  }
  JsonFilePreferences file(JsonFilePreferences::testSuitePath());
  AppSettings reread(file);
  EXPECT_EQ(reread.selectedPreset(), saved);
  EXPECT_EQ(reread.preset(saved).name, "Nightly");
  EXPECT_EQ(reread.preset(saved).widgets.back().kind, WidgetKind::overhead);
  // The widget added before saving stays in Overview and is also copied into the saved preset.
  EXPECT_EQ(reread.preset(DashboardPreset::overviewID).widgets.back().kind, WidgetKind::overhead);
  // Clears the variable so later tests do not write into a directory that no longer exists.
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace kivo
