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

QVariant AppSettings::stored(const QString& key) {
  const QVariant value = defaults_.object(key);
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
  // The overrides before the presets they apply to.
  for (const QString& key :
       {kTelemetry, kRetention, kRules, kThresholds, kAppearance, kDensity, kColorBlindSafe, kPrivacyMask,
        kShowMenuBar, kMenuBarItems, kMenuBarGraphs, kNotifications, kIncludeHostInReports, kLatencyHost,
        kBuiltInOverrides, kPresets, kSelectedPreset}) {
    load(key, nullptr);
  }
  saveError_ = defaults_.saveError();
  readError_ = defaults_.readError();
}

void AppSettings::load(const QString& key, QList<Signal>* changed) {
  auto take = [changed](auto& field, const auto& value, Signal signal) {
    if (change(field, value) && changed && !changed->contains(signal)) changed->append(signal);
  };
  // Read again, a value is judged again: one mended by hand is no longer kept aside.
  unreadable_.remove(key);
  if (key == kTelemetry) {
    take(telemetry_,
         readFields<TelemetryConfiguration>(kTelemetry, SettingFields::telemetry)
             .value_or(TelemetryConfiguration()),
         &AppSettings::telemetryChanged);
  } else if (key == kRetention) {
    take(retention_,
         readFields<RetentionPolicy>(kRetention, SettingFields::retention).value_or(RetentionPolicy()),
         &AppSettings::retentionChanged);
  } else if (key == kRules) {
    take(rules_, read<std::vector<AlertRule>>(kRules, decodeRules).value_or(AlertRule::defaults()),
         &AppSettings::rulesChanged);
  } else if (key == kThresholds) {
    take(thresholds_,
         readFields<IntelligenceThresholds>(kThresholds, SettingFields::thresholds)
             .value_or(IntelligenceThresholds()),
         &AppSettings::thresholdsChanged);
  } else if (key == kAppearance) {
    take(appearance_,
         read<AppearanceChoice>(kAppearance,
                                [](const QVariant& stored) {
                                  const auto raw = text(stored);
                                  return raw ? AppearanceChoices::fromRawValue(*raw) : std::nullopt;
                                })
             .value_or(AppearanceChoice::system),
         &AppSettings::appearanceChanged);
  } else if (key == kDensity) {
    take(density_,
         read<DensityChoice>(kDensity,
                             [](const QVariant& stored) {
                               const auto raw = text(stored);
                               return raw ? DensityChoices::fromRawValue(*raw) : std::nullopt;
                             })
             .value_or(DensityChoice::regular),
         &AppSettings::densityChanged);
  } else if (key == kColorBlindSafe) {
    take(colorBlindSafe_, defaults_.boolean(kColorBlindSafe), &AppSettings::colorBlindSafeChanged);
  } else if (key == kPrivacyMask) {
    take(privacyMask_, defaults_.boolean(kPrivacyMask), &AppSettings::privacyMaskChanged);
  } else if (key == kShowMenuBar) {
    take(showMenuBar_, read<bool>(kShowMenuBar, boolean).value_or(true), &AppSettings::showMenuBarChanged);
  } else if (key == kMenuBarItems) {
    take(menuBarItems_,
         read<std::vector<MenuBarItem>>(kMenuBarItems,
                                        [](const QVariant& stored) {
                                          return stored.typeId() == QMetaType::QByteArray
                                                     ? decodeMenuBarItems(stored.toByteArray())
                                                     : std::nullopt;
                                        })
             .value_or(defaultMenuBarItems()),
         &AppSettings::menuBarItemsChanged);
  } else if (key == kMenuBarGraphs) {
    take(menuBarGraphs_, read<bool>(kMenuBarGraphs, boolean).value_or(true),
         &AppSettings::menuBarGraphsChanged);
  } else if (key == kNotifications) {
    take(notifications_, defaults_.boolean(kNotifications), &AppSettings::notificationsChanged);
  } else if (key == kIncludeHostInReports) {
    take(includeHostInReports_, defaults_.boolean(kIncludeHostInReports),
         &AppSettings::includeHostInReportsChanged);
  } else if (key == kLatencyHost) {
    take(latencyHost_, read<QString>(kLatencyHost, text).value_or(kDefaultLatencyHost),
         &AppSettings::latencyHostChanged);
  } else if (key == kBuiltInOverrides) {
    take(builtInOverrides_,
         read<Overrides>(kBuiltInOverrides,
                         [](const QVariant& stored) {
                           return stored.typeId() == QMetaType::QByteArray
                                      ? decodeOverrides(stored.toByteArray())
                                      : std::nullopt;
                         })
             .value_or(Overrides()),
         &AppSettings::builtInOverridesChanged);
  } else if (key == kPresets) {
    std::vector<DashboardPreset> presets = DashboardPreset::builtIn();
    for (auto& preset : presets) {
      if (const auto it = builtInOverrides_.find(preset.id); it != builtInOverrides_.end())
        preset.widgets = it->second;
    }
    const auto stored = read<std::vector<DashboardPreset>>(kPresets, [](const QVariant& value) {
      return value.typeId() == QMetaType::QByteArray ? decodePresets(value.toByteArray()) : std::nullopt;
    });
    if (stored) presets.insert(presets.end(), stored->begin(), stored->end());
    take(presets_, presets, &AppSettings::presetsChanged);
  } else if (key == kSelectedPreset) {
    take(selectedPreset_, read<QUuid>(kSelectedPreset, identifier).value_or(DashboardPreset::overviewID),
         &AppSettings::selectedPresetChanged);
  }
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

bool AppSettings::rereadStored() {
  const QList<Signal> changed = takeStored();
  tell(changed, touchesEngine(changed));
  return !changed.isEmpty();
}

template <typename T, typename Own, typename Store>
void AppSettings::assign(T& field, const T& value, Signal signal, Own own, Store store) {
  // The file is read first: a value set back to what is shown here may differ from a hand edit
  // read only now, and then it is written.
  const T before = field;
  QList<Signal> changed = takeStored();
  const bool engine = touchesEngine(changed);
  if (change(field, own(before, value, field))) {
    store();
    if (!changed.contains(signal)) changed.append(signal);
  }
  tell(changed, engine);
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
  if (change(saveError_, defaults_.saveError())) emit saveErrorChanged();
  // The first write sets an unreadable file aside: where it went is told from now on.
  if (change(readError_, defaults_.readError())) emit readErrorChanged();
}

template <typename T, typename Decode>
void AppSettings::writeJson(const QString& key, const QByteArray& data, const T& value, Decode decode) {
  const std::optional<T> back = decode(QVariant(data));
  if (back && *back == value) write(key, data);
}

void AppSettings::setTelemetry(const TelemetryConfiguration& value) {
  assign(telemetry_, value, &AppSettings::telemetryChanged, ownFields<TelemetryConfiguration>,
         [this] { writeJson(kTelemetry, compact(telemetry_.toJson()), telemetry_, decodeTelemetry); });
}

void AppSettings::setRetention(const RetentionPolicy& value) {
  assign(retention_, value, &AppSettings::retentionChanged, ownFields<RetentionPolicy>,
         [this] { writeJson(kRetention, compact(retention_.toJson()), retention_, decodeRetention); });
}

void AppSettings::setRules(const std::vector<AlertRule>& value) {
  assign(rules_, value, &AppSettings::rulesChanged, ownRules,
         [this] { writeJson(kRules, compact(AlertRule::listToJson(rules_)), rules_, decodeRules); });
}

void AppSettings::setThresholds(const IntelligenceThresholds& value) {
  assign(thresholds_, value, &AppSettings::thresholdsChanged, ownFields<IntelligenceThresholds>,
         [this] { writeJson(kThresholds, compact(thresholds_.toJson()), thresholds_, decodeThresholds); });
}

void AppSettings::setAppearance(AppearanceChoice value) {
  assign(appearance_, value, &AppSettings::appearanceChanged, whole<AppearanceChoice>,
         [this] { write(kAppearance, AppearanceChoices::rawString(appearance_)); });
}

void AppSettings::setDensity(DensityChoice value) {
  assign(density_, value, &AppSettings::densityChanged, whole<DensityChoice>,
         [this] { write(kDensity, DensityChoices::rawString(density_)); });
}

void AppSettings::setColorBlindSafe(bool value) {
  assign(colorBlindSafe_, value, &AppSettings::colorBlindSafeChanged, whole<bool>,
         [this] { write(kColorBlindSafe, colorBlindSafe_); });
}

void AppSettings::setPrivacyMask(bool value) {
  assign(privacyMask_, value, &AppSettings::privacyMaskChanged, whole<bool>,
         [this] { write(kPrivacyMask, privacyMask_); });
}

void AppSettings::setShowMenuBar(bool value) {
  assign(showMenuBar_, value, &AppSettings::showMenuBarChanged, whole<bool>,
         [this] { write(kShowMenuBar, showMenuBar_); });
}

void AppSettings::setMenuBarItems(const std::vector<MenuBarItem>& value) {
  assign(menuBarItems_, value, &AppSettings::menuBarItemsChanged, whole<std::vector<MenuBarItem>>,
         [this] { write(kMenuBarItems, encodeMenuBarItems(menuBarItems_)); });
}

void AppSettings::setMenuBarGraphs(bool value) {
  assign(menuBarGraphs_, value, &AppSettings::menuBarGraphsChanged, whole<bool>,
         [this] { write(kMenuBarGraphs, menuBarGraphs_); });
}

void AppSettings::setNotifications(bool value) {
  assign(notifications_, value, &AppSettings::notificationsChanged, whole<bool>,
         [this] { write(kNotifications, notifications_); });
}

void AppSettings::setIncludeHostInReports(bool value) {
  assign(includeHostInReports_, value, &AppSettings::includeHostInReportsChanged, whole<bool>,
         [this] { write(kIncludeHostInReports, includeHostInReports_); });
}

void AppSettings::setLatencyHost(const QString& value) {
  assign(latencyHost_, value, &AppSettings::latencyHostChanged, whole<QString>,
         [this] { write(kLatencyHost, latencyHost_); });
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
  assign(presets_, value, &AppSettings::presetsChanged, whole<std::vector<DashboardPreset>>,
         [this] { writePresets(); });
}

void AppSettings::setBuiltInOverrides(const Overrides& value) {
  assign(builtInOverrides_, value, &AppSettings::builtInOverridesChanged, whole<Overrides>,
         [this] { writeOverrides(); });
}

void AppSettings::setSelectedPreset(const QUuid& value) {
  assign(selectedPreset_, value, &AppSettings::selectedPresetChanged, whole<QUuid>,
         [this] { write(kSelectedPreset, UuidText::format(selectedPreset_)); });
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
