/*
 * Tests MenuBarPanel, the 310-wide summary widget that reads a MonitorModel, finding its parts by
 * object name: tiles, thermal label, alerts, battery, process rows and buttons. A fixture loads
 * icon resources and provides a ModelRig, and feedBusyMachine fills the model with sixty
 * snapshots, the last of them carrying processes and two firing rules. The tests cover the empty
 * state, in-place updates and the action callbacks, how often a shown or hidden panel refreshes,
 * saved screenshots, and how symbol size follows the desktop font.
 */
#include "features/tray/MenuBarPanel.h"

#include "TraySupport.h"
#include "design/Appearance.h"
#include "design/Environment.h"
#include "design/Icons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kivo {
namespace {

using test::busySnapshot;
using test::ModelRig;

// Gives the text of the tile's child label named "value", or an empty string when no tile has that
// name; a tile that exists is assumed to have that label.
QString valueOf(const MenuBarPanel& panel, const char* tile) {
  auto* row = panel.findChild<QWidget*>(QLatin1String(tile));
  return row ? row->findChild<QLabel*>(QStringLiteral("value"))->text() : QString();
}

void feedBusyMachine(MonitorModel& model) {
  for (int i = 0; i < 60; ++i) {
    // The second argument swings as 30 + 25·sin(i/5), so across the sixty snapshots it stays
    // between 5 and 55.
    TelemetrySnapshot snapshot = busySnapshot(i, 30 + 25 * std::sin(i / 5.0), 76, true);
    // Only the newest snapshot carries processes and alerts, so whatever the panel shows of them
    // comes from that last tick.
    if (i == 59) {
      ProcessSample sample;
      const char* names[] = {"firefox-esr", "kivo-monitor", "Xorg",
                             "a-process-with-an-unusually-long-name-for-a-row", "kworker/3:1"};
      // Paired with the names by index: firefox-esr 42.5 is busiest, then the long name 18.2, Xorg
      // 12.9 and kivo-monitor 3.1, while kworker/3:1 at 0.4 is fifth and falls outside four rows.
      const double cpu[] = {42.5, 3.1, 12.9, 18.2, 0.4};
      for (int p = 0; p < 5; ++p) {
        ProcessRecord record;
        record.pid = 100 + p;
        record.name = QString::fromLatin1(names[p]);
        record.cpuPercent = cpu[p];
        sample.processes.push_back(record);
      }
      snapshot.processes = sample;
      // One critical rule on total CPU and one warning on memory used, which the panel shows as
      // two alert rows.
      for (Severity severity : {Severity::critical, Severity::warning}) {
        AlertRule rule;
        rule.id = QUuid::createUuid();
        rule.metric = severity == Severity::critical ? MetricID::cpuTotal : MetricID::memUsed;
        rule.severity = severity;
        snapshot.firingRules.push_back(rule);
      }
    }
    model.ingest(snapshot);
  }
}

class MenuBarPanelTest : public ::testing::Test {
 protected:
  // Runs before each test, so every panel below finds its symbols.
  void SetUp() override { Icons::initResources(); }
  ModelRig rig;
};

TEST_F(MenuBarPanelTest, BeforeTheFirstSnapshotTilesShowADashAndOptionalRowsAreLeftOut) {
  MenuBarPanel panel(*rig.model, {});
  panel.show();
  EXPECT_EQ(panel.width(), 310);
  for (const char* tile :
       {"menubar.tile.cpu", "menubar.tile.memory", "menubar.tile.network", "menubar.tile.disk"}) {
    // An em dash stands in each tile until the model has a snapshot.
    EXPECT_EQ(valueOf(panel, tile), QStringLiteral("\u2014")) << tile;
  }
  // Thermal, alerts, battery and the first process row all stay hidden while there is nothing to
  // show in them.
  EXPECT_FALSE(panel.findChild<QLabel*>(QStringLiteral("menubar.thermal"))->isVisible());
  EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("menubar.alerts"))->isVisible());
  EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("menubar.battery"))->isVisible());
  EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("menubar.process.0"))->isVisible());
  auto* open = panel.findChild<QPushButton*>(QStringLiteral("menubar.open"));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text(), QStringLiteral("Open KIVO Monitor"));
  // The open button also answers Ctrl+O.
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(panel.findChild<QToolButton*>(QStringLiteral("menubar.quit"))->accessibleName(),
            QStringLiteral("Quit KIVO Monitor"));
}

TEST_F(MenuBarPanelTest, UpdatesInPlaceWhileShownAndCallsTheActions) {
  int opened = 0, settings = 0, quits = 0, closes = 0;
  MenuBarActions actions;
  actions.openMain = [&] { ++opened; };
  actions.openSettings = [&] { ++settings; };
  actions.quit = [&] { ++quits; };
  MenuBarPanel panel(*rig.model, actions);
  // Every button press also emits actionTriggered, counted here as a close.
  QObject::connect(&panel, &MenuBarPanel::actionTriggered, [&] { ++closes; });
  panel.show();
  QWidget* cpuRow = panel.findChild<QWidget*>(QStringLiteral("menubar.tile.cpu"));

  feedBusyMachine(*rig.model);
  // The same widget pointer after sixty snapshots shows the tiles are updated, not rebuilt.
  EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("menubar.tile.cpu")), cpuRow);  // not rebuilt
  EXPECT_NE(valueOf(panel, "menubar.tile.cpu"), QStringLiteral("\u2014"));
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("menubar.battery"))->isVisible());
  // Two alert rows, one for each firing rule in the last snapshot.
  EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("menubar.alert")).size(), 2);
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("menubar.thermal"))->text(), QStringLiteral("Nominal"));
  // Four process rows, busiest first.
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("menubar.process.3"))->isVisible());
  // Row 0 holds the busiest process, firefox-esr at 42.5%.
  EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("menubar.process.0"))
                ->findChild<QLabel*>(QStringLiteral("cpu"))
                ->text(),
            QStringLiteral("42.5%"));

  // A name cut in the middle is whole in its description, as text, not as tooltip markup; one
  // shown whole has none, so a reader does not hear it twice.
  int cut = 0;
  // Across the four rows, only the long name is elided and its accessible description is exactly
  // that name, with no markup.
  for (int row = 0; row < 4; ++row) {
    auto* name = panel.findChild<QWidget*>(QStringLiteral("menubar.process.%1").arg(row))
                     ->findChild<QLabel*>(QStringLiteral("name"));
    const QString heard = QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description);
    EXPECT_FALSE(heard.contains(u'<')) << heard.toStdString();
    // An ellipsis (U+2026) in the shown text marks a name cut to fit.
    if (!name->text().contains(QStringLiteral("\u2026"))) {
      EXPECT_EQ(heard, QString()) << name->text().toStdString();
      EXPECT_EQ(name->toolTip(), QString()) << name->text().toStdString();
      continue;
    }
    EXPECT_EQ(heard, QStringLiteral("a-process-with-an-unusually-long-name-for-a-row"));
    ++cut;
  }
  EXPECT_EQ(cut, 1);

  // Pause from the panel reaches the model; the button then offers to resume. Return presses
  // the focused button as Space does.
  auto* pause = panel.findChild<QToolButton*>(QStringLiteral("menubar.pause"));
  // Return, keypad Enter and a click each toggle the model's pause, and the accessible name
  // follows the state.
  EXPECT_EQ(pause->accessibleName(), QStringLiteral("Pause Sampling"));
  pause->setFocus();
  QTest::keyClick(pause, Qt::Key_Return);
  EXPECT_TRUE(rig.model->isPaused());
  EXPECT_EQ(pause->accessibleName(), QStringLiteral("Resume Sampling"));
  QTest::keyClick(pause, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(rig.model->isPaused());
  pause->click();
  EXPECT_TRUE(rig.model->isPaused());

  panel.findChild<QPushButton*>(QStringLiteral("menubar.open"))->click();
  panel.findChild<QToolButton*>(QStringLiteral("menubar.settings"))->click();
  panel.findChild<QToolButton*>(QStringLiteral("menubar.quit"))->click();
  // Each callback ran once, and the three presses together emitted actionTriggered three times.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(closes, 3);

  // Alerts that stop firing go.
  rig.model->ingest(busySnapshot(100, 5));
  // Removed alert rows are deleted later; flushing those deletions lets findChildren stop finding
  // them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("menubar.alerts"))->isVisible());
  EXPECT_TRUE(panel.findChildren<QWidget*>(QStringLiteral("menubar.alert")).empty());
}

// A tick that brings a snapshot, processes and a change of alerts reads the model once.
TEST_F(MenuBarPanelTest, RefreshesOncePerTickWhileShownAndNotWhileHidden) {
  MenuBarPanel panel(*rig.model, {});
  // Building the panel may already read once; that count is the baseline.
  const int built = panel.refreshes();
  rig.model->ingest(busySnapshot(1, 30));
  // While hidden, a new snapshot does not make the panel read the model.
  EXPECT_EQ(panel.refreshes(), built);  // hidden: nothing read
  panel.show();
  const int shown = panel.refreshes();
  TelemetrySnapshot tick = busySnapshot(2, 40);
  AlertRule rule;
  rule.id = QUuid::createUuid();
  tick.firingRules = {rule};
  ProcessSample processes;
  processes.total = 1;
  tick.processes = processes;
  // One tick bringing a snapshot, processes and a new firing rule adds exactly one refresh.
  rig.model->ingest(tick);
  EXPECT_EQ(panel.refreshes(), shown + 1);
  EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("menubar.alert")).size(), 1);
  // Pausing the model makes the shown panel refresh once more.
  rig.model->setPaused(true);
  EXPECT_EQ(panel.refreshes(), shown + 2);
}

TEST_F(MenuBarPanelTest, WritesThePanelForALook) {
  feedBusyMachine(*rig.model);
  for (bool dark : {false, true}) {
    // Four shots in all: light and dark, each with Environment::apply given false and then true.
    for (bool safe : {false, true}) {
      QWidget window;
      window.setPalette(Appearance::palette(dark));
      window.setAutoFillBackground(true);
      auto* panel = new MenuBarPanel(*rig.model, {}, &window);
      Environment::apply(&window, 1.0, safe);
      window.show();
      // Sized to the panel's size hint after showing, so the shot holds the panel without extra
      // ground.
      window.resize(panel->sizeHint());
      const QString name = QStringLiteral("panel-%1%2.png")
                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                    safe ? QStringLiteral("-safe") : QString());
      EXPECT_TRUE(window.grab().save(test::trayOutput(name)));
    }
  }
  // Before any snapshot.
  ModelRig empty;
  // A panel on a model with no snapshots gives the dash-filled look.
  MenuBarPanel panel(*empty.model, {});
  panel.setPalette(Appearance::palette(false));
  panel.setAutoFillBackground(true);
  panel.show();
  EXPECT_TRUE(panel.grab().save(test::trayOutput(QStringLiteral("panel-empty-light.png"))));
}

// The drawn height of the first symbol among a widget's labels; 0 when none has one.
int symbolHeight(const QWidget* row) {
  for (const QLabel* label : row->findChildren<QLabel*>()) {
    // Uses the device-independent size, so a 32-pixel pixmap at a ratio of 2 counts as 16.
    if (!label->pixmap().isNull()) return qRound(label->pixmap().deviceIndependentSize().height());
  }
  return 0;
}

// At a large desktop font the panel's symbols are as large beside their figures as at the
// default font, not the fixed pixels that shrink beside grown text.
TEST_F(MenuBarPanelTest, DesktopFontSymbolsGrowWithTheirFigures) {
  MenuBarPanel panel(*rig.model, {});
  panel.show();
  feedBusyMachine(*rig.model);
  // The application font's line height is the text size the symbols are measured against.
  const int text = QFontMetrics(QApplication::font()).height();
  const auto* settings = panel.findChild<QToolButton*>(QStringLiteral("menubar.settings"));
  ASSERT_TRUE(settings);
  // At the default font (12 px, 14 high) a figure's symbol is 16 pixels and an alert's 14.
  const struct {
    const char* name;
    int size;
    double atDefault;
  } cases[] = {
      {"CPU tile", symbolHeight(panel.findChild<QWidget*>(QStringLiteral("menubar.tile.cpu"))), 16.0},
      {"network tile", symbolHeight(panel.findChild<QWidget*>(QStringLiteral("menubar.tile.network"))), 16.0},
      {"battery", symbolHeight(panel.findChild<QWidget*>(QStringLiteral("menubar.battery"))), 16.0},
      {"alert", symbolHeight(panel.findChild<QWidget*>(QStringLiteral("menubar.alert"))), 14.0},
      {"settings button", settings->iconSize().height(), 16.0},
  };
  for (const auto& c : cases) {
    // Each symbol must scale with the text, between 0.85 and 1.3 times its default size × text ÷
    // 14; for text 28 high a 16-pixel symbol should be 32, accepted from 27.2 to 41.6.
    EXPECT_GE(c.size, c.atDefault / 14.0 * text * 0.85) << c.name << " beside text " << text << " high";
    EXPECT_LE(c.size, c.atDefault / 14.0 * text * 1.3) << c.name << " beside text " << text << " high";
  }
}

}  // namespace
}  // namespace kivo
