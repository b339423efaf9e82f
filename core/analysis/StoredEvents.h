#pragma once

#include "analysis/AlertTransition.h"
#include "analysis/ProcessSpikeTracker.h"
#include "storage/StoredEvent.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kivo::StoredEvents {

// The one place each kind of stored event is built, for the tick and for the model;
// every number in a payload is written in the C locale so the detectors read it back
// under any user locale.

// "alert.fired" / "alert.resolved": rule, value, threshold, comparison, held, duration.
StoredEvent alert(const AlertTransition& transition);
// "process.spike", dated at the spike's start: name, pid, peak (one decimal), duration.
StoredEvent spike(const ProcessSpikeTracker::Spike& spike);
// "system.gap": seconds, the length of the gap in whole seconds.
StoredEvent gap(double seconds, const QDateTime& date);
// "system.clockBack", dated at the wall time just after the wall clock was set back: seconds, how
// far back in whole seconds. The minutes from its date to its date plus seconds were written twice.
StoredEvent clockSetBack(double seconds, const QDateTime& date);
// "system.sleep" or "system.wake" (the code given): every counter jumped; no payload.
StoredEvent discontinuity(const QString& code, const QDateTime& date);
// "network.online" (info) or "network.offline" (warning): interfaces, the names joined by ",".
StoredEvent network(bool online, const QString& interfaces, const QDateTime& date);
// "bookmark": note, the user's text as given.
StoredEvent bookmark(const QString& note, const QDateTime& date);

// Reading a payload back: a figure that is no number the event could hold (text, a share no
// machine reaches, a time no process runs, put there by another program) reads as absent. Every
// reader of the history, the pages, findings and reports alike, takes figures from here.

// An alert's "value", one its metric can take; read in the C locale.
std::optional<double> alertValue(const StoredEvent& event);
// An alert's "threshold", one its metric can take.
std::optional<double> alertThreshold(const StoredEvent& event);
// The "duration" of an alert's rule or of a spike: no longer than a report's longest period.
std::optional<double> duration(const StoredEvent& event);
// A spike's "peak": a share of one core, as the monitor's own CPU is.
std::optional<double> spikePeak(const StoredEvent& event);
// A "system.gap"'s "seconds": how long the monitor did not sample, at most a century.
std::optional<double> gapSeconds(const StoredEvent& event);
// A clock set-back's "seconds": more than none, at most a century.
std::optional<double> clockSetBackSeconds(const StoredEvent& event);
// The clock set-backs among `events` whose minutes written twice meet [from, to], oldest first.
// Readers ask the store for system events from a day before `from`, so an overlap that began
// earlier is named too.
std::vector<StoredEvent> clockSetBacks(const std::vector<StoredEvent>& events, const QDateTime& from,
                                       const QDateTime& to);
// How many of the figures above the event holds that do not read: they are left out where the
// event is shown, and counted.
int unusableFigures(const StoredEvent& event);

}  // namespace kivo::StoredEvents
