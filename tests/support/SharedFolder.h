#pragma once

#include "platform/WriteSeams.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace kivo::test {

// A sticky folder that everyone may write to, as /tmp is, beside a folder of another user's
// files. Without root a link cannot be given to another user, so once planted every link is
// taken to be that user's (until the fixture goes).
class SharedFolder {
 public:
  static constexpr uid_t kOtherUser = 4242;

  SharedFolder() {
    QDir().mkpath(shared());
    QDir().mkpath(others());
    ::chmod(QFile::encodeName(shared()).constData(), 01777);
  }
  ~SharedFolder() { WriteSeams::setLinkOwner(std::nullopt); }
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  QString shared() const { return dir_.filePath(QStringLiteral("shared")); }
  // Where the other user's files are.
  QString others() const { return dir_.filePath(QStringLiteral("others")); }

  // The other user's link at `name` in the shared folder, leading to `target`.
  bool plantLink(const QString& name, const QString& target) {
    WriteSeams::setLinkOwner(kOtherUser);
    return QFile::link(target, shared() + u'/' + name);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace kivo::test
