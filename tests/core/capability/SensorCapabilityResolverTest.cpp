/*
 * Tests SensorCapabilityResolver::resolve, which turns a CapabilityProbes set of reader callbacks
 * into thirty SensorCapability rows, each with an id, name, category, source, classification, note
 * and a present flag. Hand-made probes, starting from nothing(), show that each probed row follows
 * its own reader. CapabilityProbes::system is pointed at fixture trees or at temporary directories
 * to check the real readers against files under a chosen root. The notes are searched for phrases
 * that must say what this computer has: a cpufreq policy, a /proc/cpuinfo clock, hwmon sensors, or
 * power-profiles-daemon.
 */
#include "collectors/SensorCapabilityResolver.h"

#include "LinuxNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <map>

namespace kivo {
namespace {

// Keys each row's present flag by its id. The tests look ids up with std::map::at, which throws if
// a row is missing; if an id were repeated, the last row would win.
std::map<QString, bool> presence(const std::vector<SensorCapability>& rows) {
  std::map<QString, bool> result;
  for (const auto& row : rows) result[row.id] = row.present;
  return result;
}

// Every probe answers with an empty, zero or false reading. cpuFrequency and cpuinfoClockOnly are
// left unset, so resolve has to cope with a probe that was never given.
CapabilityProbes nothing() {
  CapabilityProbes p;
  p.power = [] { return PowerSample(); };
  p.gpuStatistics = [] { return std::vector<GPUStatistics>(); };
  p.topology = [] { return CPUTopology(); };
  p.diskCount = [] { return std::size_t{0}; };
  p.thermal = [] { return std::optional<ThermalLevel>(); };
  p.memoryPressure = [] { return false; };
  p.wifi = [] { return std::optional<WiFiLink>(); };
  p.gpuDevices = [] { return std::vector<GPUDevice>(); };
  return p;
}

// The expected ids of all thirty rows, in the order resolve must return them.
const QStringList kIds = {
    "cpu.load",        "cpu.groups",          "cpu.frequency",       "cpu.temperature",
    "thermal.state",   "thermal.fans",        "battery.temperature", "memory.accounting",
    "memory.pressure", "memory.swap",         "disk.capacity",       "disk.io",
    "disk.health",     "network.throughput",  "network.perprocess",  "network.ssid",
    "network.wifi",    "process.identity",    "process.stats",       "process.stats.other",
    "gpu.devices",     "gpu.utilization",     "gpu.perprocess",      "gpu.temperature",
    "power.battery",   "power.timeremaining", "power.cycles",        "power.flow",
    "power.system",    "power.lowpower"};

// The fourteen rows whose presence depends on a probe. Seven more are expected present whatever
// the probes say; the remaining nine are not checked for presence here.
const QStringList kProbed = {"cpu.groups",    "thermal.state",       "battery.temperature", "memory.pressure",
                             "disk.io",       "network.wifi",        "gpu.devices",         "gpu.utilization",
                             "power.battery", "power.timeremaining", "power.cycles",        "power.flow",
                             "power.system",  "power.lowpower"};

TEST(SensorCapabilityResolver, ThirtyRowsInOrderWithTheirCategories) {
  // Once an id is checked against kIds, the seen set would catch a repeated id even if kIds itself
  // held one.
  const auto rows = SensorCapabilityResolver::resolve(nothing());
  ASSERT_EQ(rows.size(), 30u);
  QSet<QString> seen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, kIds[static_cast<qsizetype>(i)]);
    EXPECT_FALSE(seen.contains(rows[i].id));
    seen.insert(rows[i].id);
    EXPECT_FALSE(rows[i].name.isEmpty());
    EXPECT_FALSE(rows[i].source.isEmpty());
    // No row may be classified as a system command.
    EXPECT_NE(rows[i].classification, CapabilityClass::systemCommand);
    // What nothing reads has no source.
    if (rows[i].classification == CapabilityClass::unavailable ||
        rows[i].classification == CapabilityClass::privilegedHelper) {
      // A row that nothing here reads must show the dash as its source and must not be present.
      EXPECT_EQ(rows[i].source, QStringLiteral("—")) << rows[i].id.toStdString();
      EXPECT_FALSE(rows[i].present);
    }
  }
  // Only a few categories are spot-checked: the three temperatures grouped under Thermal, and one
  // row each for Processes, Power and Network.
  const std::map<QString, QString> categories = {
      {"cpu.temperature", "Thermal"},     {"gpu.temperature", "Thermal"},
      {"battery.temperature", "Thermal"}, {"process.stats.other", "Processes"},
      {"power.lowpower", "Power"},        {"network.ssid", "Network"}};
  for (const auto& row : rows) {
    if (auto it = categories.find(row.id); it != categories.end()) {
      EXPECT_EQ(row.category, it->second);
    }
  }
}

TEST(SensorCapabilityResolver, TextsNameOnlyWhatLinuxHas) {
  // Every text of every row, including an empty note, must pass test::namesOnlyLinux.
  for (const auto& row : SensorCapabilityResolver::resolve(nothing())) {
    for (const QString& text : {row.name, row.source, row.note})
      EXPECT_TRUE(test::namesOnlyLinux(text)) << row.id.toStdString();
  }
}

TEST(SensorCapabilityResolver, NothingProbedMeansOnlyTheFixedRows) {
  const auto present = presence(SensorCapabilityResolver::resolve(nothing()));
  for (const QString& id : kProbed) EXPECT_FALSE(present.at(id)) << id.toStdString();
  // These seven rows stay present even when every probe reads nothing.
  for (const char* id : {"cpu.load", "memory.accounting", "memory.swap", "disk.capacity",
                         "network.throughput", "process.identity", "process.stats"}) {
    EXPECT_TRUE(present.at(QString::fromLatin1(id))) << id;
  }
  // Missing probes count as reading nothing.
  const auto bare = presence(SensorCapabilityResolver::resolve(CapabilityProbes{}));
  for (const QString& id : kProbed) EXPECT_FALSE(bare.at(id)) << id.toStdString();
}

TEST(SensorCapabilityResolver, EachProbedRowFollowsItsReader) {
  // Each reading below is the least that should make its row present: one disk, one GPU device, a
  // nominal thermal level and a default WiFiLink.
  CapabilityProbes p = nothing();
  p.topology = [] {
    CPUTopology t;
    t.groups.push_back(CPUCoreGroup{QStringLiteral("Performance"), 6, 12});
    return t;
  };
  p.diskCount = [] { return std::size_t{1}; };
  p.thermal = [] { return std::optional<ThermalLevel>(ThermalLevel::nominal); };
  p.memoryPressure = [] { return true; };
  p.wifi = [] { return std::optional<WiFiLink>(WiFiLink{}); };
  p.gpuDevices = [] { return std::vector<GPUDevice>(1); };
  p.gpuStatistics = [] {
    GPUStatistics memoryOnly(QStringLiteral("a"));
    memoryOnly.memoryInUse = 1;
    GPUStatistics busy(QStringLiteral("b"));
    // A utilisation of 0.0 still counts. A GPU that reports only memory does not; see the second
    // round below.
    busy.deviceUtilization = 0.0;  // an idle GPU still publishes utilisation
    return std::vector<GPUStatistics>{memoryOnly, busy};
  };
  p.power = [] {
    PowerSample s(true, PowerSourceKind::battery, false, false, false);
    // A time to full alone is enough for power.timeremaining, and a cycle count of 0 is still a
    // cycle count; the voltage and the negative amperage together make power.flow.
    s.minutesToFull = 30;  // only the time to full is known
    s.cycleCount = 0;
    s.voltage = 12.0;
    s.amperage = -1.0;
    s.temperature = 30.0;
    s.systemWatts = 12.0;
    return s;
  };
  const auto present = presence(SensorCapabilityResolver::resolve(p));
  for (const QString& id : kProbed) EXPECT_TRUE(present.at(id)) << id.toStdString();

  // A voltage without a current is no power flow; utilisation must come from some GPU.
  p.power = [] {
    PowerSample s(true, PowerSourceKind::ac, false, false, false);
    s.voltage = 12.0;
    return s;
  };
  p.gpuStatistics = [] {
    GPUStatistics memoryOnly(QStringLiteral("a"));
    memoryOnly.memoryInUse = 1;
    return std::vector<GPUStatistics>{memoryOnly};
  };
  const auto partial = presence(SensorCapabilityResolver::resolve(p));
  EXPECT_TRUE(partial.at(QStringLiteral("power.battery")));
  EXPECT_FALSE(partial.at(QStringLiteral("power.flow")));
  EXPECT_FALSE(partial.at(QStringLiteral("power.timeremaining")));
  EXPECT_FALSE(partial.at(QStringLiteral("gpu.utilization")));
}

// The real readers are pointed at the fixture trees through CapabilityProbes::system.
TEST(SensorCapabilityResolver, RealReadersOnFixtureTrees) {
  // Best-effort figures are probed whatever the user's setting.
  const auto laptop =
      presence(SensorCapabilityResolver::resolve(CapabilityProbes::system(test::fixture("power-laptop"))));
  for (const char* id : {"power.battery", "power.timeremaining", "power.cycles", "power.flow", "power.system",
                         "battery.temperature"}) {
    EXPECT_TRUE(laptop.at(QString::fromLatin1(id))) << id;
  }
  // The laptop fixture has no GPU and no thermal state, so those rows stay absent.
  EXPECT_FALSE(laptop.at(QStringLiteral("gpu.devices")));
  EXPECT_FALSE(laptop.at(QStringLiteral("thermal.state")));

  const auto gpu =
      presence(SensorCapabilityResolver::resolve(CapabilityProbes::system(test::fixture("gpu-amdgpu"))));
  EXPECT_TRUE(gpu.at(QStringLiteral("gpu.devices")));
  EXPECT_TRUE(gpu.at(QStringLiteral("gpu.utilization")));
  EXPECT_FALSE(gpu.at(QStringLiteral("power.battery")));

  const auto warm =
      presence(SensorCapabilityResolver::resolve(CapabilityProbes::system(test::fixture("thermal-laptop"))));
  EXPECT_TRUE(warm.at(QStringLiteral("thermal.state")));
}

TEST(SensorCapabilityResolver, MachineWithoutBatteryShowsNoPowerRows) {
  // Under this fixture none of the battery and power-flow rows may show.
  const auto present = presence(
      SensorCapabilityResolver::resolve(CapabilityProbes::system(test::fixture("power-desktop-mouse"))));
  for (const char* id : {"power.battery", "power.timeremaining", "power.cycles", "power.flow", "power.system",
                         "battery.temperature"}) {
    EXPECT_FALSE(present.at(QString::fromLatin1(id))) << id;
  }
  // No power-profiles-daemon is asked in a fixture tree and it has no firmware profile.
  EXPECT_FALSE(present.at(QStringLiteral("power.lowpower")));
  const auto firmware =
      presence(SensorCapabilityResolver::resolve(CapabilityProbes::system(test::fixture("power-firmware"))));
  // The power-firmware fixture gives power.lowpower through a firmware profile alone.
  EXPECT_TRUE(firmware.at(QStringLiteral("power.lowpower")));
}

TEST(SensorCapabilityResolver, NotesSayWhatThisComputerHas) {
  // Returns the note of the first row with this id, or an empty string if no row has it.
  const auto note = [](const CapabilityProbes& probes, const char* id) {
    for (const auto& row : SensorCapabilityResolver::resolve(probes)) {
      if (row.id == QLatin1String(id)) return row.note;
    }
    return QString();
  };
  // The probes are reused across cases. The lambdas capture c by reference, which holds because
  // resolve runs within the same loop pass.
  CapabilityProbes probes = nothing();
  const struct {
    const char* machine;
    bool cpufreq;
    bool clockOnly;
    std::optional<bool> lowPowerMode;
    const char* frequencyWords;
    const char* lowPowerWords;
  } cases[] = {
      {"virtual machine", false, true, std::nullopt, "no measured frequency here",
       "neither power-profiles-daemon nor"},
      {"no cpufreq driver, measured cpuinfo", false, false, std::nullopt, "has no cpufreq policy", "neither"},
      {"laptop with profiles", true, false, false, "publishes it under /sys/devices/system/cpu/cpufreq",
       "On when"},
  };
  for (const auto& c : cases) {
    // Each case sets the two frequency probes and the low-power mode; std::nullopt stands for a
    // machine that reports no mode at all.
    probes.cpuFrequency = [&c] { return c.cpufreq; };
    probes.cpuinfoClockOnly = [&c] { return c.clockOnly; };
    probes.power = [&c] { return PowerSample(false, PowerSourceKind::ac, false, false, c.lowPowerMode); };
    const QString frequency = note(probes, "cpu.frequency");
    EXPECT_TRUE(frequency.contains(QLatin1String(c.frequencyWords))) << c.machine;
    // Never that the kernel publishes nothing: /proc/cpuinfo has a figure, only not one we read.
    EXPECT_TRUE(frequency.contains(QLatin1String("does not collect it"))) << c.machine;
    // /proc/cpuinfo is named exactly when its clock is the only figure, as in the virtual machine
    // case.
    EXPECT_EQ(frequency.contains(QLatin1String("/proc/cpuinfo")), c.clockOnly) << c.machine;
    EXPECT_TRUE(note(probes, "power.lowpower").contains(QLatin1String(c.lowPowerWords))) << c.machine;
  }
}

// The cpufreq folder is there on virtual machines too, empty: only a policy means the kernel
// publishes a frequency. Without one, /proc/cpuinfo's "cpu MHz" is a measurement only with the
// APERF/MPERF counters; else the note says it is the base clock.
TEST(SensorCapabilityResolver, FrequencyNeedsACpufreqPolicyAndCpuinfoIsNamedWhereItIsNoMeasurement) {
  // The virtual machine's flags include hypervisor and lack aperfmperf; the metal flags include
  // aperfmperf, which the comment above the test ties to a measured "cpu MHz".
  const QByteArray vm =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 2599.998\n"
      "flags\t\t: fpu vme tsc hypervisor\n\n";
  const QByteArray metal =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 3412.204\n"
      "flags\t\t: fpu vme tsc constant_tsc aperfmperf\n\n";
  const struct {
    const char* computer;
    QStringList folders;  // made under the root
    QByteArray cpuinfo;   // empty: no /proc/cpuinfo (or no "cpu MHz", as on ARM)
    const char* words;
  } cases[] = {
      {"laptop with a policy", {"sys/devices/system/cpu/cpufreq/policy0"}, metal, "publishes it under"},
      {"virtual machine with an empty folder",
       {"sys/devices/system/cpu/cpufreq"},
       vm,
       "no measured frequency"},
      {"no folder at all", {"sys/devices/system/cpu"}, vm, "no measured frequency"},
      {"measured cpuinfo without cpufreq", {"sys/devices/system/cpu"}, metal, "has no cpufreq policy"},
      {"no cpuinfo", {"sys/devices/system/cpu"}, {}, "has no cpufreq policy"},
  };
  for (const auto& c : cases) {
    // A fresh temporary root for each case, removed when the pass ends, so folders from one case
    // never leak into the next.
    QTemporaryDir root;
    for (const QString& folder : c.folders) ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    // An empty cpuinfo means no file is written at all, not an empty file.
    if (!c.cpuinfo.isEmpty()) {
      ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("proc")));
      QFile file(root.filePath(QStringLiteral("proc/cpuinfo")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.cpuinfo);
    }
    QString note;
    // If several rows had this id, the last one's note would be kept.
    for (const auto& row :
         SensorCapabilityResolver::resolve(CapabilityProbes::system(root.path().toStdString())))
      if (row.id == QLatin1String("cpu.frequency")) note = row.note;
    // The case name and the whole note are printed on failure so the wrong wording is visible.
    EXPECT_TRUE(note.contains(QLatin1String(c.words))) << c.computer << ": " << note.toStdString();
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Temperatures and fans are never collected; their notes still say whether this computer has a
// hardware-monitoring sensor at all, rather than a general "not available".
TEST(SensorCapabilityResolver, TemperatureNotesSayWhetherAnyHwmonSensorIsPresent) {
  // Each case builds only the hwmon folders named, under a temporary root.
  const struct {
    const char* computer;
    QStringList folders;  // made under the root
    const char* words;
  } cases[] = {
      {"a board with sensors", {"sys/class/hwmon/hwmon0", "sys/class/hwmon/hwmon1"}, "does not collect it"},
      {"a virtual machine with an empty folder", {"sys/class/hwmon"}, "no hardware-monitoring sensor"},
      {"a container without the folder", {"sys/class"}, "no hardware-monitoring sensor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computer);
    QTemporaryDir root;
    for (const QString& folder : c.folders) ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    // Counts the three rows checked, so a renamed or dropped id fails the test instead of being
    // skipped silently.
    int checked = 0;
    for (const auto& row :
         SensorCapabilityResolver::resolve(CapabilityProbes::system(root.path().toStdString()))) {
      if (row.id != QLatin1String("cpu.temperature") && row.id != QLatin1String("gpu.temperature") &&
          row.id != QLatin1String("thermal.fans"))
        continue;
      ++checked;
      // None of the three rows is ever present, whatever the folders; only the note changes with
      // the machine.
      EXPECT_FALSE(row.present) << row.id.toStdString();
      EXPECT_TRUE(row.note.contains(QLatin1String(c.words)))
          << row.id.toStdString() << ": " << row.note.toStdString();
    }
    // Exactly the CPU temperature, GPU temperature and fan rows must have been found.
    EXPECT_EQ(checked, 3);
  }
}

}  // namespace
}  // namespace kivo
