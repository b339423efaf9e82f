#pragma once

#include "metrics/JsonFields.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

namespace kivo {

// What the settings offer for a stored number, from their controls' ends. A stored value outside
// is brought to the nearest end (a whole number outside falls back to its default); one inside
// that no control stands on exactly (1.5 s, 90 minutes) is kept as it is. The engines apply none.
struct FieldRange {
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
};

// One stored field of an object kept as JSON: its key, its member and its range. Its default is
// that of a default-constructed object. Each such object lists its rows as `S::fields`.
template <typename S>
struct FieldRow {
  const char* key;
  std::variant<double S::*, bool S::*, std::int64_t S::*> member;
  FieldRange range{};
};

namespace FieldTable {

// Every key, whole numbers written as such.
template <typename S>
QJsonObject toJson(const S& value) {
  QJsonObject object;
  for (const FieldRow<S>& row : S::fields) {
    std::visit(
        [&]<typename T>(T S::*member) {
          using Json = std::conditional_t<std::is_same_v<T, std::int64_t>, qint64, T>;  // long is no qint64
          object.insert(QLatin1String(row.key), Json(value.*member));
        },
        row.member);
  }
  return object;
}

// Every key required with its exact type, numbers finite; unknown keys ignored; no range checked.
// On failure *error gives the first reason.
template <typename S>
std::optional<S> fromJson(const QJsonObject& object, QString* error) {
  S value;
  bool complete = true;
  for (const FieldRow<S>& row : S::fields) {
    std::visit(
        [&]<typename T>(T S::*member) {
          const std::optional<T> field = JsonFields::required<T>(object, row.key, error);
          complete = complete && field;
          if (field) value.*member = *field;
        },
        row.member);
  }
  return complete ? std::optional(value) : std::nullopt;
}

// The key and range of a member; a member its table lacks does not build.
template <typename S, typename T>
struct Field {
  const char* key;
  T S::*member;
  FieldRange range;
};
template <typename S, typename T>
consteval Field<S, T> of(T S::*member) {
  for (const FieldRow<S>& row : S::fields) {
    if (std::holds_alternative<T S::*>(row.member) && std::get<T S::*>(row.member) == member) {
      return {row.key, member, row.range};
    }
  }
  throw "the member has no row in its table";
}

}  // namespace FieldTable

}  // namespace kivo
