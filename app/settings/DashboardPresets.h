#pragma once

#include "settings/DashboardPreset.h"

#include <QString>
#include <QUuid>

#include <map>
#include <vector>

namespace kivo {

// The dashboards as the settings keep them: the shipped ones first, each with the widgets the
// user gave it (its override), then the user's own. An edit changes the list and the overrides
// it is given and says which of them it changed; writing and signalling are the caller's.
class DashboardPresets {
 public:
  using Overrides = std::map<QUuid, std::vector<WidgetConfig>>;
  struct Changed {
    bool presets = false;
    bool overrides = false;
  };

  // The most widgets read for one dashboard, and user dashboards read; what a hand-made file
  // holds beyond is said, left out, and kept aside at the first write.
  static constexpr std::size_t kMaxWidgets = 100;
  static constexpr std::size_t kMaxUserPresets = 100;

  // Both must outlive the editor.
  DashboardPresets(std::vector<DashboardPreset>& presets, Overrides& overrides)
      : presets_(presets), overrides_(overrides) {}

  // Gives the preset new widgets; a built-in keeps them as its override. Unknown id: nothing.
  Changed updateWidgets(const std::vector<WidgetConfig>& widgets, const QUuid& presetID);
  // A built-in gets its shipped layout back (new widget ids) and loses its override.
  Changed resetBuiltIn(const QUuid& presetID);
  // Appends a user copy (new ids, the name as given) of the preset and returns its id.
  QUuid duplicate(const QUuid& presetID, const QString& name);
  // Removes a user preset; false when there is none with that id.
  bool remove(const QUuid& presetID);

  // The preset with this id, else the first of the list (the shipped Overview if the list is
  // empty).
  static DashboardPreset find(const std::vector<DashboardPreset>& presets, const QUuid& id);
  // The built-ins with their overrides, then the user presets.
  static std::vector<DashboardPreset> compose(const Overrides& overrides, std::vector<DashboardPreset> users);
  static std::vector<DashboardPreset> users(const std::vector<DashboardPreset>& presets);
  // Cut to the limits above, saying so for the setting key; true when anything was cut.
  static bool capUsers(const QString& key, std::vector<DashboardPreset>& users);
  static bool capOverrides(const QString& key, Overrides& overrides);

 private:
  static bool capWidgets(const QString& key, const QString& dashboard, std::vector<WidgetConfig>& widgets);

  std::vector<DashboardPreset>& presets_;
  Overrides& overrides_;
};

}  // namespace kivo
