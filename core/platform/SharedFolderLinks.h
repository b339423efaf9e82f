#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace kivo {

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied to every file
// the program writes or keeps (exports, settings, the history) whatever the system's setting
// says: in a sticky folder that everyone may write to, a link is followed only by its owner, or
// when the folder's owner owns it too. Anyone may plant a link there, and following it would let
// them choose which file gets our data, or feed us theirs.
namespace SharedFolderLinks {

bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t follower);

struct Resolved {
  QByteArray path;  // free of links, or the last link of a chain that leads nowhere
  int error = 0;
  QByteArray refusedLink;  // the link the rule refused; the walk stopped there
};

// Follows the path one name at a time, as the kernel would, checking each link against the
// rule. A name that cannot be looked up ends the walk: the rest is kept as it stands.
Resolved resolve(const QByteArray& path);

// The first link on the way to path (the last name included) that the rule refuses.
std::optional<QString> refusedLink(const QString& path);

// Why a link is not followed, as a sentence without its full stop.
QString refusal(const QString& link);

}  // namespace SharedFolderLinks

}  // namespace kivo
