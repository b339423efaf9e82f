/*
 * Checks RegularFileRead::read(path, limit) on each kind of thing that can stand at a path, and on
 * a file that cannot be opened. The result keeps apart a missing path, a problem sentence that
 * starts with "Cannot read <path>", and the bytes read. ok() holds only when the path is not
 * missing and there is no problem.
 */
#include "platform/RegularFileRead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kivo {
namespace {

// What stands where a small file of ours belongs: only a regular file is read, and nothing
// waits (a named pipe would hold an ordinary open until someone writes into it).
TEST(RegularFileRead, OnlyARegularFileIsReadAndNothingWaits) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f"));
  // Each case names what to make at the path, whether the read should call it missing, a phrase
  // the problem must contain, and the bytes expected back.
  const struct {
    const char* what;
    std::function<void()> make;
    bool missing;
    const char* problem;  // a part of the sentence, or empty
    QByteArray bytes;
  } cases[] = {
      {"nothing", [] {}, true, "", {}},
      {"a regular file",
       [&] {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("0123456789");
       },
       false, "", "0123456789"},
      {"a larger file: one byte over the most",
       [&] {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // With a limit of 16, a 40-byte file gives back 17 bytes, one past the limit. The caller
         // can then tell the file is too large without reading all of it.
         file.write(QByteArray(40, 'x'));
       },
       false, "", QByteArray(17, 'x')},
      {"a named pipe",
       [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
       false,
       "it is a named pipe, not a regular file",
       {}},
      {"a folder",
       [&] { ASSERT_TRUE(QDir().mkpath(path)); },
       false,
       "it is a folder, not a regular file",
       {}},
      {"a socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = QFile::encodeName(path);
         // sun_path must hold the name plus its terminating zero, which the zero-initialised
         // address already supplies.
         ASSERT_LT(name.size(), qsizetype(sizeof(address.sun_path)));
         std::copy(name.begin(), name.end(), address.sun_path);
         // bind creates the socket file at the path. Closing the descriptor leaves that file in
         // place for the read.
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
         ::close(fd);
       },
       false,
       "it is a socket, not a regular file",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty path: a folder needs a recursive removal, and anything else a
    // plain remove.
    QDir(path).removeRecursively();
    QFile::remove(path);
    c.make();
    const RegularFileRead::Result result = RegularFileRead::read(path, 16);
    EXPECT_EQ(result.missing, c.missing);
    // An empty problem phrase means the read should succeed, unless the path is missing.
    EXPECT_EQ(result.ok(), !c.missing && !*c.problem);
    if (*c.problem) {
      EXPECT_TRUE(result.problem.startsWith(QStringLiteral("Cannot read ") + path))
          << result.problem.toStdString();
      EXPECT_TRUE(result.problem.contains(QLatin1String(c.problem))) << result.problem.toStdString();
    } else {
      EXPECT_TRUE(result.problem.isEmpty()) << result.problem.toStdString();
    }
    EXPECT_EQ(result.bytes, c.bytes);
  }
}

TEST(RegularFileRead, AFileThatCannotBeOpenedSaysWhy) {
  // Permission bits do not stop root, so the open would succeed and there would be no reason to
  // check.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // With owner write only, the file exists and is regular but cannot be opened for reading. The
  // expected reason is the system's error text appended after a colon.
  QFile::setPermissions(path, QFileDevice::WriteOwner);
  const auto result = RegularFileRead::read(path, 16);
  EXPECT_EQ(result.problem, QStringLiteral("Cannot read %1: Permission denied").arg(path));
}

}  // namespace
}  // namespace kivo
