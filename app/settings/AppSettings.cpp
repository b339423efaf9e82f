#include "settings/AppSettings.h"

#include "settings/DashboardPresets.h"
#include "settings/SettingCodecs.h"
#include "settings/SettingFields.h"
#include "settings/SettingsLog.h"
#include "settings/StoredValue.h"
#include "settings/UuidText.h"

#include <algorithm>
#include <functional>

namespace kivo {

namespace {

// Read and written together: the presets carry the overrides.
const QString kPresets = QStringLiteral("presets");
const QString kBuiltInOverrides = QStringLiteral("builtInOverrides");

using namespace SettingCodecs;
using StoredValue::boolean;
using StoredValue::compact;
using StoredValue::identifier;
using StoredValue::text;

// The data, when it reads back through decode as the value it was encoded from (a NaN would not).
template <typename T, typename Decode>
QVariant checked(const QByteArray& data, const T& value, Decode decode) {
  const std::optional<T> back = decode(QVariant(data));
  return back && *back == value ? QVariant(data) : QVariant();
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

// How a setting is stored, which tells how a launch argument (always a text) is read for it.
enum class AppSettings::Form { text, flag, strictFlag, json };

// How one setting's stored value reads and is written, and what it is when there is none.
template <typename T>
struct AppSettings::Codec {
  Form form;
  T fallback;
  // The stored value as the setting, absent when it does not decode; adjusted when a part of it
  // fell back or was clamped (and the whole is kept aside at the first write).
  std::function<std::optional<T>(const QVariant& stored, const QString& key, bool& adjusted)> decode;
  // The stored form; invalid when it would not read back equal. None: the value itself.
  std::function<QVariant(const T&)> encode = {};
};

// One setting: its key, how it is stored, its signal, how its stored value is read into it and
// how it is written.
struct AppSettings::Descriptor {
  QString key;
  Form form;
  Signal signal;
  // Reads the stored value into the setting; true when that changed it.
  std::function<bool(AppSettings&)> load;
  std::function<void(AppSettings&)> write;
  // Where the setting is kept, to find the descriptor of a setting changed.
  std::function<const void*(const AppSettings&)> field;
};

template <typename T>
AppSettings::Descriptor AppSettings::setting(const QString& key, T AppSettings::*field, Signal signal,
                                             Codec<T> codec) {
  const Form form = codec.form;
  return {key,
          form,
          signal,
          [key, field, codec](AppSettings& s) {
            return change(s.*field, s.read(*descriptor(key), codec).value_or(codec.fallback));
          },
          [key, field, encode = codec.encode](AppSettings& s) {
            s.write(key, encode ? encode(s.*field) : QVariant::fromValue(s.*field));
          },
          [field](const AppSettings& s) -> const void* { return &(s.*field); }};
}

QVariant AppSettings::fromArgument(Form form, const QString& text) {
  if (form == Form::json) return text.toUtf8();
  if (form == Form::strictFlag) {
    const QString word = text.trimmed().toLower();
    if (word == u"yes" || word == u"true" || word == u"1") return true;
    if (word == u"no" || word == u"false" || word == u"0") return false;
  }
  return text;
}

QVariant AppSettings::stored(const Descriptor& setting) {
  const QVariant value = defaults_.object(setting.key);
  // "-showMenuBar NO" is a text, as every launch argument is.
  if (value.typeId() == QMetaType::QString && defaults_.givenAtLaunch(setting.key))
    return fromArgument(setting.form, value.toString());
  // A flag reads whatever is stored its own way; a hand-written object there stays as it is.
  if (value.isValid() || setting.form == Form::flag) return value;
  return storage_ ? storage_->adoptPlainJson(setting.key) : QVariant();
}

template <typename T>
std::optional<T> AppSettings::read(const Descriptor& setting, const Codec<T>& codec) {
  const QVariant stored = this->stored(setting);
  if (!stored.isValid()) return std::nullopt;
  bool adjusted = false;
  std::optional<T> value = codec.decode(stored, setting.key, adjusted);
  if (!value)
    qCWarning(settingsLog, "The setting %s is not valid; its default is used.", qUtf8Printable(setting.key));
  // What was replaced is kept aside at the first write.
  if (!value || adjusted) defaults_.setUnusable(setting.key, true);
  return value;
}

const QStringList& AppSettings::keys() {
  static const QStringList all = [] {
    QStringList keys;
    for (const Descriptor& setting : descriptors()) keys << setting.key;
    return keys;
  }();
  return all;
}

AppSettings::AppSettings(Preferences& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), storage_(defaults.storage()) {
  for (const Descriptor& setting : descriptors()) load(setting.key, nullptr);
  if (!storage_) return;
  saveError_ = storage_->saveError();
  readError_ = storage_->readError();
  // A write put off until a while after the last change tells how it went when it is done.
  storage_->setSaveObserver([this] { takeErrors(); });
}

AppSettings::~AppSettings() {
  if (storage_) {
    storage_->setSaveObserver({});
    storage_->watchOutsideEdits({});
  }
}

void AppSettings::takeErrors() {
  if (!storage_) return;
  if (change(saveError_, storage_->saveError())) emit saveErrorChanged();
  // A file read again that no longer parses is said as one found at start; the first write
  // sets it aside, and where it went is told from then on.
  if (change(readError_, storage_->readError())) emit readErrorChanged();
}

void AppSettings::load(const QString& key, QList<Signal>* changed) {
  const Descriptor* setting = descriptor(key);
  if (!setting) return;
  // Read again, a value is judged again: one mended by hand is no longer kept aside.
  defaults_.setUnusable(key, false);
  if (setting->load(*this) && changed && !changed->contains(setting->signal))
    changed->append(setting->signal);
}

const AppSettings::Descriptor* AppSettings::descriptor(const QString& key) {
  for (const Descriptor& setting : descriptors()) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

// Each setting once: its key, field, signal and codec (stored form, default, reading and
// writing). In the order they are read at construction: the overrides before the presets they
// apply to.
const std::vector<AppSettings::Descriptor>& AppSettings::descriptors() {
  // Strict readers: a stored value of another type is not valid.
  static const auto strict = [](auto decode) {
    return [decode](const QVariant& stored, const QString&, bool&) { return decode(stored); };
  };
  static const auto dataOf = [](auto decode) {
    return [decode](const QVariant& stored, const QString&, bool&) {
      return stored.typeId() == QMetaType::QByteArray ? decode(stored.toByteArray()) : std::nullopt;
    };
  };
  // A choice kept as its raw text.
  static const auto choice = [](auto lookups, auto fallback) {
    using T = decltype(fallback);
    return Codec<T>{Form::text, fallback, strict([](const QVariant& stored) -> std::optional<T> {
                      const auto raw = text(stored);
                      return raw ? decltype(lookups)::fromRawValue(QStringView(*raw)) : std::nullopt;
                    }),
                    [](const T& value) { return QVariant(decltype(lookups)::rawString(value)); }};
  };
  // Form::flag is the domain's Boolean reading: absent, or anything it does not take as true, is
  // false. Form::strictFlag reads only a stored Boolean.
  static const auto flag = [](bool fallback, Form form) {
    return Codec<bool>{form, fallback, [form](const QVariant& stored, const QString&, bool&) {
                         return form == Form::flag ? std::optional(Preferences::booleanValue(stored))
                                                   : boolean(stored);
                       }};
  };
  // An object read field by field within the ranges of its field table, written when its JSON reads
  // back equal through the strict decoder.
  static const auto fields = [](auto readFields, auto decode) {
    using T = decltype(readFields(std::declval<SettingFieldReader&>()));
    return Codec<T>{
        Form::json, T(),
        [readFields](const QVariant& stored, const QString& key, bool& adjusted) -> std::optional<T> {
          const auto object = StoredValue::jsonObject(stored);
          if (!object) return std::nullopt;
          SettingFieldReader reader(key, *object);
          T value = readFields(reader);
          adjusted = reader.adjusted();
          return value;
        },
        [decode](const T& value) { return checked(compact(value.toJson()), value, decode); }};
  };
  static const std::vector<Descriptor> all{
      setting(QStringLiteral("telemetry"), &AppSettings::telemetry_, &AppSettings::telemetryChanged,
              fields(SettingFields::read<TelemetryConfiguration>, decodeTelemetry)),
      setting(QStringLiteral("retention"), &AppSettings::retention_, &AppSettings::retentionChanged,
              fields(SettingFields::read<RetentionPolicy>, decodeRetention)),
      setting(QStringLiteral("rules"), &AppSettings::rules_, &AppSettings::rulesChanged,
              Codec<std::vector<AlertRule>>{Form::json, AlertRule::defaults(), strict(decodeRules),
                                            [](const std::vector<AlertRule>& rules) {
                                              return checked(compact(AlertRule::listToJson(rules)), rules,
                                                             decodeRules);
                                            }}),
      setting(QStringLiteral("thresholds"), &AppSettings::thresholds_, &AppSettings::thresholdsChanged,
              fields(SettingFields::read<IntelligenceThresholds>, decodeThresholds)),
      setting(QStringLiteral("appearance"), &AppSettings::appearance_, &AppSettings::appearanceChanged,
              choice(AppearanceChoices(), AppearanceChoice::system)),
      setting(QStringLiteral("density"), &AppSettings::density_, &AppSettings::densityChanged,
              choice(DensityChoices(), DensityChoice::regular)),
      setting(QStringLiteral("colorBlindSafe"), &AppSettings::colorBlindSafe_,
              &AppSettings::colorBlindSafeChanged, flag(false, Form::flag)),
      setting(QStringLiteral("privacyMask"), &AppSettings::privacyMask_, &AppSettings::privacyMaskChanged,
              flag(false, Form::flag)),
      // Only a stored Boolean; anything else is the default, true.
      setting(QStringLiteral("showMenuBar"), &AppSettings::showMenuBar_, &AppSettings::showMenuBarChanged,
              flag(true, Form::strictFlag)),
      setting(QStringLiteral("menuBarItems"), &AppSettings::menuBarItems_, &AppSettings::menuBarItemsChanged,
              Codec<std::vector<MenuBarItem>>{
                  Form::json, defaultMenuBarItems(),
                  dataOf([](const QByteArray& data) { return decodeMenuBarItems(data); }),
                  [](const std::vector<MenuBarItem>& items) { return QVariant(encodeMenuBarItems(items)); }}),
      setting(QStringLiteral("menuBarGraphs"), &AppSettings::menuBarGraphs_,
              &AppSettings::menuBarGraphsChanged, flag(true, Form::strictFlag)),
      setting(QStringLiteral("notifications"), &AppSettings::notifications_,
              &AppSettings::notificationsChanged, flag(false, Form::flag)),
      setting(QStringLiteral("includeHostInReports"), &AppSettings::includeHostInReports_,
              &AppSettings::includeHostInReportsChanged, flag(false, Form::flag)),
      // A stored empty text stays empty; only an absent one (or not a text) is the default host.
      setting(QStringLiteral("latencyHost"), &AppSettings::latencyHost_, &AppSettings::latencyHostChanged,
              Codec<QString>{Form::text, kDefaultLatencyHost, strict(text)}),
      setting(
          kBuiltInOverrides, &AppSettings::builtInOverrides_, &AppSettings::builtInOverridesChanged,
          Codec<Overrides>{Form::json, Overrides(),
                           [](const QVariant& stored, const QString& key, bool& adjusted) {
                             std::optional<Overrides> overrides = stored.typeId() == QMetaType::QByteArray
                                                                      ? decodeOverrides(stored.toByteArray())
                                                                      : std::nullopt;
                             if (overrides) adjusted = DashboardPresets::capOverrides(key, *overrides);
                             return overrides;
                           },
                           [](const Overrides& overrides) { return QVariant(encodeOverrides(overrides)); }}),
      {kPresets, Form::json, &AppSettings::presetsChanged, &AppSettings::loadPresets,
       [](AppSettings& s) { s.writePresets(); },
       [](const AppSettings& s) -> const void* { return &s.presets_; }},
      setting(QStringLiteral("selectedPreset"), &AppSettings::selectedPreset_,
              &AppSettings::selectedPresetChanged,
              Codec<QUuid>{Form::text, DashboardPreset::overviewID, strict(identifier),
                           [](const QUuid& id) { return QVariant(UuidText::format(id)); }}),
  };
  return all;
}

// The built-ins with their overrides, then the user presets stored.
bool AppSettings::loadPresets(AppSettings& s) {
  static const Codec<std::vector<DashboardPreset>> users{
      Form::json,
      {},
      [](const QVariant& value, const QString& key, bool& adjusted) {
        auto stored =
            value.typeId() == QMetaType::QByteArray ? decodePresets(value.toByteArray()) : std::nullopt;
        if (stored) adjusted = DashboardPresets::capUsers(key, *stored);
        return stored;
      },
      {}};
  auto stored = s.read(*descriptor(kPresets), users).value_or(std::vector<DashboardPreset>());
  return change(s.presets_, DashboardPresets::compose(s.builtInOverrides_, std::move(stored)));
}

QList<AppSettings::Signal> AppSettings::takeStored() {
  QStringList keys = storage_ ? storage_->reread() : QStringList();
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

// What the caller changed from before, on top of what is stored now: an object kept as JSON
// (the sampling, retention and thresholds) field by field; any other value whole.
template <typename T>
T own(const T& before, const T& value, const T& stored) {
  if constexpr (requires { T::fromJson(value.toJson()); }) {
    if (before == stored) return value;
    const QJsonObject was = before.toJson();
    const QJsonObject wanted = value.toJson();
    QJsonObject merged = stored.toJson();
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
      if (was.value(it.key()) != it.value()) merged.insert(it.key(), it.value());
    }
    return T::fromJson(merged).value_or(value);
  } else {
    return value;
  }
}

// The rules the caller changed, added or removed, by id, on top of the rules stored now.
std::vector<AlertRule> own(const std::vector<AlertRule>& before, const std::vector<AlertRule>& value,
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
  if (storage_) storage_->watchOutsideEdits([this] { rereadStored(); });
}

bool AppSettings::rereadStored() {
  const QList<Signal> changed = takeStored();
  tell(changed, touchesEngine(changed));
  takeErrors();
  return !changed.isEmpty();
}

template <typename T>
void AppSettings::assign(T& field, const T& value) {
  const auto setting = std::find_if(descriptors().begin(), descriptors().end(),
                                    [&](const Descriptor& d) { return d.field(*this) == &field; });
  // The file is read first: a value set back to what is shown here may differ from a hand edit
  // read only now, and then it is written.
  const T before = field;
  QList<Signal> changed = takeStored();
  const bool engine = touchesEngine(changed);
  if (change(field, own(before, value, field))) {
    setting->write(*this);
    if (!changed.contains(setting->signal)) changed.append(setting->signal);
  }
  tell(changed, engine);
  takeErrors();
}

// Every type a setting keeps.
template void AppSettings::assign(TelemetryConfiguration&, const TelemetryConfiguration&);
template void AppSettings::assign(RetentionPolicy&, const RetentionPolicy&);
template void AppSettings::assign(std::vector<AlertRule>&, const std::vector<AlertRule>&);
template void AppSettings::assign(IntelligenceThresholds&, const IntelligenceThresholds&);
template void AppSettings::assign(AppearanceChoice&, const AppearanceChoice&);
template void AppSettings::assign(DensityChoice&, const DensityChoice&);
template void AppSettings::assign(bool&, const bool&);
template void AppSettings::assign(std::vector<MenuBarItem>&, const std::vector<MenuBarItem>&);
template void AppSettings::assign(QString&, const QString&);
template void AppSettings::assign(Overrides&, const Overrides&);
template void AppSettings::assign(std::vector<DashboardPreset>&, const std::vector<DashboardPreset>&);
template void AppSettings::assign(QUuid&, const QUuid&);

void AppSettings::write(const QString& key, const QVariant& value) {
  if (!value.isValid()) return;
  defaults_.set(key, value);
  takeErrors();
}

void AppSettings::writePresets() {
  const auto users = DashboardPresets::users(presets_);
  write(kPresets, checked(encodePresets(users), users,
                          [](const QVariant& data) { return decodePresets(data.toByteArray()); }));
}

void AppSettings::writeOverrides() {
  descriptor(kBuiltInOverrides)->write(*this);
}

DashboardPreset AppSettings::preset(const QUuid& id) const {
  return DashboardPresets::find(presets_, id);
}

// Each edit changes the state and writes it before telling anyone, so an observer that reacts
// by editing presets cannot invalidate what is still to be done here.
void AppSettings::tell(DashboardPresets::Changed changed) {
  if (changed.presets) writePresets();
  if (changed.overrides) writeOverrides();
  if (changed.presets) emit presetsChanged();
  if (changed.overrides) emit builtInOverridesChanged();
}

void AppSettings::updateWidgets(const std::vector<WidgetConfig>& widgets, const QUuid& presetID) {
  rereadStored();
  tell(DashboardPresets(presets_, builtInOverrides_).updateWidgets(widgets, presetID));
}

void AppSettings::resetBuiltIn(const QUuid& presetID) {
  rereadStored();
  tell(DashboardPresets(presets_, builtInOverrides_).resetBuiltIn(presetID));
}

QUuid AppSettings::duplicatePreset(const QUuid& presetID, const QString& name) {
  rereadStored();
  const QUuid id = DashboardPresets(presets_, builtInOverrides_).duplicate(presetID, name);
  tell({.presets = true});
  return id;
}

void AppSettings::deletePreset(const QUuid& presetID) {
  rereadStored();
  if (!DashboardPresets(presets_, builtInOverrides_).remove(presetID)) return;
  tell({.presets = true});
  if (selectedPreset_ == presetID) setSelectedPreset(DashboardPreset::overviewID);
}

}  // namespace kivo
