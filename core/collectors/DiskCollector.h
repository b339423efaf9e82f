#pragma once

#include "collectors/DiskActivitySample.h"
#include "collectors/VolumeInfo.h"
#include "platform/BlockDevices.h"
#include "platform/FileSystemSpace.h"
#include "platform/KernelFiles.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

// One whole disk and its counters, before any rate exists.
struct RawDisk {
  QString bsdName;
  QString model;
  std::optional<QString> mediumType;
  std::optional<QString> interconnect;
  bool isInternal = false;
  bool isDiskImage = false;
  std::optional<std::uint64_t> size;
  DiskCounters counters;

  bool operator==(const RawDisk&) const = default;
};

// Mounted volumes (a slow reading) and per-disk throughput (every tick). Owned and called by
// the engine only; never throws.
class DiskCollector {
 public:
  struct Options {
    std::string root = "/";  // a fixture tree in tests
    // How capacities are read; statfs in a helper process by default. Tests give canned
    // figures. Any volume's read may outlive the listing and the collector: a FUSE daemon or a
    // disk whose source looks local stops answering as a network server does. The reader must
    // own what it uses.
    BoundedSpaceReader::Reader spaceReader = statFileSystemOutside;
    // The longest a volume listing waits for the volumes' answers.
    std::chrono::milliseconds budget{300};
  };

  DiskCollector();
  explicit DiskCollector(Options options);
  ~DiskCollector();
  DiskCollector(const DiskCollector&) = delete;
  DiskCollector& operator=(const DiskCollector&) = delete;

  // Block-device and network volumes in mount order. A volume that does not answer within the
  // budget is left out of this listing and named by notAnswering() until a listing reads it.
  std::vector<VolumeInfo> volumes();
  // Mount points of the last listing whose volumes did not answer, in mount order.
  const std::vector<QString>& notAnswering() const { return notAnswering_; }
  // Rates since the previous call; the first call after construction or reset() has none.
  DiskActivitySample activity(double now);
  void reset();

  // Whole disks with their counters, in natural name order; also used to learn whether disk
  // counters can be read at all.
  static std::vector<RawDisk> readDisks(const std::string& root = "/");

 private:
  struct Known;
  bool refreshDiskTable(double now, std::string_view stats);

  Options options_;
  BlockDevices devices_;
  BoundedSpaceReader spaceReader_;
  std::vector<QString> notAnswering_;
  KernelFile diskstats_;
  std::string buffer_;
  std::vector<Known> table_;        // disks of the last sysfs walk, in natural name order
  std::size_t tableSignature_ = 0;  // which device names /proc/diskstats listed then
  double tableTime_ = 0;
  std::vector<std::pair<QString, DiskCounters>> previous_;
  std::vector<std::pair<QString, DiskCounters>> current_;
  double previousTime_ = 0;
};

}  // namespace kivo
