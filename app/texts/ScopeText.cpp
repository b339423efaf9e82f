/*
 * Builds the captions and labels that say whose figures a page shows inside a limited group or PID
 * namespace; each limit text is absent when the scope has no such limit, and every text goes
 * through tr.
 */
#include "texts/ScopeText.h"

#include "texts/Localized.h"

#include <cstring>

namespace kivo::ScopeText {

std::optional<QString> cpuLimit(const OwnScope& scope, const ValueFormatter& format) {
  if (!scope.cpuLimit) return std::nullopt;
  return tr("whole machine; this group may use %1 CPUs", format.number(*scope.cpuLimit, 1));
}

std::optional<QString> memoryLimit(const OwnScope& scope, const ValueFormatter& format) {
  if (!scope.memoryLimit) return std::nullopt;
  return tr("whole machine; this group may use %1",
            format.bytes(static_cast<double>(*scope.memoryLimit), true));
}

QString label(const char* key, const OwnScope& scope) {
  if (!scope.pidNamespace) return tr(key);
  // Keys are compared by content with strcmp, not by pointer, so any literal with the same text
  // matches; any other key reads as its own translation.
  if (std::strcmp(key, "Processes") == 0) return tr("Processes (this namespace)");
  if (std::strcmp(key, "Uptime") == 0) return tr("Uptime (whole machine)");
  if (std::strcmp(key, "Load average (1 min)") == 0) return tr("Load average (1 min, whole machine)");
  return tr(key);
}

}  // namespace kivo::ScopeText
