#pragma once

#include "storage/Series.h"
#include "storage/StoredEvent.h"

#include <vector>

namespace kivo::ReportGaps {

// The holes of a series read at its tier's own step, from where its history begins (its start)
// to `to`. On the minute and hour tiers every empty bucket is one. Raw rows come as often as the
// engine samples, which a hidden window or the battery slows: there a hole is a stretch between
// samples longer than two and a half steps and than one and a half times the slowest usual
// spacing (the tenth longest in a hundred), so slower sampling is no hole.
std::vector<SeriesGap> holes(const Series& fine, double to);

// The stretches the computer slept, oldest first: from each "Went to sleep" event to the first
// "Woke up" after it (the events in any order). A sleep with no wake after it is left out: where
// it ended is not known.
std::vector<SeriesGap> asleep(const std::vector<StoredEvent>& events);

// Whether a hole is the computer asleep: at least half of it lies within the stretches.
bool isSleep(const SeriesGap& hole, const std::vector<SeriesGap>& asleep);
// How long the computer slept by its events in the stretches that meet the hole, within
// [from, to): a hole read at a tier's step starts and ends on its buckets, the sleep to the second.
double sleptThrough(const SeriesGap& hole, const std::vector<SeriesGap>& asleep, double from, double to);

// The stretches within [from, to) that every list holds: where each series was without a sample.
// No list at all gives none.
std::vector<SeriesGap> shared(const std::vector<std::vector<SeriesGap>>& lists, double from, double to);

}  // namespace kivo::ReportGaps
