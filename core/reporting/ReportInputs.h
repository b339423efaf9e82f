#pragma once

#include "analysis/Finding.h"
#include "collectors/NetworkSample.h"
#include "collectors/PowerSample.h"
#include "collectors/ProcessSample.h"
#include "collectors/SystemInfo.h"
#include "collectors/VolumeInfo.h"
#include "reporting/ReportKind.h"
#include "storage/Series.h"
#include "storage/StoredEvent.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo {

// Everything a report is built from; the reports page fills it from the store, the model and
// the settings. No defaults: every field is given.
struct ReportInputs {
  ReportKind kind;
  QDateTime from;
  QDateTime to;
  double samplingInterval;  // seconds
  SystemInfo system;
  bool includeHostName;
  std::vector<Series> series;  // normally one per entry of the kind's metrics, in that order
  std::vector<VolumeInfo> volumes;
  std::vector<NetworkInterface> interfaces;
  std::vector<ProcessRecord> processes;
  std::optional<PowerSample> power;
  std::vector<Finding> findings;
  std::vector<StoredEvent> events;  // newest first
  std::int64_t eventsLeftOut;       // stored events of the period not listed: dated before the history
                                    // began (written by another program), told with unusable figures
  // Stretches the computer slept (from a "Went to sleep" to the next "Woke up" event) that meet
  // the period, oldest first: a hole in them is sleep.
  std::vector<SeriesGap> asleep;
  // Where the rows of the finer tier begin when the series were read from a coarser one because
  // only it holds the time before; absent otherwise.
  std::optional<QDateTime> finerDetailFrom;
  QString appVersion;
};

}  // namespace kivo
