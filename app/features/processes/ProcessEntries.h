#pragma once

#include "desktop/ProcessActions.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo {

struct ProcessRecord;

// What a user can do to one process, in the context menu and the inspector's button row.
// There is no "Bring to Front": Linux desktops (Wayland in particular) give no general way to
// raise another program's window.
enum class ProcessEntry { showInFileManager, copyPID, quit, forceQuit };

namespace ProcessEntries {

// In order: Show in File Manager (with a path that was not deleted), Copy PID, then Quit… and Force Quit…
// only for the user's own processes other than the monitor itself (a divider goes before them), or for
// every user's where the monitor may end any process (`administrator`: it runs as root); no Force
// Quit… for a process that has exited and waits for its parent.
std::vector<ProcessEntry> entries(const ProcessRecord& record, std::uint32_t uid, std::int32_t ownPID,
                                  bool administrator = false);
QString title(ProcessEntry entry);
// Said where Quit… would be for another user's process: who owns it, so who can end it, or, once
// it has exited and waits for its parent, that it has ended. Absent for the user's own processes.
// mask: the privacy mask, under which the owner is not named. Absent for the administrator too.
std::optional<QString> ownerNote(const ProcessRecord& record, std::uint32_t uid, bool mask,
                                 bool administrator = false);
// The object name of the entry's button in the inspector.
QString objectName(ProcessEntry entry);

// The confirmation: "Quit “name” (PID n)?", its message and its destructive button. Names in
// these texts are shortened in the middle to a bounded length.
QString confirmationTitle(ProcessAction action, const ProcessRecord& record);
// stopped: the process is stopped, so a request to quit waits until it is continued.
QString confirmationMessage(ProcessAction action, bool stopped = false);
QString confirmButton(ProcessAction action);
// The failure box: its title and the message naming the process; `ended` when the process was
// gone by the time it was asked.
QString failureTitle();
QString failureText(const ProcessRecord& record, bool ended = false);
// A process that has exited but whose parent has not collected it (a zombie): "“name” has
// already ended", and who its parent is; parentName when the parent is in the sample.
QString uncollectedTitle(const ProcessRecord& record);
QString uncollectedText(std::int32_t parentPID, const std::optional<QString>& parentName);
// After a quit request the process ignored: "“name” is still running", offering Force Quit.
QString stillRunningTitle(const ProcessRecord& record);
QString stillRunningMessage();
// The same for a process that is stopped: "“name” is stopped", and that it gets the request only
// once continued, while Force Quit ends it now.
QString stoppedTitle(const ProcessRecord& record);
QString stoppedMessage();
// When no file manager could show an executable: the path, then the reason.
QString noFileManagerTitle();
QString noFileManagerText(const QString& path, const QString& reason);

}  // namespace ProcessEntries

}  // namespace kivo
