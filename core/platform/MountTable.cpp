/*
 * Parses the text of /proc/self/mountinfo into MountEntry records and sorts them into volumes and
 * memory folders. parse splits each line with the KernelText tokenizer, undoes octal escapes with
 * decode and drops any line it cannot read. kind then sorts each entry by file-system type and
 * source. volumes and memoryFolders walk the parsed list in order, so a later entry on the same
 * mount point replaces an earlier one. volumes finds a second mount of the same file system by a
 * key built from the device numbers, plus the subvolume id for btrfs.
 */
#include "platform/MountTable.h"

#include "platform/KernelFiles.h"

#include <array>
#include <charconv>

namespace kivo::MountTable {

namespace {

// Accepts only "major:minor" with both halves whole decimal numbers: "8:1" gives 8 and 1, while
// "8", "8:" or "8:1x" fail, and parse then skips the line.
bool parseDevice(std::string_view field, unsigned& major, unsigned& minor) {
  const auto colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const auto a = field.substr(0, colon);
  const auto b = field.substr(colon + 1);
  const auto [endA, ecA] = std::from_chars(a.data(), a.data() + a.size(), major);
  const auto [endB, ecB] = std::from_chars(b.data(), b.data() + b.size(), minor);
  return ecA == std::errc() && ecB == std::errc() && endA == a.data() + a.size() &&
         endB == b.data() + b.size();
}

// The end check refuses trailing text, so "12a" fails although from_chars alone would read 12.
bool parseInt(std::string_view field, int& value) {
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  return ec == std::errc() && end == field.data() + field.size();
}

constexpr std::array<std::string_view, 14> kNetworkTypes{
    "nfs",  "nfs4",      "cifs",   "smb3", "smbfs",      "ncpfs",       "afs",
    "ceph", "glusterfs", "lustre", "9p",   "fuse.sshfs", "fuse.rclone", "fuse.s3fs"};

// File systems that can sit on a block device but are never a user's volume.
constexpr std::array<std::string_view, 2> kNeverVolumes{"autofs", "swap"};

// Gives "259:2" for an ext4 on device 259:2, and "0:45/256" for a btrfs with subvolid=256. A btrfs
// with no subvolid anywhere ends in a bare "/", so all such mounts of that device count as one.
std::string deviceKey(const MountEntry& entry) {
  std::string key = std::to_string(entry.major) + ':' + std::to_string(entry.minor);
  if (entry.fsType == "btrfs") {
    // Every subvolume of one btrfs shares the device number; the subvolume tells them apart.
    auto id = optionValue(entry.superOptions, "subvolid");
    // The per-mount options are searched only when the super options lack the id.
    if (id.empty()) id = optionValue(entry.options, "subvolid");
    key.append("/").append(id);
  }
  return key;
}

}  // namespace

// A backslash is replaced only when three octal digits follow and the first is 0 to 3, so the
// value fits in one byte. For example, "a\040b" becomes "a b". Any other backslash is copied
// unchanged.
std::string decode(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// The first six fields are needed: mount id, parent id, device, root, mount point and mount
// options. Optional fields are skipped up to "-", after which the type and source are needed and
// the super options are not. A line that lacks any needed part or has an unreadable number is
// dropped.
std::vector<MountEntry> parse(std::string_view text) {
  std::vector<MountEntry> entries;
  std::string_view line;
  while (KernelText::nextLine(text, line)) {
    std::string_view rest = line;
    std::array<std::string_view, 6> head;
    bool ok = true;
    for (auto& field : head) ok = ok && KernelText::nextToken(rest, field);
    if (!ok) continue;
    // Optional fields run up to a lone "-".
    std::string_view token;
    bool separator = false;
    while (KernelText::nextToken(rest, token)) {
      if (token == "-") {
        separator = true;
        break;
      }
    }
    std::string_view fsType, source, superOptions;
    if (!separator || !KernelText::nextToken(rest, fsType) || !KernelText::nextToken(rest, source)) continue;
    KernelText::nextToken(rest, superOptions);

    MountEntry entry;
    if (!parseInt(head[0], entry.mountId) || !parseInt(head[1], entry.parentId) ||
        !parseDevice(head[2], entry.major, entry.minor)) {
      continue;
    }
    entry.root = decode(head[3]);
    entry.mountPoint = decode(head[4]);
    // Option lists are kept raw, not decoded, so hasOption and optionValue see them as the kernel
    // wrote them.
    entry.options = std::string(head[5]);
    entry.fsType = decode(fsType);
    entry.source = decode(source);
    entry.superOptions = std::string(superOptions);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Each comma-separated item must equal the option whole: "ro" is found in "rw,ro" but not in
// "rox". An empty list gives false.
bool hasOption(std::string_view options, std::string_view option) {
  while (!options.empty()) {
    const auto comma = options.find(',');
    if (options.substr(0, comma) == option) return true;
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return false;
}

// An item matches only when '=' follows the key directly: "subvolid=5" gives "5", while
// "subvol=/a" does not match "subvolid". The result views into the options text and lives only as
// long as it does.
std::string_view optionValue(std::string_view options, std::string_view key) {
  while (!options.empty()) {
    const auto comma = options.find(',');
    const auto item = options.substr(0, comma);
    if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == '=') {
      return item.substr(key.size() + 1);
    }
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return {};
}

// The tests run in order, and the first hit decides. For example, ext4 from "/dev/sda1" is local,
// and tmpfs is pseudo even with a /dev/ source. An overlay whose source is "overlay" falls through
// to pseudo.
MountKind kind(const MountEntry& entry) {
  for (auto type : kNetworkTypes) {
    if (entry.fsType == type) return MountKind::network;
  }
  for (auto type : kNeverVolumes) {
    if (entry.fsType == type) return MountKind::pseudo;
  }
  // Snap packages are squashfs images mounted read-only under /snap.
  if (entry.fsType == "squashfs" &&
      (entry.mountPoint.starts_with("/snap/") || entry.mountPoint.starts_with("/var/lib/snapd/"))) {
    return MountKind::pseudo;
  }
  if (entry.fsType == "zfs") return MountKind::local;  // its source is a dataset, not a device node
  if (entry.source.starts_with("/dev/") && entry.fsType != "devtmpfs" && entry.fsType != "tmpfs") {
    return MountKind::local;
  }
  return MountKind::pseudo;
}

// keys runs parallel to result, index for index, so every erase or insert must touch both.
std::vector<MountEntry> volumes(const std::vector<MountEntry>& entries) {
  std::vector<MountEntry> result;
  std::vector<std::string> keys;
  for (const auto& entry : entries) {
    if (kind(entry) == MountKind::pseudo) continue;
    // A later mount on the same point hides the earlier one.
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (result[i].mountPoint == entry.mountPoint) {
        result.erase(result.begin() + static_cast<std::ptrdiff_t>(i));
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    const std::string key = deviceKey(entry);
    bool duplicate = false;
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (keys[i] != key) continue;
      duplicate = true;
      // Keep the mount that shows the most of the file system (the original, not a bind of a folder).
      if (entry.root.size() < result[i].root.size()) result[i] = entry;
      break;
    }
    if (duplicate) continue;
    result.push_back(entry);
    keys.push_back(key);
  }
  return result;
}

// Erasing first drops any earlier listing of the same point. A point later covered by another file
// system therefore vanishes, and a tmpfs mounted there again is listed once, at its new place.
std::vector<std::string> memoryFolders(const std::vector<MountEntry>& entries) {
  std::vector<std::string> folders;
  for (const auto& entry : entries) {
    std::erase(folders, entry.mountPoint);
    // ramfs is RAM-backed too, but its pages count as cached, not as shared memory.
    if (entry.fsType == "tmpfs") folders.push_back(entry.mountPoint);
  }
  return folders;
}

}  // namespace kivo::MountTable
