/*
 * Checks what buildReport and ReportGenerator::build put into a Report from ReportInputs. This
 * covers the system rows, the header fields, the per-metric summaries, which tables each report
 * kind gets and in what order, the rows of each table, how events are phrased, and the limitation
 * sentences. Each test starts from a fixture such as systemInputs or emptyInputs, changes a few
 * fields, and builds again. The helpers find tables by their localised title, so an absent table
 * shows up as a null pointer.
 */
#include "LinuxNames.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Lists the table titles in report order, which is what TablesByKind compares.
QStringList titles(const Report& report) {
  QStringList out;
  for (const auto& table : report.tables) out.append(table.title);
  return out;
}

// Returns the first table with exactly this title, or nullptr. Titles are compared after
// localisation, so under an upper-casing Localize the search text must be upper case too.
const ReportTable* tableTitled(const Report& report, const QString& title) {
  for (const auto& table : report.tables)
    if (table.title == title) return &table;
  return nullptr;
}

}  // namespace

TEST(ReportBuild, SystemRows) {
  ReportInputs inputs = systemInputs();
  const Report withHost = buildReport(inputs);
  const QList<QStringList> expected{
      {"Host name", "workstation"},
      {"Model", "ThinkPad X1 Carbon Gen 11"},
      {"Chip", "13th Gen Intel(R) Core(TM) i7-1365U"},
      {"Operating system", "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
      {"Memory", "16.0 GiB"},
      {"CPU cores", "10 (2 Performance, 8 Efficient)"},
      {"Uptime", "6 h 2 min"},  // at the end of the period, two units at most
  };
  EXPECT_EQ(withHost.system, expected);

  // Turning off the host name removes its row, so the remaining six rows shift up and Model comes
  // first. Clearing the topology groups drops the core-kind breakdown, leaving "10". Clearing the
  // OS build drops the bracketed kernel text.
  inputs.includeHostName = false;
  inputs.system.topology.groups.clear();
  inputs.system.osBuild.clear();
  const Report withoutHost = buildReport(inputs);
  ASSERT_EQ(withoutHost.system.size(), 6);
  EXPECT_EQ(withoutHost.system[0], (QStringList{"Model", "ThinkPad X1 Carbon Gen 11"}));
  EXPECT_EQ(withoutHost.system[2], (QStringList{"Operating system", "Debian GNU/Linux 12 (bookworm)"}));
  EXPECT_EQ(withoutHost.system[4], (QStringList{"CPU cores", "10"}));
  // The host name appears nowhere else in the report.
  EXPECT_FALSE(ReportGenerator::json(withoutHost).contains("workstation"));
}

TEST(ReportBuild, HeaderFieldsAndSummaries) {
  const ReportInputs inputs = systemInputs();
  // Wrapping each localised string in «» shows which fields pass through Localize. The title and
  // metric names do; source, method, unit and quality are copied from the descriptor unchanged.
  const Localize marked = [](const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); };
  const Report report = ReportGenerator::build(inputs, englishFormatter(), marked, generatedAt());
  EXPECT_EQ(report.kind, ReportKind::system);
  EXPECT_EQ(report.title, QStringLiteral("«System Overview Report»"));
  EXPECT_EQ(report.generated, generatedAt());
  EXPECT_EQ(report.from, inputs.from);
  EXPECT_EQ(report.to, inputs.to);
  EXPECT_EQ(report.samplingInterval, 2.0);
  EXPECT_EQ(report.appVersion, QStringLiteral("0.1.0"));
  ASSERT_EQ(report.findings.size(), 2u);
  EXPECT_EQ(report.findings[1], inputs.findings[1]);

  // There is one summary per fixture series, twelve in all.
  ASSERT_EQ(report.series.size(), 12u);
  const ReportSeriesSummary& cpu = report.series[0];
  const MetricDescriptor& d = MetricCatalog::descriptor(MetricID::cpuTotal);
  EXPECT_EQ(cpu.metric, MetricID::cpuTotal);
  EXPECT_EQ(cpu.name, QStringLiteral("«") + d.name + QStringLiteral("»"));
  EXPECT_EQ(cpu.source, d.source);  // not localised
  EXPECT_EQ(cpu.method, d.method);
  EXPECT_EQ(cpu.unit, d.unit);
  EXPECT_EQ(cpu.quality, d.quality);
  EXPECT_EQ(cpu.tier, StoreTier::minute);
  EXPECT_EQ(cpu.step, 60.0);
  EXPECT_EQ(cpu.sampleCount, 89);
  EXPECT_EQ(cpu.minimum, 37.5 - 8.5);
  EXPECT_EQ(cpu.maximum, 37.5 + 8.5);
  // The expected average weights three run means by their sample counts: (37.5·30 + 41.75·30 +
  // 33.25·29) / 89 = 3341.75 / 89 ≈ 37.55.
  EXPECT_DOUBLE_EQ(*cpu.average, (37.5 * 30 + 41.75 * 30 + 33.25 * 29) / 89);
  EXPECT_EQ(cpu.gaps, inputs.series[0].gaps);
  EXPECT_EQ(cpu.points, inputs.series[0].points);

  // The GPU series has no samples, so minimum, average and maximum stay empty rather than zero,
  // and its one gap is still carried.
  const ReportSeriesSummary& gpu = report.series[10];
  EXPECT_EQ(gpu.metric, MetricID::gpuUtilization);
  EXPECT_EQ(gpu.sampleCount, 0);
  EXPECT_FALSE(gpu.minimum);
  EXPECT_FALSE(gpu.average);
  EXPECT_FALSE(gpu.maximum);
  EXPECT_EQ(gpu.gaps.size(), 1u);
}

TEST(ReportBuild, SystemTables) {
  const Report report = buildReport(systemInputs());
  // On a system report the five tables come in this fixed order.
  EXPECT_EQ(titles(report),
            (QStringList{"Volumes", "Network interfaces", "Top processes by CPU", "Battery", "Events"}));

  const ReportTable& volumes = report.tables[0];
  EXPECT_EQ(volumes.headers, (QStringList{"Volume", "Format", "Capacity", "Available", "Used"}));
  // Used is the share of capacity not available: 100 GB free of 512 GB gives 80%, and 1.5 TB free
  // of 2 TB gives 25%. When available exceeds capacity, as for "odd", the share stays at 0%
  // instead of going negative.
  const QList<QStringList> volumeRows{
      {"root", "ext4", "512.0 GB", "100.0 GB", "80%"},
      {"Data|Backup", "btrfs", "2.0 TB", "1.5 TB", "25%"},
      {"odd", "nfs4", "1.0 kB", "5.0 kB", "0%"}};  // more available than total
  EXPECT_EQ(volumes.rows, volumeRows);

  const ReportTable& interfaces = report.tables[1];
  EXPECT_EQ(interfaces.rows, (QList<QStringList>{{"wlp2s0", "Wi-Fi", "Active", "3.5 GB", "250.0 MB"}}));

  const ReportTable& processes = report.tables[2];
  EXPECT_EQ(processes.headers, (QStringList{"Process", "PID", "CPU", "Memory", "CPU time"}));
  // By CPU, an absent figure counted as 0; the sort is stable; records without statistics left out.
  const QList<QStringList> processRows{{"evil|name\nsecond line", "77", "120.4%", "50.0 MiB", "1 min 1 s"},
                                       {"firefox-esr", "4321", "85.5%", "1.5 GiB", "1 h 2 min"},
                                       {"kworker/0:1", "900", "—", "—", "1 s"},
                                       {"systemd", "1", "0.0%", "12.4 MiB", "12 s"}};
  EXPECT_EQ(processes.rows, processRows);

  // composed false marks the cells as raw data, with process names exactly as they came. The
  // Events table below is composed, so its outside text is already turned into visible form.
  EXPECT_FALSE(processes.composed) << "names as they came";
  // The fixture's power sample yields all four battery rows, including the two best-effort ones.
  EXPECT_EQ(report.tables[3].rows, (QList<QStringList>{{"Charge", "88%"},
                                                       {"Power source", "Battery"},
                                                       {"Cycle count (best effort)", "123"},
                                                       {"Capacity vs design (best effort)", "90%"}}));

  const ReportTable& events = report.tables[4];
  EXPECT_EQ(events.headers, (QStringList{"Time", "Kind", "Event", "Detail"}));
  // There is one row per fixture event: an alert, a bookmark and a pause in sampling.
  ASSERT_EQ(events.rows.size(), 3);
  // An alert reads as on the alerts page: no raw code, no rule id, the value rounded in its unit.
  EXPECT_EQ(events.rows[0],
            (QStringList{englishFormatter().date(utc(kEnd - 200)), "Alert", "CPU usage — Fired", "91.1%"}));
  // A bookmark reads as its note, a pause in sampling as how long it lasted.
  EXPECT_EQ(events.rows[1].mid(2), (QStringList{"Bookmark", "“build started, fans loud”"}));
  EXPECT_EQ(events.rows[2].mid(2), (QStringList{"No samples", "for 45 min"}));
  EXPECT_TRUE(events.composed);
}

// The events are sentences composed for reading: every outside text in them (a process or an
// interface name, a note) is already in its visible form, right-to-left names isolated alone.
TEST(ReportBuild, EventsHoldOutsideTextInItsVisibleForm) {
  // U+2068 and U+2069 are the first-strong isolate and pop directional isolate marks. "isolated"
  // is the Arabic text already wrapped in them, as outside text might arrive.
  const QString arabic = QStringLiteral("\u0633\u0644\u0627\u0645");
  const QString isolated = QChar(0x2068) + arabic + QChar(0x2069);
  ReportInputs inputs = systemInputs();
  inputs.events = {
      event(kEnd - 30, EventKind::bookmark, QStringLiteral("bookmark"),
            {{QStringLiteral("note"), QStringLiteral("two\nlines \u202Eevil")}}),
      event(kEnd - 20, EventKind::network, QStringLiteral("network.online"),
            {{QStringLiteral("change"), QStringLiteral("linkUp")}, {QStringLiteral("interface"), arabic}}),
      event(kEnd - 10, EventKind::network, QStringLiteral("network.offline"),
            {{QStringLiteral("interfaces"), QStringLiteral("eth0, ") + isolated}}),
      event(kEnd - 5, EventKind::process, QStringLiteral("process.spike"),
            {{QStringLiteral("name"), isolated}}),
  };
  const Report report = buildReport(inputs);
  const ReportTable& events = report.tables.back();
  ASSERT_EQ(events.rows.size(), 4);
  // The note is quoted, its newline is shown as ↵, and the right-to-left override is shown as its
  // code point in single angle quotes, so it cannot reorder the row.
  EXPECT_EQ(events.rows[0][3], QStringLiteral("\u201Ctwo\u21B5lines \u2039U+202E\u203Aevil\u201D"));
  // An interface name given alone is wrapped once in isolate marks.
  EXPECT_EQ(events.rows[1][3], isolated);
  // Isolate marks already inside outside text are also shown as code points. The right-to-left
  // name then gets its own fresh isolate, while eth0 stays bare.
  EXPECT_EQ(events.rows[2][3], QStringLiteral("eth0, \u2068\u2039U+2068\u203A") + arabic +
                                   QStringLiteral("\u2039U+2069\u203A\u2069"));
  // A spike's process name is quoted as well as escaped and isolated.
  EXPECT_EQ(events.rows[3][3], QStringLiteral("\u201C\u2068\u2039U+2068\u203A") + arabic +
                                   QStringLiteral("\u2039U+2069\u203A\u2069\u201D"));
}

TEST(ReportBuild, TablesByKind) {
  struct Case {
    ReportKind kind;
    QStringList titles;
  };
  // Each kind gets its own tables, with Events last when present. The incident and processes kinds
  // use the CPU process table.
  const Case cases[] = {
      {ReportKind::system, {"Volumes", "Network interfaces", "Top processes by CPU", "Battery", "Events"}},
      {ReportKind::cpu, {"Top processes by CPU", "Events"}},
      {ReportKind::memory, {"Top processes by memory", "Events"}},
      {ReportKind::storage, {"Volumes", "Events"}},
      {ReportKind::network, {"Network interfaces", "Events"}},
      {ReportKind::processes, {"Top processes by CPU", "Events"}},
      {ReportKind::incident, {"Top processes by CPU", "Events"}},
  };
  for (const auto& c : cases) {
    ReportInputs inputs = systemInputs();
    inputs.kind = c.kind;
    EXPECT_EQ(titles(buildReport(inputs)), c.titles) << ReportKinds::rawValue(c.kind);
  }
  // Without events there is no Events table.
  ReportInputs quiet = systemInputs();
  quiet.kind = ReportKind::storage;
  quiet.events.clear();
  // A storage report without events is left with Volumes only.
  EXPECT_EQ(titles(buildReport(quiet)), QStringList{"Volumes"});
}

TEST(ReportBuild, ProcessLimitsAndOrder) {
  ReportInputs inputs = systemInputs();
  inputs.processes.clear();
  // Process p_i gets CPU i and memory 1000·(30 − i), so p29 leads by CPU and p0 leads by memory.
  for (int i = 0; i < 30; ++i)
    inputs.processes.push_back(
        process(100 + i, QStringLiteral("p%1").arg(i), i, std::uint64_t(1000 * (30 - i)), 1));
  struct Case {
    ReportKind kind;
    qsizetype rows;
    const char* first;
  };
  // The processes report keeps 25 rows; the cpu and memory reports keep 10.
  const Case cases[] = {
      {ReportKind::processes, 25, "p29"}, {ReportKind::cpu, 10, "p29"}, {ReportKind::memory, 10, "p0"}};
  for (const auto& c : cases) {
    inputs.kind = c.kind;
    const Report report = buildReport(inputs);
    const ReportTable& table = report.tables.front();
    ASSERT_EQ(table.rows.size(), c.rows) << ReportKinds::rawValue(c.kind);
    EXPECT_EQ(table.rows.front().front(), QString::fromLatin1(c.first));
  }

  // A memory report sorts by memory, largest first; an absent footprint counts as 0.
  inputs.kind = ReportKind::memory;
  // "big" has no CPU figure and shows "—", but leads with 1,000,000 bytes. "none" has no memory
  // figure, counts as 0, and comes last, behind the 10 bytes of "small".
  inputs.processes = {process(1, "small", 50.0, 10, 0), process(2, "none", 90.0, std::nullopt, 0),
                      process(3, "big", std::nullopt, 1'000'000, 0)};
  const Report memory = buildReport(inputs);
  const ReportTable* table = tableTitled(memory, "Top processes by memory");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows.size(), 3);
  EXPECT_EQ(table->rows[0][0], QStringLiteral("big"));
  EXPECT_EQ(table->rows[0][2], QStringLiteral("—"));
  EXPECT_EQ(table->rows[2][0], QStringLiteral("none"));

  // No record with statistics still gives the table, without rows.
  inputs.processes = {process(1, "x", 1.0, 1, 0, false)};
  const Report hidden = buildReport(inputs);
  ASSERT_TRUE(tableTitled(hidden, "Top processes by memory"));
  EXPECT_TRUE(tableTitled(hidden, "Top processes by memory")->rows.isEmpty());
}

// The first process sample has no CPU shares yet: a CPU order would list PIDs 1, 2, 3 with "—".
// Every kind ordered by CPU says there is not enough data instead; memory figures need one sample.
TEST(ReportBuild, OneProcessSampleIsNotEnoughForTopProcessesByCPU) {
  ReportInputs inputs = systemInputs();
  inputs.processes = {process(1, "systemd", std::nullopt, 13'000'000, 12),
                      process(2, "kthreadd", std::nullopt, 0, 0),
                      process(3, "big", std::nullopt, 900'000'000, 1)};
  // The notice fills the first cell and the other four are empty, so the row still spans the
  // table's five columns.
  const QStringList notEnough{"Not enough data: CPU shares need two process samples a few seconds apart.", "",
                              "", "", ""};
  for (const ReportKind kind :
       {ReportKind::system, ReportKind::cpu, ReportKind::processes, ReportKind::incident}) {
    inputs.kind = kind;
    const Report report = buildReport(inputs);
    const ReportTable* table = tableTitled(report, "Top processes by CPU");
    ASSERT_TRUE(table) << ReportKinds::rawValue(kind);
    EXPECT_EQ(table->rows, QList<QStringList>{notEnough}) << ReportKinds::rawValue(kind);
  }
  // Ordering by memory needs no CPU share, so the memory report lists all three, with "big" first.
  inputs.kind = ReportKind::memory;
  const Report byMemory = buildReport(inputs);
  const ReportTable* memory = tableTitled(byMemory, "Top processes by memory");
  ASSERT_TRUE(memory);
  ASSERT_EQ(memory->rows.size(), 3);
  EXPECT_EQ(memory->rows[0][0], QStringLiteral("big"));
  // One process with a share is enough for an order: the others read "—".
  inputs.kind = ReportKind::cpu;
  // Once "big" has 4.5% it leads. The two others, still without shares, follow with "—".
  inputs.processes[2].cpuPercent = 4.5;
  const Report byCPU = buildReport(inputs);
  const ReportTable* cpu = tableTitled(byCPU, "Top processes by CPU");
  ASSERT_TRUE(cpu);
  ASSERT_EQ(cpu->rows.size(), 3);
  EXPECT_EQ(cpu->rows[0][2], QStringLiteral("4.5%"));
}

TEST(ReportBuild, InterfacesWithoutActiveOnes) {
  ReportInputs inputs = systemInputs();
  inputs.kind = ReportKind::network;
  inputs.events.clear();
  // eth0 has an address but both flags false; wlan0 has both flags true but no address. Neither is
  // listed, yet the table keeps its title and five headers.
  inputs.interfaces = {interface("eth0", InterfaceKind::ethernet, false, false, {"10.0.0.1"}, 0, 0),
                       interface("wlan0", InterfaceKind::wifi, true, true, {}, 0, 0)};
  const Report report = buildReport(inputs);
  ASSERT_EQ(report.tables.size(), 1u);
  EXPECT_EQ(report.tables[0].title, QStringLiteral("Network interfaces"));
  EXPECT_EQ(report.tables[0].headers.size(), 5);
  EXPECT_TRUE(report.tables[0].rows.isEmpty());

  // A display name is shown with the kernel name in brackets; IPv6 alone counts as an address.
  NetworkInterface named = interface("wg0", InterfaceKind::tunnel, true, true, {}, 1000, 2000);
  named.displayName = QStringLiteral("Office VPN");
  named.ipv6 = {QStringLiteral("fd00::1")};
  inputs.interfaces = {named};
  // Traffic counts use decimal units: 1000 bytes reads 1.0 kB.
  EXPECT_EQ(buildReport(inputs).tables[0].rows,
            (QList<QStringList>{{"Office VPN (wg0)", "VPN / tunnel", "Active", "1.0 kB", "2.0 kB"}}));
}

TEST(ReportBuild, BatteryRows) {
  ReportInputs inputs = systemInputs();
  PowerSample power;
  power.hasBattery = true;
  power.source = PowerSourceKind::ac;
  // Only Charge and Power source remain. With a design capacity of 0 there is no ratio row, and
  // the charge, never set here, reads "—".
  power.designCapacity = 0;
  power.maxCapacity = 4000;
  inputs.power = power;
  const Report report = buildReport(inputs);
  const ReportTable* battery = tableTitled(report, "Battery");
  ASSERT_TRUE(battery);
  EXPECT_EQ(battery->rows, (QList<QStringList>{{"Charge", "—"}, {"Power source", "AC adapter"}}));

  // Without a battery, or without a power sample, there is no Battery table.
  power.hasBattery = false;
  inputs.power = power;
  EXPECT_FALSE(tableTitled(buildReport(inputs), "Battery"));
  inputs.power.reset();
  // Clearing the power sample altogether removes the table as well.
  EXPECT_FALSE(tableTitled(buildReport(inputs), "Battery"));
}

TEST(ReportBuild, EventsAreCappedAtOneHundred) {
  ReportInputs inputs = systemInputs();
  inputs.events.clear();
  // Event e_i sits at kEnd − i. Only the first 100 in the given order are kept, e0 to e99; e100 to
  // e129 are dropped.
  for (int i = 0; i < 130; ++i)
    inputs.events.push_back(event(kEnd - i, EventKind::system, QStringLiteral("e%1").arg(i), {}));
  const Report report = buildReport(inputs);
  const ReportTable* events = tableTitled(report, "Events");
  ASSERT_TRUE(events);
  ASSERT_EQ(events->rows.size(), 100);
  EXPECT_EQ(events->rows.front()[2], QStringLiteral("e0"));
  EXPECT_EQ(events->rows.back()[2], QStringLiteral("e99"));
  EXPECT_EQ(events->rows.back()[3], QString());  // empty payload, empty cell
}

TEST(ReportBuild, AlertEventsReadAsTheAlertsPageShowsThem) {
  // v makes a payload holding only a value and a rule id. rule adds the threshold, the comparison
  // and an optional hold in seconds, which together form the condition shown in the title.
  const auto v = [](const char* value) {
    return QMap<QString, QString>{{QStringLiteral("value"), QLatin1String(value)},
                                  {QStringLiteral("rule"), QStringLiteral("r-1")}};
  };
  const auto rule = [&](const char* value, const char* threshold, const char* comparison,
                        const char* duration) {
    QMap<QString, QString> payload = v(value);
    payload.insert(QStringLiteral("threshold"), QLatin1String(threshold));
    payload.insert(QStringLiteral("comparison"), QLatin1String(comparison));
    if (duration) payload.insert(QStringLiteral("duration"), QLatin1String(duration));
    return payload;
  };
  // Values are rounded in their unit: 99.12005… reads 99.1%, and 52000000 bytes/s reads 52.0 MB/s.
  // Thermal level 2 reads as its name. A value that is not a number leaves the detail empty.
  const struct {
    const char* code;
    std::optional<MetricID> metric;
    QMap<QString, QString> payload;
    const char* event;
    const char* detail;
  } cases[] = {
      {"alert.fired", MetricID::cpuTotal, v("99.12005028284099"), "CPU usage — Fired", "99.1%"},
      {"alert.resolved", MetricID::netDown, v("52000000"), "Network download — Resolved", "52.0 MB/s"},
      {"alert.fired", MetricID::thermalState, v("2"), "Thermal state — Fired", "Serious"},
      {"alert.fired", MetricID::cpuTotal, v("not a number"), "CPU usage — Fired", ""},
      // Without a metric there is no title to give: the stored code and payload stay.
      {"alert.fired", std::nullopt, v("91"), "alert.fired", "rule=r-1 value=91"},
      // Two rules on one metric: each event names its rule's condition.
      {"alert.fired", MetricID::cpuTotal, rule("99.9", "90.0", "above", "120"),
       "CPU usage, above 90.0% for 2 min — Fired", "99.9%"},
      {"alert.fired", MetricID::cpuTotal, rule("99.9", "95.0", "above", "300"),
       "CPU usage, above 95.0% for 5 min — Fired", "99.9%"},
      {"alert.resolved", MetricID::diskFree, rule("2.1e10", "2.0e10", "below", "60"),
       "Startup volume available, below 20.0 GB for 1 min — Resolved", "21.0 GB"},
      {"alert.fired", MetricID::memPressure, rule("2", "1.0", "above", "30"),
       "Memory pressure level, at or above Warning for 30 s — Fired", "Critical"},
      // Stored before the rule's hold was kept: the condition without it.
      {"alert.fired", MetricID::cpuTotal, rule("91", "90.0", "above", nullptr),
       "CPU usage, above 90.0% — Fired", "91.0%"},
      {"alert.fired", MetricID::cpuTotal, rule("91", "90.0", "sideways", "60"), "CPU usage — Fired", "91.0%"},
  };
  // Without a metric, the raw code stays and the payload reads as key=value pairs in key order. A
  // 120 s hold reads "2 min", and a 2.0e10-byte threshold reads 20.0 GB. A pressure threshold
  // names its level with "at or above". An unknown comparison drops the condition entirely.
  for (const auto& c : cases) {
    ReportInputs inputs = systemInputs();
    inputs.events = {event(kEnd - 10, EventKind::alert, QLatin1String(c.code), c.payload, c.metric)};
    const Report report = buildReport(inputs);
    const ReportTable* events = tableTitled(report, "Events");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->rows.size(), 1);
    EXPECT_EQ(events->rows[0][2], QString::fromUtf8(c.event)) << c.code;
    EXPECT_EQ(events->rows[0][3], QString::fromUtf8(c.detail)) << c.code;
  }
}

// A network change reads as the network page says it, never as its stored keys.
TEST(ReportBuild, NetworkEventsReadAsWords) {
  // The change key picks the phrase and the detail names that one interface. The full interface
  // list is ignored whenever a change is given.
  const auto change = [](const char* what, const char* interface, const char* kind) {
    return QMap<QString, QString>{{QStringLiteral("change"), QLatin1String(what)},
                                  {QStringLiteral("interface"), QLatin1String(interface)},
                                  {QStringLiteral("interfaceKind"), QLatin1String(kind)},
                                  {QStringLiteral("interfaces"), QStringLiteral("eth0,kivo0")}};
  };
  const struct {
    const char* code;
    QMap<QString, QString> payload;
    const char* event;
    const char* detail;
  } cases[] = {
      {"network.online", change("added", "kivo0", "other"), "Interface added", "kivo0"},
      {"network.online", change("removed", "kivo1", "other"), "Interface removed", "kivo1"},
      {"network.offline", change("linkDown", "eth0", "ethernet"), "Link down", "eth0"},
      {"network.online", change("linkUp", "wlan0", "wifi"), "Link up", "wlan0"},
      {"network.online",
       {{QStringLiteral("interfaces"), QStringLiteral("eth0,kivo1,kivo0")}},
       "Connected",
       "eth0, kivo1, kivo0"},
      {"network.offline", {{QStringLiteral("interfaces"), QString()}}, "Disconnected", ""},
  };
  // Without a change key, online and offline read as Connected and Disconnected, and the comma
  // list is rejoined with ", ". An empty list gives an empty detail.
  for (const auto& c : cases) {
    ReportInputs inputs = systemInputs();
    inputs.events = {event(kEnd - 10, EventKind::network, QLatin1String(c.code), c.payload)};
    const Report report = buildReport(inputs);
    const ReportTable* events = tableTitled(report, "Events");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->rows.size(), 1);
    EXPECT_EQ(events->rows[0][2], QString::fromUtf8(c.event)) << c.event;
    EXPECT_EQ(events->rows[0][3], QString::fromUtf8(c.detail)) << c.event;
  }
}

// A spike reads as the process and what it did, never as its stored keys; figures that are not
// numbers are left out.
TEST(ReportBuild, SpikeEventsReadAsWords) {
  // The name is always "xz"; pid, peak and duration are added only when given.
  const auto payload = [](const char* pid, const char* peak, const char* duration) {
    QMap<QString, QString> p{{QStringLiteral("name"), QStringLiteral("xz")}};
    if (pid) p.insert(QStringLiteral("pid"), QLatin1String(pid));
    if (peak) p.insert(QStringLiteral("peak"), QLatin1String(peak));
    if (duration) p.insert(QStringLiteral("duration"), QLatin1String(duration));
    return p;
  };
  // 3725 s reads "1 h 2 min": at most two units, so the seconds are dropped. A missing pid or
  // duration drops its part. "x", "99,5" and "long" are not numbers, so all three parts go and
  // only the quoted name remains.
  const struct {
    QMap<QString, QString> payload;
    const char* detail;
  } cases[] = {
      {payload("4242", "99.3", "44"), "“xz”, PID 4242: up to 99.3% of one core for 44 s"},
      {payload("4242", "196.0", "3725"), "“xz”, PID 4242: up to 196.0% of one core for 1 h 2 min"},
      {payload(nullptr, "99.5", nullptr), "“xz”: up to 99.5% of one core"},
      {payload("x", "99,5", "long"), "“xz”"},
  };
  for (const auto& c : cases) {
    ReportInputs inputs = systemInputs();
    inputs.events = {event(kEnd - 10, EventKind::process, QStringLiteral("process.spike"), c.payload)};
    const Report report = buildReport(inputs);
    const ReportTable* events = tableTitled(report, "Events");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->rows.size(), 1);
    EXPECT_EQ(events->rows[0][2], QStringLiteral("Process spike"));
    EXPECT_EQ(events->rows[0][3], QString::fromUtf8(c.detail));
  }
}

TEST(ReportBuild, Limitations) {
  const Report full = buildReport(systemInputs());
  ASSERT_EQ(full.limitations.size(), 5);
  // The full fixture gives five limitation sentences, the first saying where values come from.
  EXPECT_TRUE(full.limitations[0].startsWith("Values come from"));
  // No text of the other platform reaches a Linux report.
  for (const auto& sentence : full.limitations) EXPECT_TRUE(test::namesOnlyLinux(sentence));

  const Report empty = buildReport(emptyInputs());
  // With no stored samples, a sentence saying so is added in front, making six. Clearing the
  // series list as well gives the same count.
  ASSERT_EQ(empty.limitations.size(), 6);
  EXPECT_EQ(empty.limitations[0], QStringLiteral("No stored samples exist for the selected period."));

  ReportInputs none = emptyInputs();
  none.series.clear();
  EXPECT_EQ(buildReport(none).limitations.size(), 6);
}

TEST(ReportBuild, LocalisesEveryTitleAndHeaderButPID) {
  // Upper-casing every localised string marks what passed through Localize: titles, headers, event
  // kinds and system labels change, while data such as the host name stays.
  const Localize upper = [](const QString& s) { return s.toUpper(); };
  const Report report = ReportGenerator::build(systemInputs(), englishFormatter(), upper, generatedAt());
  const ReportTable* processes = tableTitled(report, "TOP PROCESSES BY CPU");
  ASSERT_TRUE(processes);
  EXPECT_EQ(processes->headers, (QStringList{"PROCESS", "PID", "CPU", "MEMORY", "CPU TIME"}));
  EXPECT_EQ(tableTitled(report, "EVENTS")->rows[0][1], QStringLiteral("ALERT"));
  EXPECT_EQ(report.system[0][0], QStringLiteral("HOST NAME"));
  // Data is shown as given.
  EXPECT_EQ(report.system[0][1], QStringLiteral("workstation"));
  // The second row is firefox-esr because the odd name leads by CPU; the name itself is left
  // unchanged.
  EXPECT_EQ(processes->rows[1][0], QStringLiteral("firefox-esr"));
}
