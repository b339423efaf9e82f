/*
 * Edits a caller-owned list of dashboard presets and a caller-owned map of widget overrides for
 * built-in presets, both held by reference, and reports which of the two each edit changed. The
 * static helpers work at the settings boundary. compose builds the list from the shipped
 * built-ins, with their overrides applied, followed by the user presets. users extracts the user
 * presets back out. capUsers and capOverrides trim loaded data to the limits and log what was
 * dropped. Every id lookup is a linear search using the byId predicate.
 */
#include "settings/DashboardPresets.h"

#include "settings/SettingsLog.h"
#include "settings/UuidText.h"

#include <algorithm>

namespace kivo {

namespace {

auto byId(const QUuid& id) {
  return [id](const DashboardPreset& preset) { return preset.id == id; };
}

}  // namespace

DashboardPresets::Changed DashboardPresets::updateWidgets(const std::vector<WidgetConfig>& widgets,
                                                          const QUuid& presetID) {
  const auto it = std::find_if(presets_.begin(), presets_.end(), byId(presetID));
  if (it == presets_.end()) return {};
  Changed changed;
  // Compared before assigning, so an identical list reports no change. The override is written
  // only when it is missing or different.
  changed.presets = it->widgets != widgets;
  it->widgets = widgets;
  if (it->isBuiltIn) {
    const auto entry = overrides_.find(presetID);
    changed.overrides = entry == overrides_.end() || entry->second != widgets;
    if (changed.overrides) overrides_[presetID] = widgets;
  }
  return changed;
}

DashboardPresets::Changed DashboardPresets::resetBuiltIn(const QUuid& presetID) {
  // An id that is not a shipped preset returns nothing, so a user preset can never be reset this
  // way.
  auto shipped = DashboardPreset::builtIn(presetID);
  if (!shipped) return {};
  const auto it = std::find_if(presets_.begin(), presets_.end(), byId(presetID));
  if (it == presets_.end()) return {};
  *it = std::move(*shipped);
  // The list is always reported changed. Overrides are reported changed only if an entry was
  // actually erased.
  return {true, overrides_.erase(presetID) > 0};
}

QUuid DashboardPresets::duplicate(const QUuid& presetID, const QString& name) {
  // An unknown id never fails here: find falls back to the first preset, or to Overview, and that
  // preset is copied instead.
  const DashboardPreset source = find(presets_, presetID);
  DashboardPreset copy{QUuid::createUuid(), name, {}, false};
  copy.widgets.reserve(source.widgets.size());
  // Each widget is rebuilt from its kind and size alone. The copy is never built-in, so remove can
  // delete it later.
  for (const auto& widget : source.widgets) copy.widgets.emplace_back(widget.kind, widget.size);
  presets_.push_back(copy);
  return copy.id;
}

bool DashboardPresets::remove(const QUuid& presetID) {
  const auto it = std::find_if(presets_.begin(), presets_.end(), byId(presetID));
  // Built-ins cannot be removed, only reset.
  if (it == presets_.end() || it->isBuiltIn) return false;
  presets_.erase(it);
  return true;
}

DashboardPreset DashboardPresets::find(const std::vector<DashboardPreset>& presets, const QUuid& id) {
  const auto it = std::find_if(presets.begin(), presets.end(), byId(id));
  if (it != presets.end()) return *it;
  if (!presets.empty()) return presets.front();
  return *DashboardPreset::builtIn(DashboardPreset::overviewID);
}

std::vector<DashboardPreset> DashboardPresets::compose(const Overrides& overrides,
                                                       std::vector<DashboardPreset> users) {
  // Overrides whose id matches no built-in are not applied here.
  std::vector<DashboardPreset> presets = DashboardPreset::builtIn();
  for (auto& preset : presets) {
    if (const auto it = overrides.find(preset.id); it != overrides.end()) preset.widgets = it->second;
  }
  presets.insert(presets.end(), std::make_move_iterator(users.begin()), std::make_move_iterator(users.end()));
  return presets;
}

std::vector<DashboardPreset> DashboardPresets::users(const std::vector<DashboardPreset>& presets) {
  std::vector<DashboardPreset> users;
  std::copy_if(presets.begin(), presets.end(), std::back_inserter(users),
               [](const DashboardPreset& preset) { return !preset.isBuiltIn; });
  return users;
}

bool DashboardPresets::capUsers(const QString& key, std::vector<DashboardPreset>& users) {
  bool capped = false;
  if (users.size() > kMaxUserPresets) {
    capped = true;
    qCWarning(settingsLog,
              "The setting %s holds %zu dashboards; the first %zu are used, and the %zu others are left out.",
              qUtf8Printable(key), users.size(), kMaxUserPresets, users.size() - kMaxUserPresets);
    // Keeps the first kMaxUserPresets. For example, 130 presets lose the last 30, and then each
    // remaining preset's widgets are capped as well.
    users.erase(users.begin() + kMaxUserPresets, users.end());
  }
  for (auto& preset : users) capped |= capWidgets(key, preset.name, preset.widgets);
  return capped;
}

bool DashboardPresets::capOverrides(const QString& key, Overrides& overrides) {
  bool capped = false;
  for (auto& [id, widgets] : overrides) {
    const auto shipped = DashboardPreset::builtIn(id);
    // An override with no matching built-in is logged under its id as text.
    capped |= capWidgets(key, shipped ? shipped->name : UuidText::format(id), widgets);
  }
  return capped;
}

// Every widget is built and laid out on the GUI thread: ten thousand of them froze the window.
bool DashboardPresets::capWidgets(const QString& key, const QString& dashboard,
                                  std::vector<WidgetConfig>& widgets) {
  // A list of exactly kMaxWidgets is kept whole.
  if (widgets.size() <= kMaxWidgets) return false;
  qCWarning(settingsLog,
            "The setting %s holds %zu widgets for the dashboard \"%s\"; the first %zu are used, and the %zu "
            "others are left out.",
            qUtf8Printable(key), widgets.size(), qUtf8Printable(dashboard), kMaxWidgets,
            widgets.size() - kMaxWidgets);
  widgets.erase(widgets.begin() + kMaxWidgets, widgets.end());
  return true;
}

}  // namespace kivo
