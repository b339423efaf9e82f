#pragma once

#include "metrics/ValueFormatter.h"
#include "platform/OwnScope.h"

#include <QString>

#include <optional>

// Whose figures a page shows when the monitor runs in a container or a limited group: the
// kernel's CPU and memory figures are the whole machine's, its processes only the namespace's.
namespace kivo::ScopeText {

// "whole machine; this group may use 2 CPUs"; absent without a CPU limit.
std::optional<QString> cpuLimit(const OwnScope& scope, const ValueFormatter& format);
// "whole machine; this group may use 4 GiB"; absent without a memory limit.
std::optional<QString> memoryLimit(const OwnScope& scope, const ValueFormatter& format);
// A figure's label, with whose figure it is inside a PID namespace: the process count is the
// namespace's, uptime and load the whole machine's. `key` is one of "Uptime", "Processes" and
// "Load average (1 min)"; outside a namespace the label is the key's own text.
QString label(const char* key, const OwnScope& scope);

}  // namespace kivo::ScopeText
