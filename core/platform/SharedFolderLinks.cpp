/*
 * Decides whether a path may be written or read by walking it name by name, the way the kernel
 * would. At each symbolic link it applies the shared-folder rule in mayFollowLink. resolve is the
 * engine: it keeps a link-free prefix and a stack of names still to walk, and it pushes each
 * link's text back onto that stack. refusedLink wraps resolve for callers that hold a QString, and
 * refusal words the result. The owner used for each link can be overridden process-wide through an
 * atomic set by setLinkOwner; -1 means each link's real st_uid is used.
 */
#include "platform/SharedFolderLinks.h"

#include "platform/WriteSeams.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kivo::SharedFolderLinks {

namespace {

// A function-local static, so the value exists before any caller needs it, and atomic, so a setter
// and a resolving thread need no lock.
std::atomic<long long>& pretendedOwner() {
  static std::atomic<long long> owner{-1};
  return owner;
}

uid_t ownerOf(const struct stat& link) {
  const long long pretended = pretendedOwner().load();
  return pretended >= 0 ? static_cast<uid_t>(pretended) : link.st_uid;
}

// Links are read into a buffer of at least 65 bytes. For a 10-byte target, readlink returns 10,
// which is below 65, so left(10) is returned.
QByteArray linkText(const QByteArray& link, off_t size) {
  QByteArray text(std::max<off_t>(size, 64) + 1, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::readlink(link.constData(), text.data(), static_cast<size_t>(text.size()));
    if (n < 0) return {};
    // readlink does not report truncation. A result that fills the whole buffer may have been cut
    // short, so only a shorter one is accepted.
    if (n < text.size()) return text.left(n);
    text.resize(text.size() * 2);  // the link changed since lstat
  }
}

}  // namespace

bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t follower) {
  // The rule applies only when the folder is both sticky and writable by others. For /tmp at mode
  // 1777 owned by root, a link owned by uid 1000 is refused to uid 1001, but allowed to uid 1000
  // and to root-owned links.
  const bool shared = (folderMode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || linkOwner == folderOwner || linkOwner == follower;
}

Resolved resolve(const QByteArray& given) {
  Resolved out;
  QByteArray done;  // free of links; empty is the root
  if (!given.startsWith('/')) {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) {
      out.error = errno;
      return out;
    }
    done = cwd;
    std::free(cwd);
    // The root is held as an empty prefix, so each later step can add "/" + name without producing
    // "//".
    if (done == "/") done.clear();
  }
  std::vector<QByteArray> pending;  // the names still to walk, the next one last
  auto push = [&pending](const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      if (!it->isEmpty() && *it != ".") pending.push_back(*it);
  };
  push(given);
  QByteArray finalLink;  // the last link followed from the last name of the path
  for (int links = 0; !pending.empty();) {
    const QByteArray name = std::move(pending.back());
    pending.pop_back();
    if (name == "..") {
      // For "/a/b" this gives "/a"; for "/a" the last slash is at 0, which leaves the root. With
      // an empty prefix, -1 is clamped to 0, so ".." at the root stays there.
      done.truncate(std::max<qsizetype>(0, done.lastIndexOf('/')));
      continue;
    }
    const QByteArray candidate = done + '/' + name;
    struct stat info {};
    if (::lstat(candidate.constData(), &info) != 0) {
      // Once the path's last name has been followed as a link, a missing name anywhere in what it
      // leads to returns that link itself: the end of a dangling chain.
      if (errno == ENOENT && !finalLink.isEmpty()) {
        out.path = finalLink;
        return out;
      }
      done = candidate;
      // pending holds the names in reverse, so walking it backwards appends the unwalked rest in
      // path order.
      for (auto it = pending.rbegin(); it != pending.rend(); ++it) done += '/' + *it;
      out.path = done;
      return out;
    }
    if (!S_ISLNK(info.st_mode)) {
      done = candidate;
      continue;
    }
    // Forty is the same bound on links per walk that the Linux kernel uses before giving up with
    // ELOOP.
    if (++links > 40) {
      out.error = ELOOP;
      return out;
    }
    struct stat folder {};
    // done holds no links, so stat on it describes the folder that holds the link.
    if (::stat(done.isEmpty() ? "/" : done.constData(), &folder) != 0) {
      out.error = errno;
      return out;
    }
    if (!mayFollowLink(ownerOf(info), folder.st_uid, folder.st_mode, ::geteuid())) {
      out.refusedLink = candidate;
      return out;
    }
    const QByteArray text = linkText(candidate, info.st_size);
    if (text.isEmpty()) {
      out.error = errno != 0 ? errno : ENOENT;
      return out;
    }
    if (pending.empty()) finalLink = candidate;
    // An absolute target restarts at the root. A relative target is resolved against the link's
    // folder, because done has not yet taken the link's name.
    if (text.startsWith('/')) done.clear();
    push(text);
  }
  out.path = done.isEmpty() ? QByteArray("/") : done;
  return out;
}

std::optional<QString> refusedLink(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const Resolved resolved = resolve(QFile::encodeName(path));
  if (resolved.refusedLink.isEmpty()) return std::nullopt;
  return QFile::decodeName(resolved.refusedLink);
}

QString refusal(const QString& link) {
  return QStringLiteral(
             "The link “%1” belongs to another user in a folder that everyone may write to, so it is "
             "not followed")
      .arg(link);
}

}  // namespace kivo::SharedFolderLinks

namespace kivo::WriteSeams {

void setLinkOwner(std::optional<uid_t> owner) {
  SharedFolderLinks::pretendedOwner().store(owner ? static_cast<long long>(*owner) : -1);
}

}  // namespace kivo::WriteSeams
