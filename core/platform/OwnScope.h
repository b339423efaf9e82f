#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// What the monitor itself sees of the machine: whether its /proc lists only the processes of a
// PID namespace (a container), and the CPU and memory its own cgroup (v2) may use, the tightest
// along the path from its group up, where the kernel sets one.
struct OwnScope {
  bool pidNamespace = false;
  std::optional<double> cpuLimit;            // CPUs: cpu.max quota over period
  std::optional<std::uint64_t> memoryLimit;  // bytes: memory.max

  bool operator==(const OwnScope&) const = default;

  // Reads below `root` (tests give a folder): /proc/self/ns/pid, /proc/self/cgroup and the
  // group's cpu.max and memory.max under /sys/fs/cgroup.
  static OwnScope read(const std::string& root = "/");

  // "max 100000" is no limit; "200000 100000" is 2 CPUs. Absent for anything else.
  static std::optional<double> parseCpuMax(std::string_view text);
  // "max" is no limit; a decimal byte count is one. Absent for anything else.
  static std::optional<std::uint64_t> parseMemoryMax(std::string_view text);
  // The inode in "pid:[4026531836]" is the kernel's first PID namespace; another is a nested one.
  static bool nestedPidNamespace(std::string_view link);
};

}  // namespace kivo
