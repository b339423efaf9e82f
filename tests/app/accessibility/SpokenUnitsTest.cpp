// Figures a screen reader reads from a control carry their unit, as the screen shows it.

#include "TestSupport.h"

#include "features/alerts/RuleEditor.h"
#include "features/alerts/RuleEditorForm.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The threshold's unit follows the metric: what is said of the field names it.
TEST(SpokenUnits, TheThresholdSaysItsUnit) {
  const MetricID cases[] = {MetricID::cpuTotal, MetricID::memUsed, MetricID::diskRead};
  AlertRule rule;
  RuleEditor editor(rule, 0, {});
  auto* metric = editor.findChild<QComboBox*>(QStringLiteral("ruleEditor.metric"));
  auto* threshold = editor.findChild<QLineEdit*>(QStringLiteral("ruleEditor.threshold"));
  auto* unit = editor.findChild<QLabel*>(QStringLiteral("ruleEditor.unit"));
  ASSERT_TRUE(metric && threshold && unit);
  QStringList units;
  for (MetricID each : cases) {
    const int index = RuleEditorForm::metricIndex(each);
    metric->setCurrentIndex(index);
    emit metric->activated(index);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(threshold);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Threshold"));
    EXPECT_FALSE(unit->text().isEmpty());
    EXPECT_EQ(iface->text(QAccessible::Description), unit->text());
    units << unit->text();
  }
  units.removeDuplicates();
  EXPECT_EQ(units.size(), 3) << "the unit did not follow the metric";
}

}  // namespace
}  // namespace kivo
