/*
 * Keeps which dashboard preset is shown and turns the page's actions into writes to the settings,
 * holding no other state. Every widget edit goes through mutate, which takes a fresh copy of the
 * preset's widget list, runs one DashboardLayout function on it and writes the result back under
 * the same id. The shown id may name a preset that no longer exists. adoptShownPreset then takes
 * the id of the preset the settings return instead, and the constructor runs it once.
 */
#include "features/dashboard/DashboardEditor.h"
#include "metrics/OutsideText.h"

#include "collectors/SystemInfo.h"
#include "features/dashboard/DashboardLayout.h"
#include "metrics/ValueFormatter.h"
#include "settings/AppSettings.h"
#include "texts/Localized.h"

#include <algorithm>

namespace kivo {

DashboardEditor::DashboardEditor(AppSettings& settings, const QUuid& presetID, bool detached)
    : settings_(settings), presetID_(presetID), detached_(detached) {
  adoptShownPreset();
}

DashboardPreset DashboardEditor::preset() const {
  return settings_.preset(presetID_);
}

// Only an attached editor moves the settings' selection. Either way, an unknown id is replaced
// afterwards.
void DashboardEditor::select(const QUuid& id) {
  presetID_ = id;
  if (!detached_) settings_.setSelectedPreset(id);
  adoptShownPreset();
}

bool DashboardEditor::followSelection() {
  if (detached_ || presetID_ == settings_.selectedPreset()) return false;
  presetID_ = settings_.selectedPreset();
  adoptShownPreset();
  return true;
}

// Looks the id up in the full list first. Only when the id is absent does it take the returned
// preset's id, and it reports no change if that id is the same.
bool DashboardEditor::adoptShownPreset() {
  const auto& presets = settings_.presets();
  const bool known =
      std::any_of(presets.begin(), presets.end(), [&](const auto& p) { return p.id == presetID_; });
  if (known) return false;
  const QUuid shown = settings_.preset(presetID_).id;
  if (shown == presetID_) return false;
  presetID_ = shown;
  return true;
}

void DashboardEditor::mutate(
    const std::function<std::vector<WidgetConfig>(std::vector<WidgetConfig>)>& change) {
  // The list is read again on every call, so changes made elsewhere since the last edit are kept.
  settings_.updateWidgets(change(settings_.preset(presetID_).widgets), presetID_);
}

bool DashboardEditor::canAdd() const {
  return preset().widgets.size() < DashboardPresets::kMaxWidgets;
}

void DashboardEditor::add(WidgetKind kind) {
  if (!canAdd()) return;
  mutate([kind](auto widgets) { return DashboardLayout::added(std::move(widgets), kind); });
}

void DashboardEditor::remove(const QUuid& widget) {
  mutate([&](auto widgets) { return DashboardLayout::removed(std::move(widgets), widget); });
}

void DashboardEditor::resize(const QUuid& widget, WidgetSize size) {
  mutate([&](auto widgets) { return DashboardLayout::resized(std::move(widgets), widget, size); });
}

void DashboardEditor::shift(const QUuid& widget, int step) {
  mutate([&](auto widgets) { return DashboardLayout::shifted(std::move(widgets), widget, step); });
}

bool DashboardEditor::move(const QUuid& dragged, const QUuid& target) {
  if (dragged == target) return false;
  mutate([&](auto widgets) { return DashboardLayout::moved(std::move(widgets), dragged, target); });
  return true;
}

// The copy is made from the shown preset and then shown. Through select it also becomes the
// settings' selection unless the editor is detached.
std::optional<QUuid> DashboardEditor::saveAs(const QString& name) {
  const QString trimmed = DashboardLayout::trimmedName(name);
  if (trimmed.isEmpty()) return std::nullopt;
  const QUuid id = settings_.duplicatePreset(presetID_, trimmed);
  select(id);
  return id;
}

// The id is saved before select replaces it. Overview is shown before the delete, so the editor
// never holds the id that was just deleted.
void DashboardEditor::resetOrDelete() {
  if (preset().isBuiltIn) {
    settings_.resetBuiltIn(presetID_);
    return;
  }
  const QUuid shown = presetID_;
  select(DashboardPreset::overviewID);
  settings_.deletePreset(shown);
}

// Lists the presets in the settings' order with the shown one checked, then Save As, then Reset
// for a built-in preset or Delete for a custom one. Only an attached page adds the new-window
// entry.
std::vector<LayoutMenuEntry> DashboardEditor::layoutMenu() const {
  using Role = LayoutMenuEntry::Role;
  std::vector<LayoutMenuEntry> entries;
  for (const DashboardPreset& preset : settings_.presets()) {
    entries.push_back({Role::preset, displayName(preset), preset.id, preset.id == presetID_});
  }
  entries.push_back({Role::divider, {}, {}, false});
  entries.push_back({Role::saveAs, kivo::tr("Save Layout As…"), {}, false});
  if (preset().isBuiltIn) {
    entries.push_back({Role::reset, kivo::tr("Reset to Default"), {}, false});
  } else {
    entries.push_back({Role::remove, kivo::tr("Delete Layout"), {}, false});
  }
  if (!detached_) {
    entries.push_back({Role::divider, {}, {}, false});
    entries.push_back({Role::openWindow, kivo::tr("Open in New Window"), {}, false});
  }
  return entries;
}

QString DashboardEditor::displayName(const DashboardPreset& preset) {
  // A saved name may come from a hand-edited settings file.
  return preset.isBuiltIn ? translated(preset.name) : OutsideText::visible(preset.name);
}

QString DashboardEditor::emptyText(bool editing) {
  return editing ? kivo::tr("Use Add Widget to build this dashboard.")
                 : kivo::tr("Choose Edit, then Add Widget, to build this dashboard.");
}

// Zero memory shows a dash. The chip and version strings go through OutsideText::visible like
// other stored text.
QString DashboardEditor::systemLine(const SystemInfo& system, const ValueFormatter& format) {
  const QString memory =
      system.physicalMemory > 0 ? format.bytes(system.physicalMemory, true) : QStringLiteral("—");
  return kivo::tr("%1 · %2 · %3", OutsideText::visible(system.chip), OutsideText::visible(system.osVersion),
                  memory);
}

}  // namespace kivo
