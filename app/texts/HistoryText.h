#pragma once

#include "storage/StoreWriteStatus.h"
#include "storage/StoredEvent.h"

#include <QString>

namespace kivo {

class ValueFormatter;

// What a person is told when the history cannot be written, or holds a stretch written twice.
namespace HistoryText {

// The cause first ("The disk is full", "The history is read-only", ...), then what waits to be
// written and what was lost.
QString writeFailure(const StoreWriteStatus& status);
// The line written to standard error when samples are lost at quit.
QString lostAtQuit(const StoreWriteStatus& status);
// The line written at quit when everything else was written but rows had been dropped before.
QString droppedBeforeQuit(std::uint64_t rows);
// "Clock set back 1 h at 12/12/26 4:30 AM: 3:30 AM to 4:30 AM was recorded twice, so its figures
// mix both passes."; empty for an event that is no readable clock set-back.
QString clockSetBack(const StoredEvent& event, const ValueFormatter& format);

}  // namespace HistoryText

}  // namespace kivo
