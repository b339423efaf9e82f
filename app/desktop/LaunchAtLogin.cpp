#include "desktop/LaunchAtLogin.h"

#include "platform/FileWriter.h"
#include "platform/RegularFileRead.h"
#include "platform/UserFolders.h"
#include "texts/BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <syslog.h>

namespace kivo {

namespace {

void systemLog(const QString& line) {
  const QByteArray text = line.toUtf8();
  // The line is data, never a format.
  ::syslog(LOG_USER | LOG_WARNING, "%s", text.constData());
}

bool isTrue(const QString& value) {
  return value.trimmed() == QLatin1String("true");
}
bool isFalse(const QString& value) {
  return value.trimmed() == QLatin1String("false");
}

// The path this process was started by, as the shell or the launcher saw it.
QString startedPath() {
  const QString first = QCoreApplication::arguments().value(0);
  if (first.contains(QLatin1Char('/'))) return QDir::cleanPath(QDir::current().absoluteFilePath(first));
  const QString found = first.isEmpty() ? QString() : QStandardPaths::findExecutable(first);
  return found.isEmpty() ? QCoreApplication::applicationFilePath() : found;
}

}  // namespace

LaunchAtLogin::LaunchAtLogin(QString appId, QString configHome, QString executable, LogSink log)
    : appId_(std::move(appId)),
      configHome_(std::move(configHome)),
      executable_(executable.isEmpty() ? startedPath() : std::move(executable)),
      log_(log ? std::move(log) : LogSink(systemLog)) {}

QString LaunchAtLogin::entryPath() const {
  QString home = configHome_;
  if (home.isEmpty()) home = UserFolders::configHome();
  return home + QStringLiteral("/autostart/") + appId_ + QStringLiteral(".desktop");
}

QString LaunchAtLogin::loginProgram(const QString& started, const QString& foundOnPath) {
  if (started.isEmpty() || foundOnPath.isEmpty()) return started;
  const QFileInfo startedInfo(started);
  if (startedInfo.absoluteDir().dirName() != QLatin1String("bin")) return started;
  const QString same = startedInfo.canonicalFilePath();
  if (same.isEmpty() || same != QFileInfo(foundOnPath).canonicalFilePath()) return started;
  return kInstalledName;
}

QString LaunchAtLogin::program() const {
  // Only PATH's absolute folders: an empty or relative entry is found from the folder current
  // now, which a login start does not share.
  QStringList folders;
  for (const QString& entry : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(entry)) folders << entry;
  }
  const QString found =
      folders.isEmpty() ? QString() : QStandardPaths::findExecutable(kInstalledName, folders);
  return loginProgram(executable_, found);
}

bool LaunchAtLogin::entryEnabled(const QString& text) {
  bool inMainGroup = false;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1);
    if (key == QLatin1String("Hidden") && isTrue(value)) return false;
    if (key == QLatin1String("X-GNOME-Autostart-enabled") && isFalse(value)) return false;
  }
  return true;
}

bool LaunchAtLogin::isEnabled() const {
  // An autostart entry is a few hundred bytes; a huge file is not ours. Read without waiting:
  // a named pipe in its place would otherwise hold the settings window for good.
  const RegularFileRead::Result entry = RegularFileRead::read(entryPath(), 64 * 1024);
  readProblem_ = entry.problem;
  if (!entry.ok()) return false;
  return entryEnabled(QString::fromUtf8(entry.bytes.left(64 * 1024)));
}

QString LaunchAtLogin::execValue(const QString& program) {
  if (program.isEmpty()) return {};
  for (const QChar c : program)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
  // Quote the argument, escaping what stays special inside double quotes ...
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  // ... then the field-code and string-value escapes of the entry itself.
  quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return quoted;
}

QString LaunchAtLogin::tryExecValue(const QString& program) {
  if (execValue(program).isEmpty()) return {};
  // A plain string value: only the backslash is escaped; no quoting, no field codes.
  QString value = program;
  value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return value;
}

bool LaunchAtLogin::setEnabled(bool enabled) {
  failure_.clear();
  const QString path = entryPath();
  if (!enabled) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    QFile file(path);
    if (!file.remove()) {
      fail(file.errorString());
      return false;
    }
    return true;
  }

  const QString program = this->program();
  // The installed name is looked up on PATH at login, as the menu entry's is.
  const QString exec = program == kInstalledName ? program : execValue(program);
  if (exec.isEmpty()) {
    fail(QStringLiteral("The program path cannot be written into an autostart entry: %1").arg(program));
    return false;
  }
  const QString folder = QFileInfo(path).absolutePath();
  if (const auto error = FileWriter::makeFolder(folder)) {
    fail(*error);
    return false;
  }
  QString text;
  text += QStringLiteral("[Desktop Entry]\n");
  text += QStringLiteral("Type=Application\n");
  text += QStringLiteral("Name=KIVO Monitor\n");
  // A session skips an entry whose TryExec program is gone, so deleting the program leaves no
  // entry that fails at every login.
  text += QStringLiteral("TryExec=") + tryExecValue(program) + QLatin1Char('\n');
  text += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
  text += QStringLiteral("Icon=") + BuildInfo::applicationId() + QLatin1Char('\n');
  text += QStringLiteral("Terminal=false\n");
  text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");

  // Whatever runs from this folder runs at every login: no one else may ever write the entry.
  if (const auto error = FileWriter::write(path, text.toUtf8(), FileWriter::kPrivate)) {
    fail(*error);
    return false;
  }
  return true;
}

void LaunchAtLogin::fail(const QString& reason) {
  failure_ = reason;
  log_(QStringLiteral("KIVO Monitor: launch at login change failed: ") + reason);
}

}  // namespace kivo
