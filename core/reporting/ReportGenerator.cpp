#include "reporting/ReportGenerator.h"

#include "analysis/StoredEvents.h"
#include "collectors/ThermalLevel.h"
#include "metrics/OutsideText.h"
#include "reporting/ReportGaps.h"
#include "storage/StoreTime.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace kivo::ReportGenerator {

QString title(ReportKind kind) {
  switch (kind) {
    case ReportKind::system:
      return QStringLiteral("System Overview Report");
    case ReportKind::cpu:
      return QStringLiteral("CPU Analysis Report");
    case ReportKind::memory:
      return QStringLiteral("Memory Analysis Report");
    case ReportKind::storage:
      return QStringLiteral("Storage Analysis Report");
    case ReportKind::network:
      return QStringLiteral("Network Analysis Report");
    case ReportKind::processes:
      return QStringLiteral("Process Activity Report");
    case ReportKind::incident:
      return QStringLiteral("Performance Incident Report");
  }
  return {};
}

namespace {

ReportCellValue number(double value) {
  return {value, std::nullopt};
}

ReportCellValue moment(const QDateTime& date) {
  // Whole seconds, as the JSON writes them.
  return {std::nullopt, std::floor(StoreTime::seconds(date))};
}

QStringList systemRow(const QString& label, const QString& value) {
  return {label, value};
}

QList<QStringList> systemRows(const ReportInputs& in, const ValueFormatter& f, const Localize& L) {
  const SystemInfo& s = in.system;
  QList<QStringList> rows;
  if (in.includeHostName) rows.append(systemRow(L(QStringLiteral("Host name")), s.hostName));
  rows.append(systemRow(L(QStringLiteral("Model")), s.model.value_or(QStringLiteral("—"))));
  rows.append(systemRow(L(QStringLiteral("Chip")), s.chip));
  const QString os =
      s.osBuild.isEmpty() ? s.osVersion : s.osVersion + QStringLiteral(" (") + s.osBuild + u')';
  rows.append(systemRow(L(QStringLiteral("Operating system")), os));
  rows.append(systemRow(L(QStringLiteral("Memory")), f.bytes(s.physicalMemory, true)));
  QString cores = QString::number(s.topology.physicalCores);
  if (!s.topology.groups.empty()) {
    QStringList groups;
    for (const auto& group : s.topology.groups)
      groups.append(QString::number(group.physicalCores) + u' ' + group.name);
    cores += QStringLiteral(" (") + groups.join(QStringLiteral(", ")) + u')';
  }
  rows.append(systemRow(L(QStringLiteral("CPU cores")), cores));
  const double uptime = static_cast<double>(s.bootTime.msecsTo(in.to)) / 1000.0;
  rows.append(systemRow(L(QStringLiteral("Uptime")), f.duration(uptime)));
  return rows;
}

ReportSeriesSummary summarise(const Series& series, const Localize& L) {
  const MetricDescriptor& d = MetricCatalog::descriptor(series.metric);
  ReportSeriesSummary s;
  s.metric = series.metric;
  s.name = L(d.name);
  s.unit = d.unit;
  s.quality = d.quality;
  s.source = d.source;
  s.method = d.method;
  s.tier = series.tier;
  s.step = series.step;
  s.sampleCount = series.sampleCount();
  // No sample in the period (a battery the computer lacks, say): nothing was measured, so the row
  // claims no quality but unavailable, in every format alike.
  if (s.sampleCount == 0) s.quality = MetricQuality::unavailable;
  s.minimum = series.minimum();
  s.average = series.average();
  s.maximum = series.maximum();
  s.gaps = series.gaps;
  s.points = series.points;
  return s;
}

QStringList localized(const Localize& L, std::initializer_list<const char*> keys) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(keys.size()));
  for (const char* key : keys) out.append(L(QString::fromUtf8(key)));
  return out;
}

ReportTable volumesTable(const ReportInputs& in, const ValueFormatter& f, const Localize& L) {
  ReportTable t{
      L(QStringLiteral("Volumes")), localized(L, {"Volume", "Format", "Capacity", "Available", "Used"}), {}};
  for (const auto& v : in.volumes) {
    double used = 0;
    if (v.total > 0) {
      const std::uint64_t taken = v.available > v.total ? 0 : v.total - v.available;
      used = static_cast<double>(taken) / static_cast<double>(v.total) * 100.0;
    }
    t.rows.append(
        {v.name, v.format, f.bytes(v.total, false), f.bytes(v.available, false), f.percent(used, 0)});
    t.values.append({{},
                     {},
                     number(static_cast<double>(v.total)),
                     number(static_cast<double>(v.available)),
                     number(used)});
  }
  return t;
}

ReportTable interfacesTable(const ReportInputs& in, const ValueFormatter& f, const Localize& L) {
  ReportTable t{L(QStringLiteral("Network interfaces")),
                localized(L, {"Interface", "Kind", "Status", "Received", "Sent"}),
                {}};
  for (const auto& i : in.interfaces) {
    if (!i.isUp || !i.isRunning || (i.ipv4.isEmpty() && i.ipv6.isEmpty())) continue;
    const QString name = i.displayName ? *i.displayName + QStringLiteral(" (") + i.name + u')' : i.name;
    t.rows.append({name, L(QString::fromLatin1(InterfaceKinds::word(i.kind))), L(QStringLiteral("Active")),
                   f.bytes(i.totalBytesIn, false), f.bytes(i.totalBytesOut, false)});
    t.values.append({{},
                     {},
                     {},
                     number(static_cast<double>(i.totalBytesIn)),
                     number(static_cast<double>(i.totalBytesOut))});
  }
  return t;
}

// The process sample is the one taken as the report was made, not the busiest of the period: the
// note under the title says so.
ReportTable processesTable(const ReportInputs& in, const ValueFormatter& f, const Localize& L,
                           const QDateTime& generated) {
  const bool byMemory = in.kind == ReportKind::memory;
  std::vector<const ProcessRecord*> records;
  records.reserve(in.processes.size());
  for (const auto& p : in.processes)
    if (p.hasStatistics) records.push_back(&p);
  const auto key = [byMemory](const ProcessRecord* p) -> double {
    if (byMemory) return p->memory ? static_cast<double>(*p->memory) : 0.0;
    return p->cpuPercent.value_or(0.0);
  };
  std::stable_sort(records.begin(), records.end(),
                   [&key](const ProcessRecord* a, const ProcessRecord* b) { return key(a) > key(b); });
  const std::size_t keep = in.kind == ReportKind::processes ? 25 : 10;
  if (records.size() > keep) records.resize(keep);

  ReportTable t{
      L(byMemory ? QStringLiteral("Top processes by memory") : QStringLiteral("Top processes by CPU")),
      {L(QStringLiteral("Process")), QStringLiteral("PID"), L(QStringLiteral("CPU")),
       L(QStringLiteral("Memory")), L(QStringLiteral("CPU time"))},
      {}};
  t.note = L(QStringLiteral("At %1, when this report was made"))
               .arg(f.locale.toString(generated.toLocalTime().time(), QLocale::ShortFormat));
  const QString none = QStringLiteral("—");
  // A CPU share takes two process samples; with only one, no order by CPU means anything.
  const bool shares = std::any_of(records.begin(), records.end(),
                                  [](const ProcessRecord* p) { return p->cpuPercent.has_value(); });
  if (!byMemory && !records.empty() && !shares) {
    QStringList row(t.headers.size());
    row.front() =
        L(QStringLiteral("Not enough data: CPU shares need two process samples a few seconds apart."));
    t.rows.append(row);
    return t;
  }
  for (const ProcessRecord* p : records) {
    // A running process always holds some memory: none read means it could not be read (the
    // process was ending as it was sampled), not that it used none.
    const std::optional<std::uint64_t> memory =
        p->memory && *p->memory > 0 ? p->memory : std::optional<std::uint64_t>();
    t.rows.append({p->name, QString::number(p->pid), p->cpuPercent ? f.percent(*p->cpuPercent, 1) : none,
                   memory ? f.bytes(*memory, true) : none, f.duration(p->cpuTime)});
    t.values.append({{},
                     number(static_cast<double>(p->pid)),
                     p->cpuPercent ? number(*p->cpuPercent) : ReportCellValue{},
                     memory ? number(static_cast<double>(*memory)) : ReportCellValue{},
                     number(p->cpuTime)});
  }
  return t;
}

ReportTable batteryTable(const PowerSample& p, const ValueFormatter& f, const Localize& L) {
  ReportTable t{L(QStringLiteral("Battery")), localized(L, {"Item", "Value"}), {}};
  t.rows.append({L(QStringLiteral("Charge")), p.charge ? f.percent(*p.charge, 0) : QStringLiteral("—")});
  t.values.append({{}, p.charge ? number(*p.charge) : ReportCellValue{}});
  t.rows.append({L(QStringLiteral("Power source")), L(QString::fromLatin1(PowerSource::word(p.source)))});
  t.values.append(QList<ReportCellValue>());
  if (p.cycleCount) {
    t.rows.append({L(QStringLiteral("Cycle count (best effort)")), QString::number(*p.cycleCount)});
    t.values.append({{}, number(static_cast<double>(*p.cycleCount))});
  }
  if (p.designCapacity && p.maxCapacity && *p.designCapacity > 0) {
    const double ratio = static_cast<double>(*p.maxCapacity) / static_cast<double>(*p.designCapacity) * 100.0;
    t.rows.append({L(QStringLiteral("Capacity vs design (best effort)")), f.percent(ratio, 0)});
    t.values.append({{}, number(ratio)});
  }
  return t;
}

// An alert reads as the alerts page shows it: the metric's name with what happened and the
// rule's condition (two rules may watch one metric), and its value in the metric's unit. Events
// without a reading of their own keep their code and payload.
std::optional<std::pair<QString, QString>> alertCells(const StoredEvent& e, const ValueFormatter& f,
                                                      const Localize& L) {
  const bool fired = e.code == QLatin1String("alert.fired");
  if (e.kind != EventKind::alert || !e.metric || (!fired && e.code != QLatin1String("alert.resolved")))
    return std::nullopt;
  const MetricDescriptor& d = MetricCatalog::descriptor(*e.metric);
  QString value;
  if (const auto number = StoredEvents::alertValue(e)) value = display(*number, *e.metric, d.unit, f, L);
  QString what = L(d.name);
  if (const auto condition = alertCondition(e, f, L)) what += QStringLiteral(", ") + *condition;
  return std::pair{
      what + QStringLiteral(" — ") + L(fired ? QStringLiteral("Fired") : QStringLiteral("Resolved")), value};
}

// A spike reads as the process and what it did: "“xz”, PID 4242: up to 99.3% of one core for 44 s".
// A figure that does not read as a number is left out rather than shown raw.
std::optional<std::pair<QString, QString>> spikeCells(const StoredEvent& e, const ValueFormatter& f,
                                                      const Localize& L) {
  if (e.code != QLatin1String("process.spike")) return std::nullopt;
  // The name alone in its visible form (isolated when it reads right to left), so the sentence
  // around it keeps its own direction and the PID and figures read in order.
  QString detail = QStringLiteral("“") + OutsideText::visible(e.payload.value(QStringLiteral("name"))) +
                   QStringLiteral("”");
  bool isPid = false;
  const qint64 pid = e.payload.value(QStringLiteral("pid")).toLongLong(&isPid);
  if (isPid) detail = L(QStringLiteral("%1, PID %2")).arg(detail, QString::number(pid));
  QStringList facts;
  if (const auto peak = StoredEvents::spikePeak(e))
    facts.append(L(QStringLiteral("up to %1 of one core")).arg(f.percent(*peak, 1)));
  if (const auto duration = StoredEvents::duration(e))
    facts.append(L(QStringLiteral("for %1")).arg(f.duration(*duration)));
  if (!facts.isEmpty()) detail += QStringLiteral(": ") + facts.join(u' ');
  return std::pair{L(QStringLiteral("Process spike")), detail};
}

// A network change reads as the network page shows it: what happened and to which interface, or
// for a change of the path alone, the interfaces it then went through.
std::optional<std::pair<QString, QString>> networkCells(const StoredEvent& e, const Localize& L) {
  const bool online = e.code == QLatin1String("network.online");
  if (e.kind != EventKind::network || (!online && e.code != QLatin1String("network.offline")))
    return std::nullopt;
  // The payload's words for a link change, as the network monitor records them.
  static const std::pair<const char*, const char*> kChanges[] = {{"added", "Interface added"},
                                                                 {"removed", "Interface removed"},
                                                                 {"linkDown", "Link down"},
                                                                 {"linkUp", "Link up"}};
  const QString change = e.payload.value(QStringLiteral("change"));
  for (const auto& [raw, title] : kChanges) {
    if (change == QLatin1String(raw))
      return std::pair{L(QString::fromLatin1(title)),
                       OutsideText::visibleCell(e.payload.value(QStringLiteral("interface")))};
  }
  QStringList names = e.payload.value(QStringLiteral("interfaces")).split(u',', Qt::SkipEmptyParts);
  for (QString& name : names) name = OutsideText::visibleCell(name.trimmed());
  return std::pair{L(online ? QStringLiteral("Connected") : QStringLiteral("Disconnected")),
                   names.join(QStringLiteral(", "))};
}

// Sleep, wake and a long hole in sampling read as what happened; a bookmark as its note. A hole
// is recorded when no sample was taken for a long while (the machine asleep, the monitor stopped
// or held up), never for a pause the user asked for, so it is not called one.
std::optional<std::pair<QString, QString>> systemCells(const StoredEvent& e, const ValueFormatter& f,
                                                       const Localize& L) {
  if (e.kind == EventKind::bookmark && e.code == QLatin1String("bookmark")) {
    const QString note = e.payload.value(QStringLiteral("note"));
    return std::pair{L(QStringLiteral("Bookmark")),
                     note.isEmpty() ? L(QStringLiteral("No note"))
                                    : QStringLiteral("“") + OutsideText::visible(note) + QStringLiteral("”")};
  }
  if (e.kind != EventKind::system) return std::nullopt;
  if (e.code == QLatin1String("system.sleep"))
    return std::pair{L(QStringLiteral("Went to sleep")), QString()};
  if (e.code == QLatin1String("system.wake")) return std::pair{L(QStringLiteral("Woke up")), QString()};
  if (const auto back = StoredEvents::clockSetBackSeconds(e)) {
    // The wall clock went back: the minutes from here to the time it showed were recorded twice.
    const QDateTime shown = e.date.addSecs(static_cast<qint64>(*back));
    return std::pair{L(QStringLiteral("Clock set back")),
                     L(QStringLiteral("by %1: %2 to %3 was recorded twice"))
                         .arg(f.duration(*back), f.date(e.date), f.date(shown))};
  }
  if (e.code == QLatin1String("system.gap")) {
    const auto seconds = StoredEvents::gapSeconds(e);
    return std::pair{L(QStringLiteral("No samples")),
                     seconds ? L(QStringLiteral("for %1")).arg(f.duration(*seconds)) : QString()};
  }
  return std::nullopt;
}

// The word a reader is shown for a stored event's kind.
QString eventKindTitle(EventKind kind) {
  switch (kind) {
    case EventKind::alert:
      return QStringLiteral("Alert");
    case EventKind::finding:
      return QStringLiteral("Finding");
    case EventKind::bookmark:
      return QStringLiteral("Bookmark");
    case EventKind::system:
      return QStringLiteral("System");
    case EventKind::network:
      return QStringLiteral("Network");
    case EventKind::process:
      return QStringLiteral("Process");
  }
  return {};
}

// Up to 100 rows. A spike stored twice (same start, same payload: a merged or restored history) is
// listed once, as the findings count it. Figures of the listed events that do not read are left out
// of their rows and added to `unusable`. Every outside text in it (names, a bookmark's note) is put
// in its visible form as the sentence is composed, so the table is shown with the isolates around
// those names kept.
ReportTable eventsTable(const ReportInputs& in, const ValueFormatter& f, const Localize& L,
                        std::int64_t& unusable) {
  ReportTable t{L(QStringLiteral("Events")), localized(L, {"Time", "Kind", "Event", "Detail"}), {}, true};
  std::vector<const StoredEvent*> spikes;
  for (const StoredEvent& e : in.events) {
    if (t.rows.size() >= 100) break;
    if (e.code == QLatin1String("process.spike")) {
      const auto same = [&e](const StoredEvent* other) {
        return other->date == e.date && other->payload == e.payload;
      };
      if (std::any_of(spikes.begin(), spikes.end(), same)) continue;
      spikes.push_back(&e);
    }
    unusable += StoredEvents::unusableFigures(e);
    const QString kind = L(eventKindTitle(e.kind));
    // Beside the text, the moment and the figure a reader of the JSON can use as they are.
    ReportCellValue figure;
    std::optional<std::pair<QString, QString>> cells = alertCells(e, f, L);
    if (cells) {
      figure.number = StoredEvents::alertValue(e);
    } else if ((cells = spikeCells(e, f, L))) {
      figure.number = StoredEvents::spikePeak(e);
    } else if (!(cells = networkCells(e, L))) {
      cells = systemCells(e, f, L);
    }
    if (!cells) {
      QStringList detail;
      // QMap iterates in ascending key order.
      for (auto it = e.payload.cbegin(); it != e.payload.cend(); ++it)
        detail.append(OutsideText::visibleCell(it.key()) + u'=' + OutsideText::visibleCell(it.value()));
      cells = std::pair{OutsideText::visibleCell(e.code), detail.join(u' ')};
    }
    t.rows.append({f.date(e.date), kind, cells->first, cells->second});
    t.values.append({moment(e.date), {}, {}, figure});
  }
  return t;
}

// `unusable`: stored figures of the listed events that were left out, told with the series' own.
QStringList limitations(const ReportInputs& in, const ValueFormatter& f, const Localize& L,
                        std::int64_t unusable) {
  QStringList out;
  const bool anyPoint =
      std::any_of(in.series.begin(), in.series.end(), [](const Series& s) { return !s.points.empty(); });
  if (!anyPoint) out.append(L(QStringLiteral("No stored samples exist for the selected period.")));
  for (const Series& series : in.series) unusable += std::max<std::int64_t>(series.unusable, 0);
  if (unusable == 1) {
    out.append(
        L(QStringLiteral("1 stored value could not be used: it is no figure its metric can take. It is "
                         "left out of every figure.")));
  } else if (unusable > 1) {
    out.append(L(QStringLiteral("%1 stored values could not be used: they are no figures their metrics can "
                                "take. They are left out of every figure."))
                   .arg(f.locale.toString(static_cast<qlonglong>(unusable))));
  }
  if (in.finerDetailFrom) {
    const bool hourly = std::any_of(in.series.begin(), in.series.end(),
                                    [](const Series& s) { return s.tier == StoreTier::hour; });
    out.append((hourly
                    ? L(QStringLiteral("Finer detail begins at %1; the time before it is kept only as hourly "
                                       "summaries, so the whole period is read from those."))
                    : L(QStringLiteral("Finer detail begins at %1; the time before it is kept only as minute "
                                       "summaries, so the whole period is read from those.")))
                   .arg(f.date(*in.finerDetailFrom)));
  }
  static const char* const sentences[] = {
      "Values come from the interfaces listed for each metric. Nothing is simulated or interpolated across "
      "gaps.",
      "History exists only for periods when KIVO Monitor was running; gaps are listed per metric.",
      "CPU percentages for the whole computer use 100 % = all cores busy. Per-process figures use 100 % = "
      "one core.",
      "Metrics marked “best effort” are read from kernel files that not every driver provides and may be "
      "absent.",
      // Each with its own reason, as the capability table gives it on Linux.
      "Component temperatures and fan speeds are not collected: only hardware-monitoring drivers publish "
      "them, under names that differ from board to board. SSD health can be read only with root "
      "privileges. Linux keeps no per-process network traffic counters.",
  };
  for (const char* sentence : sentences) out.append(L(QString::fromUtf8(sentence)));
  return out;
}

}  // namespace

Report build(const ReportInputs& in, const ValueFormatter& f, const Localize& L, const QDateTime& generated) {
  Report r;
  r.system = systemRows(in, f, L);
  r.series.reserve(in.series.size());
  for (const auto& series : in.series) r.series.push_back(summarise(series, L));

  const ReportKind k = in.kind;
  if ((k == ReportKind::system || k == ReportKind::storage) && !in.volumes.empty())
    r.tables.push_back(volumesTable(in, f, L));
  if ((k == ReportKind::system || k == ReportKind::network) && !in.interfaces.empty())
    r.tables.push_back(interfacesTable(in, f, L));
  if (k != ReportKind::storage && k != ReportKind::network && !in.processes.empty())
    r.tables.push_back(processesTable(in, f, L, generated));
  if (k == ReportKind::system && in.power && in.power->hasBattery)
    r.tables.push_back(batteryTable(*in.power, f, L));
  // Events not listed at all (dated before the history began) are told with the figures left out.
  std::int64_t unusableFigures = std::max<std::int64_t>(in.eventsLeftOut, 0);
  if (!in.events.empty()) r.tables.push_back(eventsTable(in, f, L, unusableFigures));

  r.limitations = limitations(in, f, L, unusableFigures);
  r.kind = k;
  r.title = L(title(k));
  r.generated = generated;
  r.from = in.from;
  r.to = in.to;
  // Where the history of the period begins: the earliest start of a metric that holds samples.
  double began = std::numeric_limits<double>::infinity();
  for (const Series& series : in.series) {
    if (series.points.empty() || !(series.start > 0)) continue;
    // The first sample itself: a bucket's start would date the recording up to a step early.
    began = std::min(began, series.firstSample > 0 ? series.firstSample : series.start);
  }
  if (std::isfinite(began) && began > StoreTime::seconds(in.from) && began < StoreTime::seconds(in.to))
    r.recordedFrom = StoreTime::date(began);
  r.samplingInterval = in.samplingInterval;
  r.findings = in.findings;
  r.asleep = in.asleep;
  // A finding is dated by its analysis window, which may open before the first sample: nothing
  // was seen before recording began, so it is said to start there.
  if (r.recordedFrom.isValid()) {
    for (Finding& finding : r.findings) {
      if (finding.start >= r.recordedFrom) continue;
      finding.start = r.recordedFrom;
      finding.end = std::max(finding.end, finding.start);
    }
  }
  r.appVersion = in.appVersion;
  return r;
}

namespace {

// The holes of the period that every metric holding samples shares, from where recording began:
// the time nothing was recorded. Absent when no metric holds a sample.
std::optional<std::vector<SeriesGap>> unrecorded(const Report& report, double begin, double end) {
  std::vector<std::vector<SeriesGap>> lists;
  for (const ReportSeriesSummary& s : report.series)
    if (!s.points.empty()) lists.push_back(s.gaps);
  if (lists.empty()) return std::nullopt;
  return ReportGaps::shared(lists, begin, end);
}

double total(const std::vector<SeriesGap>& stretches) {
  double sum = 0;
  for (const SeriesGap& s : stretches) sum += s.duration();
  return sum;
}

}  // namespace

std::optional<double> recordedSeconds(const Report& report) {
  if (!report.from.isValid() || !report.to.isValid() || report.to <= report.from) return std::nullopt;
  const double to = StoreTime::seconds(report.to);
  double begin = StoreTime::seconds(report.from);
  if (report.recordedFrom.isValid() && report.recordedFrom > report.from)
    begin = std::min(StoreTime::seconds(report.recordedFrom), to);
  const auto holes = unrecorded(report, begin, to);
  if (!holes) return std::nullopt;
  return std::max(to - begin - total(*holes), 0.0);
}

std::optional<QString> coverage(const Report& report, const ValueFormatter& f, const Localize& L) {
  const std::optional<double> recorded = recordedSeconds(report);
  if (!recorded) return std::nullopt;
  const double period = static_cast<double>(report.from.msecsTo(report.to)) / 1000.0;
  const bool lateStart = report.recordedFrom.isValid() && report.recordedFrom > report.from;
  // Recorded throughout: nothing to say.
  if (!lateStart && *recorded >= period) return std::nullopt;
  QString line = lateStart ? L(QStringLiteral("Recorded from %1: %2 of this %3 period"))
                                 .arg(f.period(report.recordedFrom, report.to).first, f.duration(*recorded),
                                      f.duration(period))
                           : L(QStringLiteral("Recorded: %1 of this %2 period"))
                                 .arg(f.duration(*recorded), f.duration(period));
  // Holes while the computer slept are said as sleep, not as time the monitor missed.
  double slept = 0;
  const double begin = lateStart ? StoreTime::seconds(report.recordedFrom) : StoreTime::seconds(report.from);
  if (const auto holes = unrecorded(report, begin, StoreTime::seconds(report.to))) {
    for (const SeriesGap& hole : *holes)
      if (ReportGaps::isSleep(hole, report.asleep))
        slept += ReportGaps::sleptThrough(hole, report.asleep, begin, StoreTime::seconds(report.to));
  }
  if (slept > 0) line = L(QStringLiteral("%1 · Asleep — %2")).arg(line, f.duration(slept));
  return line;
}

QString alertCondition(MetricID metric, AlertComparison comparison, double threshold,
                       std::optional<double> duration, const ValueFormatter& f, const Localize& L) {
  QString comparator;
  QString limit;
  // The level metrics assume an "above" rule and name the level, not the number.
  switch (metric) {
    case MetricID::thermalState:
      comparator = L(QStringLiteral("at or above"));
      limit = L(QString::fromLatin1(Thermal::word(threshold >= 2.5   ? ThermalLevel::critical
                                                  : threshold >= 1.5 ? ThermalLevel::serious
                                                                     : ThermalLevel::fair)));
      break;
    case MetricID::memPressure:
      comparator = L(QStringLiteral("at or above"));
      limit = L(threshold >= 1.5 ? QStringLiteral("Critical") : QStringLiteral("Warning"));
      break;
    default:
      comparator =
          L(comparison == AlertComparison::below ? QStringLiteral("below") : QStringLiteral("above"));
      limit = display(threshold, metric, MetricCatalog::descriptor(metric).unit, f, L);
      break;
  }
  if (!duration) return L(QStringLiteral("%1 %2")).arg(comparator, limit);
  return L(QStringLiteral("%1 %2 for %3")).arg(comparator, limit, f.duration(*duration));
}

std::optional<QString> alertCondition(const StoredEvent& e, const ValueFormatter& f, const Localize& L) {
  if (e.kind != EventKind::alert || !e.metric) return std::nullopt;
  // A threshold the metric cannot take tells no condition: the event is shown without one.
  const auto threshold = StoredEvents::alertThreshold(e);
  const auto comparison =
      AlertComparisons::fromRawValue(QStringView(e.payload.value(QStringLiteral("comparison"))));
  if (!threshold || !comparison) return std::nullopt;
  return alertCondition(*e.metric, *comparison, *threshold, StoredEvents::duration(e), f, L);
}

QString display(double value, MetricID metric, MetricUnit unit, const ValueFormatter& formatter,
                const Localize& localize) {
  if (!std::isfinite(value)) return formatter.value(value, unit);
  switch (metric) {
    case MetricID::thermalState: {
      const double level = std::clamp(std::round(value), 0.0, 3.0);
      return localize(QString::fromLatin1(Thermal::word(*Thermal::fromRawValue(static_cast<int>(level)))));
    }
    case MetricID::memPressure:
      if (value < 0.5) return localize(QStringLiteral("Normal"));
      if (value < 1.5) return localize(QStringLiteral("Warning"));
      return localize(QStringLiteral("Critical"));
    case MetricID::diskFree:
      return formatter.bytes(value, false);
    default:
      return formatter.value(value, unit);
  }
}

}  // namespace kivo::ReportGenerator
