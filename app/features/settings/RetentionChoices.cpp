/*
 * Offers fixed lists of retention periods for the raw, minute and hour tiers and turns a list and
 * a stored value into a Picker. Compile-time checks tie each list's ends to RetentionPolicy's
 * field ranges. picker() selects the entry whose seconds equal the stored value or, when none
 * does, appends one extra entry for it.
 */
#include "features/settings/RetentionChoices.h"

#include "storage/RetentionPolicy.h"
#include "texts/Localized.h"

#include <array>
#include <cmath>

namespace kivo::RetentionChoices {

namespace {

// A year is 365 days.
constexpr std::array kRaw{Choice{"1 hour", 3'600}, Choice{"6 hours", 21'600}, Choice{"24 hours", 86'400},
                          Choice{"3 days", 259'200}};
// In seconds, e.g. 7 days = 7 × 86,400 = 604,800.
constexpr std::array kMinute{Choice{"7 days", 604'800}, Choice{"14 days", 1'209'600},
                             Choice{"30 days", 2'592'000}, Choice{"90 days", 7'776'000}};
constexpr std::array kHour{Choice{"90 days", 7'776'000}, Choice{"1 year", 31'536'000},
                           Choice{"2 years", 63'072'000}, Choice{"5 years", 157'680'000}};

// The stored settings are held between the first and the last choice.
constexpr bool spans(std::span<const Choice> choices, FieldRange range) {
  // Exact equality: a list that ends even one second off the stored range fails the check below.
  return choices.front().seconds == range.lower && choices.back().seconds == range.upper;
}
// Changing a list or a field's range so that they no longer match stops the build.
static_assert(spans(kRaw, FieldTable::of(&RetentionPolicy::raw).range));
static_assert(spans(kMinute, FieldTable::of(&RetentionPolicy::minute).range));
static_assert(spans(kHour, FieldTable::of(&RetentionPolicy::hour).range));

}  // namespace

std::span<const Choice> raw() {
  return kRaw;
}
std::span<const Choice> minute() {
  return kMinute;
}
std::span<const Choice> hour() {
  return kHour;
}

Picker picker(std::span<const Choice> choices, double stored, const ValueFormatter& format) {
  Picker result;
  result.selected = -1;
  for (const Choice& choice : choices) {
    // Exact comparison of seconds; e.g. a stored 86,400 in the raw list selects index 2. With
    // duplicate seconds the last match would win.
    if (choice.seconds == stored) result.selected = static_cast<int>(result.entries.size());
    result.entries.push_back({tr(choice.title), choice.seconds});
  }
  if (result.selected < 0) {
    result.extra = true;
    result.selected = static_cast<int>(result.entries.size());
    // A stored value outside the list, e.g. 7,200 in the raw list, becomes a fifth entry at index
    // 4 with its formatted duration; NaN or infinity shows a dash.
    const QString text = std::isfinite(stored) ? format.duration(stored) : QStringLiteral("—");
    result.entries.push_back({text, stored});
  }
  return result;
}

}  // namespace kivo::RetentionChoices
