/*
 * Keeps a rolling window of CPU and memory points for one selected process, with a plain value
 * copy of each point for the sparklines. reset() names the process and empties all four lists.
 * record() appends only while the caller's selection still equals that process.
 */
#include "features/processes/ProcessHistory.h"

#include "collectors/ProcessSample.h"

namespace kivo {

ProcessHistory::ProcessHistory() {
  // One more than kept: a point is appended before the oldest goes.
  for (auto* points : {&cpu_, &memory_}) points->reserve(kCapacity + 1);
  for (auto* values : {&cpuValues_, &memoryValues_}) values->reserve(kCapacity + 1);
}

void ProcessHistory::reset(std::optional<ProcessIdentity> process) {
  process_ = process;
  cpu_.clear();
  memory_.clear();
  cpuValues_.clear();
  memoryValues_.clear();
}

void ProcessHistory::append(std::vector<LivePoint>& points, std::vector<double>& values,
                            const QDateTime& date, double value) {
  points.push_back(LivePoint{date, value});
  values.push_back(value);
  // With kCapacity at 120, the 121st push drops the front entry, so each list stays at 120 and
  // each value list stays in step with its point list.
  if (points.size() > static_cast<std::size_t>(kCapacity)) {
    points.erase(points.begin());
    values.erase(values.begin());
  }
}

void ProcessHistory::record(const std::optional<ProcessIdentity>& selection, const ProcessRecord* record,
                            const std::optional<QDateTime>& date) {
  // A selection that changed without a reset, or a history never reset to it, gets no points, so
  // one process's figures never land in another's history.
  if (!selection || !process_ || *selection != *process_) return;
  if (!record || record->identity() != *selection || !record->hasStatistics || !date) return;
  if (record->cpuPercent) append(cpu_, cpuValues_, *date, *record->cpuPercent);
  if (record->memory) append(memory_, memoryValues_, *date, static_cast<double>(*record->memory));
}

}  // namespace kivo
