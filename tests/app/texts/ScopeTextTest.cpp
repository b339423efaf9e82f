#include "texts/ScopeText.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Inside a PID namespace the System card's process count is the namespace's, while uptime and
// load stay the whole machine's: each label says whose it is.
TEST(ScopeText, LabelsSayWhoseFigureItIs) {
  OwnScope container;
  container.pidNamespace = true;
  const struct {
    const char* key;
    const char* host;
    const char* inNamespace;
  } cases[] = {
      {"Processes", "Processes", "Processes (this namespace)"},
      {"Uptime", "Uptime", "Uptime (whole machine)"},
      {"Load average (1 min)", "Load average (1 min)", "Load average (1 min, whole machine)"},
      {"Model", "Model", "Model"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScopeText::label(c.key, OwnScope{}), QString::fromUtf8(c.host));
    EXPECT_EQ(ScopeText::label(c.key, container), QString::fromUtf8(c.inNamespace));
  }
  const ValueFormatter format{QLocale(QLocale::English, QLocale::UnitedStates)};
  EXPECT_EQ(ScopeText::cpuLimit(container, format), std::nullopt);
  EXPECT_EQ(ScopeText::memoryLimit(container, format), std::nullopt);
  container.cpuLimit = 0.5;
  EXPECT_EQ(ScopeText::cpuLimit(container, format),
            QStringLiteral("whole machine; this group may use 0.5 CPUs"));
}

}  // namespace
}  // namespace kivo
