#pragma once

#include "analysis/AlertRule.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kivo::RuleEditorForm {

// The decisions of the rule editor, without a display.

// The metrics a rule may watch, in the order the picker lists them.
const std::array<MetricID, 12>& metrics();
// The picker's row of a metric; -1 for one not offered (no row is selected then).
int metricIndex(MetricID metric);

// The rule after the user picked another metric: the new metric's comparison, and the threshold
// as the field showed it when it is in the same unit (85 % of the CPU, 85 % of the GPU; 3 GiB of
// memory, 3 GiB of swap) and the new metric can take it under that comparison, else the new
// metric's own threshold. Id, hold, cooldown, severity and the enabled state stay.
// `installedMemory` as for readThreshold.
AlertRule withMetric(const AlertRule& rule, MetricID metric, double installedMemory = 0);
// What the field shows as the metric's reading now ("12.3 GiB", "Warning"); "—" without one.
QString currentText(std::optional<double> value, MetricID metric, const QLocale& locale);

// Memory pressure and the thermal state choose a level instead of a comparison and a number.
bool usesLevel(MetricID metric);
struct LevelOption {
  QString title;
  double threshold;
};
std::vector<LevelOption> levelOptions(MetricID metric);
// The option whose value is the threshold; -1 for none.
int levelIndex(MetricID metric, double threshold);

// The threshold field works in display units: percent as is, bytes in GB, rates in MB/s.
double thresholdScale(MetricID metric);
QString thresholdSuffix(MetricID metric);
// The stored threshold in display units with at most one fraction digit.
QString thresholdText(double threshold, MetricID metric, const QLocale& locale);
// What the field's text stores, or why it cannot: the number, with or without the unit the field
// shows beside it ("50%", "2 GiB"), times the scale, within what the metric can reach: not below
// 0, a percentage not above 100, memory used not above the memory installed (`installedMemory`
// bytes, 0 when unknown), bytes and rates not beyond the largest figure the formatter shows. A
// threshold the rule could never cross under `comparison` is refused too: above 100 %, above all
// the memory installed, below 0. Another unit than the field's ("23.5GB" for GiB) is named.
// `problem` is the line shown under the field while Save waits; empty when `stored` holds a value.
struct ThresholdEntry {
  std::optional<double> stored;
  QString problem;
};
ThresholdEntry readThreshold(const QString& text, MetricID metric, const QLocale& locale,
                             double installedMemory = 0, AlertComparison comparison = AlertComparison::above);
// The largest count of bytes the formatter tells apart from a larger one ("8.0 EiB").
inline constexpr double kLargestShownBytes = 9.2e18;

// The two steppers.
struct StepRange {
  double minimum;
  double maximum;
  double step;
};
inline constexpr StepRange kDuration{0, 3600, 10};
inline constexpr StepRange kCooldown{60, 86400, 60};
// One press up or down, kept in the range; a stored value outside it moves into it.
double stepped(double value, const StepRange& range, int direction);
bool canStep(double value, const StepRange& range, int direction);
// The step nearest a finite value, within the range.
double snapped(double value, const StepRange& range);
// "120 s" and "15 min" (whole minutes, the fraction dropped).
QString durationText(double seconds);
QString cooldownText(double seconds);

}  // namespace kivo::RuleEditorForm
