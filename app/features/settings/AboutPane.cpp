/*
 * Builds the About pane of the settings: the application's identity and version, the computer's
 * model, processor and system, the monitor's own CPU, memory and collection time, the data
 * locations and the licence notice. The computer facts, paths and licence are set once when the
 * pane is built. The three footprint labels are kept as members and refilled from the model each
 * time its snapshot or live state changes, and once at construction.
 */
#include "features/settings/AboutPane.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Icons.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/settings/DataPlaces.h"
#include "features/settings/SettingsFacts.h"
#include "model/MonitorModel.h"
#include "texts/BuildInfo.h"
#include "texts/Localized.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

AboutPane::AboutPane(MonitorModel& model, QWidget* parent) : SettingsForm(parent), model_(model) {
  QFormLayout* identity = addSection(QString());
  // The holder is parented to the section's widget, so the icon and texts share one form row.
  auto* holder = new QWidget(identity->parentWidget());
  auto* line = bareRow(holder, 14);
  auto* icon = new QLabel(holder);
  icon->setFixedSize(64, 64);
  // The pixmap is drawn at the screen's device pixel ratio, so 64 × 64 stays sharp on dense
  // displays, and is scaled into the fixed label.
  icon->setPixmap(Icons::applicationIcon().pixmap(QSize(64, 64), devicePixelRatioF()));
  icon->setScaledContents(true);
  Accessibility::hideDecoration(icon);
  line->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(tr("KIVO Monitor"), holder);
  name->setFont(Typeface::system(18, QFont::Bold));
  texts->addWidget(name);
  texts->addWidget(new ToneLabel(tr("See what this computer is doing, and what it did."), font(),
                                 Palette::textSecondary, holder));
  auto* version = new ToneLabel(SettingsFacts::versionLine(BuildInfo::version()), Typeface::system(11),
                                Palette::textSecondary, holder);
  version->setObjectName(QStringLiteral("settings.version"));
  texts->addWidget(version);
  // A stretch of 1 gives the texts the rest of the row beside the fixed-size icon.
  line->addLayout(texts, 1);
  identity->addRow(holder);

  // Read once from the model, so the section keeps what the model reported when the pane was
  // built.
  const auto computer = SettingsFacts::computer(model_.system());
  QFormLayout* machine = addSection(tr("This computer"));
  addValue(machine, tr("Model"), QStringLiteral("settings.model"))->setText(computer.model);
  addValue(machine, tr("Processor"), QStringLiteral("settings.chip"))->setText(computer.chip);
  addValue(machine, tr("Operating system"), QStringLiteral("settings.system"))->setText(computer.system);

  QFormLayout* footprint = addSection(tr("KIVO Monitor's own footprint"));
  // Kept as members because updateFootprint rewrites them; the other values are never touched
  // again.
  cpu_ = addValue(footprint, tr("CPU (of one core)"), QStringLiteral("settings.selfCPU"));
  memory_ = addValue(footprint, tr("Memory"), QStringLiteral("settings.selfMemory"));
  collection_ =
      addValue(footprint, tr("Collection time per sample"), QStringLiteral("settings.collectionTime"));
  addNote(footprint, tr("Measured on itself, live, with the same method as every other process."));

  // Where its files are, for those who want to back them up or see them gone.
  const DataPlaces places = DataPlaces::of(model_.standard());
  QFormLayout* data = addSection(tr("Your data"));
  addPath(data, tr("History folder"), places.historyFolder, QStringLiteral("settings.about.historyFolder"));
  addPath(data, tr("Settings file"), places.settingsFile, QStringLiteral("settings.about.settingsFile"));

  // The notices the licence asks an interactive program to show.
  QFormLayout* licence = addSection(tr("Licence"));
  QLabel* terms = addNote(licence, SettingsFacts::licenceText());
  terms->setObjectName(QStringLiteral("settings.licence"));
  terms->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // finish is called after every section has been added, and before the signals are connected.
  finish();

  connect(&model_, &MonitorModel::snapshotChanged, this, &AboutPane::updateFootprint);
  connect(&model_, &MonitorModel::liveChanged, this, &AboutPane::updateFootprint);
  // Fills the labels now, since no signal may arrive before the pane is first shown.
  updateFootprint();
}

// The rows are made by SettingsFacts from the latest selfCPU value, the current snapshot and the
// model's format, then written to the three labels together.
void AboutPane::updateFootprint() {
  const auto rows =
      SettingsFacts::footprint(model_.latest(MetricID::selfCPU), model_.snapshot().get(), model_.format());
  cpu_->setText(rows.cpu);
  memory_->setText(rows.memory);
  collection_->setText(rows.collection);
}

}  // namespace kivo
