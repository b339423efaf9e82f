#pragma once

#include <cstdint>

namespace kivo {

// What kivo-monitor-statfs answers for each path it is sent (the path's bytes and a NUL): one
// record in the machine's own byte order, as both ends are built together.
struct FileSystemHelperReply {
  std::int32_t error = 0;  // errno of a failed statfs; 0 when it answered
  std::uint32_t readOnly = 0;
  std::uint64_t total = 0;  // bytes
  std::uint64_t available = 0;
};
static_assert(sizeof(FileSystemHelperReply) == 24);

}  // namespace kivo
