#include "desktop/FileManager.h"

#include "metrics/OutsideText.h"
#include "texts/Localized.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace kivo {

namespace {

// Long enough for a file manager started on demand to come up.
constexpr int kBusTimeoutMs = 10000;
// An opener still running after this long has started the program that shows the folder and
// waits for it (xdg-open does on some desktops): the folder is taken as shown, unless the
// opener fails after all.
constexpr int kOpenerPatienceMs = 5000;
constexpr int kMaxReason = 300;

// The last line the opener wrote to standard error, as it can be shown.
QString lastLine(const QByteArray& error) {
  const QStringList lines = QString::fromLocal8Bit(error).split(u'\n', Qt::SkipEmptyParts);
  for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
    const QString trimmed = line->trimmed();
    if (!trimmed.isEmpty()) return OutsideText::visible(trimmed.left(kMaxReason));
  }
  return {};
}

// Why the opener failed, from its status where it wrote nothing (the statuses xdg-open uses).
QString statusReason(const QString& opener, int status) {
  switch (status) {
    case 2:
      return tr("The folder does not exist.");
    case 3:
      return tr("%1 found no program that opens folders.", opener);
    case 4:
      return tr("The program that opens folders failed.");
    default:
      return tr("%1 ended with status %2.", opener, QString::number(status));
  }
}

void openFolder(const QString& opener, int patience, const QString& path, QObject* context,
                FileManager::Done done);

}  // namespace

FileManager::FileManager() : FileManager(QDBusConnection::sessionBus(), QStringLiteral("xdg-open")) {}

FileManager::FileManager(const QDBusConnection& bus, QString opener, int openerPatienceMs)
    : bus_(bus),
      opener_(std::move(opener)),
      patience_(openerPatienceMs > 0 ? openerPatienceMs : kOpenerPatienceMs) {}

void FileManager::showItem(const QString& path, QObject* context, Done done) {
  if (!bus_.isConnected()) {
    openFolder(opener_, patience_, path, context, std::move(done));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  // Without a file manager on the bus the call fails at once, and the folder is opened instead.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kBusTimeoutMs), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [opener = opener_, patience = patience_, path, context,
                    done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     if (finished->isError())
                       openFolder(opener, patience, path, context, done);
                     else
                       done(std::nullopt);
                   });
}

namespace {

void openFolder(const QString& opener, int patience, const QString& path, QObject* context,
                FileManager::Done done) {
  const QString folder = QFileInfo(path).absolutePath();
  // Answers once, and only while the asker lives; a folder taken as shown when the opener took
  // long is answered again if the opener then fails.
  enum class Said { nothing, assumedShown, outcome };
  auto answer = [context = QPointer<QObject>(context), done = std::move(done),
                 said = std::make_shared<Said>(Said::nothing)](const std::optional<QString>& failure,
                                                               bool assumed = false) {
    if (*said == Said::outcome || (*said == Said::assumedShown && !failure)) return;
    *said = assumed ? Said::assumedShown : Said::outcome;
    if (context) done(failure);
  };
  // Not a child of the asker: an opener that waits for the program it started keeps running
  // when the page goes, and so does that program.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({folder});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(
      process, &QProcess::errorOccurred, process, [process, opener, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        // A desktop without xdg-utils is the usual case: said plainly.
        const bool there = opener.contains(u'/') ? QFileInfo::exists(opener)
                                                 : !QStandardPaths::findExecutable(opener).isEmpty();
        answer(there ? tr("%1 could not be started: %2", opener, process->errorString())
                     : tr("%1 is not installed.", opener));
        process->deleteLater();
      });
  QObject::connect(process, &QProcess::finished, process,
                   [process, opener, answer](int status, QProcess::ExitStatus exit) {
                     process->deleteLater();
                     if (exit == QProcess::CrashExit) {
                       answer(tr("%1 ended abnormally.", opener));
                     } else if (status != 0) {
                       const QString said = lastLine(process->readAllStandardError());
                       answer(said.isEmpty() ? statusReason(opener, status) : said);
                     } else {
                       answer(std::nullopt);
                     }
                   });
  QTimer::singleShot(patience, process, [answer] { answer(std::nullopt, true); });
  process->start();
}

}  // namespace

}  // namespace kivo
