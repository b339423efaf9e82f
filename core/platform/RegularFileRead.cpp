/*
 * Reads a file of bounded size only if it is a regular file, and never blocks on a pipe or device.
 * The path is checked with stat before opening; the open does not wait, and fstat checks the
 * result again in case the path was swapped. Then up to maxBytes+1 bytes are read, and the error
 * text matches QFile's wording.
 */
#include "platform/RegularFileRead.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::RegularFileRead {

QString kindOf(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return {};
    case S_IFIFO:
      return QStringLiteral("a named pipe");
    case S_IFSOCK:
      return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK:
      return QStringLiteral("a device");
    case S_IFDIR:
      return QStringLiteral("a folder");
    default:
      return QStringLiteral("not a file");
  }
}

namespace {

// Example: a FIFO gives reason "it is a named pipe, not a regular file" and problem "Cannot read
// <path>: " followed by that reason.
void refuse(Result& result, const QString& path, unsigned mode) {
  result.reason = QStringLiteral("it is %1, not a regular file").arg(kindOf(mode));
  result.problem = QStringLiteral("Cannot read %1: %2").arg(path, result.reason);
}

// Worded as QFile words it ("Permission denied").
void fail(Result& result, const QString& path, int error) {
  result.reason = qt_error_string(error);
  result.problem = QStringLiteral("Cannot read %1: %2").arg(path, result.reason);
}

}  // namespace

Result read(const QString& path, qint64 maxBytes) {
  Result result;
  const QByteArray name = QFile::encodeName(path);
  // Judged before opening, so that no device is opened at all ...
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    if (errno == ENOENT) {
      // A missing file is not an error, so problem stays empty.
      result.missing = true;
    } else {
      fail(result, path, errno);
    }
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    refuse(result, path, info.st_mode);
    return result;
  }
  // ... and again on what was opened, without waiting, in case it was swapped meanwhile.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      fail(result, path, errno);
    }
    return result;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refuse(result, path, info.st_mode);
    ::close(fd);
    return result;
  }
  // One byte more than allowed, so a file of exactly maxBytes reads whole while a larger one shows
  // up as too large. Example: maxBytes 4096 reads up to 4097 bytes.
  const qint64 limit = maxBytes + 1;
  result.bytes.resize(limit);
  qint64 filled = 0;
  while (filled < limit) {
    const ssize_t got = ::read(fd, result.bytes.data() + filled, size_t(limit - filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail(result, path, errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    filled += got;
  }
  // Cut to what was read; a short file leaves no zero padding.
  result.bytes.truncate(filled);
  ::close(fd);
  return result;
}

}  // namespace kivo::RegularFileRead
