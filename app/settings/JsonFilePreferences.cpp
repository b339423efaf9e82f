#include "settings/JsonFilePreferences.h"

#include "platform/FileWriter.h"
#include "platform/RegularFileRead.h"
#include "platform/SharedFolderLinks.h"
#include "platform/UserFolders.h"
#include "settings/SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QTimer>

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace kivo {

namespace {

const QString kJson = QStringLiteral("json");
const QString kData = QStringLiteral("data");
const QString kBase64 = QStringLiteral("base64");
// An editor may write a file in more than one step: it is read once they have settled.
constexpr int kOutsideEditSettleMs = 200;

QString configDirectory() {
  return UserFolders::configHome() + QStringLiteral("/kivo-monitor");
}

// Data that is compact JSON text as QJsonDocument writes it can be stored as JSON and read
// back byte for byte.
std::optional<QJsonValue> asJson(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray())) {
    return std::nullopt;
  }
  if (document.toJson(QJsonDocument::Compact) != bytes) return std::nullopt;
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

std::optional<QString> asUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError() || text.toUtf8() != bytes) return std::nullopt;
  return text;
}

void split(const QJsonObject& root, QMap<QString, QVariant>& values, QJsonObject& foreign) {
  for (auto it = root.begin(); it != root.end(); ++it) {
    const QVariant value = JsonFilePreferences::decode(it.value());
    if (value.isValid()) {
      values.insert(it.key(), value);
    } else {
      foreign.insert(it.key(), it.value());
    }
  }
}

}  // namespace

JsonFilePreferences::JsonFilePreferences(QString path) : path_(std::move(path)) {
  load();
}

void JsonFilePreferences::fail(const QString& message) {
  // Settings that fall back to defaults or are not saved must not go unsaid, but a failure
  // that every change meets again is said once.
  if (message == lastError_) return;
  lastError_ = message;
  qCWarning(settingsLog, "%s", qUtf8Printable(message));
}

bool JsonFilePreferences::refuse(const QString& message) {
  fail(message);
  saveError_ = message;
  return false;
}

QString JsonFilePreferences::standardPath() {
  return configDirectory() + QStringLiteral("/settings.json");
}

QString JsonFilePreferences::testSuitePath() {
  return configDirectory() + QStringLiteral("/settings.uitest.json");
}

bool JsonFilePreferences::erase(const QString& path) {
  return !QFileInfo::exists(path) || QFile::remove(path);
}

QJsonValue JsonFilePreferences::encode(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Double:
      return value.toDouble();
    case QMetaType::QString:
      return value.toString();
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      if (auto json = asJson(bytes)) return QJsonObject{{kJson, *json}};
      if (auto text = asUtf8(bytes)) return QJsonObject{{kData, *text}};
      return QJsonObject{{kBase64, QString::fromLatin1(bytes.toBase64())}};
    }
    default:
      return QJsonValue(QJsonValue::Undefined);
  }
}

QJsonValue JsonFilePreferences::encodePlain(const QVariant& value) {
  // Data that is JSON goes back as the plain object or array it was written as by hand, unless
  // that would read back as the file's own wrapped form.
  if (value.typeId() == QMetaType::QByteArray) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray(), &error);
    if (error.error == QJsonParseError::NoError && (document.isObject() || document.isArray())) {
      const QJsonValue plain =
          document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
      if (!decode(plain).isValid()) return plain;
    }
  }
  return encode(value);
}

QVariant JsonFilePreferences::decode(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble();
  if (value.isString()) return value.toString();
  if (!value.isObject()) return {};
  const QJsonObject object = value.toObject();
  if (object.size() != 1) return {};
  const QString tag = object.begin().key();
  const QJsonValue inner = object.begin().value();
  if (tag == kJson && (inner.isObject() || inner.isArray())) {
    const QJsonDocument document =
        inner.isObject() ? QJsonDocument(inner.toObject()) : QJsonDocument(inner.toArray());
    return document.toJson(QJsonDocument::Compact);
  }
  if (tag == kData && inner.isString()) return inner.toString().toUtf8();
  if (tag == kBase64 && inner.isString()) {
    auto decoded =
        QByteArray::fromBase64Encoding(inner.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) return *decoded;
  }
  return {};
}

JsonFilePreferences::FileState JsonFilePreferences::read(QJsonObject* root) const {
  FileState state;
  // Another user's link in a shared folder would let them choose our settings, and take them.
  if (const auto link = SharedFolderLinks::refusedLink(path_)) {
    state.unopenable = true;
    state.problem = QStringLiteral("Cannot read %1: %2").arg(path_, SharedFolderLinks::refusal(*link));
    return state;
  }
  // Never an ordinary open: one of a named pipe would wait for a writer for good.
  const RegularFileRead::Result file = RegularFileRead::read(path_, kMaxFileBytes);
  if (file.missing) return state;
  if (!file.problem.isEmpty()) {
    state.unopenable = true;
    state.problem = file.problem;
    return state;
  }
  // A settings file is a few kilobytes; a huge one is not read into memory at all.
  const QByteArray& bytes = file.bytes;
  if (bytes.size() > kMaxFileBytes) {
    state.problem =
        QStringLiteral("%1 is larger than %2 bytes; it is not read").arg(path_).arg(kMaxFileBytes);
    return state;
  }
  if (bytes.trimmed().isEmpty()) return state;  // nothing in it to lose
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    state.problem = error.error != QJsonParseError::NoError
                        ? QStringLiteral("%1 is not valid JSON: %2").arg(path_, error.errorString())
                        : QStringLiteral("%1 does not hold a JSON object").arg(path_);
    return state;
  }
  state.duplicates = duplicateKeys(bytes);
  if (root) *root = document.object();
  return state;
}

JsonFilePreferences::Identity JsonFilePreferences::identify() const {
  struct stat info {};
  if (::stat(QFile::encodeName(path_).constData(), &info) != 0) return {};
  auto nanoseconds = [](const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
  return {true, info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

void JsonFilePreferences::load() {
  seen_ = identify();
  QJsonObject root;
  const FileState state = read(&root);
  if (!state.problem.isEmpty()) {
    unreadable_ = true;
    problem_ = state.problem;
    problemUnopenable_ = state.unopenable;
    problemAtStart_ = true;
    fail(state.problem);
    return;
  }
  sayDuplicates(state.duplicates);
  split(root, values_, foreign_);
}

void JsonFilePreferences::sayDuplicates(const QStringList& keys) const {
  // The parser keeps the last of two equal keys without a word, and the next write drops the
  // others: a hand edit that seems to do nothing says why.
  for (const QString& key : keys) {
    qCWarning(settingsLog,
              "%s holds the key \"%s\" more than once; the last one is used, and the others are dropped "
              "at the next change.",
              qUtf8Printable(path_), qUtf8Printable(key));
  }
}

QStringList JsonFilePreferences::duplicateKeys(const QByteArray& json) {
  struct Frame {
    bool object = false;
    QString path;
    QSet<QString> keys;
    int index = 0;
  };
  std::vector<Frame> stack;
  QStringList found;
  QString member;  // the path of the member whose value comes next
  const qsizetype n = json.size();
  qsizetype i = 0;
  while (i < n) {
    const char c = json.at(i);
    if (c == '"') {
      const qsizetype start = i++;
      while (i < n && json.at(i) != '"') i += json.at(i) == '\\' ? 2 : 1;
      const QByteArray raw = json.mid(start, i - start + 1);
      ++i;
      qsizetype next = i;
      while (next < n && std::isspace(static_cast<unsigned char>(json.at(next)))) ++next;
      if (next < n && json.at(next) == ':' && !stack.empty() && stack.back().object) {
        // Escapes are rare in a key; the parser decodes them.
        const QString key = raw.contains('\\')
                                ? QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString()
                                : QString::fromUtf8(raw.mid(1, raw.size() - 2));
        Frame& frame = stack.back();
        member = frame.path.isEmpty() ? key : frame.path + u'.' + key;
        if (frame.keys.contains(key)) {
          if (!found.contains(member)) found.append(member);
        } else {
          frame.keys.insert(key);
        }
        i = next + 1;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      QString path;
      if (!stack.empty()) {
        const Frame& top = stack.back();
        path = top.object ? member : top.path + u'[' + QString::number(top.index) + u']';
      }
      stack.push_back({c == '{', path, {}, 0});
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
    } else if (c == ',' && !stack.empty() && !stack.back().object) {
      ++stack.back().index;
    }
    ++i;
  }
  return found;
}

QString JsonFilePreferences::readError() const {
  if (problem_.isEmpty()) return {};
  // Found at start the settings begin from their defaults; found later (a hand edit gone
  // wrong) the settings in use stay as they are.
  if (problemUnopenable_) {
    return problemAtStart_
               ? QStringLiteral(
                     "%1. The settings start from their defaults and are not saved while it "
                     "cannot be read.")
                     .arg(problem_)
               : QStringLiteral("%1. The settings in use are kept, and not saved while it cannot be read.")
                     .arg(problem_);
  }
  if (!preservedCopy_.isEmpty()) {
    return problemAtStart_
               ? QStringLiteral("%1. It was kept as %2, and the settings started from their defaults.")
                     .arg(problem_, preservedCopy_)
               : QStringLiteral("%1. It was kept as %2, and the settings in use were saved in its place.")
                     .arg(problem_, preservedCopy_);
  }
  const QString aside = unreadableName(path_, [](const QString& name) { return QFileInfo::exists(name); });
  return problemAtStart_ ? QStringLiteral(
                               "%1. The settings start from their defaults; the file is kept as %2 at the "
                               "first change.")
                               .arg(problem_, aside)
                         : QStringLiteral(
                               "%1. The settings in use are kept; the file is kept as %2 at the "
                               "next change.")
                               .arg(problem_, aside);
}

QVariant JsonFilePreferences::adoptPlainJson(const QString& key) {
  const QJsonValue value = foreign_.value(key);
  QByteArray data;
  if (value.isObject()) {
    data = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  } else if (value.isArray()) {
    data = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  } else {
    return {};
  }
  foreign_.remove(key);
  values_.insert(key, data);
  plain_.insert(key);
  return data;
}

QStringList JsonFilePreferences::takeOutsideEdits() {
  // The file on disk may be the one the write under way just put there, before its outcome is
  // taken: it is read again after that.
  if (writer_.valid()) return {};
  const Identity now = identify();
  // A file removed meanwhile is written again whole.
  if (now == seen_ || !now.exists) return {};
  QJsonObject root;
  const FileState state = read(&root);
  // Read once: an unchanged file is not parsed again at every change.
  seen_ = now;
  // One that does not read is said as at start, and left to save(), which keeps it aside; the
  // settings in use stay.
  if (!state.problem.isEmpty()) {
    unreadable_ = true;
    problem_ = state.problem;
    problemUnopenable_ = state.unopenable;
    problemAtStart_ = false;
    preservedCopy_.clear();
    fail(state.problem);
    return {};
  }
  sayDuplicates(state.duplicates);
  // An emptied one holds nothing to take, and what is known here is written again.
  if (root.isEmpty()) return {};
  QMap<QString, QVariant> values;
  QJsonObject foreign;
  split(root, values, foreign);
  for (const QString& key : unsaved_) {
    values.remove(key);
    foreign.remove(key);
    if (const auto it = values_.constFind(key); it != values_.constEnd()) {
      values.insert(key, it.value());
    } else if (foreign_.contains(key)) {
      foreign.insert(key, foreign_.value(key));
    }
  }
  QStringList changed;
  auto differs = [&](const QString& key) {
    return values_.value(key) != values.value(key) || foreign_.value(key) != foreign.value(key);
  };
  for (const auto* keys : {&values_, &values}) {
    for (auto it = keys->keyBegin(); it != keys->keyEnd(); ++it) {
      if (!changed.contains(*it) && differs(*it)) changed.append(*it);
    }
  }
  for (const auto* keys : {&foreign_, &foreign}) {
    for (auto it = keys->begin(); it != keys->end(); ++it) {
      if (!changed.contains(it.key()) && differs(it.key())) changed.append(it.key());
    }
  }
  // A value stored in the file's own form now is written back in that form.
  for (auto it = values.keyBegin(); it != values.keyEnd(); ++it) {
    if (!unsaved_.contains(*it)) plain_.remove(*it);
  }
  values_ = std::move(values);
  foreign_ = std::move(foreign);
  unreadable_ = false;
  // Mended by hand: nothing was set aside, and nothing is any more.
  if (preservedCopy_.isEmpty()) {
    problem_.clear();
    problemUnopenable_ = false;
  }
  return changed;
}

QStringList JsonFilePreferences::reread() {
  QStringList changed = std::exchange(readBeforeWrite_, {});
  for (const QString& key : takeOutsideEdits()) {
    if (!changed.contains(key)) changed.append(key);
  }
  return changed;
}

QVariant JsonFilePreferences::object(const QString& key) const {
  return values_.value(key);
}

void JsonFilePreferences::apply(const QList<Change>& changes) {
  takeOutsideEdits();
  for (const auto& [key, raw] : changes) {
    const QVariant value = normalized(raw);
    unsaved_.insert(key);
    if (writer_.valid()) changedWhileWriting_.insert(key);
    // An entry this version cannot read, or a value its reader could not use, is not dropped by
    // a write over it: it moves aside.
    const bool unusable = takeUnusable(key) && values_.contains(key);
    if (foreign_.contains(key) || unusable) {
      const QString aside = unreadableName(
          key, [this](const QString& name) { return foreign_.contains(name) || values_.contains(name); });
      if (unusable) {
        values_.insert(aside, values_.take(key));
      } else {
        foreign_.insert(aside, foreign_.take(key));
      }
      unsaved_.insert(aside);
      if (writer_.valid()) changedWhileWriting_.insert(aside);
    }
    if (value.isValid()) {
      values_.insert(key, value);
    } else {
      values_.remove(key);
      plain_.remove(key);
    }
  }
  if (saveDelay_ <= 0) {
    save();
    return;
  }
  // A dragged slider changes a setting many times a second: the file is written once, a short
  // while after the last change (and at quit), not synced at every step.
  pending_ = true;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { savePending(); });
  }
  timer_->start(saveDelay_);
}

// The file is written on a thread of its own, so that its sync never holds the window; one
// write at a time, and what changed meanwhile is written after it.
void JsonFilePreferences::savePending() {
  if (timer_) timer_->stop();
  if (!pending_ || writer_.valid()) return;
  pending_ = false;
  // A hand edit saved since the change is kept, not written over; the next reread tells it.
  for (const QString& key : takeOutsideEdits()) {
    if (!readBeforeWrite_.contains(key)) readBeforeWrite_.append(key);
  }
  writing_ = unsaved_;
  changedWhileWriting_.clear();
  writer_ = std::async(std::launch::async, [this, bytes = contents(), unreadable = unreadable_] {
    Outcome outcome = writeOut(bytes, unreadable);
    QMetaObject::invokeMethod(
        timer_.get(), [this] { takeWrite(); }, Qt::QueuedConnection);
    return outcome;
  });
}

bool JsonFilePreferences::takeWrite() {
  if (!writer_.valid()) return true;  // taken at quit already
  const bool saved = take(writer_.get(), writing_);
  writing_.clear();
  changedWhileWriting_.clear();
  if (saveObserver_) saveObserver_();
  if (pending_) timer_->start(saveDelay_);
  return saved;
}

void JsonFilePreferences::watchOutsideEdits(std::function<void()> changed) {
  outsideEdit_ = std::move(changed);
  if (!outsideEdit_) {
    watcher_.reset();
    settle_.reset();
    return;
  }
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    settle_ = std::make_unique<QTimer>();
    settle_->setSingleShot(true);
    settle_->setInterval(kOutsideEditSettleMs);
    QObject::connect(settle_.get(), &QTimer::timeout, [this] { outsideEditSettled(); });
    auto touched = [this] { settle_->start(); };
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, settle_.get(), touched);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, settle_.get(), touched);
  }
  watch();
}

void JsonFilePreferences::watch() {
  // Only stat and inotify: nothing here opens the file, so a named pipe in its place is no wait.
  // A folder not made yet is watched for through the nearest one that exists.
  QString folder = QFileInfo(path_).absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) break;
    folder = parent;
  }
  const QStringList watched = watcher_->directories();
  for (const QString& other : watched) {
    if (other != folder) watcher_->removePath(other);
  }
  if (!watched.contains(folder) && QFileInfo(folder).isDir()) watcher_->addPath(folder);
  if (watcher_->files().contains(path_)) watcher_->removePath(path_);
  if (QFileInfo::exists(path_)) watcher_->addPath(path_);
}

void JsonFilePreferences::outsideEditSettled() {
  watch();
  // This program's own writes, and a folder whose other files changed, leave the file as seen.
  if (outsideEdit_ && identify() != seen_) outsideEdit_();
}

JsonFilePreferences::~JsonFilePreferences() {
  // What is still waiting is written, and said if it cannot be.
  if (pending_ || writer_.valid()) saveBeforeQuit();
}

QByteArray JsonFilePreferences::contents() const {
  QJsonObject root = foreign_;
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    const QJsonValue value = plain_.contains(it.key()) ? encodePlain(it.value()) : encode(it.value());
    if (!value.isUndefined()) root.insert(it.key(), value);
  }
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Only the file's own path is used here: it runs on the writer's thread as well.
JsonFilePreferences::Outcome JsonFilePreferences::writeOut(const QByteArray& bytes, bool unreadable) const {
  Outcome outcome;
  // Another program may have replaced the file since it was read: what it wrote is kept too.
  const FileState state = read(nullptr);
  if (state.unopenable) {
    outcome.error = state.problem + QStringLiteral("; settings are not saved");
    return outcome;
  }
  // Moved, not copied: a file too large to read is never read whole, and a full disk can still
  // rename. One gone meanwhile leaves nothing to keep.
  if ((unreadable || !state.problem.isEmpty()) && QFileInfo::exists(path_)) {
    const QString target = unreadableName(path_, [](const QString& name) { return QFileInfo::exists(name); });
    if (!QFile::rename(path_, target)) {
      outcome.error =
          QStringLiteral("Cannot keep the unreadable %1 aside; settings are not saved").arg(path_);
      return outcome;
    }
    outcome.preservedCopy = target;
  }
  outcome.keptAside = true;
  if (const auto error = FileWriter::makeFolder(QFileInfo(path_).absolutePath())) {
    outcome.error = *error;
    return outcome;
  }
  if (const auto error = FileWriter::write(path_, bytes, FileWriter::kPrivate)) {
    outcome.error = *error;
    return outcome;
  }
  outcome.identity = identify();
  return outcome;
}

bool JsonFilePreferences::take(const Outcome& outcome, const QSet<QString>& written) {
  if (outcome.keptAside) unreadable_ = false;
  if (!outcome.preservedCopy.isEmpty()) preservedCopy_ = outcome.preservedCopy;
  if (!outcome.error.isEmpty()) return refuse(outcome.error);
  seen_ = outcome.identity;
  // The first write may have made the folder.
  if (watcher_) watch();
  // A key changed again while its earlier value was being written still waits.
  for (const QString& key : written) {
    if (!changedWhileWriting_.contains(key)) unsaved_.remove(key);
  }
  lastError_.clear();
  saveError_.clear();
  return true;
}

bool JsonFilePreferences::save() {
  return take(writeOut(contents(), unreadable_), unsaved_);
}

void JsonFilePreferences::saveBeforeQuit() {
  takeWrite();
  if (timer_) timer_->stop();
  if (!pending_ && saveError_.isEmpty()) return;
  pending_ = false;
  takeOutsideEdits();
  if (save()) return;
  // Said even when the same failure was said before: this is the last chance to know.
  qCWarning(settingsLog, "Settings changed in this session are not saved: %s", qUtf8Printable(saveError_));
}

}  // namespace kivo
