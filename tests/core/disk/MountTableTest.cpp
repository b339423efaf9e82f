/*
 * Tests MountTable on mountinfo text, taken either from the disk-desktop fixture through
 * KernelFiles or written inline. The tests cover decoding escapes in paths, parsing fields and
 * options, picking one mount per file system as a volume, telling network from local mounts, and
 * finding the tmpfs folders. parse feeds volumes, kind and memoryFolders, so the short inline
 * tables show each selection rule on a handful of lines.
 */
#include "platform/KernelFiles.h"
#include "platform/MountTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {
std::vector<std::string> mountPoints(const std::vector<MountEntry>& entries) {
  std::vector<std::string> points;
  for (const auto& e : entries) points.push_back(e.mountPoint);
  return points;
}
}  // namespace

TEST(MountTable, DecodesOctalEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(/media/My\040Disk)", "/media/My Disk"},
      {R"(/a\011b\012c)", "/a\tb\nc"},
      {R"(back\134slash)", "back\\slash"},
      {R"(not\08escape)", R"(not\08escape)"},  // 8 is not an octal digit
      {R"(trailing\04)", R"(trailing\04)"},
      {R"(\)", R"(\)"},
  };
  // Only a backslash followed by three octal digits is decoded: \040 is a space, \011 a tab, \012
  // a newline, \134 a backslash. Any other backslash, including one at the end, stays as written.
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(MountTable::decode(raw), decoded) << raw;
}

TEST(MountTable, ParsesFieldsAndSkipsBrokenLines) {
  const KernelFiles files(test::fixture("disk-desktop"));
  const auto entries = MountTable::parse(*files.readText("/proc/self/mountinfo"));
  ASSERT_EQ(entries.size(), 16u) << "the line without a separator is skipped";
  const MountEntry& iso = entries[11];
  EXPECT_EQ(iso.mountPoint, "/media/alex/Debian 12 amd64");
  EXPECT_EQ(iso.major, 7u);
  EXPECT_EQ(iso.minor, 4u);
  EXPECT_EQ(iso.fsType, "iso9660");
  EXPECT_EQ(iso.source, "/dev/loop4");
  EXPECT_TRUE(MountTable::hasOption(iso.options, "ro"));
  // hasOption matches whole comma-separated options, so errors=remount-ro does not count as ro.
  EXPECT_FALSE(MountTable::hasOption("rw,errors=remount-ro", "ro"));
  EXPECT_EQ(MountTable::optionValue(entries[4].superOptions, "subvolid"), "257");
  // optionValue matches the key exactly, so subvol does not pick up subvolid's value.
  EXPECT_EQ(MountTable::optionValue(entries[4].superOptions, "subvol"), "/@home");
}

TEST(MountTable, KeepsOneMountPerFileSystemAndOnlyRealVolumes) {
  const KernelFiles files(test::fixture("disk-desktop"));
  const auto volumes = MountTable::volumes(MountTable::parse(*files.readText("/proc/self/mountinfo")));
  // Left out: proc, sysfs, tmpfs, overlay, autofs, the snap image, the bind mount of a folder of
  // the root file system and the bind mount of a folder of the @home subvolume.
  EXPECT_EQ(mountPoints(volumes),
            (std::vector<std::string>{"/", "/boot/efi", "/home", "/srv/media", "/mnt/nas",
                                      "/media/alex/Debian 12 amd64", "/media/alex/usb", "/mnt/remote"}));
  // The indexes follow the expected list: 4 is the NFS mount, 7 the sshfs mount, 2 /home.
  EXPECT_EQ(MountTable::kind(volumes[4]), MountKind::network);
  EXPECT_EQ(MountTable::kind(volumes[7]), MountKind::network) << "sshfs";
  EXPECT_EQ(MountTable::kind(volumes[2]), MountKind::local);
}

TEST(MountTable, PrefersTheOriginalOverAnEarlierBindAndTheTopmostMount) {
  // Device 8:1 is mounted twice, and the mount whose root is / wins over the earlier bind of
  // /srv/data. Of the two file systems stacked on /mnt/stick, only the later, visible one stays.
  // The NFS mounts have separate device numbers, 0:60 and 0:61, so both stay.
  const auto volumes =
      MountTable::volumes(MountTable::parse("40 1 8:1 /srv/data /mnt/early rw - ext4 /dev/sda1 rw\n"
                                            "41 1 8:1 / /data rw - ext4 /dev/sda1 rw\n"
                                            "42 1 8:2 / /mnt/stick rw - vfat /dev/sdb1 rw\n"
                                            "43 1 8:3 / /mnt/stick rw - exfat /dev/sdc1 rw\n"
                                            "44 1 0:60 / /mnt/nfs rw - nfs 10.0.0.1:/a rw\n"
                                            "45 1 0:61 / /mnt/nfs2 rw - nfs 10.0.0.1:/b rw\n"));
  ASSERT_EQ(volumes.size(), 4u);
  EXPECT_EQ(volumes[0].mountPoint, "/data");
  EXPECT_EQ(volumes[0].root, "/");
  EXPECT_EQ(volumes[1].source, "/dev/sdc1") << "the later mount hides the earlier one";
  EXPECT_EQ(volumes[2].mountPoint, "/mnt/nfs");
  EXPECT_EQ(volumes[3].mountPoint, "/mnt/nfs2") << "two exports are two volumes";
}

// The folders whose files count as shared memory are the tmpfs mounts actually there: /tmp only
// where it is one, /dev/shm once however often it was mounted, none hidden by a later mount, and
// no ramfs (its pages count as cached).
TEST(MountTable, MemoryFoldersAreTheRamBackedMountsFound) {
  const KernelFiles files(test::fixture("disk-desktop"));
  EXPECT_EQ(MountTable::memoryFolders(MountTable::parse(*files.readText("/proc/self/mountinfo"))),
            std::vector<std::string>{"/run"})
      << "a desktop whose /tmp is on the root disk";
  const auto folders =
      MountTable::memoryFolders(MountTable::parse("20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                  "21 20 0:5 / /dev rw - devtmpfs udev rw\n"
                                                  "22 21 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
                                                  "23 20 0:24 / /tmp rw - tmpfs tmpfs rw\n"
                                                  "24 21 0:27 / /dev/shm rw - tmpfs tmpfs rw\n"
                                                  "25 20 0:28 / /mnt/ram rw - ramfs ramfs rw\n"
                                                  "26 20 0:29 / /mnt/scratch rw - tmpfs tmpfs rw\n"
                                                  "27 20 8:2 / /mnt/scratch rw - ext4 /dev/sda2 rw\n"));
  // ramfs, devtmpfs and the tmpfs hidden under the ext4 /mnt/scratch are dropped. /dev/shm is
  // listed once, after /tmp, which is the position of its later mount.
  EXPECT_EQ(folders, (std::vector<std::string>{"/tmp", "/dev/shm"}));
  // An empty table gives no folders.
  EXPECT_TRUE(MountTable::memoryFolders({}).empty());
}
