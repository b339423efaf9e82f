/*
 * Tests the disk page and the presenter behind it. The builders `volume()` and `disk()` make a
 * plain internal ext4 volume and a physical disk, which each test then changes field by field.
 * Presenter tests call the static `DiskPresenter` functions directly and compare their text and
 * flags. Page tests push snapshots from `diskSnapshot()` through a `ModelRig`'s model, then find
 * the page's widgets by object name to check what is shown and which widgets are kept between
 * updates.
 */
#include "features/disk/DiskPage.h"
#include "features/disk/DiskPresenter.h"

#include "PageShots.h"
#include "design/KeyedGrid.h"
#include "design/Meter.h"
#include "design/Readout.h"
#include "design/ToneLabel.h"
#include "texts/HomePath.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kivo {
namespace {

// The name is the mount point itself for "/" and otherwise its last segment, so "/home/al/usb"
// gives "usb". `free` is set equal to `available`.
VolumeInfo volume(const QString& mount, std::uint64_t total, std::uint64_t available) {
  VolumeInfo info;
  info.name = mount == QStringLiteral("/") ? mount : mount.section(QLatin1Char('/'), -1);
  info.mountPoint = mount;
  info.format = QStringLiteral("ext4");
  info.total = total;
  info.available = available;
  info.free = available;
  info.isInternal = true;
  return info;
}

// An image gets the model "Disk Image" and no interconnect or medium type. Every disk shares the
// same size, byte totals and a read rate of 2,400,000, with no write rate set.
PhysicalDisk disk(const QString& name, bool image) {
  PhysicalDisk result;
  result.bsdName = name;
  result.model = image ? QStringLiteral("Disk Image") : QStringLiteral("Samsung SSD 980 1TB");
  result.isDiskImage = image;
  if (!image) {
    result.interconnect = QStringLiteral("NVMe");
    result.mediumType = QStringLiteral("Solid State");
  }
  result.size = 1'000'204'886'016ULL;
  result.totalBytesRead = 52'000'000'000ULL;
  result.totalBytesWritten = 31'000'000'000ULL;
  result.readRate = 2'400'000;
  return result;
}

// A home only matches at a path boundary: "/home/alice" is not under "/home/al". A trailing slash
// on the home still matches, and an empty home or "/" shortens nothing.
TEST(HomePath, ShortensOnlyTheHomeItselfAndPathsBelowIt) {
  const struct {
    const char* path;
    const char* home;
    const char* shown;
  } cases[] = {
      {"/home/al", "/home/al", "~"},
      {"/home/al/media/usb", "/home/al", "~/media/usb"},
      {"/home/alice", "/home/al", "/home/alice"},
      {"/home/alice/x", "/home/al", "/home/alice/x"},
      {"/home/al/x", "/home/al/", "~/x"},
      {"/mnt/data", "/home/al", "/mnt/data"},
      {"/home/al", "", "/home/al"},
      {"/media", "/", "/media"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HomePath::abbreviated(QString::fromUtf8(c.path), QString::fromUtf8(c.home)),
              QString::fromUtf8(c.shown));
  }
}

// Going by the cases, the fraction is (total − available) / total, so 1000 and 100 give 0.9.
// Danger needs strictly more than 0.9, so 50 available (0.95) is in danger.
TEST(DiskPresenter, MeterFractionAndDangerOnlyAboveNinetyPercent) {
  const ValueFormatter format;
  const struct {
    std::uint64_t total;
    std::uint64_t available;
    double fraction;
    bool danger;
    const char* meterText;
  } cases[] = {
      {1000, 100, 0.9, false, "90% used or reserved"},  // exactly 90 % keeps the family colour
      {1000, 50, 0.95, true, "95% used or reserved"},
      {1000, 2000, 0.0, false, "0% used or reserved"},  // more available than total: empty meter
      {0, 0, 0.0, false, "0% used or reserved"},        // no division by zero
  };
  for (const auto& c : cases) {
    const auto block = DiskPresenter::volumeBlock(volume("/data", c.total, c.available), format, "/home/al");
    EXPECT_DOUBLE_EQ(block.fraction, c.fraction);
    EXPECT_EQ(block.danger, c.danger);
    // The bar counts root's reserved blocks too; its label says so rather than "used".
    EXPECT_EQ(block.meterText, QString::fromUtf8(c.meterText));
    EXPECT_FALSE(block.neutral);
  }
  // A read-only file system (squashfs, an ISO) is full by nature: neutral, not in danger.
  VolumeInfo squashfs = volume("/snap/core", 1000, 0);
  squashfs.isReadOnly = true;
  const auto block = DiskPresenter::volumeBlock(squashfs, format, "/home/al");
  EXPECT_DOUBLE_EQ(block.fraction, 1.0);
  EXPECT_FALSE(block.danger);
  EXPECT_TRUE(block.neutral);
}

// A fixed US English locale keeps the "200.0 GB" wording stable. Tags put SYSTEM before READ-ONLY,
// and the caption runs format, mount point, "partition → container", connection.
TEST(DiskPresenter, TagsSymbolAndCaption) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  auto root = volume("/", 500'000'000'000ULL, 200'000'000'000ULL);
  root.isRoot = true;
  root.isReadOnly = true;
  root.bsdName = QStringLiteral("nvme0n1p2");
  root.containerBSDName = QStringLiteral("nvme0n1");
  root.connection = QStringLiteral("NVMe");
  const auto block = DiskPresenter::volumeBlock(root, format, "/home/al");
  EXPECT_EQ(block.tags, QStringList({"SYSTEM", "READ-ONLY"}));
  EXPECT_EQ(block.symbol, QStringLiteral("internaldrive"));
  EXPECT_EQ(block.space, QStringLiteral("200.0 GB available of 500.0 GB"));
  EXPECT_EQ(block.caption, QStringList({"ext4", "/", "nvme0n1p2 → nvme0n1", "NVMe"}));

  // This mount point lies under the home passed in, so the caption shows "~/usb".
  auto stick = volume("/home/al/usb", 1000, 10);
  stick.isRemovable = true;
  stick.isReadOnly = true;
  stick.isInternal = false;
  const auto usb = DiskPresenter::volumeBlock(stick, format, "/home/al");
  EXPECT_EQ(usb.tags, QStringList({"READ-ONLY", "REMOVABLE"}));
  EXPECT_EQ(usb.symbol, QStringLiteral("externaldrive"));
  EXPECT_EQ(usb.caption, QStringList({"ext4", "~/usb"}));  // no device without a kernel name

  // With the format cleared and no device name, the caption holds only the mount point.
  auto share = volume("/mnt/share", 1000, 10);
  share.isNetwork = true;  // and internal: the network symbol wins
  share.format = QString();
  EXPECT_EQ(DiskPresenter::volumeBlock(share, format, "/home/al").symbol,
            QStringLiteral("externaldrive.connected.to.line.below"));
  EXPECT_EQ(DiskPresenter::volumeBlock(share, format, "/home/al").caption, QStringList({"/mnt/share"}));
}

// What the health row says is true for the disks sampled and for the user the monitor runs as.
TEST(DiskPresenter, SmartReasonSaysWhatIsTrueHere) {
  // The virtio disk has no model. A case passes when the reason contains its phrase, and a root
  // case must never say "needs root".
  PhysicalDisk virtio = disk(QStringLiteral("vda"), false);
  virtio.interconnect = QStringLiteral("Virtio");
  virtio.model.clear();
  const PhysicalDisk nvme = disk(QStringLiteral("nvme0n1"), false);
  const PhysicalDisk image = disk(QStringLiteral("loop0"), true);
  const struct {
    const char* name;
    std::vector<PhysicalDisk> disks;
    bool root;
    const char* says;
  } cases[] = {
      {"only virtual disks", {virtio, image}, false, "virtual (virtio)"},
      {"only virtual disks, as root", {virtio}, true, "virtual (virtio)"},
      {"a real drive, unprivileged", {virtio, nvme}, false, "needs root"},
      {"a real drive, as root", {nvme}, true, "even when it runs as root"},
      {"nothing sampled yet", {}, false, "needs root"},
      {"only disk images", {image}, true, "even when it runs as root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString reason = DiskPresenter::smartReason(c.disks, c.root);
    EXPECT_TRUE(reason.contains(QLatin1String(c.says))) << reason.toStdString();
    if (c.root) {
      EXPECT_FALSE(reason.contains(QLatin1String("needs root")));
    }
  }
}

// An empty model shows "—" rather than the kernel name. An image shows "Disk image" whatever its
// model field says.
TEST(DiskPresenter, ModelColumnShowsOnlyAPublishedModel) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    const char* disk;
    const char* model;
    bool image;
    const char* shown;
  } cases[] = {
      {"nvme0n1", "Samsung SSD 980 1TB", false, "Samsung SSD 980 1TB"},
      {"vda", "", false, "—"},  // virtio publishes none: not the kernel name again
      {"loop0", "Disk Image", true, "Disk image"},
  };
  for (const auto& c : cases) {
    PhysicalDisk device = disk(QString::fromUtf8(c.disk), c.image);
    device.model = QString::fromUtf8(c.model);
    EXPECT_EQ(DiskPresenter::deviceRow(device, format).model, QString::fromUtf8(c.shown)) << c.disk;
  }
}

// The image row gets its read rate from `readRate`. Its write shows "—", since `disk()` sets no
// write rate.
TEST(DiskPresenter, DiskImagesReadDiskImageWithTheirOwnFigures) {
  const ValueFormatter format(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto image = DiskPresenter::deviceRow(disk("loop0", true), format);
  EXPECT_EQ(image.model, QStringLiteral("Disk image"));
  EXPECT_EQ(image.connection, QStringLiteral("—"));
  EXPECT_TRUE(image.secondary);
  EXPECT_EQ(image.read, format.rate(2'400'000));
  EXPECT_EQ(image.write, QStringLiteral("—"));
  const auto nvme = DiskPresenter::deviceRow(disk("nvme0n1", false), format);
  EXPECT_EQ(nvme.model, QStringLiteral("Samsung SSD 980 1TB"));
  EXPECT_EQ(nvme.connection, QStringLiteral("NVMe · Solid State"));
  EXPECT_FALSE(nvme.secondary);
  // With interconnect and medium unset, the connection is an empty string rather than a dash. A
  // missing size does show "—".
  PhysicalDisk bare = disk("sda", false);
  bare.interconnect.reset();
  bare.mediumType.reset();
  bare.size.reset();
  const auto row = DiskPresenter::deviceRow(bare, format);
  EXPECT_EQ(row.connection, QString());
  EXPECT_EQ(row.size, QStringLiteral("—"));
  // Each count picks singular or plural on its own, so 0 gives "volumes" and 1 gives "volume".
  const struct {
    std::size_t volumes, devices;
    const char* words;
  } counts[] = {{0, 0, "0 volumes · 0 block devices"},
                {1, 1, "1 volume · 1 block device"},
                {2, 1, "2 volumes · 1 block device"},
                {1, 3, "1 volume · 3 block devices"}};
  for (const auto& c : counts)
    EXPECT_EQ(DiskPresenter::subtitle(c.volumes, c.devices), QString::fromUtf8(c.words));
}

// Read rises 30,000 per second, write repeats every 9 seconds in steps of 80,000, and free space
// drops 1,000,000 per second. At 2 s that is 2,060,000, 760,000 and 208,000,000,000.
TelemetrySnapshot diskSnapshot(double seconds, std::vector<VolumeInfo> volumes) {
  auto snapshot =
      test::snapshotAt(seconds, {{MetricID::diskRead, 2'000'000.0 + seconds * 30'000},
                                 {MetricID::diskWrite, 600'000.0 + (static_cast<int>(seconds) % 9) * 80'000},
                                 {MetricID::diskFree, 210'000'000'000.0 - seconds * 1'000'000}});
  snapshot.volumes = std::move(volumes);
  // loop0 comes before nvme0n1 here, which is the id order the device grid is expected to show.
  snapshot.disk = DiskActivitySample{{disk("loop0", true), disk("nvme0n1", false)}, 2'400'000.0, 0.0};
  return snapshot;
}

// "/srv/backup" has 60 of 2,000 GB available, a fraction of 0.97, so it is drawn in danger. The
// stick sits under the real home directory, so its mount point is shortened.
std::vector<VolumeInfo> machineVolumes() {
  auto root = volume("/", 500'000'000'000ULL, 210'000'000'000ULL);
  root.isRoot = true;
  root.bsdName = QStringLiteral("nvme0n1p2");
  root.containerBSDName = QStringLiteral("nvme0n1");
  root.connection = QStringLiteral("NVMe");
  auto full = volume("/srv/backup", 2'000'000'000'000ULL, 60'000'000'000ULL);
  full.format = QStringLiteral("xfs");
  auto stick = volume(QDir::homePath() + QStringLiteral("/usb"), 64'000'000'000ULL, 20'000'000'000ULL);
  stick.name = QStringLiteral("KINGSTON");
  stick.isRemovable = true;
  stick.isInternal = false;
  stick.format = QStringLiteral("vfat");
  stick.connection = QStringLiteral("USB");
  return {root, full, stick};
}

TEST(DiskPage, BeforeTheFirstSnapshotThenUpdatedInPlace) {
  test::ModelRig rig;
  DiskPage page(*rig.model);
  // Before any snapshot there are no volume blocks, the grid has no ids and every readout shows
  // "—".
  EXPECT_TRUE(page.findChildren<QWidget*>(QStringLiteral("disk.volume")).empty());
  EXPECT_TRUE(page.findChild<KeyedGrid*>(QStringLiteral("disk.devices"))->ids().isEmpty());
  for (auto* readout : page.findChildren<Readout*>()) EXPECT_EQ(readout->shownValue(), QStringLiteral("—"));

  auto volumes = machineVolumes();
  rig.model->ingest(diskSnapshot(0, volumes));
  auto shown = page.findChildren<QWidget*>(QStringLiteral("disk.volume"));
  ASSERT_EQ(shown.size(), 3);
  QWidget* rootView = shown.first();
  // Drops "/srv/backup", the second volume.
  volumes.erase(volumes.begin() + 1);
  rig.model->ingest(diskSnapshot(2, volumes));
  // Runs pending `deleteLater` calls so the removed block is gone from `findChildren`.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  shown = page.findChildren<QWidget*>(QStringLiteral("disk.volume"));
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown.contains(rootView));  // kept, not rebuilt
  EXPECT_EQ(page.findChild<KeyedGrid*>(QStringLiteral("disk.devices"))->ids(),
            QStringList({"loop0", "nvme0n1"}));
  auto* loopModel =
      static_cast<ToneLabel*>(page.findChild<KeyedGrid*>(QStringLiteral("disk.devices"))->cells("loop0")[1]);
  EXPECT_EQ(loopModel->text(), QStringLiteral("Disk image"));
  EXPECT_EQ(loopModel->tone(), Palette::textSecondary);
}

// A volume that stops answering is said under the list, never taken for an unmounted one; the
// note goes once it answers again.
TEST(DiskPage, SaysWhichVolumesDoNotAnswer) {
  // An empty list gives no text. Several mount points are joined with ", " under one plural
  // sentence.
  EXPECT_EQ(DiskPresenter::notAnswering({}), QString());
  EXPECT_EQ(DiskPresenter::notAnswering({QStringLiteral("/mnt/nas")}),
            "/mnt/nas is not answering: left out of the volumes until it answers.");
  EXPECT_EQ(DiskPresenter::notAnswering({QStringLiteral("/mnt/nas"), QStringLiteral("/media/alex/ntfs")}),
            "/mnt/nas, /media/alex/ntfs are not answering: left out of the volumes until it answers.");
  // A newline in a mount point is shown as "↵", so the note stays on one line.
  EXPECT_EQ(DiskPresenter::notAnswering({QStringLiteral("/mnt/a\nb")}),
            "/mnt/a↵b is not answering: left out of the volumes until it answers.")
      << "a mount point's control characters are shown, not obeyed";

  test::ModelRig rig;
  DiskPage page(*rig.model);
  auto* note = page.findChild<ToneLabel*>(QStringLiteral("disk.notAnswering"));
  ASSERT_TRUE(note);
  auto snapshot = diskSnapshot(0, machineVolumes());
  snapshot.volumesNotAnswering = {QStringLiteral("/mnt/nas")};
  rig.model->ingest(snapshot);
  EXPECT_FALSE(note->isHidden());
  EXPECT_TRUE(note->text().startsWith("/mnt/nas is not answering"));
  // Plain text keeps any markup in a mount point from being rendered.
  EXPECT_EQ(note->textFormat(), Qt::PlainText);
  // The next snapshot has no volumes that fail to answer, so the note hides again.
  rig.model->ingest(diskSnapshot(2, machineVolumes()));
  EXPECT_TRUE(note->isHidden());
}

TEST(DiskPage, FitsAnyWindowWithoutSidewaysScrollAndIsShotAtEachSize) {
  test::ModelRig rig;
  // Forty snapshots 2 s apart, from 0 to 78 s, give the page a history to draw.
  for (int i = 0; i < 40; ++i) rig.model->ingest(diskSnapshot(i * 2.0, machineVolumes()));
  const auto make = [&](QWidget* parent) { return new DiskPage(*rig.model, parent); };
  for (const QSize size : {QSize(580, 560), QSize(860, 560), QSize(1000, 860)})
    test::expectNoSidewaysScroll(make, size);
  EXPECT_EQ(test::shootPage(make, QStringLiteral("disk"), QStringLiteral("sizes")).size(), 8);
}

TEST(DiskPage, WritesThePageForALook) {
  test::ModelRig rig;
  {
    DiskPage empty(*rig.model);
    EXPECT_TRUE(test::savePage(empty, QStringLiteral("disk"), QStringLiteral("disk-empty"), false));
  }
  for (int i = 0; i < 40; ++i) rig.model->ingest(diskSnapshot(i * 2.0, machineVolumes()));
  for (bool dark : {false, true}) {
    DiskPage page(*rig.model);
    EXPECT_TRUE(test::savePage(page, QStringLiteral("disk"), QStringLiteral("disk"), dark));
    EXPECT_TRUE(test::savePage(page, QStringLiteral("disk"), QStringLiteral("disk-narrow"), dark, 700, 2600));
  }
}

}  // namespace
}  // namespace kivo
