#include "settings/AppSettings.h"

#include "settings/SettingCodecs.h"
#include "settings/SettingFields.h"
#include "settings/SettingsLog.h"
#include "settings/StoredValue.h"
#include "settings/UuidText.h"

#include <algorithm>

namespace kivo {

namespace {

const QString kTelemetry = QStringLiteral("telemetry");
const QString kRetention = QStringLiteral("retention");
const QString kRules = QStringLiteral("rules");
const QString kThresholds = QStringLiteral("thresholds");
const QString kAppearance = QStringLiteral("appearance");
const QString kDensity = QStringLiteral("density");
const QString kColorBlindSafe = QStringLiteral("colorBlindSafe");
const QString kPrivacyMask = QStringLiteral("privacyMask");
const QString kShowMenuBar = QStringLiteral("showMenuBar");
const QString kMenuBarItems = QStringLiteral("menuBarItems");
const QString kMenuBarGraphs = QStringLiteral("menuBarGraphs");
const QString kNotifications = QStringLiteral("notifications");
const QString kIncludeHostInReports = QStringLiteral("includeHostInReports");
const QString kLatencyHost = QStringLiteral("latencyHost");
const QString kPresets = QStringLiteral("presets");
const QString kBuiltInOverrides = QStringLiteral("builtInOverrides");
const QString kSelectedPreset = QStringLiteral("selectedPreset");

using namespace SettingCodecs;
using StoredValue::boolean;
using StoredValue::compact;
using StoredValue::identifier;
using StoredValue::text;

std::vector<DashboardPreset> userPresets(const std::vector<DashboardPreset>& presets) {
  std::vector<DashboardPreset> users;
  std::copy_if(presets.begin(), presets.end(), std::back_inserter(users),
               [](const DashboardPreset& preset) { return !preset.isBuiltIn; });
  return users;
}

template <typename T>
bool change(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

const QString AppSettings::kDefaultLatencyHost = QStringLiteral("1.1.1.1");

std::vector<MenuBarItem> AppSettings::defaultMenuBarItems() {
  return {MenuBarItem::cpu, MenuBarItem::memory, MenuBarItem::network};
}

QByteArray AppSettings::encodeMenuBarItems(const std::vector<MenuBarItem>& items) {
  return SettingCodecs::encodeMenuBarItems(items);
}
std::optional<std::vector<MenuBarItem>> AppSettings::decodeMenuBarItems(const QByteArray& data) {
  return SettingCodecs::decodeMenuBarItems(data);
}
QByteArray AppSettings::encodePresets(const std::vector<DashboardPreset>& presets) {
  return SettingCodecs::encodePresets(presets);
}
std::optional<std::vector<DashboardPreset>> AppSettings::decodePresets(const QByteArray& data) {
  return SettingCodecs::decodePresets(data);
}
QByteArray AppSettings::encodeOverrides(const Overrides& overrides) {
  return SettingCodecs::encodeOverrides(overrides);
}
std::optional<AppSettings::Overrides> AppSettings::decodeOverrides(const QByteArray& data) {
  return SettingCodecs::decodeOverrides(data);
}

// How a setting is stored, which tells how a launch argument (always a text) is read for it.
enum class AppSettings::Form { text, flag, strictFlag, json };

QVariant AppSettings::fromArgument(const QString& key, const QString& text) {
  const Descriptor* setting = descriptor(key);
  if (!setting) return text;
  if (setting->form == Form::json) return text.toUtf8();
  if (setting->form == Form::strictFlag) {
    const QString word = text.trimmed().toLower();
    if (word == u"yes" || word == u"true" || word == u"1") return true;
    if (word == u"no" || word == u"false" || word == u"0") return false;
  }
  return text;
}

QVariant AppSettings::stored(const QString& key) {
  const QVariant value = defaults_.object(key);
  // "-showMenuBar NO" is a text, as every launch argument is.
  if (value.typeId() == QMetaType::QString && defaults_.givenAtLaunch(key))
    return fromArgument(key, value.toString());
  return value.isValid() ? value : defaults_.adoptPlainJson(key);
}

template <typename T, typename Decode>
std::optional<T> AppSettings::read(const QString& key, Decode decode) {
  const QVariant stored = this->stored(key);
  if (!stored.isValid()) return std::nullopt;
  std::optional<T> value = decode(stored);
  if (!value) {
    unreadable_.insert(key, stored);
    qCWarning(settingsLog, "The setting %s is not valid; its default is used.", qUtf8Printable(key));
  }
  return value;
}

template <typename T, typename ReadFields>
std::optional<T> AppSettings::readFields(const QString& key, ReadFields readFields) {
  const QVariant stored = this->stored(key);
  if (!stored.isValid()) return std::nullopt;
  const auto object = StoredValue::jsonObject(stored);
  if (!object) {
    unreadable_.insert(key, stored);
    qCWarning(settingsLog, "The setting %s is not valid; its default is used.", qUtf8Printable(key));
    return std::nullopt;
  }
  SettingFieldReader reader(key, *object);
  T value = readFields(reader);
  // What was replaced is kept aside at the first write, like a value that did not read.
  if (reader.adjusted()) unreadable_.insert(key, stored);
  return value;
}

const QStringList& AppSettings::keys() {
  static const QStringList all = {kTelemetry,
                                  kRetention,
                                  kRules,
                                  kThresholds,
                                  kAppearance,
                                  kDensity,
                                  kColorBlindSafe,
                                  kPrivacyMask,
                                  kShowMenuBar,
                                  kMenuBarItems,
                                  kMenuBarGraphs,
                                  kNotifications,
                                  kIncludeHostInReports,
                                  kLatencyHost,
                                  kBuiltInOverrides,
                                  kPresets,
                                  kSelectedPreset};
  return all;
}

AppSettings::AppSettings(Preferences& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
  for (const Descriptor& setting : descriptors()) load(setting.key, nullptr);
  saveError_ = defaults_.saveError();
  readError_ = defaults_.readError();
  // A write put off until a while after the last change tells how it went when it is done.
  defaults_.setSaveObserver([this] { takeErrors(); });
}

AppSettings::~AppSettings() {
  defaults_.setSaveObserver({});
  defaults_.watchOutsideEdits({});
}

void AppSettings::takeErrors() {
  if (change(saveError_, defaults_.saveError())) emit saveErrorChanged();
  // A file read again that no longer parses is said as one found at start; the first write
  // sets it aside, and where it went is told from then on.
  if (change(readError_, defaults_.readError())) emit readErrorChanged();
}

void AppSettings::load(const QString& key, QList<Signal>* changed) {
  const Descriptor* setting = descriptor(key);
  if (!setting) return;
  // Read again, a value is judged again: one mended by hand is no longer kept aside.
  unreadable_.remove(key);
  if (setting->load(*this) && changed && !changed->contains(setting->signal))
    changed->append(setting->signal);
}

const AppSettings::Descriptor* AppSettings::descriptor(const QString& key) {
  for (const Descriptor& setting : descriptors()) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

// Each setting once: its key, stored form, signal, how its stored value is read (the codec,
// with the ranges of SettingFields, and the default) and how it is written. In the order they
// are read at construction: the overrides before the presets they apply to.
const std::vector<AppSettings::Descriptor>& AppSettings::descriptors() {
  // Strict readers: a stored value of another type is not valid.
  static const auto textChoice = [](auto fromRawValue) {
    return [fromRawValue](const QVariant& stored) {
      const auto raw = text(stored);
      return raw ? fromRawValue(*raw) : std::nullopt;
    };
  };
  static const auto dataOf = [](auto decode) {
    return [decode](const QVariant& stored) {
      return stored.typeId() == QMetaType::QByteArray ? decode(stored.toByteArray()) : std::nullopt;
    };
  };
  static const std::vector<Descriptor> all{
      {kTelemetry, Form::json, &AppSettings::telemetryChanged,
       [](AppSettings& s) {
         return change(s.telemetry_,
                       s.readFields<TelemetryConfiguration>(kTelemetry, SettingFields::telemetry)
                           .value_or(TelemetryConfiguration()));
       },
       [](AppSettings& s) {
         s.writeJson(kTelemetry, compact(s.telemetry_.toJson()), s.telemetry_, decodeTelemetry);
       }},
      {kRetention, Form::json, &AppSettings::retentionChanged,
       [](AppSettings& s) {
         return change(
             s.retention_,
             s.readFields<RetentionPolicy>(kRetention, SettingFields::retention).value_or(RetentionPolicy()));
       },
       [](AppSettings& s) {
         s.writeJson(kRetention, compact(s.retention_.toJson()), s.retention_, decodeRetention);
       }},
      {kRules, Form::json, &AppSettings::rulesChanged,
       [](AppSettings& s) {
         return change(s.rules_,
                       s.read<std::vector<AlertRule>>(kRules, decodeRules).value_or(AlertRule::defaults()));
       },
       [](AppSettings& s) {
         s.writeJson(kRules, compact(AlertRule::listToJson(s.rules_)), s.rules_, decodeRules);
       }},
      {kThresholds, Form::json, &AppSettings::thresholdsChanged,
       [](AppSettings& s) {
         return change(s.thresholds_,
                       s.readFields<IntelligenceThresholds>(kThresholds, SettingFields::thresholds)
                           .value_or(IntelligenceThresholds()));
       },
       [](AppSettings& s) {
         s.writeJson(kThresholds, compact(s.thresholds_.toJson()), s.thresholds_, decodeThresholds);
       }},
      {kAppearance, Form::text, &AppSettings::appearanceChanged,
       [](AppSettings& s) {
         return change(s.appearance_,
                       s.read<AppearanceChoice>(kAppearance, textChoice([](const QString& raw) {
                                                  return AppearanceChoices::fromRawValue(raw);
                                                }))
                           .value_or(AppearanceChoice::system));
       },
       [](AppSettings& s) { s.write(kAppearance, AppearanceChoices::rawString(s.appearance_)); }},
      {kDensity, Form::text, &AppSettings::densityChanged,
       [](AppSettings& s) {
         return change(s.density_, s.read<DensityChoice>(kDensity, textChoice([](const QString& raw) {
                                                           return DensityChoices::fromRawValue(raw);
                                                         }))
                                       .value_or(DensityChoice::regular));
       },
       [](AppSettings& s) { s.write(kDensity, DensityChoices::rawString(s.density_)); }},
      // The domain's Boolean reading: absent, or anything it does not take as true, is false.
      {kColorBlindSafe, Form::flag, &AppSettings::colorBlindSafeChanged,
       [](AppSettings& s) { return change(s.colorBlindSafe_, s.defaults_.boolean(kColorBlindSafe)); },
       [](AppSettings& s) { s.write(kColorBlindSafe, s.colorBlindSafe_); }},
      {kPrivacyMask, Form::flag, &AppSettings::privacyMaskChanged,
       [](AppSettings& s) { return change(s.privacyMask_, s.defaults_.boolean(kPrivacyMask)); },
       [](AppSettings& s) { s.write(kPrivacyMask, s.privacyMask_); }},
      // Only a stored Boolean; anything else is the default, true.
      {kShowMenuBar, Form::strictFlag, &AppSettings::showMenuBarChanged,
       [](AppSettings& s) {
         return change(s.showMenuBar_, s.read<bool>(kShowMenuBar, boolean).value_or(true));
       },
       [](AppSettings& s) { s.write(kShowMenuBar, s.showMenuBar_); }},
      {kMenuBarItems, Form::json, &AppSettings::menuBarItemsChanged,
       [](AppSettings& s) {
         return change(s.menuBarItems_,
                       s.read<std::vector<MenuBarItem>>(kMenuBarItems, dataOf([](const QByteArray& data) {
                                                          return decodeMenuBarItems(data);
                                                        }))
                           .value_or(defaultMenuBarItems()));
       },
       [](AppSettings& s) { s.write(kMenuBarItems, encodeMenuBarItems(s.menuBarItems_)); }},
      {kMenuBarGraphs, Form::strictFlag, &AppSettings::menuBarGraphsChanged,
       [](AppSettings& s) {
         return change(s.menuBarGraphs_, s.read<bool>(kMenuBarGraphs, boolean).value_or(true));
       },
       [](AppSettings& s) { s.write(kMenuBarGraphs, s.menuBarGraphs_); }},
      {kNotifications, Form::flag, &AppSettings::notificationsChanged,
       [](AppSettings& s) { return change(s.notifications_, s.defaults_.boolean(kNotifications)); },
       [](AppSettings& s) { s.write(kNotifications, s.notifications_); }},
      {kIncludeHostInReports, Form::flag, &AppSettings::includeHostInReportsChanged,
       [](AppSettings& s) {
         return change(s.includeHostInReports_, s.defaults_.boolean(kIncludeHostInReports));
       },
       [](AppSettings& s) { s.write(kIncludeHostInReports, s.includeHostInReports_); }},
      // A stored empty text stays empty; only an absent one (or not a text) is the default host.
      {kLatencyHost, Form::text, &AppSettings::latencyHostChanged,
       [](AppSettings& s) {
         return change(s.latencyHost_, s.read<QString>(kLatencyHost, text).value_or(kDefaultLatencyHost));
       },
       [](AppSettings& s) { s.write(kLatencyHost, s.latencyHost_); }},
      {kBuiltInOverrides, Form::json, &AppSettings::builtInOverridesChanged, &AppSettings::loadOverrides,
       [](AppSettings& s) { s.writeOverrides(); }},
      {kPresets, Form::json, &AppSettings::presetsChanged, &AppSettings::loadPresets,
       [](AppSettings& s) { s.writePresets(); }},
      {kSelectedPreset, Form::text, &AppSettings::selectedPresetChanged,
       [](AppSettings& s) {
         return change(s.selectedPreset_,
                       s.read<QUuid>(kSelectedPreset, identifier).value_or(DashboardPreset::overviewID));
       },
       [](AppSettings& s) { s.write(kSelectedPreset, UuidText::format(s.selectedPreset_)); }},
  };
  return all;
}

bool AppSettings::loadOverrides(AppSettings& s) {
  Overrides overrides = s.read<Overrides>(kBuiltInOverrides, [](const QVariant& stored) {
                           return stored.typeId() == QMetaType::QByteArray
                                      ? decodeOverrides(stored.toByteArray())
                                      : std::nullopt;
                         }).value_or(Overrides());
  bool capped = false;
  for (auto& [id, widgets] : overrides) {
    const auto shipped = DashboardPreset::builtIn(id);
    capped |= capWidgets(kBuiltInOverrides, shipped ? shipped->name : UuidText::format(id), widgets);
  }
  if (capped) s.unreadable_.insert(kBuiltInOverrides, s.stored(kBuiltInOverrides));
  return change(s.builtInOverrides_, overrides);
}

// The built-ins with their overrides, then the user presets stored.
bool AppSettings::loadPresets(AppSettings& s) {
  std::vector<DashboardPreset> presets = DashboardPreset::builtIn();
  for (auto& preset : presets) {
    if (const auto it = s.builtInOverrides_.find(preset.id); it != s.builtInOverrides_.end())
      preset.widgets = it->second;
  }
  auto stored = s.read<std::vector<DashboardPreset>>(kPresets, [](const QVariant& value) {
    return value.typeId() == QMetaType::QByteArray ? decodePresets(value.toByteArray()) : std::nullopt;
  });
  if (stored) {
    bool capped = false;
    auto end = stored->end();
    if (stored->size() > kMaxUserPresets) {
      capped = true;
      end = stored->begin() + kMaxUserPresets;
      qCWarning(
          settingsLog,
          "The setting %s holds %zu dashboards; the first %zu are used, and the %zu others are left out.",
          qUtf8Printable(kPresets), stored->size(), kMaxUserPresets, stored->size() - kMaxUserPresets);
    }
    for (auto it = stored->begin(); it != end; ++it) capped |= capWidgets(kPresets, it->name, it->widgets);
    if (capped) s.unreadable_.insert(kPresets, s.stored(kPresets));
    presets.insert(presets.end(), stored->begin(), end);
  }
  return change(s.presets_, presets);
}

// Every widget is built and laid out on the GUI thread: ten thousand of them froze the window.
bool AppSettings::capWidgets(const QString& key, const QString& dashboard,
                             std::vector<WidgetConfig>& widgets) {
  if (widgets.size() <= kMaxWidgets) return false;
  qCWarning(settingsLog,
            "The setting %s holds %zu widgets for the dashboard \"%s\"; the first %zu are used, and the %zu "
            "others are left out.",
            qUtf8Printable(key), widgets.size(), qUtf8Printable(dashboard), kMaxWidgets,
            widgets.size() - kMaxWidgets);
  widgets.erase(widgets.begin() + kMaxWidgets, widgets.end());
  return true;
}

QList<AppSettings::Signal> AppSettings::takeStored() {
  QStringList keys = defaults_.reread();
  // The presets carry the overrides: either read again reads both, the overrides first.
  if (keys.contains(kBuiltInOverrides) || keys.contains(kPresets)) {
    keys.removeAll(kBuiltInOverrides);
    keys.removeAll(kPresets);
    keys << kBuiltInOverrides << kPresets;
  }
  QList<Signal> changed;
  for (const QString& key : keys) load(key, &changed);
  return changed;
}

void AppSettings::tell(const QList<Signal>& changed, bool engine) {
  for (const Signal signal : changed) emit(this->*signal)();
  if (engine) emit engineSettingsReread();
}

namespace {

bool touchesEngine(const QList<void (AppSettings::*)()>& changed) {
  return changed.contains(&AppSettings::telemetryChanged) ||
         changed.contains(&AppSettings::retentionChanged) || changed.contains(&AppSettings::rulesChanged);
}

// A value set whole.
template <typename T>
T whole(const T& /*before*/, const T& value, const T& /*stored*/) {
  return value;
}

// The fields the caller changed from what it was given, on top of what is stored now.
template <typename T>
T ownFields(const T& before, const T& value, const T& stored) {
  if (before == stored) return value;
  const QJsonObject was = before.toJson();
  const QJsonObject wanted = value.toJson();
  QJsonObject merged = stored.toJson();
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    if (was.value(it.key()) != it.value()) merged.insert(it.key(), it.value());
  }
  return T::fromJson(merged).value_or(value);
}

// The rules the caller changed, added or removed, by id, on top of the rules stored now.
std::vector<AlertRule> ownRules(const std::vector<AlertRule>& before, const std::vector<AlertRule>& value,
                                const std::vector<AlertRule>& stored) {
  if (before == stored) return value;
  auto find = [](auto& rules, const QUuid& id) {
    return std::find_if(rules.begin(), rules.end(), [&](const AlertRule& rule) { return rule.id == id; });
  };
  std::vector<AlertRule> merged = stored;
  for (const AlertRule& rule : before) {
    if (find(value, rule.id) == value.end())
      std::erase_if(merged, [&](const AlertRule& r) { return r.id == rule.id; });
  }
  for (const AlertRule& rule : value) {
    const auto was = find(before, rule.id);
    if (was != before.end() && *was == rule) continue;
    if (const auto it = find(merged, rule.id); it != merged.end()) {
      *it = rule;
    } else {
      merged.push_back(rule);
    }
  }
  return merged;
}

}  // namespace

void AppSettings::followOutsideEdits() {
  defaults_.watchOutsideEdits([this] { rereadStored(); });
}

bool AppSettings::rereadStored() {
  const QList<Signal> changed = takeStored();
  tell(changed, touchesEngine(changed));
  takeErrors();
  return !changed.isEmpty();
}

template <typename T, typename Own>
void AppSettings::assign(T& field, const T& value, const QString& key, Own own) {
  const Descriptor& setting = *descriptor(key);
  // The file is read first: a value set back to what is shown here may differ from a hand edit
  // read only now, and then it is written.
  const T before = field;
  QList<Signal> changed = takeStored();
  const bool engine = touchesEngine(changed);
  if (change(field, own(before, value, field))) {
    setting.write(*this);
    if (!changed.contains(setting.signal)) changed.append(setting.signal);
  }
  tell(changed, engine);
  takeErrors();
}

void AppSettings::write(const QString& key, const QVariant& value) {
  QList<Preferences::Change> changes;
  if (const auto it = unreadable_.constFind(key); it != unreadable_.constEnd()) {
    changes.append(
        {Preferences::unreadableName(key, [this](const QString& name) { return defaults_.contains(name); }),
         it.value()});
    unreadable_.remove(key);
  }
  changes.append({key, value});
  defaults_.apply(changes);
  takeErrors();
}

template <typename T, typename Decode>
void AppSettings::writeJson(const QString& key, const QByteArray& data, const T& value, Decode decode) {
  const std::optional<T> back = decode(QVariant(data));
  if (back && *back == value) write(key, data);
}

void AppSettings::setTelemetry(const TelemetryConfiguration& value) {
  assign(telemetry_, value, kTelemetry, ownFields<TelemetryConfiguration>);
}

void AppSettings::setRetention(const RetentionPolicy& value) {
  assign(retention_, value, kRetention, ownFields<RetentionPolicy>);
}

void AppSettings::setRules(const std::vector<AlertRule>& value) {
  assign(rules_, value, kRules, ownRules);
}

void AppSettings::setThresholds(const IntelligenceThresholds& value) {
  assign(thresholds_, value, kThresholds, ownFields<IntelligenceThresholds>);
}

void AppSettings::setAppearance(AppearanceChoice value) {
  assign(appearance_, value, kAppearance, whole<AppearanceChoice>);
}

void AppSettings::setDensity(DensityChoice value) {
  assign(density_, value, kDensity, whole<DensityChoice>);
}

void AppSettings::setColorBlindSafe(bool value) {
  assign(colorBlindSafe_, value, kColorBlindSafe, whole<bool>);
}

void AppSettings::setPrivacyMask(bool value) {
  assign(privacyMask_, value, kPrivacyMask, whole<bool>);
}

void AppSettings::setShowMenuBar(bool value) {
  assign(showMenuBar_, value, kShowMenuBar, whole<bool>);
}

void AppSettings::setMenuBarItems(const std::vector<MenuBarItem>& value) {
  assign(menuBarItems_, value, kMenuBarItems, whole<std::vector<MenuBarItem>>);
}

void AppSettings::setMenuBarGraphs(bool value) {
  assign(menuBarGraphs_, value, kMenuBarGraphs, whole<bool>);
}

void AppSettings::setNotifications(bool value) {
  assign(notifications_, value, kNotifications, whole<bool>);
}

void AppSettings::setIncludeHostInReports(bool value) {
  assign(includeHostInReports_, value, kIncludeHostInReports, whole<bool>);
}

void AppSettings::setLatencyHost(const QString& value) {
  assign(latencyHost_, value, kLatencyHost, whole<QString>);
}

void AppSettings::writePresets() {
  const auto users = userPresets(presets_);
  writeJson(kPresets, encodePresets(users), users,
            [](const QVariant& stored) { return decodePresets(stored.toByteArray()); });
}

void AppSettings::writeOverrides() {
  write(kBuiltInOverrides, encodeOverrides(builtInOverrides_));
}

void AppSettings::setPresets(const std::vector<DashboardPreset>& value) {
  assign(presets_, value, kPresets, whole<std::vector<DashboardPreset>>);
}

void AppSettings::setBuiltInOverrides(const Overrides& value) {
  assign(builtInOverrides_, value, kBuiltInOverrides, whole<Overrides>);
}

void AppSettings::setSelectedPreset(const QUuid& value) {
  assign(selectedPreset_, value, kSelectedPreset, whole<QUuid>);
}

DashboardPreset AppSettings::preset(const QUuid& id) const {
  const auto it = std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.id == id; });
  if (it != presets_.end()) return *it;
  if (!presets_.empty()) return presets_.front();
  return *DashboardPreset::builtIn(DashboardPreset::overviewID);
}

// Both operations change their state and write it before telling anyone, so an observer that
// reacts by editing presets cannot invalidate what is still to be done here.
void AppSettings::updateWidgets(const std::vector<WidgetConfig>& widgets, const QUuid& presetID) {
  rereadStored();
  const auto it =
      std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.id == presetID; });
  if (it == presets_.end()) return;
  const bool presetsMoved = change(it->widgets, widgets);
  bool overridesMoved = false;
  if (it->isBuiltIn) {
    const auto entry = builtInOverrides_.find(presetID);
    overridesMoved = entry == builtInOverrides_.end() || entry->second != widgets;
    if (overridesMoved) builtInOverrides_[presetID] = widgets;
  }
  if (presetsMoved) writePresets();
  if (overridesMoved) writeOverrides();
  if (presetsMoved) emit presetsChanged();
  if (overridesMoved) emit builtInOverridesChanged();
}

void AppSettings::resetBuiltIn(const QUuid& presetID) {
  rereadStored();
  auto shipped = DashboardPreset::builtIn(presetID);
  if (!shipped) return;
  const auto it =
      std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.id == presetID; });
  if (it == presets_.end()) return;
  const bool overridesMoved = builtInOverrides_.erase(presetID) > 0;
  *it = std::move(*shipped);
  if (overridesMoved) writeOverrides();
  writePresets();
  if (overridesMoved) emit builtInOverridesChanged();
  emit presetsChanged();
}

QUuid AppSettings::duplicatePreset(const QUuid& presetID, const QString& name) {
  rereadStored();
  const DashboardPreset source = preset(presetID);
  DashboardPreset copy{QUuid::createUuid(), name, {}, false};
  copy.widgets.reserve(source.widgets.size());
  for (const auto& widget : source.widgets) copy.widgets.emplace_back(widget.kind, widget.size);
  presets_.push_back(copy);
  writePresets();
  emit presetsChanged();
  return copy.id;
}

void AppSettings::deletePreset(const QUuid& presetID) {
  rereadStored();
  const auto it =
      std::find_if(presets_.begin(), presets_.end(), [&](const auto& p) { return p.id == presetID; });
  if (it == presets_.end() || it->isBuiltIn) return;
  std::erase_if(presets_, [&](const DashboardPreset& p) { return p.id == presetID; });
  writePresets();
  emit presetsChanged();
  if (selectedPreset_ == presetID) setSelectedPreset(DashboardPreset::overviewID);
}

}  // namespace kivo
