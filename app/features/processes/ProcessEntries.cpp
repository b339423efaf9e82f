/*
 * Decides which actions one process offers and writes every user-facing text around them: menu
 * titles, inspector button names, the owner note, and the texts of the confirmation, failure,
 * zombie, still-running, stopped and file-manager dialogs. The functions keep no state and work
 * only from a ProcessRecord plus the caller's uid, the monitor's own PID, the administrator flag
 * and the mask flag. entries and ownerNote test ownership the same way, so the note explains an
 * absent Quit… for other users' processes. Any process or parent name goes through OutsideText and
 * middle elision before it is placed inside a sentence.
 */
#include "features/processes/ProcessEntries.h"

#include "collectors/ProcessSample.h"
#include "features/processes/ProcessText.h"
#include "metrics/OutsideText.h"
#include "texts/Localized.h"

namespace kivo::ProcessEntries {

std::vector<ProcessEntry> entries(const ProcessRecord& record, std::uint32_t uid, std::int32_t ownPID,
                                  bool administrator) {
  std::vector<ProcessEntry> list;
  // A removed executable has nothing left to show.
  if (record.path && !record.pathDeleted) list.push_back(ProcessEntry::showInFileManager);
  // Copy PID is offered for every process, whoever owns it.
  list.push_back(ProcessEntry::copyPID);
  // The monitor's own PID is excluded even for an administrator, so it never offers to end itself.
  if ((record.uid == uid || administrator) && record.pid != ownPID) {
    list.push_back(ProcessEntry::quit);
    // No signal reaches a process that has exited: Quit… says why.
    if (!record.ended) list.push_back(ProcessEntry::forceQuit);
  }
  return list;
}

QString title(ProcessEntry entry) {
  switch (entry) {
    case ProcessEntry::showInFileManager:
      return tr("Show in File Manager");
    case ProcessEntry::copyPID:
      return tr("Copy PID");
    case ProcessEntry::quit:
      return tr("Quit…");
    case ProcessEntry::forceQuit:
      return tr("Force Quit…");
  }
  // Reached only for a value outside the four enumerators, and yields an empty title.
  return {};
}

std::optional<QString> ownerNote(const ProcessRecord& record, std::uint32_t uid, bool mask,
                                 bool administrator) {
  // The same ownership test as entries: own processes and the administrator get no note.
  if (record.uid == uid || administrator) return std::nullopt;
  // No one can end a process that has exited, its owner and an administrator included.
  if (record.ended) return tr("It has already ended; it goes away once its parent collects it or quits.");
  // The mask is checked before the root case, so under the mask even root's processes are not
  // named.
  if (mask) return tr("Owned by another user, so only they or an administrator can end it.");
  if (record.uid == 0) return tr("Owned by root, so only an administrator can end it.");
  // A uid the user database does not know is named by its number.
  const QString owner = record.user == QString::number(record.uid)
                            ? tr("user %1", record.user)
                            : ProcessText::middleElided(OutsideText::visible(record.user), 32);
  return tr("Owned by %1, so only they or an administrator can end it.", owner);
}

QString objectName(ProcessEntry entry) {
  switch (entry) {
    case ProcessEntry::showInFileManager:
      return QStringLiteral("processes.showInFileManager");
    case ProcessEntry::copyPID:
      return QStringLiteral("processes.copyPID");
    case ProcessEntry::quit:
      return QStringLiteral("processes.quit");
    case ProcessEntry::forceQuit:
      return QStringLiteral("processes.forceQuit");
  }
  return {};
}

namespace {

// A name in a dialog's text: on one line and of bounded length.
QString shownName(const ProcessRecord& record) {
  // Uses middleElided's default length, unlike the owner name, which is given 32.
  return ProcessText::middleElided(OutsideText::visibleInQuotes(record.name));
}

}  // namespace

QString confirmationTitle(ProcessAction action, const ProcessRecord& record) {
  const QString name = shownName(record);
  const QString pid = QString::number(record.pid);
  // Only forceQuit gets the force wording; every other action is treated as a plain quit.
  return action == ProcessAction::forceQuit ? tr("Force quit “%1” (PID %2)?", name, pid)
                                            : tr("Quit “%1” (PID %2)?", name, pid);
}

QString confirmationMessage(ProcessAction action, bool stopped) {
  if (action == ProcessAction::forceQuit)
    return tr("The process ends immediately. Unsaved changes in it are lost.");
  // The stopped flag matters only for a plain quit, since Force Quit was already answered above.
  if (stopped)
    return tr(
        "The process is stopped: it gets the request to quit only when it is continued. Force Quit ends it "
        "even while it is stopped.");
  return tr("The process is asked to quit and may save its work first.");
}

QString confirmButton(ProcessAction action) {
  return action == ProcessAction::forceQuit ? tr("Force Quit") : tr("Quit");
}

QString failureTitle() {
  return tr("Could not end the process");
}

QString failureText(const ProcessRecord& record, bool ended) {
  // With ended set the message says the process was already gone; otherwise it says the system
  // refused.
  if (ended) return tr("“%1” has already ended.", shownName(record));
  return tr("Linux did not allow KIVO Monitor to end “%1”.", shownName(record));
}

QString uncollectedTitle(const ProcessRecord& record) {
  return tr("“%1” has already ended", shownName(record));
}

QString uncollectedText(std::int32_t parentPID, const std::optional<QString>& parentName) {
  const QString rest = tr(
      "It uses no memory and no CPU, and no signal reaches it; it goes away once its parent collects it or "
      "quits.");
  // With a parent name, the parent is named in quotes with its PID; without one, only the PID is
  // given. Either way the shared second sentence follows after a space.
  if (parentName)
    return tr("Its parent, “%1” (PID %2), has not collected it yet.",
              ProcessText::middleElided(OutsideText::visibleInQuotes(*parentName)),
              QString::number(parentPID)) +
           u' ' + rest;
  return tr("Its parent (PID %1) has not collected it yet.", QString::number(parentPID)) + u' ' + rest;
}

QString stillRunningTitle(const ProcessRecord& record) {
  return tr("“%1” is still running", shownName(record));
}

QString stillRunningMessage() {
  return tr("It did not quit when asked. Force Quit ends it immediately; unsaved changes in it are lost.");
}

QString stoppedTitle(const ProcessRecord& record) {
  return tr("“%1” is stopped", shownName(record));
}

QString stoppedMessage() {
  return tr(
      "It gets the request to quit only when it is continued. Force Quit ends it immediately; unsaved "
      "changes in it are lost.");
}

QString noFileManagerTitle() {
  return tr("Could not show the file");
}

QString noFileManagerText(const QString& path, const QString& reason) {
  const QString text =
      tr("No file manager could show “%1”.", ProcessText::middleElided(OutsideText::visibleInQuotes(path)));
  // An empty reason leaves only the first sentence. Otherwise the reason follows on its own line.
  return reason.isEmpty() ? text : text + u'\n' + reason;
}

}  // namespace kivo::ProcessEntries
