/*
 * Lists mounted volumes and measures per-disk throughput from /proc and sysfs. volumes() parses
 * mountinfo and asks for every mount's capacity through the bounded space reader. It fills in
 * device, label and whole-disk details for local volumes, and zeroes tableTime_ so the next
 * activity() walks sysfs again. activity() reads /proc/diskstats each tick and rebuilds the cached
 * disk table only when the names listed change, an image's backing file vanishes or a minute
 * passes. It then matches counters to table entries and turns them into rates against the counters
 * kept in previous_. reset() drops that baseline.
 */
#include "collectors/DiskCollector.h"

#include "collectors/DiskMath.h"
#include "platform/MountTable.h"

#include <algorithm>

namespace kivo {

namespace {

// How long a sysfs walk is reused when nothing else signals a change; refreshDiskTable compares
// now - tableTime_ against it.
constexpr double kTableRefreshSeconds = 60.0;

QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> toQString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return toQString(*text);
}

// Default display name, later replaced by a file-system label if one exists: "/media/usb/" loses
// its trailing slash and gives "usb". The root needs its own case, because rfind finds its only
// slash and the substring after it would be empty.
QString volumeName(const std::string& mountPoint) {
  if (mountPoint == "/") return QStringLiteral("/");
  std::string_view path = mountPoint;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size()));
}

// A disk image without a model gets the fixed "Disk image" model, so it still has something to
// show.
RawDisk rawDisk(const BlockDiskInfo& info, const DiskCounters& counters) {
  RawDisk disk;
  disk.bsdName = toQString(info.name);
  if (info.model) {
    disk.model = toQString(*info.model);
  } else if (info.isDiskImage) {
    disk.model = QStringLiteral("Disk image");
  }
  disk.mediumType = toQString(info.mediumType);
  disk.interconnect = toQString(info.interconnect);
  disk.isInternal = info.isInternal;
  disk.isDiskImage = info.isDiskImage;
  disk.size = info.size;
  disk.counters = counters;
  return disk;
}

DiskCounters countersOf(const DiskStatLine& line) {
  return DiskCounters{line.bytesRead, line.bytesWritten, line.readOperations, line.writeOperations};
}

// Which device names a diskstats text lists, as one number: a disk that comes or goes changes it.
std::size_t nameSignature(std::string_view stats) {
  // Each byte of each name is folded in by xor then multiply, and a 0xff byte after every name
  // marks where it ends, so "sd","ab" and "sda","b" sign differently. Counters are not hashed, so
  // traffic alone never changes the signature.
  std::size_t hash = 1469598103934665603ull;
  DiskStats::forEach(stats, [&](const DiskStatLine& line) {
    for (char c : line.name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0xff) * 1099511628211ull;
  });
  return hash;
}

}  // namespace

// A disk of the last sysfs walk with its texts already converted, so a tick only copies
// shared strings.
struct DiskCollector::Known {
  // The kernel's device name, compared byte for byte with diskstats lines each tick.
  std::string name;
  RawDisk raw;
  std::optional<DiskCounters> counters;  // this tick's, when diskstats lists the disk
  std::string backingFile;               // a disk image's, checked each tick; empty for a disk
};

DiskCollector::DiskCollector() : DiskCollector(Options{}) {}

// devices_ and diskstats_ read options_.root, not the moved-from parameter; this works because
// options_ is declared first in the class and so initialised first.
DiskCollector::DiskCollector(Options options)
    : options_(std::move(options)),
      devices_(options_.root),
      spaceReader_(options_.spaceReader),
      diskstats_(devices_.files().path("/proc/diskstats")) {}

DiskCollector::~DiskCollector() = default;

std::vector<VolumeInfo> DiskCollector::volumes() {
  std::vector<VolumeInfo> result;
  std::string text;
  // An unreadable mount table gives an empty listing and leaves notAnswering_ and tableTime_ as
  // they were.
  if (!devices_.files().read("/proc/self/mountinfo", text)) return result;
  const auto mounts = MountTable::volumes(MountTable::parse(text));
  tableTime_ = 0;  // a mount often comes with a new disk or disk image: walk sysfs again next tick

  // Every volume is asked away from this thread, whatever its type says: a FUSE file system with
  // a /dev source (ntfs-3g, exfat), fuseblk or a disk behind a failing controller hangs as
  // readily as a network share.
  std::vector<std::string> paths;
  paths.reserve(mounts.size());
  for (const auto& mount : mounts) paths.push_back(devices_.files().path(mount.mountPoint));
  // One call waits at most options_.budget for all paths together; the loops below take
  // readings[i] as the answer for mounts[i].
  const auto readings = spaceReader_.readAll(paths, options_.budget);
  // Rebuilt by every listing that reads the mount table, so a volume leaves notAnswering() as soon
  // as a later listing hears from it.
  notAnswering_.clear();
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    if (!readings[i].answered) notAnswering_.push_back(toQString(mounts[i].mountPoint));
  }

  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& mount = mounts[i];
    const auto& space = readings[i].space;
    // A reading that failed or timed out, or a total of zero, leaves the volume out of the
    // listing.
    if (!space || space->total < 1) continue;
    VolumeInfo volume;
    volume.mountPoint = toQString(mount.mountPoint);
    volume.name = volumeName(mount.mountPoint);
    volume.format = toQString(mount.fsType);
    volume.total = space->total;
    volume.free = space->available;
    volume.available = space->available;
    volume.isRoot = mount.mountPoint == "/";
    volume.isNetwork = MountTable::kind(mount) == MountKind::network;
    volume.isReadOnly = MountTable::hasOption(mount.options, "ro") || space->readOnly;
    // Network shares have no local block device, so the device, label and whole-disk lookups run
    // only for the others. A lookup that finds nothing leaves the fields from the mount table
    // unchanged.
    if (!volume.isNetwork) {
      if (const auto device = devices_.deviceName(mount.major, mount.minor, mount.source)) {
        volume.bsdName = toQString(*device);
        if (const auto label = devices_.label(*device); label && !label->empty())
          volume.name = toQString(*label);
        if (const auto whole = devices_.wholeDisk(*device)) {
          volume.containerBSDName = toQString(*whole);
          if (const auto disk = devices_.disk(*whole)) {
            volume.deviceModel = toQString(disk->model);
            volume.connection = toQString(disk->interconnect);
            volume.isInternal = disk->isInternal;
            volume.isRemovable = disk->isRemovable;
          }
        }
      }
    }
    result.push_back(std::move(volume));
  }
  return result;
}

// Static: builds its own BlockDevices and touches no collector state. A whole disk with no
// diskstats line is left out, and unreadable diskstats gives an empty list.
std::vector<RawDisk> DiskCollector::readDisks(const std::string& root) {
  const BlockDevices devices(root);
  std::vector<RawDisk> result;
  std::string stats;
  if (!devices.files().read("/proc/diskstats", stats)) return result;
  for (const auto& info : devices.wholeDisks()) {
    std::optional<DiskCounters> counters;
    DiskStats::forEach(stats, [&](const DiskStatLine& line) {
      // Only the first line carrying the disk's name is used.
      if (!counters && line.name == info.name) counters = countersOf(line);
    });
    if (counters) result.push_back(rawDisk(info, *counters));
  }
  return result;
}

bool DiskCollector::refreshDiskTable(double now, std::string_view stats) {
  const std::size_t signature = nameSignature(stats);
  // A detached image keeps its loop device in diskstats: its backing file going is the sign.
  const bool imageDetached = std::any_of(table_.begin(), table_.end(), [](const Known& known) {
    return !known.backingFile.empty() && !BlockDevices::backingFileExists(known.backingFile);
  });
  // The table is kept only while all four hold: walked before, same names, at most a minute old
  // and no image detached. For example, a walk at 100 s with unchanged names is kept at 150 s and
  // redone at 161 s.
  if (tableTime_ > 0 && signature == tableSignature_ && now - tableTime_ <= kTableRefreshSeconds &&
      !imageDetached)
    return false;
  table_.clear();
  for (const auto& info : devices_.wholeDisks()) {
    // Counters start empty; activity() fills them from the same diskstats text right after. Only
    // an image records a backing file, so the detach check skips ordinary disks.
    table_.push_back(Known{info.name, rawDisk(info, {}), std::nullopt,
                           info.isDiskImage ? devices_.backingFilePath(info.name) : std::string()});
  }
  tableSignature_ = signature;
  // Zero is never stored, since it means "never walked"; a first walk at time 0 would otherwise
  // force a walk on every tick.
  tableTime_ = now > 0 ? now : 1e-9;
  return true;
}

DiskActivitySample DiskCollector::activity(double now) {
  DiskActivitySample sample;
  // current_ collects this tick's counters and is swapped into previous_ at the end, so both
  // vectors keep their capacity between ticks.
  current_.clear();
  if (diskstats_.read(buffer_)) {
    refreshDiskTable(now, buffer_);
    // Clearing first means a disk absent from this diskstats text has no counters and is skipped
    // below, instead of reporting last tick's figures.
    for (auto& known : table_) known.counters.reset();
    DiskStats::forEach(buffer_, [&](const DiskStatLine& line) {
      for (auto& known : table_) {
        if (!known.counters && known.name == line.name) {
          known.counters = countersOf(line);
          break;
        }
      }
    });
  } else {
    // Unreadable diskstats reports no disks this tick and leaves an empty baseline, so the next
    // readable tick has no rates.
    table_.clear();
  }

  // Zero on the first call and after reset(). Rates are computed only when elapsed > 0, so a clock
  // that stood still or went back also gives none.
  const double elapsed = previousTime_ > 0 ? now - previousTime_ : 0;
  sample.disks.reserve(table_.size());
  for (const auto& known : table_) {
    if (!known.counters) continue;
    const DiskCounters& counters = *known.counters;
    PhysicalDisk disk;
    disk.bsdName = known.raw.bsdName;
    disk.model = known.raw.model;
    disk.mediumType = known.raw.mediumType;
    disk.interconnect = known.raw.interconnect;
    disk.isInternal = known.raw.isInternal;
    disk.isDiskImage = known.raw.isDiskImage;
    disk.size = known.raw.size;
    disk.totalBytesRead = counters.bytesRead;
    disk.totalBytesWritten = counters.bytesWritten;
    if (elapsed > 0) {
      // Matched by name, not position: a disk that appears between ticks gets a rate only from its
      // second tick on.
      for (const auto& [name, before] : previous_) {
        if (name != disk.bsdName) continue;
        const DiskRates rates = DiskMath::rates(before, counters, elapsed);
        disk.readRate = rates.read;
        disk.writeRate = rates.write;
        disk.readOpsRate = rates.readOps;
        disk.writeOpsRate = rates.writeOps;
        break;
      }
    }
    // Totals sum the rates of disks that are not images. A total stays absent until some disk has
    // a rate, so "no rate" never shows as zero.
    if (!disk.isDiskImage) {
      if (disk.readRate) sample.readRate = sample.readRate.value_or(0) + *disk.readRate;
      if (disk.writeRate) sample.writeRate = sample.writeRate.value_or(0) + *disk.writeRate;
    }
    current_.emplace_back(disk.bsdName, counters);
    sample.disks.push_back(std::move(disk));
  }
  std::swap(previous_, current_);
  previousTime_ = now;
  return sample;
}

// The disk table and its timestamp stay; only the rate baseline goes.
void DiskCollector::reset() {
  previous_.clear();
  previousTime_ = 0;
}

}  // namespace kivo
