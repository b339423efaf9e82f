#pragma once

#include "settings/Preferences.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <functional>
#include <future>
#include <memory>

#include <sys/types.h>

class QFileSystemWatcher;
class QTimer;

namespace kivo {

// Settings kept in one JSON file (mode 0600, in a folder created 0700), rewritten whole through
// the checked writer after a change (at once, or once a short while after the last of several).
// A Boolean, a number and a text are the JSON value itself; data is an object with one member:
// "json" (data that is itself compact JSON text, kept readable), "data" (other UTF-8 text) or
// "base64"; data written by hand as a plain JSON object or array is written back plain.
// Entries of any other form are kept untouched across rewrites but not offered; a
// write over one moves it to "<key>.unreadable" (numbered when that name is taken).
// A file that does not parse, at start or when another program replaced it since, is said on
// standard error and in readError(), and moved to "<file>.unreadable" (numbered likewise) before
// it is replaced; a file that cannot be opened (or is no regular file), or cannot be moved
// aside, is never replaced. A key held twice in one object is said. A failed write leaves the file as it was;
// the changes live in memory and the next change (and the quit) tries again. Each failure is written once to
// standard error and stays in lastError() until a write succeeds. A file edited by hand while the program
// runs is read again before the next write, and a moment after it is saved once watchOutsideEdits() is
// on: its valid values are kept, with the changes made here since the last write on top.
class JsonFilePreferences : public Preferences, public PreferenceStorage {
 public:
  // A larger file is unreadable: it is not read, and kept aside like any other.
  static constexpr qint64 kMaxFileBytes = 1024 * 1024;

  // Reads the file; never writes.
  explicit JsonFilePreferences(QString path);
  // Writes what is still waiting.
  ~JsonFilePreferences() override;
  JsonFilePreferences(const JsonFilePreferences&) = delete;
  JsonFilePreferences& operator=(const JsonFilePreferences&) = delete;

  // How long after the last change the file is written, then on a thread of its own; 0 (the
  // default) writes every change at once, on the caller's thread. Needs an event loop when longer.
  void setSaveDelay(int milliseconds) { saveDelay_ = milliseconds; }
  // Starts writing a change that waits for its delay now, on the writer's thread.
  void savePending();
  void setSaveObserver(std::function<void()> observer) override { saveObserver_ = std::move(observer); }
  // Watches the file and its folder (an editor, and this class, save by renaming a new file over
  // the old one); changed() runs once a burst of changes has settled and the file on disk is no
  // longer the one last read or written here.
  void watchOutsideEdits(std::function<void()> changed) override;

  QVariant object(const QString& key) const override;
  void apply(const QList<Change>& changes) override;
  QStringList keys() const override { return values_.keys(); }
  PreferenceStorage* storage() override { return this; }

  QString saveError() const override { return saveError_; }
  void saveBeforeQuit() override;
  QVariant adoptPlainJson(const QString& key) override;
  QString readError() const override;
  QStringList reread() override;

  const QString& path() const { return path_; }
  // The last failure to read or write the file, or empty.
  const QString& lastError() const { return lastError_; }
  // Where an unreadable file was moved before it was replaced, or empty.
  const QString& preservedCopy() const { return preservedCopy_; }

  // $XDG_CONFIG_HOME/kivo-monitor/settings.json
  static QString standardPath();
  // The separate suite of interface-test mode, erased at every launch.
  static QString testSuitePath();
  // Removes the file; true when it is gone.
  static bool erase(const QString& path);

  // The file form of one value, and back (absent for a form this version does not read).
  static QJsonValue encode(const QVariant& value);
  static QVariant decode(const QJsonValue& value);
  // As encode, but JSON data as a plain object or array where that reads back the same.
  static QJsonValue encodePlain(const QVariant& value);
  // The keys that a JSON text holds more than once in one object, with the path to them
  // ("telemetry.interval", "rules[2].name"); the text must parse.
  static QStringList duplicateKeys(const QByteArray& json);

 private:
  struct FileState {
    QString problem;          // why the file on disk cannot be taken as settings, or empty
    bool unopenable = false;  // it exists but cannot be opened
    QStringList duplicates;   // keys it holds twice
  };
  // Reads the file on disk into root (when given and the file reads).
  FileState read(QJsonObject* root) const;
  // What tells one version of the file from another: a hand edit changes at least one.
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;  // nanoseconds
    qint64 changed = 0;
    bool operator==(const Identity&) const = default;
  };
  Identity identify() const;
  void load();
  void sayDuplicates(const QStringList& keys) const;
  // Takes the values of a file changed on disk since it was last read or written here; the keys
  // whose values changed.
  QStringList takeOutsideEdits();
  // What one write did, on whichever thread it ran.
  struct Outcome {
    QString error;           // why nothing was written, or empty
    bool keptAside = false;  // an unreadable file on disk, if any, was moved aside
    QString preservedCopy;   // where it went, or empty
    Identity identity;       // of the file written
  };
  QByteArray contents() const;
  Outcome writeOut(const QByteArray& bytes, bool unreadable) const;
  // Takes a write's outcome; written: the keys it wrote. False when it failed.
  bool take(const Outcome& outcome, const QSet<QString>& written);
  // Takes the outcome of the write on the writer's thread, waiting for it if need be.
  bool takeWrite();
  bool save();
  void fail(const QString& message);
  // A save that did not happen: said once, and kept as the save error.
  bool refuse(const QString& message);

  QString path_;
  QMap<QString, QVariant> values_;
  QJsonObject foreign_;
  QSet<QString> unsaved_;  // keys changed here since the last write that succeeded
  Identity seen_;
  bool unreadable_ = false;
  QString lastError_;
  QString preservedCopy_;
  QString problem_;  // why the file could not be read, at start or when it was read again
  bool problemUnopenable_ = false;
  bool problemAtStart_ = false;
  QString saveError_;
  QSet<QString> plain_;  // data values written by hand as plain JSON, and written back so
  int saveDelay_ = 0;
  bool pending_ = false;
  std::unique_ptr<QTimer> timer_;
  std::future<Outcome> writer_;  // the write under way, if any
  QSet<QString> writing_;        // the keys it writes
  QSet<QString> changedWhileWriting_;
  QStringList readBeforeWrite_;  // keys a hand edit changed, read before a write and not yet told
  std::function<void()> saveObserver_;
  // Puts the watches on the folder and on the file as they are now (a rename leaves the old
  // file's watch behind).
  void watch();
  void outsideEditSettled();
  std::function<void()> outsideEdit_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QTimer> settle_;
  friend struct JsonFilePreferencesTestAccess;
};

}  // namespace kivo
