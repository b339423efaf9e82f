#include "platform/SharedFolderLinks.h"
#include "storage/StoreLog.h"
#include "storage/StoreSql.h"
#include "storage/TimeSeriesStoreImpl.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

// Opening the database: the checks before anything is written, the instance lock, the
// schema, and a new file when the old one was moved or deleted while open.

namespace kivo {

using namespace StoreSql;

namespace StoreDetail {

namespace {

// Why a path cannot hold the database, when its kind says so: the file is a folder,
// or a folder on the way is a file. SQLite only says "unable to open database file".
std::optional<QString> wrongKind(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return QStringLiteral("%1 is a folder, not a database file").arg(path);
  for (QFileInfo folder(file.absolutePath());; folder = QFileInfo(folder.absolutePath())) {
    if (folder.exists()) {
      if (!folder.isDir()) return QStringLiteral("%1 is a file, not a folder").arg(folder.absoluteFilePath());
      return std::nullopt;
    }
    if (folder.isRoot() || folder.absolutePath() == folder.absoluteFilePath()) return std::nullopt;
  }
}

// What kind of file a stat found, when it is not a regular file: reading a named pipe or a
// device as the history would wait for ever.
std::optional<QString> oddKind(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO)");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  return QStringLiteral("not a regular file");
}

// Why a file on the history's way that is not a regular file is refused, and what to do. A link is
// named with where it leads, and only the link is to go: root removing the target of a link to
// /dev/null would take the device away.
QString notRegular(const QString& role, const QByteArray& name, const QString& kind) {
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    const QString where = ::realpath(name.constData(), target) ? QFile::decodeName(target) : QString();
    return QStringLiteral(
               "%1 is a link to %2, which is %3, not a regular file; remove the link, and the "
               "history opens at the next try")
        .arg(role.arg(QFile::decodeName(name)), where, kind);
  }
  return QStringLiteral("%1 is %2, not a regular file; remove it, and the history opens at the next try")
      .arg(role.arg(QFile::decodeName(name)), kind);
}

// The first of the files SQLite would open (the database, its log and shared-memory file) that is
// there and not a regular file; found with stat, which opens nothing and never waits. `named` is
// the history's path as given, `working` where it leads.
std::optional<QString> oddFileOnTheWay(const QByteArray& named, const QByteArray& working) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const QByteArray name = working + suffix;
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) continue;
    if (const auto kind = oddKind(info.st_mode)) {
      if (!*suffix) {
        struct stat link {};
        const bool throughLink = ::lstat(named.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        return notRegular(QStringLiteral("the history database %1"), throughLink ? named : name, *kind);
      }
      return notRegular(QStringLiteral("the history's file %1"), name, *kind);
    }
  }
  return std::nullopt;
}

// The first problem of a PRAGMA quick_check verdict and how many more there are: SQLite puts a
// header line and one line per problem, thousands of them on a badly damaged file.
QString firstProblem(const QString& verdict) {
  QStringList lines;
  for (const QString& line : verdict.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString text = line.trimmed();
    if (!text.isEmpty() && !(text.startsWith(QLatin1String("***")) && text.endsWith(QLatin1String("***")))) {
      lines << text;
    }
  }
  if (lines.isEmpty()) return verdict.trimmed().left(200);
  QString first = lines.first();
  if (first.size() > 200) first = first.left(199) + QChar(0x2026);
  if (lines.size() == 1) return first;
  return QStringLiteral("%1, and %2 more problems").arg(first).arg(lines.size() - 1);
}

// The history names every process that ran: our folders are the owner's alone, whatever
// the umask. Folders that exist already are left as they are.
void makeFolders(const QString& folder) {
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  QStringList missing;
  for (QFileInfo info(absolute); !info.exists() && !info.isRoot(); info = QFileInfo(info.absolutePath())) {
    missing.prepend(info.absoluteFilePath());
    if (info.absolutePath() == info.absoluteFilePath()) break;
  }
  for (const QString& path : missing) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return;  // shows at open
  }
}

// Creates the file when missing, private from the start. Runs before SQLite opens the file:
// closing any descriptor of a file drops every lock this process holds on it, SQLite's own
// included, and a reader that then believes itself the last would delete the write-ahead log
// under the running store. True when the file was created here.
bool createPrivate(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Narrows a file taken as our history to its owner: only group and other bits are taken away,
// never the owner's write bit added. By path, without a descriptor whose closing would drop
// SQLite's locks. A file refused as another program's keeps its mode: narrowing it would lock
// out that program's other readers.
void narrowToOwner(const QByteArray& path) {
  struct stat info {};
  if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
    ::chmod(path.constData(), info.st_mode & 07700);
  }
}

// Whether the file at path is one its owner made read-only; root could write it anyway.
bool madeReadOnly(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// The failure's reason as a person reads it: SQLite says "disk I/O error" when the disk is
// full and the shared-memory file cannot grow.
QString reason(sqlite3* handle) {
  if (isDiskFull(handle)) return QStringLiteral("the disk is full");
  return QString::fromUtf8(sqlite3_errmsg(handle));
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<QString> InstanceLock::acquire(const QString& databasePath) {
  // Beside the file SQLite works on: two instances reaching one history, one through a link and
  // one by its real path, meet at the same lock file.
  lockPath_ = workingPath(databasePath) + ".lock";
  // Without waiting: a named pipe or a device at the lock file's name is refused below.
  fd_ = ::open(lockPath_.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  bool existed = fd_ >= 0 || errno != ENOENT;
  if (fd_ < 0 && errno == ENOENT) {
    // Created here, so removed again when the database is refused.
    fd_ = ::open(lockPath_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    created_ = fd_ >= 0;
    if (created_) ::fchmod(fd_, 0600);
    if (fd_ < 0 && errno == EEXIST) {
      fd_ = ::open(lockPath_.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
      existed = true;
    }
  }
  const int openError = errno;
  // A socket cannot be opened at all; a named pipe or a device is found once open.
  struct stat info {};
  if (fd_ >= 0 ? ::fstat(fd_, &info) == 0 : ::stat(lockPath_.constData(), &info) == 0) {
    if (const auto kind = oddKind(info.st_mode)) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return notRegular(QStringLiteral("the history's lock file %1"), lockPath_, *kind);
    }
  }
  if (fd_ < 0) {
    const int error = openError;
    // The file may well be there: the lock file is only the first thing that needs writing.
    if (error == EROFS) {
      return QStringLiteral("the folder of the history database %1 is on a read-only disk").arg(databasePath);
    }
    return QStringLiteral("cannot %1 the lock file %2: %3")
        .arg(existed ? QStringLiteral("open") : QStringLiteral("create"), QFile::decodeName(lockPath_),
             QString::fromLocal8Bit(std::strerror(error)));
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      ::close(fd_);
      fd_ = -1;
      heldElsewhere_ = true;
      return QStringLiteral("the history database %1 is in use by another running instance")
          .arg(databasePath);
    }
    // A file system without locks: run unguarded rather than without history.
  }
  return std::nullopt;
}

bool InstanceLock::isInPlace() const {
  struct stat held {};
  struct stat named {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink == 0) return false;
  return ::stat(lockPath_.constData(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

void InstanceLock::abandon() {
  if (created_) ::unlink(lockPath_.constData());
  created_ = false;
}

QByteArray workingPath(const QString& path) {
  const QByteArray named = QFile::encodeName(path);
  QByteArray current = named;
  for (int links = 0; links < 40; ++links) {
    const SharedFolderLinks::Resolved resolved = SharedFolderLinks::resolve(current);
    if (resolved.error != 0 || !resolved.refusedLink.isEmpty()) return named;
    // A chain of links that leads nowhere ends at its last link; SQLite makes the file at the
    // link's target, and a second instance opened there must meet the same lock.
    struct stat info {};
    if (::lstat(resolved.path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return resolved.path;
    QByteArray target(static_cast<qsizetype>(PATH_MAX), Qt::Uninitialized);
    const ssize_t length =
        ::readlink(resolved.path.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length <= 0 || length >= target.size()) return resolved.path;
    target.truncate(length);
    if (!target.startsWith('/')) target.prepend(resolved.path.left(resolved.path.lastIndexOf('/') + 1));
    current = target;
  }
  return named;
}

std::optional<QString> refusedLinkOnTheWay(const QString& path) {
  QStringList names;
  for (const char* suffix : {"", "-wal", "-shm", ".lock"}) names << path + QLatin1String(suffix);
  // SQLite keeps its log and shared-memory files beside the file a link of ours leads to.
  const QByteArray working = workingPath(path);
  if (working != QFile::encodeName(path)) {
    for (const char* suffix : {"-wal", "-shm", ".lock"})
      names << QFile::decodeName(working) + QLatin1String(suffix);
  }
  for (const QString& name : names) {
    if (const auto link = SharedFolderLinks::refusedLink(name)) {
      return QStringLiteral("the history database %1 is not opened. %2.")
          .arg(path, SharedFolderLinks::refusal(*link));
    }
  }
  return std::nullopt;
}

namespace {

// Opens the database file SQLite is given and checks it before anything is written: a file
// that is not a database, a damaged one or another program's is refused as it is.
std::unique_ptr<Database> openChecked(const std::optional<QString>& path, const QByteArray& nativePath,
                                      const QByteArray& working, bool created) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(nativePath.constData(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    QString message = handle ? reason(handle) : QStringLiteral("unknown");
    sqlite3_close(handle);
    if (path) message += QStringLiteral(" (%1)").arg(*path);
    throw StoreError(StoreError::Kind::open, message);
  }
  auto database = std::make_unique<Database>();
  database->connection = std::make_unique<SQLiteConnection>(handle);
  SQLiteConnection& connection = *database->connection;
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  sqlite3_extended_result_codes(handle, 1);

  if (path && sqlite3_db_readonly(handle, "main") == 1) {
    throw StoreError(StoreError::Kind::open,
                     QStringLiteral("the history database %1 is read-only").arg(*path));
  }

  auto withPath = [&path](QString message) {
    if (path) message += QStringLiteral(" (%1)").arg(*path);
    return message;
  };
  auto sqlError = [&](const QString& context) {
    QString message = reason(handle);
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    return StoreError(StoreError::Kind::sql, withPath(message));
  };

  // Before anything that writes: a file that is not a database, or a damaged one, is
  // refused and left exactly as it is.
  {
    SQLiteStatement check(handle, "PRAGMA quick_check");
    if (!check.ok()) throw sqlError({});
    const int step = check.step();
    if (step != SQLITE_ROW) throw sqlError({});
    const QString verdict = check.columnText(0);
    if (verdict != QLatin1String("ok")) {
      // One sentence: which file, what is wrong, what to do.
      throw StoreError(StoreError::Kind::sql,
                       QStringLiteral("the history database %1 is damaged (%2); move it aside or restore a "
                                      "backup of it, and a new history is started")
                           .arg(path.value_or(QStringLiteral(":memory:")), firstProblem(verdict)));
    }
  }

  // Another program's database at our path is not ours to add tables to.
  {
    SQLiteStatement tables(handle,
                           "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    if (!tables.ok()) throw sqlError({});
    QStringList foreign;
    int rc = SQLITE_ROW;
    while ((rc = tables.step()) == SQLITE_ROW) {
      const QString name = tables.columnText(0);
      const bool ours =
          std::any_of(std::begin(kLayout), std::end(kLayout),
                      [&name](const TableLayout& layout) { return name == QLatin1String(layout.table); });
      if (!ours) foreign << name;
    }
    if (rc != SQLITE_DONE) throw sqlError({});
    if (!foreign.isEmpty()) {
      throw StoreError(StoreError::Kind::sql,
                       withPath(QStringLiteral("the file at the history path is another program's database "
                                               "(it holds %1); it is left as it is")
                                    .arg(foreign.join(QStringLiteral(", ")))));
    }
  }

  // Tables of our names but another layout: refuse before writing anything.
  for (const auto& [table, columns] : kLayout) {
    SQLiteStatement info(handle, QByteArray("PRAGMA table_info(") + table + ")");
    if (!info.ok()) throw sqlError({});
    QStringList found;
    int rc = SQLITE_ROW;
    while ((rc = info.step()) == SQLITE_ROW) found << info.columnText(1);
    if (rc != SQLITE_DONE) throw sqlError({});
    if (!found.isEmpty() && found.join(QLatin1Char(',')) != QLatin1String(columns)) {
      throw StoreError(
          StoreError::Kind::sql,
          withPath(QStringLiteral("the history database has an unexpected layout: table %1 has columns %2")
                       .arg(QLatin1String(table), found.join(QStringLiteral(", ")))));
    }
  }

  // Ours from here on. Before the log and shared-memory files are made: SQLite gives them the
  // database's mode; ones left by an earlier run are narrowed too.
  if (path) {
    for (const char* suffix : {"", "-wal", "-shm"}) narrowToOwner(working + suffix);
  }

  // auto_vacuum only takes effect on a file without pages yet, so it must come before
  // the journal mode, whose change writes the first page. The size limit cuts the log
  // back after a checkpoint, so one large prune does not leave it large for good.
  for (const char* pragma : {"PRAGMA auto_vacuum=INCREMENTAL", "PRAGMA journal_mode=WAL",
                             "PRAGMA synchronous=NORMAL", "PRAGMA journal_size_limit=4194304"}) {
    if (connection.exec(pragma) != SQLITE_OK) throw sqlError({});
  }
  for (const char* statement : kSchema) {
    if (connection.exec(statement) != SQLITE_OK) throw sqlError({});
  }

  // Tables of the same names but another layout are refused here, not at the first flush.
  const std::pair<SQLiteStatement*, const char*> statements[] = {
      {&database->insertRaw, kInsertRaw},   {&database->mergeMinute, kMergeMinute},
      {&database->mergeHour, kMergeHour},   {&database->insertEvent, kInsertEvent},
      {&database->seriesRaw, kSeriesRaw},   {&database->seriesMinute, kSeriesMinute},
      {&database->seriesHour, kSeriesHour},
  };
  for (const auto& [statement, sql] : statements) {
    *statement = SQLiteStatement(handle, sql);
    if (!statement->ok()) throw sqlError(QStringLiteral("the history database has an unexpected layout"));
  }
  database->newFile = created;
  return database;
}

}  // namespace

// Opens (creating when missing) and checks the database at path, or an in-memory one.
// `lock` is the instance lock to keep, if any; a new one is taken when it is missing or
// no longer in place and, on success, handed back through it.
std::unique_ptr<Database> openDatabase(const std::optional<QString>& path,
                                       std::unique_ptr<InstanceLock>& lock) {
  if (!path) return openChecked(std::nullopt, QByteArray(":memory:"), {}, false);
  if (auto problem = wrongKind(*path)) {
    throw StoreError(StoreError::Kind::open,
                     QStringLiteral("unable to open database file: %1").arg(*problem));
  }
  // Before anything is created or opened there, the lock file included.
  if (auto problem = refusedLinkOnTheWay(*path)) throw StoreError(StoreError::Kind::open, *problem);
  makeFolders(QFileInfo(*path).absolutePath());
  const QByteArray nativePath = QFile::encodeName(*path);
  // Where SQLite makes the file: through a link whose target is still to be made, too.
  const QByteArray working = workingPath(*path);
  // By stat alone, before the lock file is made beside where a link leads.
  if (auto problem = oddFileOnTheWay(nativePath, working)) throw StoreError(StoreError::Kind::open, *problem);

  // The lock before the file: a second instance, refused, has touched nothing of the first's.
  std::unique_ptr<InstanceLock> fresh;
  if (!lock || !lock->isInPlace()) {
    fresh = std::make_unique<InstanceLock>();
    if (auto problem = fresh->acquire(*path)) {
      throw StoreError(StoreError::Kind::open, *problem, fresh->heldElsewhere());
    }
  }
  try {
    const bool created = createPrivate(working);
    if (madeReadOnly(working)) {
      throw StoreError(StoreError::Kind::open,
                       QStringLiteral("the history database %1 is read-only").arg(*path));
    }
    auto database = openChecked(path, nativePath, working, created);
    // A refused file gets no lock file left beside it.
    if (fresh) lock = std::move(fresh);
    return database;
  } catch (...) {
    if (fresh) fresh->abandon();
    throw;
  }
}

}  // namespace StoreDetail

// A data folder deleted or moved away while running leaves the connection writing into an unlinked
// file: start a new database at the path, so that what is queued is not lost with it. A
// history put there in its place (moved or copied back) is written into instead.
bool TimeSeriesStore::Impl::replaceIfDeleted() {
  if (!path) return true;
  int moved = 0;
  if (sqlite3_file_control(db(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0)
    return true;
  // Out of write-ahead logging first: a log left at the path (only the file was deleted)
  // is the old file's, and the new database must not start from it. SQLite removes that log by
  // name: one that came with another history is that history's, and the old connection then
  // closes leaving it as it is.
  const auto atPath = logIdentity();
  if (!atPath || (mark && atPath == mark->ownLog)) {
    connection().exec("PRAGMA journal_mode=DELETE");
  } else {
    sqlite3_db_config(db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  const bool replaced = QFileInfo::exists(*path);
  try {
    database = StoreDetail::openDatabase(path, lock);
  } catch (const StoreError& error) {
    setError(replaced ? QStringLiteral("the history database was replaced while running by a file that "
                                       "cannot be used: %1")
                            .arg(error.message())
                      : QStringLiteral("the history database was moved or deleted and cannot be created "
                                       "again: %1")
                            .arg(error.message()));
    return false;
  }
  lastPrune = 0;
  loadBegan(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
  if (database->newFile) {
    qCWarning(storeLog,
              "The history database %s was moved or deleted while running; recording continues in a new "
              "file there.",
              qUtf8Printable(*path));
  } else {
    qCWarning(storeLog,
              "The history database %s was replaced while running by another history; recording continues "
              "in that file.",
              qUtf8Printable(*path));
  }
  return true;
}

QByteArray TimeSeriesStore::Impl::logName() const {
  const char* main = sqlite3_db_filename(db(), "main");
  if (!main || !*main) return {};  // in memory
  return QByteArray(sqlite3_filename_wal(main));
}

std::optional<std::pair<dev_t, ino_t>> TimeSeriesStore::Impl::logIdentity() const {
  struct stat info {};
  const QByteArray name = logName();
  if (name.isEmpty() || ::stat(name.constData(), &info) != 0) return std::nullopt;
  return std::pair{info.st_dev, info.st_ino};
}

void TimeSeriesStore::makeFolder(const QString& path) {
  if (path.isEmpty() || StoreDetail::wrongKind(path) || StoreDetail::refusedLinkOnTheWay(path)) return;
  StoreDetail::makeFolders(QFileInfo(path).absolutePath());
}

}  // namespace kivo
