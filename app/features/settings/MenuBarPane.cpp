/*
 * Builds the tray settings pane: a show toggle, notes on which tray the desktop offers, and one
 * checkbox per indicator, all kept in step with AppSettings. A click writes straight to the
 * settings. The settings' change signals call fill(), which rewrites every checkbox with its
 * signals blocked, so a change made elsewhere also shows here. The tray host, when one is given,
 * drives updateNote(), which shows or hides the note rows by the host's kind and availability.
 */
#include "features/settings/MenuBarPane.h"

#include "desktop/TrayHost.h"
#include "features/settings/IndicatorSelection.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kivo {

MenuBarPane::MenuBarPane(AppSettings& settings, const TrayHost* host, QWidget* parent)
    : SettingsForm(parent), settings_(settings), host_(host) {
  QFormLayout* tray = addSection(tr("Tray"));
  tray_ = tray;
  show_ = addToggle(tray, tr("Show KIVO Monitor in the tray"), QStringLiteral("settings.showMenuBar"));
  noTray_ = addNote(
      tray, tr("This desktop shows no tray at the moment. The choices here are saved and apply when a "
               "tray is available."));
  noTray_->setObjectName(QStringLiteral("settings.noTray"));
  // Starts empty; updateNote() sets its text and hides the row while the text is empty.
  found_ = addNote(tray, QString());
  found_->setObjectName(QStringLiteral("settings.trayFound"));
  // Where the figures show, said where the tray is named: not every tray shows a tooltip.
  figures_ = addNote(tray, figuresText());
  figures_->setObjectName(QStringLiteral("settings.trayFigures"));

  QFormLayout* indicators = addSection(tr("Indicators"));
  for (MenuBarItem item : MenuBarItems::allCases()) {
    QCheckBox* toggle = addToggle(indicators, MenuBarItems::title(item),
                                  QStringLiteral("settings.indicator.") + MenuBarItems::rawString(item));
    indicators_.emplace_back(item, toggle);
    connect(toggle, &QCheckBox::clicked, this, [this, item](bool on) {
      // The new selection is derived from the stored one, not read back from the other checkboxes,
      // so a checkbox that lags the settings cannot overwrite them.
      settings_.setMenuBarItems(IndicatorSelection::toggled(settings_.menuBarItems(), item, on));
    });
  }
  addNote(indicators,
          tr("The tray shows the KIVO Monitor icon, with a red dot while alerts are active. Its "
             "tooltip lists the chosen indicators in this order; with every indicator off it names "
             "only KIVO Monitor and any active alerts."));
  finish();

  connect(show_, &QCheckBox::clicked, this, [this](bool on) { settings_.setShowMenuBar(on); });
  connect(&settings_, &AppSettings::showMenuBarChanged, this, &MenuBarPane::fill);
  connect(&settings_, &AppSettings::menuBarItemsChanged, this, &MenuBarPane::fill);
  if (host_) connect(host_, &TrayHost::kindChanged, this, &MenuBarPane::updateNote);
  // Both run once here, because the signals connected above only fire on later changes.
  fill();
  updateNote();
}

bool MenuBarPane::showsNoTrayNote() const {
  // Without a host the pane never claims that the tray is missing.
  return host_ && !host_->isAvailable();
}

QString MenuBarPane::foundText(TrayHost::Kind kind) {
  switch (kind) {
    case TrayHost::Kind::statusNotifier:
      return tr("Tray found: a StatusNotifier host.");
    case TrayHost::Kind::xembed:
      return tr("Tray found: an XEmbed system tray.");
    case TrayHost::Kind::none:
      break;
  }
  // Kind::none breaks out of the switch to an empty string, which updateNote() reads as no tray
  // named and so hides the row.
  return {};
}

QString MenuBarPane::figuresText() {
  return tr(
      "The chosen figures are in the icon's tooltip and in the panel that a click on the icon opens. "
      "Some trays show no tooltip; there, the panel shows them.");
}

QString MenuBarPane::trayFound() const {
  return host_ ? foundText(host_->kind()) : QString();
}

void MenuBarPane::updateNote() {
  tray_->setRowVisible(noTray_, showsNoTrayNote());
  const QString found = trayFound();
  found_->setText(found);
  tray_->setRowVisible(found_, !found.isEmpty());
  // The figures note is tied to the found note: with Kind::xembed both rows show, and with
  // Kind::none or no host both are hidden.
  tray_->setRowVisible(figures_, !found.isEmpty());
}

void MenuBarPane::fill() {
  const QSignalBlocker s(show_);
  show_->setChecked(settings_.showMenuBar());
  for (auto& [item, toggle] : indicators_) {
    const QSignalBlocker blocker(toggle);
    // Each checkbox shows whether its item is in the stored selection, whatever was clicked
    // before.
    toggle->setChecked(IndicatorSelection::contains(settings_.menuBarItems(), item));
  }
}

}  // namespace kivo
