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

QString refusal(const QString& path, unsigned mode) {
  return QStringLiteral("Cannot read %1: it is %2, not a regular file").arg(path, kindOf(mode));
}

// Worded as QFile words it ("Permission denied").
QString failure(const QString& path, int error) {
  return QStringLiteral("Cannot read %1: %2").arg(path, qt_error_string(error));
}

}  // namespace

Result read(const QString& path, qint64 maxBytes) {
  Result result;
  const QByteArray name = QFile::encodeName(path);
  // Judged before opening, so that no device is opened at all ...
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      result.problem = failure(path, errno);
    }
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = refusal(path, info.st_mode);
    return result;
  }
  // ... and again on what was opened, without waiting, in case it was swapped meanwhile.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      result.problem = failure(path, errno);
    }
    return result;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.problem = refusal(path, info.st_mode);
    ::close(fd);
    return result;
  }
  const qint64 limit = maxBytes + 1;
  result.bytes.resize(limit);
  qint64 filled = 0;
  while (filled < limit) {
    const ssize_t got = ::read(fd, result.bytes.data() + filled, size_t(limit - filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.problem = failure(path, errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    filled += got;
  }
  result.bytes.truncate(filled);
  ::close(fd);
  return result;
}

}  // namespace kivo::RegularFileRead
