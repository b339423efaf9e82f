#pragma once

#include "storage/RetentionPolicy.h"
#include "storage/TimeSeriesStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kivo::test {

// A week and an hour of CPU samples a minute apart, in a store that kept minute rows three days
// and then had its retention raised to the default: hour rows hold the whole week, minute rows
// only its last three days.
inline std::unique_ptr<TimeSeriesStore> weekWhoseMinuteRowsBeginLate(const QDateTime& now) {
  RetentionPolicy kept;
  kept.minute = 3 * 86400;
  auto store = std::make_unique<TimeSeriesStore>(std::nullopt, kept);
  const std::vector<MetricValue> cpu = {{MetricID::cpuTotal, 30.0}};
  for (qint64 t = -7 * 86400 - 3600; t <= 0; t += 60) {
    store->append(cpu, now.addSecs(t));
    if (t % 3600 == 0) {
      EXPECT_TRUE(store->flush(now.addSecs(t)));  // the queue is bounded
    }
  }
  EXPECT_TRUE(store->flush(now));
  store->setRetention(RetentionPolicy{});
  return store;
}

}  // namespace kivo::test
