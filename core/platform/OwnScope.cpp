/*
 * Works out the bounds the process runs within. It checks whether the process sits in a PID
 * namespace other than the kernel's first. It also finds the tightest CPU and memory limits set on
 * its cgroup v2 group or any group above it. read takes the group path from /proc/self/cgroup and
 * climbs from that group to the root. At each level it reads cpu.max and memory.max through
 * parsers that give nothing for "max", zero or malformed text.
 */
#include "platform/OwnScope.h"

#include "platform/KernelFiles.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace kivo {

namespace {

// The inode the kernel gives its first PID namespace (PROC_PID_INIT_INO), fixed since Linux 3.8.
constexpr std::string_view kInitialPidNamespace = "pid:[4026531836]";

std::string_view trimmed(std::string_view text) {
  return KernelText::trim(text);
}

// The cgroup v2 path of "0::/user.slice/…" in /proc/self/cgroup; absent on a v1-only system.
std::optional<std::string> unifiedPath(std::string_view table) {
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    if (line.starts_with("0::/")) return std::string(line.substr(3));
    if (end == std::string_view::npos) break;
    table.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

// Divides the quota by the period: "50000 100000" gives 0.5 CPUs, "max 100000" gives no limit, and
// a missing period gives none.
std::optional<double> OwnScope::parseCpuMax(std::string_view text) {
  text = trimmed(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view quota = text.substr(0, space);
  if (quota == "max") return std::nullopt;
  const auto q = KernelText::parseUInt(quota);
  const auto period = KernelText::parseUInt(text.substr(space + 1));
  if (!q || !period || *period == 0 || *q == 0) return std::nullopt;
  return static_cast<double>(*q) / static_cast<double>(*period);
}

std::optional<std::uint64_t> OwnScope::parseMemoryMax(std::string_view text) {
  text = trimmed(text);
  if (text == "max") return std::nullopt;
  const auto bytes = KernelText::parseUInt(text);
  if (!bytes || *bytes == 0) return std::nullopt;
  return *bytes;
}

// Any PID namespace link other than the first one counts as nested; text that is not a pid link
// gives false.
bool OwnScope::nestedPidNamespace(std::string_view link) {
  link = trimmed(link);
  return link.starts_with("pid:[") && link != kInitialPidNamespace;
}

OwnScope OwnScope::read(const std::string& root) {
  OwnScope scope;
  const KernelFiles files(root);
  char buffer[64];
  const std::string ns = files.path("/proc/self/ns/pid");
  // readlink adds no terminator, so the length is passed on explicitly. A result that fills the
  // whole buffer may be cut short and is ignored.
  const ssize_t n = ::readlink(ns.c_str(), buffer, sizeof buffer);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer)
    scope.pidNamespace = nestedPidNamespace(std::string_view(buffer, static_cast<std::size_t>(n)));

  const auto table = files.readText("/proc/self/cgroup");
  if (!table) return scope;
  auto path = unifiedPath(*table);
  if (!path) return scope;
  // The limit that holds is the tightest of the group and every group above it.
  std::string group = *path;
  // For "/user.slice/app.scope" the loop reads that folder, then "/user.slice", then "/" at
  // /sys/fs/cgroup itself, and stops there. Each limit keeps the smallest value seen.
  for (;;) {
    const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
    if (const auto text = files.readText(folder + "/cpu.max")) {
      if (const auto cpus = parseCpuMax(*text))
        scope.cpuLimit = std::min(scope.cpuLimit.value_or(*cpus), *cpus);
    }
    if (const auto text = files.readText(folder + "/memory.max")) {
      if (const auto bytes = parseMemoryMax(*text))
        scope.memoryLimit = std::min(scope.memoryLimit.value_or(*bytes), *bytes);
    }
    if (group == "/" || group.empty()) break;
    const std::size_t slash = group.rfind('/');
    // A slash at index 0 means the parent is the root, so "/user.slice" becomes "/" rather than an
    // empty string.
    group = slash == 0 ? std::string("/") : group.substr(0, slash);
  }
  return scope;
}

}  // namespace kivo
