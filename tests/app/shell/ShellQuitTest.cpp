// Quit while an editor holds unsaved work asks first, as any editor does.
#include "ShellTestSupport.h"

#include "features/alerts/RuleEditor.h"
#include "features/tray/MenuBarTray.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace kivo {
namespace {

TEST(ShellQuit, QuitFromTheTrayWhileTheRuleEditorHoldsAChangeAsksFirst) {
  // Each case gives the editor's state, the button pressed if a question appears (none means none
  // should appear), the quit requests the rig should count, and whether the save callback runs.
  const struct {
    const char* what;
    bool change;
    std::optional<QMessageBox::StandardButton> answer;  // none: nothing is asked
    int quits;
    bool saved;
  } cases[] = {
      {"nothing changed", false, std::nullopt, 1, false},
      {"stays", true, QMessageBox::Cancel, 0, false},
      {"drops the change", true, QMessageBox::Discard, 1, false},
      {"saves the change", true, QMessageBox::Save, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ShellRig rig;
    const AlertRule rule = AlertRule::defaults().front();
    std::optional<AlertRule> saved;
    // The callback keeps what the editor hands over, so `saved` stays empty unless the change was
    // saved.
    RuleEditor editor(rule, 0, [&](const AlertRule& edited) { saved = edited; });
    editor.show();
    // One click on the enabled box flips the rule's flag; that flip is the unsaved change checked
    // below.
    if (c.change) editor.findChild<QCheckBox*>(QStringLiteral("ruleEditor.enabled"))->click();
    // Quit is taken as the tray menu's last action; the text check fails first if that order
    // changes.
    QAction* quit = rig.shell->tray()->menu()->actions().last();
    ASSERT_EQ(quit->text(), QStringLiteral("Quit KIVO Monitor"));
    quit->trigger();
    auto* box = editor.findChild<QMessageBox*>(QStringLiteral("ruleEditor.quitQuestion"));
    const bool asked = box != nullptr;
    if (box && c.answer) box->button(*c.answer)->click();
    // Work queued by the answer runs before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, c.answer.has_value());
    EXPECT_EQ(rig.quitRequests, c.quits);
    EXPECT_EQ(saved.has_value(), c.saved);
    if (saved) {
      EXPECT_EQ(saved->isEnabled, !rule.isEnabled);
    }
    // Staying keeps the change in the open editor; saving hands it over and closes it.
    if (c.quits == 0) {
      EXPECT_TRUE(editor.isVisible());
      EXPECT_TRUE(editor.hasUnsavedChanges());
    }
    if (c.saved) {
      EXPECT_FALSE(editor.isVisible());
    }
  }
}

}  // namespace
}  // namespace kivo
