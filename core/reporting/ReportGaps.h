#pragma once

#include "storage/Series.h"

#include <vector>

namespace kivo::ReportGaps {

// The holes of a series read at its tier's own step, from where its history begins (its start)
// to `to`. On the minute and hour tiers every empty bucket is one. Raw rows come as often as the
// engine samples, which a hidden window or the battery slows: there a hole is a stretch between
// samples longer than two and a half steps and than one and a half times the slowest usual
// spacing (the tenth longest in a hundred), so slower sampling is no hole.
std::vector<SeriesGap> holes(const Series& fine, double to);

}  // namespace kivo::ReportGaps
