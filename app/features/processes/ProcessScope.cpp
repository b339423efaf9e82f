/*
 * Maps each scope to a stored key and a localised picker label, and decides whether a record
 * belongs to a scope, using either its uid against the monitor's user or its isApp flag.
 * fromRawValue searches pickerOrder and compares against rawValue, so any key rawValue gives reads
 * back as the same scope, and unknown text gives no scope.
 */
#include "features/processes/ProcessScope.h"

#include "collectors/ProcessSample.h"
#include "texts/Localized.h"

namespace kivo::ProcessScopes {

const std::array<ProcessScope, 4>& pickerOrder() {
  static const std::array<ProcessScope, 4> order = {ProcessScope::mine, ProcessScope::apps,
                                                    ProcessScope::other, ProcessScope::all};
  return order;
}

QString rawValue(ProcessScope scope) {
  switch (scope) {
    case ProcessScope::all:
      return QStringLiteral("all");
    case ProcessScope::mine:
      return QStringLiteral("mine");
    case ProcessScope::apps:
      return QStringLiteral("apps");
    case ProcessScope::other:
      return QStringLiteral("other");
  }
  // Reached only by a value outside the four enumerators; gives an empty key.
  return {};
}

std::optional<ProcessScope> fromRawValue(const QString& raw) {
  for (ProcessScope scope : pickerOrder()) {
    if (rawValue(scope) == raw) return scope;
  }
  return std::nullopt;
}

QString title(ProcessScope scope) {
  switch (scope) {
    case ProcessScope::all:
      return tr("All");
    case ProcessScope::mine:
      return tr("My processes");
    case ProcessScope::apps:
      return tr("Apps");
    case ProcessScope::other:
      return tr("Other users");
  }
  // As in rawValue, only an out-of-range value ends here, with an empty label.
  return {};
}

bool contains(ProcessScope scope, const ProcessRecord& record, std::uint32_t uid) {
  switch (scope) {
    case ProcessScope::all:
      return true;
    case ProcessScope::mine:
      return record.uid == uid;
    case ProcessScope::apps:
      return record.isApp;
    case ProcessScope::other:
      // The complement of mine: for any record and uid, exactly one of the two holds.
      return record.uid != uid;
  }
  return false;
}

ProcessScope initial(bool testMode) {
  return testMode ? ProcessScope::apps : ProcessScope::mine;
}

}  // namespace kivo::ProcessScopes
