/*
 * Converts process records and whole process samples to and from JSON objects.
 * ProcessSample::toJson builds each entry through ProcessRecord::toJson and adds the sample's
 * counts and interval; fromJson reverses this and rejects the whole sample if any count, key or
 * record fails. A record always writes the eight fields fromJson requires, but writes its optional
 * figures only when set and its flags only when true. fromJson therefore reads missing ones back
 * as absent, zero or false, and range-checks the required integers before narrowing them to the
 * struct's 32-bit fields.
 */
#include "collectors/ProcessSample.h"

#include "metrics/JsonFields.h"

#include <QJsonArray>

namespace kivo {

QJsonObject ProcessRecord::toJson() const {
  using JsonFields::put;
  // These eight keys are the ones fromJson requires, so they are written whatever their value; uid
  // goes in as qint64 so the whole unsigned 32-bit range is written as a non-negative number.
  QJsonObject object{{QLatin1String("pid"), pid},         {QLatin1String("parentPID"), parentPID},
                     {QLatin1String("name"), name},       {QLatin1String("uid"), static_cast<qint64>(uid)},
                     {QLatin1String("user"), user},       {QLatin1String("hasStatistics"), hasStatistics},
                     {QLatin1String("cpuTime"), cpuTime}, {QLatin1String("threads"), threads}};
  put(object, "startTime", startTime);
  put(object, "path", path);
  put(object, "cpuPercent", cpuPercent);
  put(object, "memory", memory);
  put(object, "diskRead", diskRead);
  put(object, "diskWritten", diskWritten);
  put(object, "power", power);
  // startTicks is a plain integer, so zero stands for "not known" and is left out; fromJson's
  // value_or(0) restores it, keeping a round trip equal under operator==.
  if (startTicks != 0) put(object, "startTicks", std::optional(startTicks));
  // The flags are written only when true, which keeps the common object small; a missing key
  // decodes to false.
  if (pathDeleted) object.insert(QLatin1String("pathDeleted"), true);
  if (ended) object.insert(QLatin1String("ended"), true);
  if (stopped) object.insert(QLatin1String("stopped"), true);
  if (isApp) object.insert(QLatin1String("isApp"), true);
  return object;
}

std::optional<ProcessRecord> ProcessRecord::fromJson(const QJsonObject& object) {
  namespace J = JsonFields;
  // Every required key is read before the single check below, so any one missing or mistyped key
  // rejects the record.
  const auto pid = J::required<std::int64_t>(object, "pid");
  const auto parentPID = J::required<std::int64_t>(object, "parentPID");
  const auto name = J::required<QString>(object, "name");
  const auto uid = J::required<std::uint64_t>(object, "uid");
  const auto user = J::required<QString>(object, "user");
  const auto hasStatistics = J::required<bool>(object, "hasStatistics");
  const auto cpuTime = J::required<double>(object, "cpuTime");
  const auto threads = J::required<std::int64_t>(object, "threads");
  if (!pid || !parentPID || !name || !uid || !user || !hasStatistics || !cpuTime || !threads)
    return std::nullopt;
  // Checked before the static_casts below, which would otherwise silently truncate: a pid of
  // 4294967296 would become 0, and a negative thread count is rejected outright.
  if (*pid < INT32_MIN || *pid > INT32_MAX || *parentPID < INT32_MIN || *parentPID > INT32_MAX ||
      *uid > UINT32_MAX || *threads < 0 || *threads > INT32_MAX) {
    return std::nullopt;
  }
  const auto startTime = J::optional<QDateTime>(object, "startTime");
  const auto path = J::optional<QString>(object, "path");
  const auto cpuPercent = J::optional<double>(object, "cpuPercent");
  const auto memory = J::optional<std::uint64_t>(object, "memory");
  const auto diskRead = J::optional<std::uint64_t>(object, "diskRead");
  const auto diskWritten = J::optional<std::uint64_t>(object, "diskWritten");
  const auto power = J::optional<double>(object, "power");
  const auto ended = J::optional<bool>(object, "ended");
  const auto stopped = J::optional<bool>(object, "stopped");
  const auto isApp = J::optional<bool>(object, "isApp");
  const auto startTicks = J::optional<std::uint64_t>(object, "startTicks");
  const auto pathDeleted = J::optional<bool>(object, "pathDeleted");
  // Each optional read carries an ok flag beside its value; a failed one rejects the whole record
  // instead of dropping just that field.
  if (!startTicks.ok || !pathDeleted.ok || !ended.ok || !stopped.ok || !isApp.ok || !startTime.ok ||
      !path.ok || !cpuPercent.ok || !memory.ok || !diskRead.ok || !diskWritten.ok || !power.ok) {
    return std::nullopt;
  }
  ProcessRecord record;
  record.pid = static_cast<std::int32_t>(*pid);
  record.parentPID = static_cast<std::int32_t>(*parentPID);
  record.name = *name;
  record.uid = static_cast<std::uint32_t>(*uid);
  record.user = *user;
  record.startTime = startTime.value;
  // Absent startTicks maps back to the 0 that toJson leaves out; the three flags likewise default
  // to false.
  record.startTicks = startTicks.value.value_or(0);
  record.path = path.value;
  record.pathDeleted = pathDeleted.value.value_or(false);
  record.hasStatistics = *hasStatistics;
  record.cpuPercent = cpuPercent.value;
  record.cpuTime = *cpuTime;
  record.memory = memory.value;
  record.threads = static_cast<int>(*threads);
  record.diskRead = diskRead.value;
  record.diskWritten = diskWritten.value;
  record.power = power.value;
  record.ended = ended.value.value_or(false);
  record.stopped = stopped.value.value_or(false);
  record.isApp = isApp.value.value_or(false);
  return record;
}

QJsonObject ProcessSample::toJson() const {
  QJsonArray array;
  // Records are written in the vector's order, so the array keeps the sample's /proc order.
  for (const auto& process : processes) array.append(process.toJson());
  return QJsonObject{{QLatin1String("processes"), array},
                     {QLatin1String("total"), total},
                     {QLatin1String("restricted"), restricted},
                     {QLatin1String("interval"), interval}};
}

std::optional<ProcessSample> ProcessSample::fromJson(const QJsonObject& object) {
  const QJsonValue processes = object.value(QLatin1String("processes"));
  const auto total = JsonFields::required<std::int64_t>(object, "total");
  const auto restricted = JsonFields::required<std::int64_t>(object, "restricted");
  const auto interval = JsonFields::required<double>(object, "interval");
  if (!processes.isArray() || !total || !restricted || !interval) return std::nullopt;
  // The counts must fit a non-negative int before narrowing; interval is taken as any double.
  if (*total < 0 || *total > INT32_MAX || *restricted < 0 || *restricted > INT32_MAX) return std::nullopt;
  ProcessSample sample;
  sample.total = static_cast<int>(*total);
  sample.restricted = static_cast<int>(*restricted);
  sample.interval = *interval;
  // An empty array gives a sample with no processes; a non-object entry or an invalid record fails
  // the whole sample, so a partly read sample is never returned.
  for (const QJsonValue value : processes.toArray()) {
    if (!value.isObject()) return std::nullopt;
    auto record = ProcessRecord::fromJson(value.toObject());
    if (!record) return std::nullopt;
    sample.processes.push_back(std::move(*record));
  }
  return sample;
}

}  // namespace kivo
