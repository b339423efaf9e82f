#pragma once

#include "analysis/AlertRule.h"
#include "analysis/IntelligenceThresholds.h"
#include "scheduler/TelemetryConfiguration.h"
#include "settings/AppearanceChoice.h"
#include "settings/DashboardPresets.h"
#include "settings/DensityChoice.h"
#include "settings/MenuBarItem.h"
#include "settings/Preferences.h"
#include "storage/RetentionPolicy.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace kivo {

// One setting of AppSettings: its value, read by name() and changed by setter(). Its key,
// default, codec and signal are its descriptor in AppSettings.cpp.
#define KIVO_SETTING(Type, name, setter) \
 public:                                 \
  const Type& name() const {             \
    return name##_;                      \
  }                                      \
  void setter(const Type& value) {       \
    assign(name##_, value);              \
  }                                      \
                                         \
 private:                                \
  Type name##_ {}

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
// and dashboards past DashboardPresets::kMaxWidgets and kMaxUserPresets. A launch argument, always a text, is
// read as the type its setting keeps ("-showMenuBar NO"). Assigning the value a setting already has writes
// nothing and signals nothing.
class AppSettings : public QObject {
  Q_OBJECT

 public:
  using Overrides = DashboardPresets::Overrides;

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

  // Why the last change could not be saved, or empty; the next change tries again.
  const QString& saveError() const { return saveError_; }
  // Why the stored settings could not be read at start and where that file is kept, or empty.
  const QString& readError() const { return readError_; }

  KIVO_SETTING(TelemetryConfiguration, telemetry, setTelemetry);
  KIVO_SETTING(RetentionPolicy, retention, setRetention);
  KIVO_SETTING(std::vector<AlertRule>, rules, setRules);
  KIVO_SETTING(IntelligenceThresholds, thresholds, setThresholds);
  KIVO_SETTING(AppearanceChoice, appearance, setAppearance);
  KIVO_SETTING(DensityChoice, density, setDensity);
  KIVO_SETTING(bool, colorBlindSafe, setColorBlindSafe);
  KIVO_SETTING(bool, privacyMask, setPrivacyMask);
  KIVO_SETTING(bool, showMenuBar, setShowMenuBar);
  KIVO_SETTING(std::vector<MenuBarItem>, menuBarItems, setMenuBarItems);
  KIVO_SETTING(bool, menuBarGraphs, setMenuBarGraphs);
  KIVO_SETTING(bool, notifications, setNotifications);
  KIVO_SETTING(bool, includeHostInReports, setIncludeHostInReports);
  KIVO_SETTING(QString, latencyHost, setLatencyHost);
  // Overrides are read before the presets they apply to. The presets are the built-ins first
  // (with their overrides), then the user presets; only the user presets (isBuiltIn false) are
  // stored, and callers keep the built-ins in the list.
  KIVO_SETTING(Overrides, builtInOverrides, setBuiltInOverrides);
  KIVO_SETTING(std::vector<DashboardPreset>, presets, setPresets);
  KIVO_SETTING(QUuid, selectedPreset, setSelectedPreset);

 public:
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

  static const QString kDefaultLatencyHost;
  // The key of every setting (what a "-KEY VALUE" launch argument may name), in the order they
  // are read.
  static const QStringList& keys();
  static std::vector<MenuBarItem> defaultMenuBarItems();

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
  struct Descriptor;
  template <typename T>
  struct Codec;
  static const std::vector<Descriptor>& descriptors();
  static const Descriptor* descriptor(const QString& key);
  // A setting read from its stored value through codec, else its default.
  template <typename T>
  static Descriptor setting(const QString& key, T AppSettings::*field, Signal signal, Codec<T> codec);
  static bool loadPresets(AppSettings& settings);
  // A launch argument, always a text, as the type the setting of key keeps.
  static QVariant fromArgument(Form form, const QString& text);
  // Reads the stored value of key into its setting; adds the setting's signal to changed when
  // that changed it.
  void load(const QString& key, QList<Signal>* changed);
  QList<Signal> takeStored();
  void tell(const QList<Signal>& changed, bool engine);
  // Writes, then signals, what a preset edit changed.
  void tell(DashboardPresets::Changed changed);
  // Takes the domain's save and read errors, signalling a change.
  void takeErrors();
  // The change of one setting: what was stored meanwhile is taken first, then the caller's
  // change (for an object, the fields it changed; for the rules, the rules) goes on top, and is
  // written when that changed the setting.
  template <typename T>
  void assign(T& field, const T& value);
  // The stored value of a setting, taking one written by hand as plain JSON, and one given as a
  // launch argument (always a text) as the type the setting keeps.
  QVariant stored(const Descriptor& setting);
  // Reads the stored value of a setting through its codec; absent (and said, and marked for the
  // domain to move aside at the next write) when it does not decode.
  template <typename T>
  std::optional<T> read(const Descriptor& setting, const Codec<T>& codec);
  // Writes one value (the domain moves a stored one that did not read aside first); an invalid
  // value (JSON that would not read back equal) writes nothing.
  void write(const QString& key, const QVariant& value);
  void writePresets();
  void writeOverrides();

  Preferences& defaults_;
  PreferenceStorage* storage_;  // the file that keeps the domain, if it is kept
  QString saveError_;
  QString readError_;
};

#undef KIVO_SETTING

}  // namespace kivo
