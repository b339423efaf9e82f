/*
 * Turns collected volume and physical-disk records into the ready-to-show strings and flags of the
 * disk page, with no widgets involved. It produces a subtitle counting volumes and devices, one
 * block per volume, one row per block device, a note for volumes that did not answer, and the
 * reason no drive health is shown. No function keeps state, so they can be called in any order.
 * Names read from the system pass through OutsideText::visible, and an absent optional value shows
 * as the dash.
 */
#include "features/disk/DiskPresenter.h"
#include "metrics/OutsideText.h"

#include "texts/HomePath.h"
#include "texts/Localized.h"
#include "texts/VolumeText.h"

namespace kivo {

namespace {
// Shown wherever a value is missing: no model, no size, no rate, and the connection of a disk
// image.
const QString kDash = QStringLiteral("—");
}

// The singular form is used only for exactly one; zero and larger counts take the plural, so 0
// volumes and 1 device give "0 volumes · 1 block device".
QString DiskPresenter::subtitle(std::size_t volumes, std::size_t devices) {
  const QString v = volumes == 1 ? tr("1 volume") : tr("%1 volumes", QString::number(volumes));
  const QString d = devices == 1 ? tr("1 block device") : tr("%1 block devices", QString::number(devices));
  return v + QStringLiteral(" · ") + d;
}

DiskPresenter::VolumeBlock DiskPresenter::volumeBlock(const VolumeInfo& volume, const ValueFormatter& format,
                                                      const QString& home) {
  VolumeBlock block;
  block.id = volume.mountPoint;
  // Network is tested before internal, so a volume flagged as both gets the network symbol; a
  // volume that is neither counts as external.
  block.symbol = volume.isNetwork    ? QStringLiteral("externaldrive.connected.to.line.below")
                 : volume.isInternal ? QStringLiteral("internaldrive")
                                     : QStringLiteral("externaldrive");
  block.name = OutsideText::visible(volume.name);
  // The tags are independent, so a read-only root volume gets both SYSTEM and READ-ONLY.
  if (volume.isRoot) block.tags.append(tr("System").toUpper());
  if (volume.isReadOnly) block.tags.append(tr("Read-only").toUpper());
  if (volume.isRemovable) block.tags.append(tr("Removable").toUpper());
  block.space = tr("%1 available of %2", format.bytes(static_cast<double>(volume.available), false),
                   format.bytes(static_cast<double>(volume.total), false));
  block.fraction = volume.usedFraction();
  // Blocks reserved for root count here too, so the bar can be far above what df calls used.
  block.meterText = tr("%1 used or reserved", format.percent(block.fraction * 100, 0));
  // A read-only file system is full by its nature: neutral, never in danger.
  block.neutral = volume.isReadOnly;
  // Strictly above kDangerFraction: a writable volume at exactly 0.9 stays normal, while one at
  // 0.95 turns to danger.
  block.danger = !volume.isReadOnly && block.fraction > kDangerFraction;
  // The caption lists only what is known: an empty file-system name is skipped, and the device
  // part appears only with a kernel name, extended as "device → container" when a container name
  // exists.
  if (!volume.format.isEmpty()) block.caption.append(OutsideText::visible(volume.format));
  block.caption.append(OutsideText::visible(HomePath::abbreviated(volume.mountPoint, home)));
  if (volume.bsdName) {
    QString device = OutsideText::visible(*volume.bsdName);
    if (volume.containerBSDName)
      device += QStringLiteral(" → ") + OutsideText::visible(*volume.containerBSDName);
    block.caption.append(device);
  }
  if (volume.connection) block.caption.append(*volume.connection);
  return block;
}

DiskPresenter::DeviceRow DiskPresenter::deviceRow(const PhysicalDisk& disk, const ValueFormatter& format) {
  DeviceRow row;
  row.id = disk.bsdName;
  // Disk images are marked secondary and get a fixed model text and no connection; other disks
  // list interconnect and medium type when known.
  row.secondary = disk.isDiskImage;
  if (disk.isDiskImage) {
    row.model = tr("Disk image");
    row.connection = kDash;
  } else {
    // Virtual disks publish no model: the kernel name is already the row's first column.
    row.model = disk.model.isEmpty() ? kDash : OutsideText::visible(disk.model);
    QStringList parts;
    if (disk.interconnect) parts.append(*disk.interconnect);
    if (disk.mediumType) parts.append(*disk.mediumType);
    // With neither part known the join gives an empty string, not the dash.
    row.connection = parts.join(QStringLiteral(" · "));
  }
  // A missing size or current rate shows the dash, while the running totals are always formatted,
  // so a disk with nothing transferred shows zero bytes.
  row.size = disk.size ? format.bytes(static_cast<double>(*disk.size), false) : kDash;
  row.read = disk.readRate ? format.rate(*disk.readRate) : kDash;
  row.write = disk.writeRate ? format.rate(*disk.writeRate) : kDash;
  row.totalRead = format.bytes(static_cast<double>(disk.totalBytesRead), false);
  row.totalWritten = format.bytes(static_cast<double>(disk.totalBytesWritten), false);
  return row;
}

QString DiskPresenter::notAnswering(const std::vector<QString>& mountPoints) {
  // No mount points gives an empty string, which means there is nothing to say.
  if (mountPoints.empty()) return {};
  return tr("%1: left out of the volumes until it answers.", VolumeText::notAnswering(mountPoints));
}

QString DiskPresenter::smartReason(const std::vector<PhysicalDisk>& disks, bool asRoot) {
  // With an empty list, or only disk images, anyDrive stays false and the virtual message is not
  // chosen. An absent interconnect differs from "Virtio", so it counts as not virtual.
  bool anyDrive = false;
  bool allVirtual = true;
  for (const PhysicalDisk& disk : disks) {
    if (disk.isDiskImage) continue;
    anyDrive = true;
    if (disk.interconnect != QLatin1String("Virtio")) allVirtual = false;
  }
  if (anyDrive && allVirtual) {
    return tr("The disks here are virtual (virtio): they keep no SMART data, so there is none to show.");
  }
  // Otherwise the reason depends on the user: as root the data could be read but no drive commands
  // are sent, and without root the privilege is lacking.
  if (asRoot) {
    return tr(
        "SMART data is read by sending commands to a drive, which KIVO Monitor never does, "
        "even when it runs as root.");
  }
  return tr("SMART data needs root. KIVO Monitor runs without privileges and shows none rather than guess.");
}

}  // namespace kivo
