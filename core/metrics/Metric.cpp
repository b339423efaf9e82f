/*
 * Gives every metric its stable dotted export key, its catalogue descriptor, its JSON form and the
 * range of readings accepted for it. kMetrics sets the single order: kAllCases copies its IDs,
 * kIndexByRaw maps each raw value back to a row, and index() turns an ID into that position for
 * key() and for the descriptor table, which must list metrics in the same order. The descriptor
 * table is built once, on first use. Descriptors go to and from JSON with the ID as its number and
 * the unit and quality as their raw strings.
 */
#include "metrics/Metric.h"

#include "metrics/JsonFields.h"

#include <QJsonDocument>

#include <cmath>

namespace kivo {

namespace {

// One row per metric: the ID and the key written in exported files. Row order is the order of
// allCases(), of index() and of the catalogue.
struct MetricRow {
  MetricID id;
  std::string_view key;
};

// Rows must number exactly kMetricCount: one too many does not compile, while one too few would
// leave a value-initialised row with raw value 0 and an empty key. Keys must stay distinct, since
// fromKey() returns the first match.
constexpr std::array<MetricRow, kMetricCount> kMetrics{{
    {MetricID::cpuTotal, "cpu.total"},
    {MetricID::cpuUser, "cpu.user"},
    {MetricID::cpuSystem, "cpu.system"},
    {MetricID::loadAverage1, "cpu.load1"},
    {MetricID::memUsed, "memory.used"},
    {MetricID::memApp, "memory.app"},
    {MetricID::memWired, "memory.wired"},
    {MetricID::memCompressed, "memory.compressed"},
    {MetricID::memCached, "memory.cached"},
    {MetricID::memFree, "memory.free"},
    {MetricID::memPressure, "memory.pressure"},
    {MetricID::swapUsed, "memory.swap"},
    {MetricID::pageIns, "memory.pageins"},
    {MetricID::pageOuts, "memory.pageouts"},
    {MetricID::diskRead, "disk.read"},
    {MetricID::diskWrite, "disk.write"},
    {MetricID::diskFree, "disk.free"},
    {MetricID::netDown, "network.down"},
    {MetricID::netUp, "network.up"},
    {MetricID::batteryCharge, "battery.charge"},
    {MetricID::batteryPower, "battery.power"},
    {MetricID::batteryTemperature, "battery.temperature"},
    {MetricID::thermalState, "thermal.state"},
    {MetricID::gpuUtilization, "gpu.utilization"},
    {MetricID::processCount, "process.count"},
    {MetricID::selfCPU, "self.cpu"},
    {MetricID::selfMemory, "self.memory"},
}};

// The IDs in row order, computed at compile time so allCases() can hand out a span over storage
// that lives for the whole program.
constexpr std::array<MetricID, kMetricCount> kAllCases = [] {
  std::array<MetricID, kMetricCount> ids{};
  for (std::size_t i = 0; i < kMetrics.size(); ++i) ids[i] = kMetrics[i].id;
  return ids;
}();

// Raw values run 1..91; a small table maps them back to positions.
constexpr int kMaxRaw = 91;
// Inverse of the row order, indexed by raw value. With the rows above, table[40] holds 17 (netDown
// is the eighteenth row) and table[20] stays -1 because no metric has raw value 20.
constexpr std::array<int, kMaxRaw + 1> kIndexByRaw = [] {
  std::array<int, kMaxRaw + 1> table{};
  // -1 marks every raw value in the gaps between the numbered groups, such as 5..9.
  for (auto& slot : table) slot = -1;
  for (std::size_t i = 0; i < kMetrics.size(); ++i)
    table[static_cast<int>(kMetrics[i].id)] = static_cast<int>(i);
  return table;
}();

// A string_view need not end in a null, so the length is passed along; the keys here are plain
// ASCII, which UTF-8 reads unchanged.
QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives nothing when the key is missing or holds a non-string such as a number or null; an empty
// string is still a value.
std::optional<QString> stringField(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// The descriptor table, in kMetrics order because descriptor() reads it by Metric::index(). A
// function-local static is initialised once, on first call, and C++ makes that initialisation
// thread-safe.
const std::array<MetricDescriptor, kMetricCount>& catalogue() {
  using U = MetricUnit;
  using Q = MetricQuality;
  static const std::array<MetricDescriptor, kMetricCount> table = [] {
    const QString procStat = QStringLiteral("/proc/stat");
    const QString meminfo = QStringLiteral("/proc/meminfo");
    const QString diskstats = QStringLiteral("/proc/diskstats");
    const QString netStats = QStringLiteral("/proc/net/dev");
    return std::array<MetricDescriptor, kMetricCount>{{
        {MetricID::cpuTotal, QStringLiteral("CPU usage"), U::percent, Q::derived, procStat,
         QStringLiteral(
             "(user + nice + system + irq + softirq + steal ticks) / all ticks between two samples, "
             "summed over all logical cores. 100 % = every core busy.")},
        {MetricID::cpuUser, QStringLiteral("CPU user"), U::percent, Q::derived, procStat,
         QStringLiteral("(user + nice ticks) / all ticks between two samples.")},
        {MetricID::cpuSystem, QStringLiteral("CPU system"), U::percent, Q::derived, procStat,
         QStringLiteral("(system + irq + softirq + steal ticks) / all ticks between two samples.")},
        {MetricID::loadAverage1, QStringLiteral("Load average (1 min)"), U::load, Q::measured,
         QStringLiteral("/proc/loadavg"), QStringLiteral("Kernel 1-minute run-queue average, as reported.")},
        {MetricID::memUsed, QStringLiteral("Memory used"), U::bytes, Q::derived, meminfo,
         QStringLiteral("App memory + wired + compressed.")},
        {MetricID::memApp, QStringLiteral("App memory"), U::bytes, Q::derived, meminfo,
         QStringLiteral("AnonPages + Shmem (memory processes allocated, plus all shared memory and tmpfs "
                        "files, whether a process holds them or not).")},
        {MetricID::memWired, QStringLiteral("Wired memory"), U::bytes, Q::derived, meminfo,
         QStringLiteral("MemTotal − MemFree − app memory − cached files − compressed: all the memory the "
                        "kernel holds and cannot give back, never less than SUnreclaim + KernelStack + "
                        "PageTables.")},
        {MetricID::memCompressed, QStringLiteral("Compressed memory"), U::bytes, Q::measured,
         QStringLiteral("/proc/meminfo, /sys/block/zram*/mm_stat"),
         QStringLiteral("Zswap (physical memory occupied by the compressed swap cache) + mem_used_total of "
                        "every zram device; unavailable when the kernel has neither.")},
        {MetricID::memCached, QStringLiteral("Cached files"), U::bytes, Q::derived, meminfo,
         QStringLiteral("Buffers + Cached − Shmem + SReclaimable.")},
        {MetricID::memFree, QStringLiteral("Free memory"), U::bytes, Q::measured, meminfo,
         QStringLiteral("MemFree.")},
        {MetricID::memPressure, QStringLiteral("Memory pressure level"), U::level, Q::estimated,
         QStringLiteral("/proc/pressure/memory"),
         QStringLiteral("Pressure stall averages over 10 s: 2 = critical when “full” is at least 10 %, "
                        "1 = warning when “some” is at least 10 %, else 0 = normal.")},
        {MetricID::swapUsed, QStringLiteral("Swap used"), U::bytes, Q::measured, meminfo,
         QStringLiteral("SwapTotal − SwapFree.")},
        {MetricID::pageIns, QStringLiteral("Page-ins"), U::perSecond, Q::derived,
         QStringLiteral("/proc/vmstat"), QStringLiteral("Δ pgmajfault / Δ time.")},
        {MetricID::pageOuts, QStringLiteral("Page-outs"), U::perSecond, Q::derived,
         QStringLiteral("/proc/vmstat"), QStringLiteral("Δ pswpout / Δ time.")},
        {MetricID::diskRead, QStringLiteral("Disk read"), U::bytesPerSecond, Q::derived, diskstats,
         QStringLiteral("Δ sectors read × 512 bytes / Δ time, summed over physical block devices.")},
        {MetricID::diskWrite, QStringLiteral("Disk write"), U::bytesPerSecond, Q::derived, diskstats,
         QStringLiteral("Δ sectors written × 512 bytes / Δ time, summed over physical block devices.")},
        {MetricID::diskFree, QStringLiteral("Startup volume available"), U::bytes, Q::measured,
         QStringLiteral("statvfs(3) on /"),
         QStringLiteral("f_bavail × f_frsize for the root file system: the space an ordinary user can still "
                        "write.")},
        {MetricID::netDown, QStringLiteral("Network download"), U::bytesPerSecond, Q::derived, netStats,
         QStringLiteral("Δ rx_bytes / Δ time, summed over wireless, wired and cellular interfaces (tunnels, "
                        "bridges, veth pairs and other virtual links, and loopback excluded).")},
        {MetricID::netUp, QStringLiteral("Network upload"), U::bytesPerSecond, Q::derived, netStats,
         QStringLiteral("Δ tx_bytes / Δ time, summed over wireless, wired and cellular interfaces (tunnels, "
                        "bridges, veth pairs and other virtual links, and loopback excluded).")},
        {MetricID::batteryCharge, QStringLiteral("Battery charge"), U::percent, Q::measured,
         QStringLiteral("/sys/class/power_supply (capacity)"),
         QStringLiteral("capacity, or energy_now / energy_full (charge_now / charge_full), as published by "
                        "the battery driver.")},
        {MetricID::batteryPower, QStringLiteral("Battery power flow"), U::watts, Q::bestEffort,
         QStringLiteral("/sys/class/power_supply (voltage_now, current_now, power_now)"),
         QStringLiteral("Voltage × current, or power_now when the current is missing. Negative while "
                        "discharging. This is the battery flow, not the power drawn by the whole computer "
                        "on AC.")},
        {MetricID::batteryTemperature, QStringLiteral("Battery temperature"), U::celsius, Q::bestEffort,
         QStringLiteral("/sys/class/power_supply (temp)"), QStringLiteral("Value / 10.")},
        {MetricID::thermalState, QStringLiteral("Thermal state"), U::level, Q::estimated,
         QStringLiteral("/sys/class/thermal (thermal zones and their trip points)"),
         QStringLiteral("Zone temperatures against their passive, hot and critical trip points: 0 = nominal, "
                        "1 = fair, 2 = serious, 3 = critical.")},
        {MetricID::gpuUtilization, QStringLiteral("GPU utilization"), U::percent, Q::bestEffort,
         QStringLiteral("/sys/class/drm/card*/device/gpu_busy_percent, NVIDIA management library"),
         QStringLiteral(
             "Busy percentage as published by the graphics driver (amdgpu in sysfs, NVIDIA through "
             "its management library).")},
        {MetricID::processCount, QStringLiteral("Processes"), U::count, Q::measured, QStringLiteral("/proc"),
         QStringLiteral("Number of numeric process directories.")},
        {MetricID::selfCPU, QStringLiteral("KIVO Monitor CPU"), U::percent, Q::derived,
         QStringLiteral("clock_gettime(CLOCK_PROCESS_CPUTIME_ID)"),
         QStringLiteral("Δ (user + system time) / Δ time for this process. 100 % = one core.")},
        {MetricID::selfMemory, QStringLiteral("KIVO Monitor memory"), U::bytes, Q::measured,
         QStringLiteral("/proc/self/status"), QStringLiteral("VmRSS (resident memory) of this process.")},
    }};
  }();
  // The reference stays valid for the rest of the program, so all() and descriptor() may hand it
  // out.
  return table;
}

}  // namespace

namespace Metric {

std::span<const MetricID> allCases() {
  return kAllCases;
}

// Two checks: the bounds keep the lookup inside kIndexByRaw, and the -1 slots reject gaps. Raw 30
// gives row 14, diskRead; raw 20 and raw 92 give nothing.
std::optional<MetricID> fromRawValue(std::int64_t raw) {
  if (raw < 0 || raw > kMaxRaw) return std::nullopt;
  const int i = kIndexByRaw[static_cast<std::size_t>(raw)];
  if (i < 0) return std::nullopt;
  return kMetrics[static_cast<std::size_t>(i)].id;
}

// No check: for each named ID the slot holds its row, from 0 for cpuTotal (raw 1) to 26 for
// selfMemory (raw 91).
int index(MetricID id) {
  return kIndexByRaw[static_cast<std::size_t>(static_cast<int>(id))];
}

// Reads the row found by index(), so the key comes from the same table that fixes the order.
std::string_view key(MetricID id) {
  return kMetrics[static_cast<std::size_t>(index(id))].key;
}

QString keyString(MetricID id) {
  return fromView(key(id));
}

// Linear search over the 27 rows; a differently cased or partial key such as "CPU.total" or "cpu"
// finds nothing.
std::optional<MetricID> fromKey(std::string_view text) {
  for (const auto& row : kMetrics) {
    if (row.key == text) return row.id;
  }
  return std::nullopt;
}

// Writes the raw value, the number the history stores, not the dotted key.
QJsonValue toJson(MetricID id) {
  return QJsonValue(rawValue(id));
}

// The bounds are checked before fromRawValue(), which checks them again and also rejects raw
// values in the gaps.
std::optional<MetricID> fromJson(const QJsonValue& value) {
  const auto number = JsonFields::as<std::int64_t>(value);
  if (!number || *number < 0 || *number > kMaxRaw) return std::nullopt;
  return fromRawValue(*number);
}

// Every case returns its own bounds; the final {0, 0} is reached only for a value outside the
// named cases and admits nothing but exactly 0. Readings are tested with both ends included
// through ValueRange::contains.
ValueRange range(MetricID id) {
  // Byte figures come from 64-bit counters; a process count cannot pass the kernel's PID limit;
  // the monitor's own CPU is a share of one core, so it can pass 100 on a machine with many.
  constexpr double kBytes = 9223372036854775807.0;
  // A terabyte a second: more than any network link or set of disks of this era carries, so a
  // rate beyond it is a counter that wrapped or a row another program wrote.
  constexpr double kBytesPerSecond = 1e12;
  // 4194304 is 2^22. It also bounds the one-minute load, an average count of tasks, and scales the
  // monitor's own CPU bound below.
  constexpr double kPidLimit = 4194304;
  switch (id) {
    // Shares of a whole, 0..100 with a sliver above for rounding: 100.0000000005 passes, 100.01 is
    // left out.
    case MetricID::cpuTotal:
    case MetricID::cpuUser:
    case MetricID::cpuSystem:
    case MetricID::batteryCharge:
    case MetricID::gpuUtilization:
      return {0, 100 + 1e-9};  // a whole that its parts' rounding took past 100
    case MetricID::selfCPU:
      // Each busy core adds up to 100, so eight busy cores read 800; the bound, 419,430,400,
      // allows 100 per possible task.
      return {0, 100 * kPidLimit};
    case MetricID::loadAverage1:
      return {0, kPidLimit};
    case MetricID::memUsed:
    case MetricID::memApp:
    case MetricID::memWired:
    case MetricID::memCompressed:
    case MetricID::memCached:
    case MetricID::memFree:
    case MetricID::swapUsed:
    case MetricID::diskFree:
    case MetricID::selfMemory:
      // As a double, kBytes rounds to 2^63, just past the largest signed 64-bit count.
      return {0, kBytes};
    case MetricID::diskRead:
    case MetricID::diskWrite:
    case MetricID::netDown:
    case MetricID::netUp:
      return {0, kBytesPerSecond};
    case MetricID::pageIns:
    case MetricID::pageOuts:
      return {0, 1e9};  // a billion pages of 4 KiB a second: more than any disk moves
    case MetricID::memPressure:
      // Pressure levels 0 normal, 1 warning, 2 critical, matching the catalogue's method text.
      return {0, 2};
    case MetricID::thermalState:
      return {0, 3};
    case MetricID::batteryPower:
      // Watts in either direction, negative while discharging, so the range is symmetric.
      return {-10000, 10000};
    case MetricID::batteryTemperature:
      return {-273.15, 1000};
    case MetricID::processCount:
      return {0, kPidLimit};
  }
  return {0, 0};
}

}  // namespace Metric

// The ID is written as its raw number and the unit and quality as their raw strings, so stored
// files do not change when the display titles or the enum order change.
QJsonObject MetricDescriptor::toJson() const {
  QJsonObject object;
  object.insert(QStringLiteral("id"), Metric::toJson(id));
  object.insert(QStringLiteral("name"), name);
  object.insert(QStringLiteral("unit"), fromView(Unit::rawValue(unit)));
  object.insert(QStringLiteral("quality"), fromView(Quality::rawValue(quality)));
  object.insert(QStringLiteral("source"), source);
  object.insert(QStringLiteral("method"), method);
  return object;
}

// Every field is read before any is checked, and a missing or wrongly typed one gives nothing; an
// ID that is a whole number but not a metric's raw value also fails.
std::optional<MetricDescriptor> MetricDescriptor::fromJson(const QJsonObject& object) {
  const auto id = Metric::fromJson(object.value(QStringLiteral("id")));
  const auto name = stringField(object, "name");
  const auto unitText = stringField(object, "unit");
  const auto qualityText = stringField(object, "quality");
  const auto source = stringField(object, "source");
  const auto method = stringField(object, "method");
  if (!id || !name || !unitText || !qualityText || !source || !method) return std::nullopt;
  // Only once all six are present are the unit and quality strings matched against their raw-value
  // tables; a string those tables yield no value for fails the whole descriptor.
  const auto unit = Unit::fromRawValue(unitText->toStdString());
  const auto quality = Quality::fromRawValue(qualityText->toStdString());
  if (!unit || !quality) return std::nullopt;
  return MetricDescriptor{*id, *name, *unit, *quality, *source, *method};
}

namespace MetricCatalog {
// A span over the static table, in allCases() order.
std::span<const MetricDescriptor> all() {
  return catalogue();
}
// Indexes by position, so the right descriptor comes back only while the table row at index(id)
// holds that metric.
const MetricDescriptor& descriptor(MetricID id) {
  return catalogue()[static_cast<std::size_t>(Metric::index(id))];
}
}  // namespace MetricCatalog

// English titles, not the raw strings: estimated reads "Estimate" and bestEffort "Best effort".
// The empty result after the switch is reached only for a value outside the named cases.
QString qualityTitle(MetricQuality quality) {
  switch (quality) {
    case MetricQuality::measured:
      return QStringLiteral("Measured");
    case MetricQuality::derived:
      return QStringLiteral("Derived");
    case MetricQuality::estimated:
      return QStringLiteral("Estimate");
    case MetricQuality::bestEffort:
      return QStringLiteral("Best effort");
    case MetricQuality::unavailable:
      return QStringLiteral("Unavailable");
  }
  return {};
}

// One English title per unit, empty for a value outside the named cases.
QString unitTitle(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::percent:
      return QStringLiteral("Percent");
    case MetricUnit::bytes:
      return QStringLiteral("Bytes");
    case MetricUnit::bytesPerSecond:
      return QStringLiteral("Bytes per second");
    case MetricUnit::count:
      return QStringLiteral("Count");
    case MetricUnit::perSecond:
      return QStringLiteral("Per second");
    case MetricUnit::seconds:
      return QStringLiteral("Seconds");
    case MetricUnit::milliseconds:
      return QStringLiteral("Milliseconds");
    case MetricUnit::watts:
      return QStringLiteral("Watts");
    case MetricUnit::celsius:
      return QStringLiteral("Degrees Celsius");
    case MetricUnit::level:
      return QStringLiteral("Level");
    case MetricUnit::load:
      return QStringLiteral("Load average");
  }
  return {};
}

}  // namespace kivo
