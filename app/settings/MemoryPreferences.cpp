/*
 * Keeps a domain's values in a map in memory, brought to the four kept types as they come in;
 * nothing is ever written to disk.
 */
#include "settings/MemoryPreferences.h"

namespace kivo {

// A value that normalizes to invalid is left out rather than stored empty.
MemoryPreferences::MemoryPreferences(const QMap<QString, QVariant>& values) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    const QVariant value = normalized(it.value());
    if (value.isValid()) values_.insert(it.key(), value);
  }
}

QVariant MemoryPreferences::object(const QString& key) const {
  return values_.value(key);
}

void MemoryPreferences::apply(const QList<Change>& changes) {
  ++writes_;
  for (const auto& [key, raw] : changes) {
    // The mark is taken first, so it goes even when the key holds nothing. With a value present,
    // it is moved aside, to "speed.unreadable" for key "speed", or a numbered name when that is
    // taken, before the new value lands.
    if (takeUnusable(key) && values_.contains(key)) {
      const QString aside =
          unreadableName(key, [this](const QString& name) { return values_.contains(name); });
      values_.insert(aside, values_.take(key));
    }
    const QVariant value = normalized(raw);
    if (value.isValid()) {
      values_.insert(key, value);
    } else {
      values_.remove(key);
    }
  }
}

}  // namespace kivo
