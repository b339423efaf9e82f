/*
 * Tests for the alert rule editor at two levels: the static helpers of RuleEditorForm, called
 * directly, and the RuleEditor dialog, driven through its child widgets found by object name. The
 * helpers cover picking a metric, showing a threshold in the field's unit, reading typed text back
 * into a stored figure or a reason it is refused, the duration and cooldown steppers, and the
 * picker indexes. EditorRig builds a dialog from a rule and an installed memory size and records
 * every rule the dialog hands to its save callback. Tests then check how many saves happened and
 * what each saved rule holds.
 */
#include "features/alerts/RuleEditor.h"
#include "features/alerts/RuleEditorForm.h"
#include "features/alerts/RuleStepper.h"

#include "PageShots.h"
#include "features/alerts/AlertsPresenter.h"
#include "texts/AlertText.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unordered_map>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kivo {
namespace {

// Every figure is written and read in this locale, so the decimal point is "." and the expected
// texts hold on any machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// Bytes in one binary gigabyte, 1073741824. Memory thresholds are stored in bytes and shown in
// GiB.
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// A fresh rule with its duration, cooldown, severity and switch set explicitly, so tests can see
// that picking a metric or a round trip through the dialog leaves them as they were.
AlertRule base() {
  AlertRule rule = RuleList::newRule();
  rule.duration = 120;
  rule.cooldown = 1800;
  rule.severity = Severity::critical;
  rule.isEnabled = false;
  return rule;
}

// Each row is a metric in the order RuleEditorForm::metrics() lists it, with the comparison and
// threshold it brings. withMetric is called here without an installed memory size.
TEST(RuleEditorForm, PickingAMetricAppliesItsComparisonAndThresholdOnly) {
  struct Case {
    MetricID metric;
    AlertComparison comparison;
    double threshold;
  };
  // Row i must match metrics()[i]; the loop checks this, so adding a metric needs a row at the
  // same place.
  const Case cases[] = {
      {MetricID::cpuTotal, AlertComparison::above, 90},
      {MetricID::memPressure, AlertComparison::above, 0.5},
      {MetricID::memUsed, AlertComparison::above, 4 * kGiB},  // the memory installed not known
      {MetricID::swapUsed, AlertComparison::above, 1 * kGiB},
      {MetricID::diskFree, AlertComparison::below, 2e10},
      {MetricID::diskRead, AlertComparison::above, 5e7},
      {MetricID::diskWrite, AlertComparison::above, 5e7},
      {MetricID::netDown, AlertComparison::above, 5e7},
      {MetricID::netUp, AlertComparison::above, 5e7},
      {MetricID::batteryCharge, AlertComparison::below, 15},
      {MetricID::thermalState, AlertComparison::above, 1.5},
      {MetricID::gpuUtilization, AlertComparison::above, 90},
  };
  // Stops the test if a metric was added to the list or removed from it without a matching row.
  ASSERT_EQ(std::size(cases), RuleEditorForm::metrics().size());
  // From a metric of no unit (the load average), no figure carries over: each metric's own comes.
  AlertRule start = base();
  // loadAverage1 below 7 has no unit shared with any listed metric, so every case must get the
  // picked metric's default and not a carried figure.
  start.metric = MetricID::loadAverage1;
  start.comparison = AlertComparison::below;
  start.threshold = 7;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(RuleEditorForm::metrics()[i], c.metric);
    const AlertRule picked = RuleEditorForm::withMetric(start, c.metric);
    EXPECT_EQ(picked.metric, c.metric);
    EXPECT_EQ(picked.comparison, c.comparison) << i;
    EXPECT_EQ(picked.threshold, c.threshold) << i;
    // Putting the three picked fields back to the start values and comparing the whole rule proves
    // withMetric changed nothing else.
    AlertRule rest = picked;
    rest.metric = start.metric;
    rest.comparison = start.comparison;
    rest.threshold = start.threshold;
    EXPECT_EQ(rest, start) << "id, hold, cooldown, severity and the switch stay";
  }
}

// A figure the field showed stays when the new metric has the same unit and can be over it under
// its comparison; else the new metric's own comes (90 % of the CPU means nothing for memory).
TEST(RuleEditorForm, PickingAMetricKeepsAThresholdItCanTake) {
  // With 16 GiB installed, the memory default is 80 % of it: 0.8 × 16 GiB = 12.8 GiB.
  constexpr double kInstalled = 16 * kGiB;
  struct Case {
    const char* name;
    MetricID from;
    AlertComparison comparison;
    double threshold;
    MetricID to;
    AlertComparison expectedComparison;
    double expected;
  };
  using enum AlertComparison;
  // Worked traces. Battery 30 below, then CPU: 30 % is the same unit and CPU can go above it, so
  // 30 stays and the comparison becomes CPU's above. CPU 0, then battery below: a charge is never
  // below 0, so battery's 15 comes. Swap 40 GiB, then memory: above the 16 GiB installed, so 12.8
  // GiB. GiB and GB count as different units, so memory 3 GiB to free space gets 2e10. The last
  // row shows that the carried figure is the one shown, 87.3, not the stored 87.25.
  const Case cases[] = {
      {"CPU to GPU", MetricID::cpuTotal, above, 85, MetricID::gpuUtilization, above, 85},
      {"battery below to CPU above", MetricID::batteryCharge, below, 30, MetricID::cpuTotal, above, 30},
      {"CPU 0 to battery below: never fires", MetricID::cpuTotal, above, 0, MetricID::batteryCharge, below,
       15},
      {"CPU to memory: another unit, 80 % of 16 GiB", MetricID::cpuTotal, above, 90, MetricID::memUsed, above,
       12.8 * kGiB},
      {"swap to memory", MetricID::swapUsed, above, 3 * kGiB, MetricID::memUsed, above, 3 * kGiB},
      {"swap beyond the memory installed", MetricID::swapUsed, above, 40 * kGiB, MetricID::memUsed, above,
       12.8 * kGiB},
      {"memory to free space: GiB is no GB", MetricID::memUsed, above, 3 * kGiB, MetricID::diskFree, below,
       2e10},
      {"disk read to network", MetricID::diskRead, above, 120e6, MetricID::netDown, above, 120e6},
      {"level to a number", MetricID::memPressure, above, 1.5, MetricID::cpuTotal, above, 90},
      {"number to a level", MetricID::cpuTotal, above, 1.5, MetricID::thermalState, above, 1.5},
      {"a stored figure shown rounded", MetricID::cpuTotal, above, 87.25, MetricID::gpuUtilization, above,
       87.3},
  };
  for (const Case& c : cases) {
    // Labels any failure below with the row's name, because the loop runs many rows through the
    // same lines.
    SCOPED_TRACE(c.name);
    AlertRule start = base();
    start.metric = c.from;
    start.comparison = c.comparison;
    start.threshold = c.threshold;
    // Here withMetric gets the installed memory, which the memory default and the memory bound
    // both depend on.
    const AlertRule picked = RuleEditorForm::withMetric(start, c.to, kInstalled);
    EXPECT_EQ(picked.metric, c.to);
    EXPECT_EQ(picked.comparison, c.expectedComparison);
    // A double comparison, since 12.8 × kGiB and 87.3 come from arithmetic and rounding and may
    // differ in the last bit.
    EXPECT_DOUBLE_EQ(picked.threshold, c.expected);
  }
}

// thresholdText turns a stored figure into the field's text, and thresholdSuffix names the unit
// shown beside it.
TEST(RuleEditorForm, ThresholdInDisplayUnits) {
  struct Case {
    MetricID metric;
    double stored;
    QString text;
    QString suffix;
  };
  // Traces: 5e7 bytes of memory is 5e7 / 1073741824 ≈ 0.0466 GiB, shown "0.05". 0.999 GiB rounds
  // to "1" with no trailing zero. 2e10 bytes free is "20" GB. 5e7 B/s read is "50" MB/s. The load
  // average has no suffix.
  const Case cases[] = {
      {MetricID::cpuTotal, 90, QStringLiteral("90"), QStringLiteral("%")},
      {MetricID::cpuTotal, 87.25, QStringLiteral("87.3"), QStringLiteral("%")},
      // Memory in the binary unit the rule list and notifications print; free space in GB as they do.
      {MetricID::memUsed, 0.05 * kGiB, QStringLiteral("0.05"), QStringLiteral("GiB")},
      {MetricID::memUsed, 3 * kGiB, QStringLiteral("3"), QStringLiteral("GiB")},
      {MetricID::swapUsed, 2.5 * kGiB, QStringLiteral("2.5"), QStringLiteral("GiB")},
      {MetricID::memUsed, 5e7, QStringLiteral("0.05"), QStringLiteral("GiB")},
      {MetricID::memUsed, 0.999 * kGiB, QStringLiteral("1"), QStringLiteral("GiB")},
      {MetricID::diskFree, 2e10, QStringLiteral("20"), QStringLiteral("GB")},
      {MetricID::diskRead, 5e7, QStringLiteral("50"), QStringLiteral("MB/s")},
      {MetricID::loadAverage1, 4, QStringLiteral("4"), QString()},
      // A figure stored far beyond any reading is shown in a few digits.
      {MetricID::memUsed, 1.07e308, QStringLiteral("9.97E+298"), QStringLiteral("GiB")},
  };
  // The rule list formats through ValueFormatter in the same locale, so the field and the list can
  // be compared on the same footing.
  const ValueFormatter format(kEnglish);
  for (const Case& c : cases) {
    EXPECT_EQ(RuleEditorForm::thresholdText(c.stored, c.metric, kEnglish), c.text);
    EXPECT_EQ(RuleEditorForm::thresholdSuffix(c.metric), c.suffix);
    // The rule list words the same threshold in the same unit family (powers of 1024 or of 1000).
    const QString listed = AlertText::formatted(c.stored, c.metric, format);
    // Only the unit family is compared, through the "iB" part of a binary unit, not the exact text
    // the list prints.
    EXPECT_EQ(listed.contains(QLatin1String("iB")), c.suffix.contains(QLatin1String("iB")))
        << listed.toStdString();
  }
}

// readThreshold returns an entry with an optional stored figure and a problem text. In every row
// below, exactly one of the two is set. Installed memory defaults to 23.5 GiB and the comparison
// to above.
TEST(RuleEditorForm, TypedThresholdsAreScaledAndImpossibleOnesSayWhy) {
  constexpr double kInstalled = 23.5 * kGiB;
  struct Case {
    MetricID metric;
    QString typed;
    std::optional<double> stored;
    QString problem;
    double installed = kInstalled;
    AlertComparison comparison = AlertComparison::above;
  };
  const QString notNumber = QStringLiteral("The threshold must be a number.");
  const QString never100 = QStringLiteral("Above 100%, the rule can never fire.");
  const QString never0 = QStringLiteral("Below 0, the rule can never fire.");
  const QString neverMemory = QStringLiteral("Above the 23.5 GiB usable, it can never fire.");
  const QString negative = QStringLiteral("The threshold cannot be below 0.");
  const QString tooLarge = QStringLiteral("The threshold is too large.");
  const QString percent = QStringLiteral("A percentage cannot be above 100.");
  // Traces: "1,000" MB/s takes the English group separator and stores 1000 × 1e6 = 1e9 B/s. "80"
  // MB/s stores 8e7. Surrounding spaces are ignored. CPU "100" above can never fire, but below it
  // can. "0" above is fine, but below it never fires.
  const Case cases[] = {
      {MetricID::memUsed, QStringLiteral("12.5"), 12.5 * kGiB, {}},
      {MetricID::diskFree, QStringLiteral("12.5"), 12.5e9, {}},
      {MetricID::diskRead, QStringLiteral(" 80 "), 8e7, {}},
      // Thresholds the rule can never cross, by its comparison.
      {MetricID::cpuTotal, QStringLiteral("100"), std::nullopt, never100},
      {MetricID::batteryCharge, QStringLiteral("100%"), std::nullopt, never100},
      {MetricID::cpuTotal, QStringLiteral("99.9"), 99.9, {}},
      {MetricID::cpuTotal, QStringLiteral("100"), 100.0, {}, kInstalled, AlertComparison::below},
      {MetricID::cpuTotal, QStringLiteral("0"), 0.0, {}},
      {MetricID::cpuTotal, QStringLiteral("0"), std::nullopt, never0, kInstalled, AlertComparison::below},
      {MetricID::diskFree, QStringLiteral("0 GB"), std::nullopt, never0, kInstalled, AlertComparison::below},
      {MetricID::diskFree, QStringLiteral("0.5"), 0.5e9, {}, kInstalled, AlertComparison::below},
      {MetricID::netDown, QStringLiteral("1,000"), 1e9, {}},
      {MetricID::cpuTotal, QStringLiteral(""), std::nullopt, QStringLiteral("Enter a threshold.")},
      {MetricID::cpuTotal, QStringLiteral("  "), std::nullopt, QStringLiteral("Enter a threshold.")},
      {MetricID::cpuTotal, QStringLiteral("abc"), std::nullopt, notNumber},
      {MetricID::cpuTotal, QStringLiteral("nan"), std::nullopt, notNumber},
      {MetricID::cpuTotal, QStringLiteral("-5"), std::nullopt, negative},
      {MetricID::memUsed, QStringLiteral("-5"), std::nullopt, negative},
      {MetricID::cpuTotal, QStringLiteral("-inf"), std::nullopt, negative},
      {MetricID::cpuTotal, QStringLiteral("101"), std::nullopt, percent},
      {MetricID::batteryCharge, QStringLiteral("100.5"), std::nullopt, percent},
      {MetricID::gpuUtilization, QStringLiteral("1000"), std::nullopt, percent},
      {MetricID::cpuTotal, QStringLiteral("inf"), std::nullopt, tooLarge},
      {MetricID::cpuTotal, QStringLiteral("1e999"), std::nullopt, tooLarge},
      {MetricID::diskRead, QStringLiteral("1e999"), std::nullopt, tooLarge},
      // Finite as typed, infinite once scaled to bytes.
      {MetricID::memUsed, QStringLiteral("1e300"), std::nullopt, tooLarge},
      // With the unit the field shows beside it.
      {MetricID::cpuTotal, QStringLiteral("50%"), 50.0, {}},
      {MetricID::cpuTotal, QStringLiteral(" 50 % "), 50.0, {}},
      {MetricID::batteryCharge, QStringLiteral("%15"), 15.0, {}},
      {MetricID::memUsed, QStringLiteral("2 GiB"), 2 * kGiB, {}},
      {MetricID::swapUsed, QStringLiteral("2gib"), 2 * kGiB, {}},
      {MetricID::diskFree, QStringLiteral("20GB"), 2e10, {}},
      {MetricID::netUp, QStringLiteral("80 MB/s"), 8e7, {}},
      {MetricID::cpuTotal, QStringLiteral("%"), std::nullopt, QStringLiteral("Enter a threshold.")},
      {MetricID::cpuTotal, QStringLiteral("101%"), std::nullopt, percent},
      // Another unit than the field's is not guessed at; the field's own is named.
      {MetricID::memUsed, QStringLiteral("2 GB"), std::nullopt,
       QStringLiteral("The threshold is a number of GiB.")},
      {MetricID::memUsed, QStringLiteral("23.5GB"), std::nullopt,
       QStringLiteral("The threshold is a number of GiB.")},
      {MetricID::diskRead, QStringLiteral("80%"), std::nullopt,
       QStringLiteral("The threshold is a number of MB/s.")},
      {MetricID::cpuTotal, QStringLiteral("50 GHz"), std::nullopt,
       QStringLiteral("The threshold is a percentage, 0 to 100.")},
      {MetricID::loadAverage1, QStringLiteral("4 cores"), std::nullopt, notNumber},
      {MetricID::memUsed, QStringLiteral("GB 2"), std::nullopt, notNumber},
      // Out of the metric's reach: more memory than is installed, more than the formatter shows;
      // above all of it, the rule never fires, and below it is reachable.
      {MetricID::memUsed, QStringLiteral("23.4"), 23.4 * kGiB, {}},
      {MetricID::memUsed, QStringLiteral("23.5"), std::nullopt, neverMemory},
      {MetricID::memUsed, QStringLiteral("23.5"), 23.5 * kGiB, {}, kInstalled, AlertComparison::below},
      {MetricID::memUsed, QStringLiteral("23.6"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory.")},
      {MetricID::memUsed, QStringLiteral("1000000"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory.")},
      {MetricID::memUsed, QStringLiteral("1e299"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory.")},
      // The installed memory as the message shows it is reachable from below; a figure above it is not.
      {MetricID::memUsed, QStringLiteral("23.5"), 23.5 * kGiB, {}, 23.47 * kGiB, AlertComparison::below},
      {MetricID::memUsed, QStringLiteral("23.6"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory."), 23.47 * kGiB},
      {MetricID::memUsed, QStringLiteral("23.5"), std::nullopt,
       QStringLiteral("This computer has 23.4 GiB of usable memory."), 23.44 * kGiB},
      {MetricID::memUsed, QStringLiteral("16.1 GiB"), std::nullopt,
       QStringLiteral("This computer has 16 GiB of usable memory."), 16 * kGiB},
      {MetricID::memUsed, QStringLiteral("0.5"), std::nullopt,
       QStringLiteral("This computer has 0.25 GiB of usable memory."), 0.25 * kGiB},
      {MetricID::memUsed, QStringLiteral("1e299"), std::nullopt,
       QStringLiteral("8.0 EiB is the largest figure shown."), 0},
      {MetricID::memUsed, QStringLiteral("1000000"), 1e6 * kGiB, {}, 0},
      {MetricID::swapUsed, QStringLiteral("1e299"), std::nullopt,
       QStringLiteral("8.0 EiB is the largest figure shown.")},
      {MetricID::swapUsed, QStringLiteral("9000000000"), std::nullopt,
       QStringLiteral("8.0 EiB is the largest figure shown.")},
      {MetricID::diskFree, QStringLiteral("1e10"), std::nullopt,
       QStringLiteral("9.2 EB is the largest figure shown.")},
      {MetricID::diskRead, QStringLiteral("1e13"), std::nullopt,
       QStringLiteral("9.2 EB/s is the largest figure shown.")},
      {MetricID::netDown, QStringLiteral("9e12"), 9e18, {}},
  };
  for (const Case& c : cases) {
    const auto entry = RuleEditorForm::readThreshold(c.typed, c.metric, kEnglish, c.installed, c.comparison);
    EXPECT_EQ(entry.stored, c.stored) << c.typed.toStdString();
    EXPECT_EQ(entry.problem, c.problem) << c.typed.toStdString();
  }
  // German uses a comma for decimals, so "12,5" reads as 12.5 GiB. The installed size and
  // comparison take their defaults here.
  EXPECT_EQ(RuleEditorForm::readThreshold(QStringLiteral("12,5"), MetricID::memUsed,
                                          QLocale(QLocale::German, QLocale::Germany))
                .stored,
            12.5 * kGiB);
}

// Duration runs from 0 to 3600 s and cooldown from 60 to 86400 s. canStep says whether a step in
// that direction stays in range, and stepped clamps the result.
TEST(RuleEditorForm, SteppersStopAtTheirBoundsAndShowWholeUnits) {
  using RuleEditorForm::kCooldown;
  using RuleEditorForm::kDuration;
  EXPECT_FALSE(RuleEditorForm::canStep(0, kDuration, -1));
  EXPECT_FALSE(RuleEditorForm::canStep(3600, kDuration, 1));
  // 3595 up one step would pass 3600, so it stops at the top. 5 down stops at 0.
  EXPECT_EQ(RuleEditorForm::stepped(3595, kDuration, 1), 3600);
  EXPECT_EQ(RuleEditorForm::stepped(5, kDuration, -1), 0);
  EXPECT_FALSE(RuleEditorForm::canStep(60, kCooldown, -1));
  EXPECT_FALSE(RuleEditorForm::canStep(86400, kCooldown, 1));
  // A cooldown step is 60 s, added to the value as it is: 90 becomes 150, not a whole minute. 30
  // is under the minimum, so a step down gives 60.
  EXPECT_EQ(RuleEditorForm::stepped(90, kCooldown, 1), 150);
  EXPECT_EQ(RuleEditorForm::stepped(30, kCooldown, -1), 60);
  EXPECT_EQ(RuleEditorForm::cooldownText(900), QStringLiteral("15 min"));
  // The cooldown shows whole minutes, so 90 s reads "1 min".
  EXPECT_EQ(RuleEditorForm::cooldownText(90), QStringLiteral("1 min"));
  EXPECT_EQ(RuleEditorForm::durationText(120), QStringLiteral("120 s"));
  // 1e300 is printed in full, 301 digits, plus " s", which is 303 characters, and it does not go
  // through a narrowing integer conversion.
  EXPECT_EQ(RuleEditorForm::durationText(1e300).size(), 303);  // no overflowing conversion
}

TEST(RuleEditorForm, LevelPickersShowOnlyTheirOwnValues) {
  // levelIndex gives the level picker's row for a stored level, and −1 when the value is none of
  // its options, like 0.7. metricIndex gives −1 for a metric the picker does not list;
  // gpuUtilization is the twelfth and last row.
  EXPECT_EQ(RuleEditorForm::levelIndex(MetricID::thermalState, 2.5), 2);
  EXPECT_EQ(RuleEditorForm::levelIndex(MetricID::memPressure, 1.5), 1);
  EXPECT_EQ(RuleEditorForm::levelIndex(MetricID::memPressure, 0.7), -1);
  EXPECT_EQ(RuleEditorForm::metricIndex(MetricID::cpuUser), -1);
  EXPECT_EQ(RuleEditorForm::metricIndex(MetricID::gpuUtilization), 11);
}

// Drives the dialog as a user would and collects what it hands back.
struct EditorRig {
  // Members are built in the order they are declared, so this comma expression runs
  // test::prepareLook before the editor member is constructed.
  bool looks = (test::prepareLook(), true);
  // The last rule the dialog handed to its save callback; it stays empty until a save happens.
  std::optional<AlertRule> saved;
  // Counts the callback calls, so a test can tell that a refused save sent nothing.
  int saves = 0;
  RuleEditor editor;

  explicit EditorRig(const AlertRule& rule, double installedMemory = 16 * kGiB)
      : editor(rule, installedMemory, [this](const AlertRule& r) {
          saved = r;
          ++saves;
        }) {
    // Fixed after construction so the texts the dialog builds follow the English formats the tests
    // expect.
    editor.setLocale(kEnglish);
  }
  template <typename T>
  T* find(const char* name) {
    // Finds a child by its object name and records a test failure naming it when no such child
    // exists.
    auto* found = editor.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void pick(const char* combo, int index) {
    auto* box = find<QComboBox>(combo);
    box->setCurrentIndex(index);
    // setCurrentIndex on its own does not send activated, which Qt emits only on user interaction,
    // so it is emitted here as a user's pick would.
    emit box->activated(index);
  }
  // setText sends textChanged but not editingFinished, like text still being typed.
  void type(const QString& text) { find<QLineEdit>("ruleEditor.threshold")->setText(text); }
  // As dictation and on-screen keyboards write: through the field's editable text interface.
  void dictate(const QString& text) {
    QAccessibleInterface* field =
        QAccessible::queryAccessibleInterface(find<QLineEdit>("ruleEditor.threshold"));
    // Replaces the field's whole text, from 0 to its current length, through the accessibility
    // interface rather than the widget.
    field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(), text);
  }
};

// In the editor: a figure typed for the CPU stays for the GPU; memory takes its own; a comparison
// that makes the stored threshold one no reading can cross keeps Save off with the reason.
TEST(RuleEditor, AnotherMetricKeepsATypedFigureItCanTakeAndAComparisonIsChecked) {
  // The rig's installed memory is 16 GiB, so memory's own default is 12.8 GiB.
  EditorRig rig(RuleEditorForm::withMetric(base(), MetricID::cpuTotal));
  auto* field = rig.find<QLineEdit>("ruleEditor.threshold");
  rig.type(QStringLiteral("85"));
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::gpuUtilization));
  // The typed 85 % carries over to the GPU, which shares the percent unit.
  EXPECT_EQ(field->text(), QStringLiteral("85"));
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::memUsed));
  EXPECT_EQ(field->text(), QStringLiteral("12.8"));

  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::diskFree));
  rig.type(QStringLiteral("0"));
  auto* save = rig.find<QPushButton>("ruleEditor.save");
  EXPECT_FALSE(save->isEnabled()) << "free space below 0 never happens";
  // Condition row 0 is above and row 1 is below.
  rig.pick("ruleEditor.condition", 0);  // above 0 GB: fires while anything is free
  EXPECT_TRUE(save->isEnabled());
  rig.editor.save();
  ASSERT_EQ(rig.saves, 1);
  // The "0" typed for free space is what gets stored.
  EXPECT_EQ(rig.saved->threshold, 0);

  // A stored 100 % under "Below" is fine; switched to "Above" it can never be crossed.
  AlertRule full = RuleEditorForm::withMetric(base(), MetricID::batteryCharge);
  full.threshold = 100;
  EditorRig stored(full);
  // Switching a stored 100 % battery threshold to above must refuse Save, even though the figure
  // was never typed.
  stored.pick("ruleEditor.condition", 0);
  EXPECT_FALSE(stored.find<QPushButton>("ruleEditor.save")->isEnabled());
  EXPECT_EQ(stored.find<QLabel>("ruleEditor.thresholdProblem")->text(),
            QStringLiteral("Above 100%, the rule can never fire."));
  stored.editor.save();
  EXPECT_EQ(stored.saves, 0);
  stored.pick("ruleEditor.condition", 1);
  stored.editor.save();
  EXPECT_EQ(stored.saves, 1);
  // Back under below, the stored 100 is saved as it was, not re-read from the field's text.
  EXPECT_EQ(stored.saved->threshold, 100) << "the stored figure, untouched";
}

// Opening a rule and saving it with no change must return that exact rule, even for values the
// controls cannot show.
TEST(RuleEditor, OpeningAndSavingWritesBackNothingForEveryKindOfRule) {
  std::vector<AlertRule> rules;
  for (MetricID metric : RuleEditorForm::metrics())
    rules.push_back(RuleEditorForm::withMetric(base(), metric));
  // Values no control can show stay exactly as stored.
  AlertRule odd = base();
  odd.metric = MetricID::memUsed;
  // Read back from "0.05", this would be 0.05 GiB ≈ 5.37e7 bytes and not 5e7. The field's text is
  // unchanged, so the stored figure must be kept.
  odd.threshold = 5e7;  // "0.05" GiB in the field
  // 90 s is not a whole minute, and 5 s is not a multiple of the 10 s duration step.
  odd.cooldown = 90;
  odd.duration = 5;
  rules.push_back(odd);
  AlertRule level = base();
  level.metric = MetricID::memPressure;
  level.threshold = 0.7;  // no option of the picker
  rules.push_back(level);
  AlertRule other = base();
  other.metric = MetricID::cpuUser;  // not among the twelve
  other.threshold = 33.33;
  rules.push_back(other);
  AlertRule big = base();
  big.cooldown = 200000;  // beyond the stepper's range
  rules.push_back(big);

  for (const AlertRule& rule : rules) {
    EditorRig rig(rule);
    rig.editor.save();
    ASSERT_EQ(rig.saves, 1);
    // The whole rule is compared, and a failure names the metric by its key.
    EXPECT_EQ(*rig.saved, rule) << Metric::key(rule.metric);
  }
}

TEST(RuleEditor, ControlsShowTheRule) {
  AlertRule thermal = base();
  thermal.metric = MetricID::thermalState;
  thermal.threshold = 2.5;
  EditorRig rig(thermal);
  // Thermal level 2.5 is picker row 2, shown "Critical". Level metrics show the level picker and
  // hide the threshold field.
  EXPECT_EQ(rig.find<QComboBox>("ruleEditor.level")->currentText(), QStringLiteral("Critical"));
  EXPECT_TRUE(rig.find<QComboBox>("ruleEditor.level")->isVisibleTo(&rig.editor));
  EXPECT_FALSE(rig.find<QLineEdit>("ruleEditor.threshold")->isVisibleTo(&rig.editor));

  AlertRule user = base();
  user.metric = MetricID::cpuUser;
  user.cooldown = 90;
  EditorRig other(user);
  // cpuUser is not in the metric picker, so nothing is selected there, but its unit still shows.
  EXPECT_EQ(other.find<QComboBox>("ruleEditor.metric")->currentIndex(), -1);
  EXPECT_EQ(other.find<QLabel>("ruleEditor.unit")->text(), QStringLiteral("%"));
  // The 90 s cooldown is shown as whole minutes.
  EXPECT_EQ(other.find<QAbstractSpinBox>("ruleEditor.cooldown")->text(), QStringLiteral("1 min"));
  // The editor's width is the fixed kWidth.
  EXPECT_EQ(rig.editor.width(), RuleEditor::kWidth);
}

// Beside the threshold, the chosen metric's reading now, in the field's words; it follows the
// metric picked and a new sample.
TEST(RuleEditor, ShowsTheMetricsCurrentValueBesideTheThreshold) {
  EditorRig rig(base());
  // Without a source for current readings, the reading label stays hidden.
  EXPECT_FALSE(rig.find<QLabel>("ruleEditor.current")->isVisibleTo(&rig.editor)) << "no source given";
  std::unordered_map<MetricID, double> now{
      {MetricID::cpuTotal, 42.25}, {MetricID::memUsed, 6.5 * kGiB}, {MetricID::memPressure, 1}};
  // The source returns no value for a metric it has no reading for; here that is netDown.
  rig.editor.setCurrent([&now](MetricID metric) -> std::optional<double> {
    const auto found = now.find(metric);
    return found == now.end() ? std::nullopt : std::optional(found->second);
  });
  auto* current = rig.find<QLabel>("ruleEditor.current");
  EXPECT_TRUE(current->isVisibleTo(&rig.editor));
  const struct {
    MetricID metric;
    const char* shown;
  } cases[] = {{MetricID::memUsed, "6.5 GiB"},
               {MetricID::memPressure, "Warning"},
               {MetricID::netDown, "—"},
               {MetricID::cpuTotal, "42.3%"}};
  for (const auto& c : cases) {
    rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(c.metric));
    EXPECT_EQ(current->text(), QString::fromUtf8(c.shown)) << Metric::keyString(c.metric).toStdString();
  }
  // refreshCurrent asks the source again for the picked metric, here CPU, whose reading is now 97.
  now[MetricID::cpuTotal] = 97;
  rig.editor.refreshCurrent();
  // The reading keeps one decimal, "97.0%", unlike the threshold field, which shows "90".
  EXPECT_EQ(current->text(), QStringLiteral("97.0%"));
  rig.editor.show();
  // Shown on screen, the reading's text must fit its label.
  EXPECT_TRUE(test::nothingCutOff(rig.editor));
}

TEST(RuleEditor, PickingAMetricShowsItsDefaultInDisplayUnits) {
  EditorRig rig(base());
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::memUsed));
  // 80 % of the rig's 16 GiB.
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("12.8"));  // 80 % of 16 GiB
  EXPECT_EQ(rig.find<QLabel>("ruleEditor.unit")->text(), QStringLiteral("GiB"));
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::diskFree));
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("20"));
  // Free space brings its own below comparison, row 1.
  EXPECT_EQ(rig.find<QComboBox>("ruleEditor.condition")->currentIndex(), 1);
  // The field follows a change of locale.
  rig.editor.setLocale(QLocale(QLocale::German, QLocale::Germany));
  // The field is rewritten in the new locale. "20" has no decimals, so it looks the same.
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("20"));
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::memUsed));
  // The German decimal comma.
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("12,8"));
  rig.editor.setLocale(kEnglish);
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("12.8"));
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::diskRead));
  EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), QStringLiteral("50"));
  EXPECT_EQ(rig.find<QLabel>("ruleEditor.unit")->text(), QStringLiteral("MB/s"));
  // Back to CPU: its own default, not the threshold the rule started with.
  rig.pick("ruleEditor.metric", 0);
  rig.editor.save();
  EXPECT_EQ(rig.saved->threshold, 90);
  // The duration set in base() survives every metric change.
  EXPECT_EQ(rig.saved->duration, 120);
}

TEST(RuleEditor, TakesTheHeightOfTheRowsOfTheMetricPicked) {
  EditorRig cpu(base());
  EditorRig thermal(RuleEditorForm::withMetric(base(), MetricID::thermalState));
  const int withThreshold = cpu.editor.height();
  const int withLevel = thermal.editor.height();
  // A level metric shows one row where others show the condition and threshold rows, so its dialog
  // is shorter.
  ASSERT_LT(withLevel, withThreshold);  // one level row in place of condition and threshold
  cpu.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::thermalState));
  // The dialog resizes to the picked metric's rows in both directions.
  EXPECT_EQ(cpu.editor.height(), withLevel);
  cpu.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::cpuTotal));
  EXPECT_EQ(cpu.editor.height(), withThreshold);
}

TEST(RuleEditor, SaveTakesATypedThresholdAndRejectsABadOne) {
  {
    EditorRig rig(base());
    // save reads the field's current text itself, without waiting for the field to finish editing.
    rig.type(QStringLiteral("75"));  // still being typed: no editingFinished yet
    rig.editor.save();
    EXPECT_EQ(rig.saved->threshold, 75);
  }
  // What cannot be stored keeps Save disabled with a line that says why; no rule goes out, by
  // the button, by Return or by leaving the field.
  for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("-5"), QStringLiteral(""),
                             QStringLiteral("1e999"), QStringLiteral("101")}) {
    EditorRig rig(base());
    auto* save = rig.find<QPushButton>("ruleEditor.save");
    auto* problem = rig.find<QLabel>("ruleEditor.thresholdProblem");
    EXPECT_TRUE(problem->isHidden());
    const int height = rig.editor.height();
    rig.type(bad);
    EXPECT_FALSE(save->isEnabled()) << bad.toStdString();
    EXPECT_FALSE(problem->isHidden()) << bad.toStdString();
    EXPECT_EQ(problem->text(), RuleEditorForm::readThreshold(bad, MetricID::cpuTotal, kEnglish).problem);
    // The problem line's room is kept in the layout even while the line is hidden, so showing it
    // does not resize the dialog.
    EXPECT_EQ(rig.editor.height(), height) << "the message's line has its room already";
    // Finishing the edit must not reformat or replace text that cannot be read.
    emit rig.find<QLineEdit>("ruleEditor.threshold")->editingFinished();
    EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), bad) << "the typed text stays";
    // Neither Return nor a direct call to save sends a rule while the entry is bad.
    QTest::keyClick(&rig.editor, Qt::Key_Return);
    rig.editor.save();
    EXPECT_EQ(rig.saves, 0) << bad.toStdString();
    EXPECT_FALSE(rig.saved);
    // Mended, it saves.
    rig.type(QStringLiteral("80"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(problem->isHidden());
    EXPECT_EQ(rig.editor.height(), height);
    rig.editor.save();
    ASSERT_EQ(rig.saves, 1);
    EXPECT_EQ(rig.saved->threshold, 80);
  }
  // Picking another metric puts its own threshold in the field: the message goes.
  EditorRig rig(base());
  rig.type(QStringLiteral("-5"));
  // Thermal uses the level picker, so the bad text no longer blocks Save.
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::thermalState));
  EXPECT_TRUE(rig.find<QPushButton>("ruleEditor.save")->isEnabled());
  // Memory's own default replaces "-5" in the field, so its problem goes.
  rig.pick("ruleEditor.metric", RuleEditorForm::metricIndex(MetricID::memUsed));
  EXPECT_TRUE(rig.find<QLabel>("ruleEditor.thresholdProblem")->isHidden());
  rig.editor.save();
  EXPECT_EQ(rig.saves, 1);
}

// Written as dictation or an on-screen keyboard writes it, a threshold is read as a typed one: one
// the metric can reach is saved; one it never can keeps Save off with the reason, on a line whose
// room the editor kept, so its height does not change.
TEST(RuleEditor, ThresholdsOutOfReachAreRefusedWithTheirReason) {
  struct Case {
    MetricID metric;
    QString written;
    std::optional<double> stored;
    QString problem;
  };
  const Case cases[] = {
      {MetricID::cpuTotal, QStringLiteral("55"), 55.0, {}},
      {MetricID::cpuTotal, QStringLiteral("50%"), 50.0, {}},
      {MetricID::cpuTotal, QStringLiteral("150"), std::nullopt,
       QStringLiteral("A percentage cannot be above 100.")},
      {MetricID::gpuUtilization, QStringLiteral("100.1 %"), std::nullopt,
       QStringLiteral("A percentage cannot be above 100.")},
      {MetricID::memUsed, QStringLiteral("12 GiB"), 12 * kGiB, {}},
      {MetricID::memUsed, QStringLiteral("1000000"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory.")},
      {MetricID::memUsed, QStringLiteral("1e299"), std::nullopt,
       QStringLiteral("This computer has 23.5 GiB of usable memory.")},
      {MetricID::swapUsed, QStringLiteral("1e299"), std::nullopt,
       QStringLiteral("8.0 EiB is the largest figure shown.")},
      {MetricID::diskWrite, QStringLiteral("1e13"), std::nullopt,
       QStringLiteral("9.2 EB/s is the largest figure shown.")},
      {MetricID::netDown, QStringLiteral("50 MB/s"), 5e7, {}},
      // Never crossed above, and another unit than the field's: each reason on its one line.
      {MetricID::cpuTotal, QStringLiteral("100"), std::nullopt,
       QStringLiteral("Above 100%, the rule can never fire.")},
      {MetricID::memUsed, QStringLiteral("23.5"), std::nullopt,
       QStringLiteral("Above the 23.5 GiB usable, it can never fire.")},
      {MetricID::memUsed, QStringLiteral("23.5GB"), std::nullopt,
       QStringLiteral("The threshold is a number of GiB.")},
      {MetricID::cpuTotal, QStringLiteral("50 GHz"), std::nullopt,
       QStringLiteral("The threshold is a percentage, 0 to 100.")},
  };
  for (const Case& c : cases) {
    // 23.5 GiB installed, matching the memory messages in the table.
    EditorRig rig(RuleEditorForm::withMetric(base(), c.metric), 23.5 * kGiB);
    // Shown, so the height compared after writing is the laid-out one.
    rig.editor.show();
    const int height = rig.editor.height();
    auto* problem = rig.find<QLabel>("ruleEditor.thresholdProblem");
    rig.dictate(c.written);
    // The written text stays in the field as it was written.
    EXPECT_EQ(rig.find<QLineEdit>("ruleEditor.threshold")->text(), c.written);
    EXPECT_EQ(problem->isHidden(), c.problem.isEmpty()) << c.written.toStdString();
    EXPECT_EQ(problem->text(), c.problem) << c.written.toStdString();
    EXPECT_EQ(rig.find<QPushButton>("ruleEditor.save")->isEnabled(), c.problem.isEmpty());
    EXPECT_EQ(rig.editor.height(), height) << c.written.toStdString();
    EXPECT_TRUE(test::nothingCutOff(rig.editor)) << c.written.toStdString();
    rig.editor.save();
    // Only a readable, reachable entry saves, exactly once, with its figure scaled to stored
    // units.
    EXPECT_EQ(rig.saves, c.stored ? 1 : 0) << c.written.toStdString();
    if (c.stored && rig.saved) {
      EXPECT_EQ(rig.saved->threshold, *c.stored) << c.written.toStdString();
    }
  }
}

TEST(RuleEditor, SteppersPickersAndCancel) {
  AlertRule rule = base();
  // The top of the duration range.
  rule.duration = 3600;
  EditorRig rig(rule);
  auto* duration = rig.find<QAbstractSpinBox>("ruleEditor.duration");
  auto* cooldown = rig.find<QAbstractSpinBox>("ruleEditor.cooldown");
  EXPECT_EQ(duration->text(), QStringLiteral("3600 s"));
  // At 3600, stepping up changes nothing.
  duration->stepUp();  // at the top of its range
  EXPECT_EQ(duration->text(), QStringLiteral("3600 s"));
  // The duration step is 10 s, so stepping down from 3600 gives 3590.
  duration->stepDown();
  // The arrow key steps the cooldown 60 s, from base()'s 1800 to 1860, which is "31 min".
  QTest::keyClick(cooldown, Qt::Key_Up);
  EXPECT_EQ(cooldown->text(), QStringLiteral("31 min"));
  // Severity row 0 saves as info, and condition row 1 as below.
  rig.pick("ruleEditor.severity", 0);
  rig.pick("ruleEditor.condition", 1);
  // base() starts the rule off, so one click turns it on.
  rig.find<QCheckBox>("ruleEditor.enabled")->click();
  rig.find<QPushButton>("ruleEditor.save")->click();
  ASSERT_EQ(rig.saves, 1);
  EXPECT_EQ(rig.saved->duration, 3590);
  EXPECT_EQ(rig.saved->cooldown, 1860);
  EXPECT_EQ(rig.saved->severity, Severity::info);
  EXPECT_EQ(rig.saved->comparison, AlertComparison::below);
  EXPECT_TRUE(rig.saved->isEnabled);
  // The rule's id passes through the dialog unchanged.
  EXPECT_EQ(rig.saved->id, rule.id);

  EditorRig cancelled(rule);
  cancelled.find<QAbstractSpinBox>("ruleEditor.duration")->stepDown();
  cancelled.find<QPushButton>("ruleEditor.cancel")->click();
  EXPECT_EQ(cancelled.saves, 0);
  // Cancel closes with Rejected and calls no save callback.
  EXPECT_EQ(cancelled.editor.result(), QDialog::Rejected);
}

// A screen reader finds each stepper by its field's name, hears its value on it, and its value
// changes on the control that has the focus. Its text is read, not offered for writing; the value
// interface sets it, to the nearest step within the range, and the rule takes it.
TEST(RuleEditor, SteppersAreSpinBoxesNamedAfterTheirField) {
  struct Set {
    double written;
    QString shown;
  };
  struct Case {
    const char* name;
    QString field;
    QString before;
    QString after;
    // Each figure goes through the value interface and is shown clamped to the range and snapped
    // to the step.
    std::vector<Set> sets;  // the last is what the rule keeps
    double stored;
  };
  const Case cases[] = {
      {"ruleEditor.duration",
       QStringLiteral("Must hold for"),
       QStringLiteral("120 s"),
       QStringLiteral("130 s"),
       {{-40, QStringLiteral("0 s")}, {99999, QStringLiteral("3600 s")}, {184, QStringLiteral("180 s")}},
       180},
      {"ruleEditor.cooldown",
       QStringLiteral("Cooldown"),
       QStringLiteral("30 min"),
       QStringLiteral("31 min"),
       {{0, QStringLiteral("1 min")}, {1e9, QStringLiteral("1440 min")}, {100, QStringLiteral("2 min")}},
       120},
  };
  // One dialog for both steppers, so the final save shows that both set values reached the rule.
  EditorRig rig(base());
  rig.editor.show();
  for (const Case& c : cases) {
    auto* stepper = rig.find<QAbstractSpinBox>(c.name);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(stepper);
    ASSERT_NE(heard, nullptr);
    // Each stepper is exposed as a spin box, named by the label of its field.
    EXPECT_EQ(heard->role(), QAccessible::SpinBox) << c.name;
    EXPECT_EQ(heard->text(QAccessible::Name), c.field);
    EXPECT_EQ(heard->text(QAccessible::Value), c.before);
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(heard->text(QAccessible::Value), c.after);
    ASSERT_NE(heard->valueInterface(), nullptr);
    // The value interface reports seconds: 120 + 10 for the duration, 1800 + 60 for the cooldown.
    EXPECT_EQ(heard->valueInterface()->currentValue().toDouble(),
              c.name == std::string("ruleEditor.duration") ? 130 : 1860);
    // Neither "Increment" nor "Decrement" stands alone anywhere in the dialog.
    for (QWidget* widget : rig.editor.findChildren<QWidget*>()) {
      EXPECT_NE(widget->accessibleName(), QStringLiteral("Increment"));
      EXPECT_NE(widget->accessibleName(), QStringLiteral("Decrement"));
    }
    // No editable text interface is offered, so the value can only be set through the value
    // interface or by stepping.
    EXPECT_EQ(heard->editableTextInterface(), nullptr) << c.name;
    QAccessibleTextInterface* text = heard->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), c.after);
    int announced = 0;
    // stepped is RuleStepper's signal. Each set here changes the value, so the count must equal
    // the number of sets.
    auto counting = QObject::connect(qobject_cast<RuleStepper*>(stepper), &RuleStepper::stepped,
                                     [&announced] { ++announced; });
    for (const Set& set : c.sets) {
      heard->valueInterface()->setCurrentValue(set.written);
      EXPECT_EQ(heard->text(QAccessible::Value), set.shown) << set.written;
    }
    EXPECT_EQ(announced, int(c.sets.size())) << c.name;
    // Disconnected so the lambda, which holds a reference to this pass's local count, is not
    // called once the count is gone.
    QObject::disconnect(counting);
    EXPECT_EQ(heard->valueInterface()->currentValue().toDouble(), c.stored);
  }
  rig.editor.save();
  // 180 s and 120 s are the last values set through the value interface.
  EXPECT_EQ(rig.saved->duration, 180);
  EXPECT_EQ(rig.saved->cooldown, 120);
}

// Each kind of rule in light and dark, at the editor's own size: no label is cut off.
TEST(RuleEditor, Screenshots) {
  // One rule each for a threshold metric, a level metric and a below comparison.
  const std::pair<AlertRule, const char*> rules[] = {
      {base(), "editor-cpu"},
      {RuleEditorForm::withMetric(base(), MetricID::thermalState), "editor-thermal"},
      {RuleEditorForm::withMetric(base(), MetricID::diskFree), "editor-disk"},
  };
  for (const auto& [rule, name] : rules) {
    EditorRig rig(rule);
    // grabBoth captures the dialog at its size hint in both looks.
    test::grabBoth(rig.editor, QStringLiteral("alerts"), QString::fromLatin1(name), rig.editor.sizeHint());
    EXPECT_TRUE(test::nothingCutOff(rig.editor)) << name;
  }
  EditorRig rig(base());
  // 101 % shows the problem line, so its shot and fit are checked too.
  rig.type(QStringLiteral("101"));
  test::grabBoth(rig.editor, QStringLiteral("alerts"), QStringLiteral("editor-bad-threshold"),
                 rig.editor.sizeHint());
  EXPECT_TRUE(test::nothingCutOff(rig.editor));
}

}  // namespace
}  // namespace kivo
