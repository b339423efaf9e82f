#include "features/alerts/RuleEditorForm.h"

#include "metrics/ValueFormatter.h"
#include "texts/AlertText.h"
#include "texts/Localized.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo::RuleEditorForm {

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

constexpr double kPressureWarning = 0.5;
constexpr double kPressureCritical = 1.5;

// How many fraction digits the field shows of a figure in its unit: one, two below one unit (so
// 0.05 GiB is not shown as 0.1).
int shownDigits(double shown) {
  return std::abs(shown) < 1 ? 2 : 1;
}

// The figure as the field shows it, rounded to those digits.
double asShown(double shown) {
  const double scale = std::pow(10, shownDigits(shown));
  return std::round(shown * scale) / scale;
}

// A whole number of a non-negative finite figure, without an out-of-range conversion.
QString wholeText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("—");
  return QString::number(std::trunc(value), 'f', 0);
}

}  // namespace

constexpr double kMemoryShare = 0.8;

// The rule with the comparison and threshold a new metric starts with; memory used starts at a
// share of `installedMemory` (bytes, 0 when unknown).
AlertRule defaultsOf(const AlertRule& rule, MetricID metric, double installedMemory);

const std::array<MetricID, 12>& metrics() {
  static const std::array<MetricID, 12> list{
      MetricID::cpuTotal, MetricID::memPressure,   MetricID::memUsed,      MetricID::swapUsed,
      MetricID::diskFree, MetricID::diskRead,      MetricID::diskWrite,    MetricID::netDown,
      MetricID::netUp,    MetricID::batteryCharge, MetricID::thermalState, MetricID::gpuUtilization};
  return list;
}

int metricIndex(MetricID metric) {
  const auto& list = metrics();
  const auto found = std::find(list.begin(), list.end(), metric);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

AlertRule withMetric(const AlertRule& rule, MetricID metric, double installedMemory) {
  AlertRule result = defaultsOf(rule, metric, installedMemory);
  // Only a figure of the same unit means the same thing for the new metric (90 % of the CPU is no
  // 90 GiB of memory); a level never carries to or from a number.
  if (usesLevel(rule.metric) || usesLevel(metric) ||
      thresholdSuffix(rule.metric) != thresholdSuffix(metric) || thresholdSuffix(metric).isEmpty())
    return result;
  // The figure the field showed, read as a figure of the new metric.
  const QLocale c = QLocale::c();
  const QString shown = thresholdText(rule.threshold, rule.metric, c);
  if (shown.isEmpty()) return result;
  if (const auto kept = readThreshold(shown, metric, c, installedMemory, result.comparison).stored)
    result.threshold = *kept;
  return result;
}

AlertRule defaultsOf(const AlertRule& rule, MetricID metric, double installedMemory) {
  AlertRule result = rule;
  result.metric = metric;
  switch (metric) {
    case MetricID::memPressure:
      result.comparison = AlertComparison::above;
      result.threshold = kPressureWarning;
      break;
    case MetricID::diskFree:
      result.comparison = AlertComparison::below;
      result.threshold = 20'000'000'000.0;
      break;
    case MetricID::batteryCharge:
      result.comparison = AlertComparison::below;
      result.threshold = 15;
      break;
    case MetricID::thermalState:
      result.comparison = AlertComparison::above;
      result.threshold = 1.5;
      break;
    case MetricID::memUsed:
      // A figure that means something here: 80 % of the memory the kernel can use, cut to the
      // field's tenth of a GiB so the field and the rule list show the same figure. A few GiB
      // where that is not known; never a sliver every computer is above at once.
      result.comparison = AlertComparison::above;
      result.threshold =
          installedMemory > 0 ? std::floor(installedMemory * kMemoryShare / kGiB * 10) / 10 * kGiB : 4 * kGiB;
      break;
    case MetricID::swapUsed:
      // Swapping a whole GiB out is worth hearing of; a few MiB move out on any busy day.
      result.comparison = AlertComparison::above;
      result.threshold = 1 * kGiB;
      break;
    default:
      result.comparison = AlertComparison::above;
      result.threshold = MetricCatalog::descriptor(metric).unit == MetricUnit::percent ? 90 : 50'000'000.0;
      break;
  }
  return result;
}

bool usesLevel(MetricID metric) {
  return metric == MetricID::memPressure || metric == MetricID::thermalState;
}

std::vector<LevelOption> levelOptions(MetricID metric) {
  if (metric == MetricID::memPressure) {
    return {{tr("Warning or higher"), kPressureWarning}, {tr("Critical"), kPressureCritical}};
  }
  if (metric == MetricID::thermalState) {
    return {{tr("Fair or higher"), 0.5}, {tr("Serious or higher"), 1.5}, {tr("Critical"), 2.5}};
  }
  return {};
}

int levelIndex(MetricID metric, double threshold) {
  const auto options = levelOptions(metric);
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].threshold == threshold) return static_cast<int>(i);
  }
  return -1;
}

// The rule list, "Active now" and notifications print memory in powers of 1024 and free
// space in powers of 1000; the field uses the same unit as they do.
double thresholdScale(MetricID metric) {
  switch (MetricCatalog::descriptor(metric).unit) {
    case MetricUnit::bytes:
      return metric == MetricID::diskFree ? 1e9 : kGiB;
    case MetricUnit::bytesPerSecond:
      return 1e6;
    default:
      return 1;
  }
}

QString thresholdSuffix(MetricID metric) {
  switch (MetricCatalog::descriptor(metric).unit) {
    case MetricUnit::percent:
      return QStringLiteral("%");
    case MetricUnit::bytes:
      return metric == MetricID::diskFree ? QStringLiteral("GB") : QStringLiteral("GiB");
    case MetricUnit::bytesPerSecond:
      return QStringLiteral("MB/s");
    default:
      return QString();
  }
}

QString thresholdText(double threshold, MetricID metric, const QLocale& locale) {
  const double shown = threshold / thresholdScale(metric);
  if (!std::isfinite(shown)) return QString();
  // A stored figure far beyond any reading (from a file written by hand) in a few digits, not
  // hundreds.
  if (std::abs(shown) >= 1e15) return locale.toString(shown, 'g', 3);
  // Its digits as shown, trailing zeros dropped.
  int digits = shownDigits(shown);
  const double units = std::round(shown * std::pow(10, digits));  // in the last digit shown
  for (double last = units; digits > 0 && std::fmod(last, 10) == 0; last /= 10) --digits;
  return locale.toString(shown, 'f', digits);
}

namespace {

// The text without the field's unit written after (or, for a percentage, before) the number.
QString withoutUnit(QString text, MetricID metric, const QLocale& locale) {
  QStringList units{thresholdSuffix(metric)};
  if (MetricCatalog::descriptor(metric).unit == MetricUnit::percent) units << locale.percent();
  for (const QString& unit : units) {
    if (unit.isEmpty()) continue;
    if (text.endsWith(unit, Qt::CaseInsensitive)) return text.chopped(unit.size()).trimmed();
    if (units.size() > 1 && text.startsWith(unit)) return text.mid(unit.size()).trimmed();
  }
  return text;
}

}  // namespace

ThresholdEntry readThreshold(const QString& text, MetricID metric, const QLocale& locale,
                             double installedMemory, AlertComparison comparison) {
  const QString trimmed = withoutUnit(text.trimmed(), metric, locale);
  if (trimmed.isEmpty()) return {std::nullopt, tr("Enter a threshold.")};
  const auto number = [&locale](const QString& written, bool* ok) {
    double value = locale.toDouble(written, ok);
    // A number typed without the locale's grouping or with a C decimal point still counts.
    if (!*ok) value = QLocale::c().toDouble(written, ok);
    return value;
  };
  bool ok = false;
  double value = number(trimmed, &ok);
  // QLocale reads "1e999" as infinity but says it failed: a number too large, not a typo.
  if ((!ok && !std::isinf(value)) || std::isnan(value)) {
    // A number followed by another unit than the field's ("23.5GB" where it takes GiB): name the
    // unit it takes rather than say it is no number.
    static const QRegularExpression leadingNumber(QStringLiteral("^([-+]?[0-9][0-9.,\\s]*)\\S"));
    const auto match = leadingNumber.match(trimmed);
    bool numberFirst = false;
    if (match.hasMatch()) number(match.captured(1).trimmed(), &numberFirst);
    const QString suffix = thresholdSuffix(metric);
    if (numberFirst && !suffix.isEmpty()) {
      return {std::nullopt, MetricCatalog::descriptor(metric).unit == MetricUnit::percent
                                ? tr("The threshold is a percentage, 0 to 100.")
                                : tr("The threshold is a number of %1.").arg(suffix)};
    }
    return {std::nullopt, tr("The threshold must be a number.")};
  }
  if (value < 0) return {std::nullopt, tr("The threshold cannot be below 0.")};
  if (std::isinf(value)) return {std::nullopt, tr("The threshold is too large.")};
  const MetricUnit unit = MetricCatalog::descriptor(metric).unit;
  if (unit == MetricUnit::percent && value > 100)
    return {std::nullopt, tr("A percentage cannot be above 100.")};
  // Thresholds no reading can cross: the rule would never fire.
  if (comparison == AlertComparison::below && value == 0)
    return {std::nullopt, tr("Below 0, the rule can never fire.")};
  if (comparison == AlertComparison::above && unit == MetricUnit::percent && value >= 100)
    return {std::nullopt, tr("Above 100%, the rule can never fire.")};
  const double stored = value * thresholdScale(metric);
  if (!std::isfinite(stored)) return {std::nullopt, tr("The threshold is too large.")};
  // A threshold the metric never reaches would never fire, and beyond what is shown it could not
  // be read back.
  const ValueFormatter format(locale);
  // The installed memory is named as the field shows a figure (23.47 GiB as "23.5 GiB"), and a
  // threshold up to the figure named is taken, so the message never refuses what it names.
  // Above all of it, the rule would never fire.
  if (metric == MetricID::memUsed && installedMemory > 0) {
    const double installed = installedMemory / thresholdScale(metric);
    const QString named = thresholdText(installedMemory, metric, locale);
    if (value > asShown(installed)) {
      return {std::nullopt,
              tr("This computer has %1 %2 of usable memory.").arg(named, thresholdSuffix(metric))};
    }
    if (comparison == AlertComparison::above && (value >= asShown(installed) || stored >= installedMemory)) {
      return {std::nullopt,
              tr("Above the %1 %2 usable, it can never fire.").arg(named, thresholdSuffix(metric))};
    }
  }
  if ((unit == MetricUnit::bytes || unit == MetricUnit::bytesPerSecond) && stored > kLargestShownBytes) {
    const QString largest = unit == MetricUnit::bytesPerSecond
                                ? format.rate(kLargestShownBytes)
                                : format.bytes(kLargestShownBytes, thresholdSuffix(metric).contains(u'i'));
    return {std::nullopt, tr("%1 is the largest figure shown.").arg(largest)};
  }
  return {stored, QString()};
}

double stepped(double value, const StepRange& range, int direction) {
  if (!std::isfinite(value)) return direction > 0 ? range.minimum : range.maximum;
  const double next = value + (direction > 0 ? range.step : -range.step);
  return std::clamp(next, range.minimum, range.maximum);
}

bool canStep(double value, const StepRange& range, int direction) {
  if (!std::isfinite(value)) return true;
  return direction > 0 ? value < range.maximum : value > range.minimum;
}

double snapped(double value, const StepRange& range) {
  const double steps = std::round((value - range.minimum) / range.step);
  return std::clamp(range.minimum + steps * range.step, range.minimum, range.maximum);
}

QString durationText(double seconds) {
  return wholeText(seconds) + QStringLiteral(" s");
}

QString cooldownText(double seconds) {
  return wholeText(seconds / 60) + QStringLiteral(" min");
}

QString currentText(std::optional<double> value, MetricID metric, const QLocale& locale) {
  if (!value || !std::isfinite(*value)) return QStringLiteral("—");
  return AlertText::formatted(*value, metric, ValueFormatter(locale));
}

}  // namespace kivo::RuleEditorForm
