#pragma once

#include "analysis/AlertRule.h"
#include "analysis/IntelligenceThresholds.h"
#include "scheduler/TelemetryConfiguration.h"
#include "settings/AppearanceChoice.h"
#include "settings/DashboardPreset.h"
#include "settings/DensityChoice.h"
#include "settings/MenuBarItem.h"
#include "settings/Preferences.h"
#include "storage/RetentionPolicy.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <vector>

namespace kivo {

// Every user setting, read from a Preferences domain at construction and written through on
// every real change (the settings file's domain may put the write off until a run of changes
// pauses). The key of each setting is its name; its stored form, codec, default and signal are
// one descriptor in AppSettings.cpp. Lives on the GUI thread.
//
// Values another program stored meanwhile (a hand edit of the settings file) are read again
// whenever a setting is set (first, so that a value set back to what was shown still differs
// from a hand edit) and by rereadStored(), and taken as if set here; a change then writes only
// what it changes: in the sampling, retention and threshold objects the fields it changed, in the
// rules the rules it changed, added or removed, on top of what was stored.
//
// A stored value that does not decode gives the setting its default and stays stored as it is;
// the sampling, retention and threshold objects are read field by field, so one bad field
// falls back (or a value outside what the settings window offers is clamped) alone; each is
// named on standard error. A value written by hand as plain JSON is read as that JSON. What was replaced
// stays stored too; the first write of that setting keeps it under "<key>.unreadable" (or
// "<key>.unreadable.N" when an earlier one is kept there), so it is never lost; so do the widgets
// and dashboards past kMaxWidgets and kMaxUserPresets. A launch argument, always a text, is read
// as the type its setting keeps ("-showMenuBar NO"). Assigning the value a setting already has
// writes nothing and signals nothing.
class AppSettings : public QObject {
  Q_OBJECT

 public:
  using Overrides = std::map<QUuid, std::vector<WidgetConfig>>;

  // Reads every setting; writes nothing. The domain must outlive the settings.
  explicit AppSettings(Preferences& defaults, QObject* parent = nullptr);
  ~AppSettings() override;

  // Takes the values stored by another program since they were last read or written here; each
  // setting that changed signals. True when any did.
  bool rereadStored();
  // From now on the stored values are read again (rereadStored) as soon as another program
  // changes them, so a hand edit is taken, or its fault said, when it is saved. Needs an event loop.
  void followOutsideEdits();

  Preferences& defaults() const { return defaults_; }

  const TelemetryConfiguration& telemetry() const { return telemetry_; }
  const RetentionPolicy& retention() const { return retention_; }
  const std::vector<AlertRule>& rules() const { return rules_; }
  const IntelligenceThresholds& thresholds() const { return thresholds_; }
  AppearanceChoice appearance() const { return appearance_; }
  DensityChoice density() const { return density_; }
  bool colorBlindSafe() const { return colorBlindSafe_; }
  bool privacyMask() const { return privacyMask_; }
  bool showMenuBar() const { return showMenuBar_; }
  const std::vector<MenuBarItem>& menuBarItems() const { return menuBarItems_; }
  bool menuBarGraphs() const { return menuBarGraphs_; }
  bool notifications() const { return notifications_; }
  bool includeHostInReports() const { return includeHostInReports_; }
  const QString& latencyHost() const { return latencyHost_; }
  // The built-ins first (with their overrides), then the user presets.
  const std::vector<DashboardPreset>& presets() const { return presets_; }
  const Overrides& builtInOverrides() const { return builtInOverrides_; }
  const QUuid& selectedPreset() const { return selectedPreset_; }
  // Why the last change could not be saved, or empty; the next change tries again.
  const QString& saveError() const { return saveError_; }
  // Why the stored settings could not be read at start and where that file is kept, or empty.
  const QString& readError() const { return readError_; }

  void setTelemetry(const TelemetryConfiguration& value);
  void setRetention(const RetentionPolicy& value);
  void setRules(const std::vector<AlertRule>& value);
  void setThresholds(const IntelligenceThresholds& value);
  void setAppearance(AppearanceChoice value);
  void setDensity(DensityChoice value);
  void setColorBlindSafe(bool value);
  void setPrivacyMask(bool value);
  void setShowMenuBar(bool value);
  void setMenuBarItems(const std::vector<MenuBarItem>& value);
  void setMenuBarGraphs(bool value);
  void setNotifications(bool value);
  void setIncludeHostInReports(bool value);
  void setLatencyHost(const QString& value);
  // Only the user presets (isBuiltIn false) are stored; callers keep the built-ins in the list.
  void setPresets(const std::vector<DashboardPreset>& value);
  void setBuiltInOverrides(const Overrides& value);
  void setSelectedPreset(const QUuid& value);

  // The preset with this id, else the first of the list (the shipped Overview if the list was
  // emptied by a caller).
  DashboardPreset preset(const QUuid& id) const;
  // Gives the preset new widgets; a built-in keeps them as its override. Unknown id: nothing.
  void updateWidgets(const std::vector<WidgetConfig>& widgets, const QUuid& presetID);
  // A built-in gets its shipped layout back (new widget ids) and loses its override.
  void resetBuiltIn(const QUuid& presetID);
  // Appends a user copy (new ids, the name as given) of preset(id) and returns its id.
  QUuid duplicatePreset(const QUuid& presetID, const QString& name);
  // Removes a user preset; a selected one hands the selection back to Overview.
  void deletePreset(const QUuid& presetID);

  // The most widgets read for one dashboard, and user dashboards read; what a hand-made file
  // holds beyond is said, left out, and kept aside at the first write.
  static constexpr std::size_t kMaxWidgets = 100;
  static constexpr std::size_t kMaxUserPresets = 100;

  static const QString kDefaultLatencyHost;
  // The key of every setting (what a "-KEY VALUE" launch argument may name).
  static const QStringList& keys();
  static std::vector<MenuBarItem> defaultMenuBarItems();

  // The stored forms, for the settings' own round trip and for tests.
  static QByteArray encodeMenuBarItems(const std::vector<MenuBarItem>& items);
  static std::optional<std::vector<MenuBarItem>> decodeMenuBarItems(const QByteArray& data);
  static QByteArray encodePresets(const std::vector<DashboardPreset>& presets);
  static std::optional<std::vector<DashboardPreset>> decodePresets(const QByteArray& data);
  static QByteArray encodeOverrides(const Overrides& overrides);
  static std::optional<Overrides> decodeOverrides(const QByteArray& data);

 signals:
  void telemetryChanged();
  void retentionChanged();
  void rulesChanged();
  void thresholdsChanged();
  void appearanceChanged();
  void densityChanged();
  void colorBlindSafeChanged();
  void privacyMaskChanged();
  void showMenuBarChanged();
  void menuBarItemsChanged();
  void menuBarGraphsChanged();
  void notificationsChanged();
  void includeHostInReportsChanged();
  void latencyHostChanged();
  void presetsChanged();
  void builtInOverridesChanged();
  void selectedPresetChanged();
  void saveErrorChanged();
  void readErrorChanged();
  // Values read again changed the sampling, the retention or the rules, of which the engine
  // holds a copy.
  void engineSettingsReread();

 private:
  using Signal = void (AppSettings::*)();
  enum class Form;
  // One setting: its key, how it is stored, its signal, how its stored value is read (codec,
  // ranges and default) and how it is written. AppSettings.cpp lists them all.
  struct Descriptor {
    QString key;
    Form form;
    Signal signal;
    // Reads the stored value into the setting; true when that changed it.
    bool (*load)(AppSettings&);
    void (*write)(AppSettings&);
  };
  static const std::vector<Descriptor>& descriptors();
  static const Descriptor* descriptor(const QString& key);
  static bool loadOverrides(AppSettings& settings);
  static bool loadPresets(AppSettings& settings);
  // A launch argument, always a text, as the type the setting of key keeps.
  static QVariant fromArgument(const QString& key, const QString& text);
  // Reads the stored value of key into its setting; adds the setting's signal to changed when
  // that changed it.
  void load(const QString& key, QList<Signal>* changed);
  QList<Signal> takeStored();
  // Cuts widgets to kMaxWidgets, saying so; true when it did.
  static bool capWidgets(const QString& key, const QString& dashboard, std::vector<WidgetConfig>& widgets);
  void tell(const QList<Signal>& changed, bool engine);
  // Takes the domain's save and read errors, signalling a change.
  void takeErrors();
  // The change of one setting: what was stored meanwhile is taken first, then own(before,
  // value, stored) gives the setting, written by store() when that changed it.
  template <typename T, typename Own>
  void assign(T& field, const T& value, const QString& key, Own own);
  // The stored value of key, taking one written by hand as plain JSON, and one given as a launch
  // argument (always a text) as the type the setting keeps.
  QVariant stored(const QString& key);
  // Reads the stored value of key through decode; on failure remembers the raw value and
  // returns absent.
  template <typename T, typename Decode>
  std::optional<T> read(const QString& key, Decode decode);
  // Reads a stored object field by field (see SettingFieldReader).
  template <typename T, typename ReadFields>
  std::optional<T> readFields(const QString& key, ReadFields readFields);
  // Writes one value, first moving an unreadable stored value aside.
  void write(const QString& key, const QVariant& value);
  // Writes encoded JSON only when it reads back equal (a NaN would not).
  template <typename T, typename Decode>
  void writeJson(const QString& key, const QByteArray& data, const T& value, Decode decode);
  void writePresets();
  void writeOverrides();

  Preferences& defaults_;
  QHash<QString, QVariant> unreadable_;

  TelemetryConfiguration telemetry_;
  RetentionPolicy retention_;
  std::vector<AlertRule> rules_;
  IntelligenceThresholds thresholds_;
  AppearanceChoice appearance_ = AppearanceChoice::system;
  DensityChoice density_ = DensityChoice::regular;
  bool colorBlindSafe_ = false;
  bool privacyMask_ = false;
  bool showMenuBar_ = true;
  std::vector<MenuBarItem> menuBarItems_;
  bool menuBarGraphs_ = true;
  bool notifications_ = false;
  bool includeHostInReports_ = false;
  QString latencyHost_;
  std::vector<DashboardPreset> presets_;
  Overrides builtInOverrides_;
  QUuid selectedPreset_;
  QString saveError_;
  QString readError_;
};

}  // namespace kivo
