/*
 * Builds the General settings pane: pickers for appearance and density, the colour-blind toggle,
 * and the open-at-login toggle with two notes that stay hidden until needed. Choices the user
 * makes are written to AppSettings. Each change signal from the settings refills every control
 * under signal blockers, so filling never writes back. The login toggle asks LaunchAtLogin to
 * change, then reads back the real state and shows a refusal; that state is read again each time
 * the pane is shown.
 */
#include "features/settings/GeneralPane.h"

#include "desktop/LaunchAtLogin.h"
#include "metrics/OutsideText.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kivo {

namespace {

// The return after the switch covers a value outside the enum, which shows as Match System.
QString appearanceTitle(AppearanceChoice choice) {
  switch (choice) {
    case AppearanceChoice::system:
      return tr("Match System");
    case AppearanceChoice::light:
      return tr("Light");
    case AppearanceChoice::dark:
      return tr("Dark");
  }
  return tr("Match System");
}

// A value outside the enum falls back to the Regular title.
QString densityTitle(DensityChoice choice) {
  switch (choice) {
    case DensityChoice::compact:
      return tr("Compact");
    case DensityChoice::regular:
      return tr("Regular");
    case DensityChoice::comfortable:
      return tr("Comfortable");
  }
  return tr("Regular");
}

}  // namespace

GeneralPane::GeneralPane(LaunchAtLogin& launchAtLogin, AppSettings& settings, QWidget* parent)
    : SettingsForm(parent), launchAtLogin_(launchAtLogin), settings_(settings) {
  QFormLayout* look = addSection(tr("Appearance"));
  appearance_ = new QComboBox(look->parentWidget());
  appearance_->setObjectName(QStringLiteral("settings.appearance"));
  // Each item carries the choice's raw string as data: fill finds the current choice by it, and
  // the picker writes it back through it.
  for (AppearanceChoice choice : AppearanceChoices::allCases()) {
    appearance_->addItem(appearanceTitle(choice), AppearanceChoices::rawString(choice));
  }
  look->addRow(tr("Appearance"), appearance_);
  density_ = new QComboBox(look->parentWidget());
  density_->setObjectName(QStringLiteral("settings.density"));
  for (DensityChoice choice : DensityChoices::allCases()) {
    density_->addItem(densityTitle(choice), DensityChoices::rawString(choice));
  }
  look->addRow(tr("Density"), density_);
  colorBlind_ =
      addToggle(look, tr("Colour-blind-safe chart colours"), QStringLiteral("settings.colorBlindSafe"));
  addNote(look,
          tr("Uses the Okabe–Ito palette. Charts always carry labels and legends as well, so colour is never "
             "the only cue."));

  QFormLayout* startup = addSection(tr("Startup"));
  // Kept so readLogin and showLoginFailure can show and hide the two notes' rows later.
  startup_ = startup;
  login_ = addToggle(startup, tr("Open KIVO Monitor at login"), QStringLiteral("settings.launchAtLogin"));
  loginFailure_ = addNote(startup, QString());
  loginFailure_->setObjectName(QStringLiteral("settings.launchAtLoginFailure"));
  loginFailure_->setTextFormat(Qt::PlainText);
  // Hidden until a read problem or a refused change gives it text.
  startup->setRowVisible(loginFailure_, false);
  // Not installed (a build folder, a copy): the entry names this path, which must stay there.
  loginProgram_ = addNote(startup, QString());
  loginProgram_->setObjectName(QStringLiteral("settings.launchAtLoginProgram"));
  loginProgram_->setTextFormat(Qt::PlainText);
  loginProgram_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  startup->setRowVisible(loginProgram_, false);
  addNote(startup, tr("History is only recorded while KIVO Monitor is running."));
  finish();

  // Written only from what the user picks; filled under a blocker.
  connect(appearance_, &QComboBox::activated, this, [this](int index) {
    // activated comes only from the user. A raw string with no matching choice writes nothing.
    if (const auto choice = AppearanceChoices::fromRawValue(appearance_->itemData(index).toString())) {
      settings_.setAppearance(*choice);
    }
  });
  connect(density_, &QComboBox::activated, this, [this](int index) {
    if (const auto choice = DensityChoices::fromRawValue(density_->itemData(index).toString())) {
      settings_.setDensity(*choice);
    }
  });
  connect(colorBlind_, &QCheckBox::clicked, this, [this](bool on) { settings_.setColorBlindSafe(on); });
  connect(login_, &QCheckBox::clicked, this, [this](bool on) {
    // Whatever setEnabled reports, readLogin then puts the box back to the entry's real state, so
    // a refused change unchecks or rechecks it. With no failure text, a generic sentence is shown.
    const bool made = launchAtLogin_.setEnabled(on);
    showLoginFailure(made                                 ? QString()
                     : launchAtLogin_.failure().isEmpty() ? tr("The change was refused.")
                                                          : launchAtLogin_.failure());
    readLogin();
  });
  // Any one of the three signals refills all three controls.
  connect(&settings_, &AppSettings::appearanceChanged, this, &GeneralPane::fill);
  connect(&settings_, &AppSettings::densityChanged, this, &GeneralPane::fill);
  connect(&settings_, &AppSettings::colorBlindSafeChanged, this, &GeneralPane::fill);
  fill();
  readLogin();
}

void GeneralPane::fill() {
  // The blockers stop setCurrentIndex and setChecked from firing the handlers that would write the
  // settings again.
  const QSignalBlocker a(appearance_), d(density_), c(colorBlind_);
  // When findData finds no match it returns -1, which leaves the picker with nothing selected.
  appearance_->setCurrentIndex(appearance_->findData(AppearanceChoices::rawString(settings_.appearance())));
  density_->setCurrentIndex(density_->findData(DensityChoices::rawString(settings_.density())));
  colorBlind_->setChecked(settings_.colorBlindSafe());
}

void GeneralPane::readLogin() {
  const QSignalBlocker blocker(login_);
  login_->setChecked(launchAtLogin_.isEnabled());
  // An entry that cannot be read (a named pipe in its place) reads as off, and says why.
  const QString& problem = launchAtLogin_.readProblem();
  // A read problem always takes the line. Otherwise the line is hidden only if a read problem put
  // it there, so a refused change's reason stays shown.
  if (!problem.isEmpty()) {
    loginFailure_->setText(tr("%1.").arg(OutsideText::visible(problem)));
    startup_->setRowVisible(loginFailure_, true);
  } else if (loginReadProblemShown_) {
    startup_->setRowVisible(loginFailure_, false);
  }
  loginReadProblemShown_ = !problem.isEmpty();
  const QString program = launchAtLogin_.program();
  // Any program other than the installed name means this copy's own path is written into the
  // entry, so the note names it.
  const bool ownPath = program != LaunchAtLogin::kInstalledName;
  if (ownPath) {
    loginProgram_->setText(tr("Login start will use %1, as this copy is not the one installed on PATH.")
                               .arg(OutsideText::visible(program)));
  }
  startup_->setRowVisible(loginProgram_, ownPath);
}

void GeneralPane::showLoginFailure(const QString& reason) {
  // The line now belongs to the refused change, so the next readLogin without a read problem
  // leaves it as it is.
  loginReadProblemShown_ = false;
  // The reason names a path: shown in its visible form.
  if (!reason.isEmpty()) loginFailure_->setText(tr("Not changed: %1").arg(OutsideText::visible(reason)));
  startup_->setRowVisible(loginFailure_, !reason.isEmpty());
}

void GeneralPane::showEvent(QShowEvent* event) {
  SettingsForm::showEvent(event);
  // The entry is read again on each show, so the box reflects it at that moment.
  readLogin();
}

}  // namespace kivo
