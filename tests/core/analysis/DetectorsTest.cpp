/*
 * Exercises the statistics in Detectors (sustained runs above a level, linear fits, medians, disk
 * exhaustion projections and traffic anomalies) and the way IntelligenceEngine::analyse turns them
 * into ordered findings. Small helpers build minute or hourly SeriesPoint vectors at whole-step
 * offsets from one base time, wrap them in a Series, and fake process spike events as StoredEvents
 * with a text payload. Each test states its expectations as offsets from that base, so a boundary
 * can be read straight off the step arithmetic. One test changes the process-wide default QLocale
 * and then sets it to US English before analysing.
 */
#include "analysis/Detectors.h"
#include "analysis/EventPayload.h"
#include "analysis/IntelligenceEngine.h"

#include "TestSupport.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

using namespace kivo;

namespace {

// Every time in the tests is an offset from this base, and expected boundaries are written as
// offsets too; it divides evenly by 60, so minute buckets start on it.
constexpr double kT0 = 1'700'000'040;  // a whole minute
// Used to check that a non-finite value ends a run, is dropped from a median, spoils a fit, or
// turns a detector off when given as a limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QDateTime dateAt(double seconds) {
  // Rounds to the nearest millisecond and fixes UTC, so dates built here compare equal with
  // finding dates whatever the machine's time zone.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)), QTimeZone::utc());
}

SeriesPoint point(double time, double avg, std::int64_t count = 30,
                  std::optional<double> max = std::nullopt) {
  // The maximum defaults to the average, and the fourth field also takes the average; count is the
  // number of raw samples behind the bucket, 30 unless given.
  return SeriesPoint{time, avg, max.value_or(avg), avg, count};
}

// Minute points at the given offsets (in steps from kT0), all with one average.
std::vector<SeriesPoint> minutes(std::initializer_list<int> offsets, double avg) {
  std::vector<SeriesPoint> points;
  for (int i : offsets) points.push_back(point(kT0 + 60.0 * i, avg));
  return points;
}

// n consecutive minute points starting `from` steps after kT0; for example run(30, 95, 100) covers
// kT0 + 6000 through kT0 + 7740.
std::vector<SeriesPoint> run(int n, double avg, int from = 0) {
  std::vector<SeriesPoint> points;
  for (int i = 0; i < n; ++i) points.push_back(point(kT0 + 60.0 * (from + i), avg));
  return points;
}

Series series(MetricID metric, std::vector<SeriesPoint> points, double step = 60) {
  Series s;
  s.metric = metric;
  // Only a step of exactly 3600 marks the hourly tier; any other step is treated as minutes.
  s.tier = step == 3600 ? StoreTier::hour : StoreTier::minute;
  s.step = step;
  s.points = std::move(points);
  return s;
}

// sustained(points, step 60, level 85, minimum 600): an episode ends one step after its last
// point, so points at offsets 0 through 540 end at 600 and just meet the inclusive ten-minute
// minimum.
TEST(Detectors, SustainedRunsAtTheirBoundaries) {
  struct Case {
    const char* name;
    std::vector<SeriesPoint> points;
    std::vector<std::pair<double, double>> episodes;  // start, end offsets in seconds from kT0
  };
  const Case cases[] = {
      {"ten points last exactly ten minutes", run(10, 90), {{0, 600}}},
      {"nine points are too short", run(9, 90), {}},
      {"two missing points do not split", minutes({0, 1, 2, 3, 6, 7, 8, 9}, 90), {{0, 600}}},
      {"three missing points split",
       minutes({0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 90),
       {{600, 1200}}},
      {"a point at the level ends the run",
       [] {
         auto p = run(21, 90);
         // A value equal to the level is not above it, so the run breaks here: points 0..9 give
         // 0..600 and points 11..20 give 660..1260.
         p[10].avg = 85;
         return p;
       }(),
       {{0, 600}, {660, 1260}}},
      {"NaN ends the run",
       [] {
         auto p = run(21, 90);
         p[10].avg = kNaN;
         return p;
       }(),
       {{0, 600}, {660, 1260}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    // The arguments are the step, the level and the minimum duration in seconds, the same for
    // every case.
    const auto episodes = Detectors::sustained(c.points, 60, 85, 600);
    ASSERT_EQ(episodes.size(), c.episodes.size()) << c.name;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
      EXPECT_DOUBLE_EQ(episodes[i].start - kT0, c.episodes[i].first) << c.name;
      EXPECT_DOUBLE_EQ(episodes[i].end - kT0, c.episodes[i].second) << c.name;
    }
  }
}

TEST(Detectors, SustainedEpisodeFigures) {
  // The third point has a count of zero, so it lengthens the episode but adds nothing to the
  // sample total or the weighted mean.
  const std::vector<SeriesPoint> points{point(kT0, 90, 10, 95), point(kT0 + 60, 100, 30, 120),
                                        point(kT0 + 120, 95, 0, 99)};
  // A minimum of zero keeps any run, so all three points form one episode.
  const auto episodes = Detectors::sustained(points, 60, 85, 0);
  ASSERT_EQ(episodes.size(), 1u);
  EXPECT_EQ(episodes[0].samples, 40);
  // The mean weights each average by its count: (900 + 3000) / 40 = 97.5, while the peak is the
  // largest maximum, 120, and the duration is three steps.
  EXPECT_DOUBLE_EQ(episodes[0].mean, (90.0 * 10 + 100.0 * 30) / 40);
  EXPECT_DOUBLE_EQ(episodes[0].peak, 120);
  EXPECT_DOUBLE_EQ(episodes[0].duration(), 180);
  // No samples at all: the mean divides by one, not zero.
  const std::vector<SeriesPoint> empty{point(kT0, 90, 0)};
  EXPECT_DOUBLE_EQ(Detectors::sustained(empty, 60, 85, 0)[0].mean, 0);
  // A NaN level or a NaN step gives no episodes at all instead of treating every point as above or
  // below.
  EXPECT_TRUE(Detectors::sustained(points, 60, kNaN, 0).empty());
  EXPECT_TRUE(Detectors::sustained(points, kNaN, 85, 0).empty());
}

TEST(Detectors, LinearFitAndMedian) {
  // Two points are never enough for a fit, and three points sharing one time have no spread in
  // time to fit against.
  EXPECT_FALSE(Detectors::linearFit(std::vector<SeriesPoint>{point(0, 1), point(1, 2)}));
  EXPECT_FALSE(Detectors::linearFit(std::vector<SeriesPoint>{point(5, 1), point(5, 2), point(5, 3)}));
  // Exact least squares: 1, 3, 5 at times 0, 1, 2 gives slope 2 and intercept 1.
  const auto fit = Detectors::linearFit(std::vector<SeriesPoint>{point(0, 1), point(1, 3), point(2, 5)});
  ASSERT_TRUE(fit);
  EXPECT_DOUBLE_EQ(fit->slope, 2);
  EXPECT_DOUBLE_EQ(fit->intercept, 1);

  EXPECT_FALSE(Detectors::median(std::vector<double>{}));
  EXPECT_EQ(Detectors::median(std::vector<double>{3, 1, 2}), 2);
  // An even count averages the two middle values, 2 and 3; NaNs are dropped first, so the next
  // line gives the same 2.5 and an all-NaN input gives none.
  EXPECT_EQ(Detectors::median(std::vector<double>{4, 1, 3, 2}), 2.5);
  EXPECT_EQ(Detectors::median(std::vector<double>{kNaN, 4, kNaN, 1, 3, kNaN, 2, kNaN}), 2.5);
  EXPECT_FALSE(Detectors::median(std::vector<double>{kNaN, kNaN}));
  // A single NaN spoils the whole fit; it is not skipped the way the median skips it.
  EXPECT_FALSE(Detectors::linearFit(std::vector<SeriesPoint>{point(0, 1), point(1, kNaN), point(2, 5)}));
}

TEST(Detectors, DiskExhaustionProjection) {
  const double now = kT0 + 86400;
  // A day of hourly points falling by 1e10 bytes a day to 1e11 at the last one.
  std::vector<SeriesPoint> falling;
  // 25 points, hours 0 through 24; the last lies at now with 1e11 free, so at 1e10 a day the disk
  // is full ten days after now.
  for (int h = 0; h <= 24; ++h) falling.push_back(point(kT0 + 3600.0 * h, 1e11 + 1e10 * (24 - h) / 24.0));
  // The third argument is the least span the points must cover, six hours in seconds.
  const auto result = Detectors::exhaustion(falling, now, 21600);
  ASSERT_TRUE(result);
  EXPECT_NEAR(result->date - now, 10 * 86400, 1e-3);
  EXPECT_NEAR(result->bytesPerDay, 1e10, 1e-3);

  // Six points span hours 0..5, 18000 s, short of 21600; seven reach it exactly and are accepted.
  std::vector<SeriesPoint> shortSpan(falling.begin(), falling.begin() + 6);  // five hours
  EXPECT_FALSE(Detectors::exhaustion(shortSpan, now, 21600));
  std::vector<SeriesPoint> sixHours(falling.begin(), falling.begin() + 7);
  EXPECT_TRUE(Detectors::exhaustion(sixHours, now, 21600));  // exactly the least span
  std::vector<SeriesPoint> flat = falling;
  for (auto& p : flat) p.avg = 5e10;
  EXPECT_FALSE(Detectors::exhaustion(flat, now, 21600));
  std::vector<SeriesPoint> rising = falling;
  std::reverse(rising.begin(), rising.end());
  // The values are reversed but the times are kept, so free space rises over time and there is
  // nothing to project.
  for (std::size_t i = 0; i < rising.size(); ++i) rising[i].time = falling[i].time;
  EXPECT_FALSE(Detectors::exhaustion(rising, now, 21600));
  std::vector<SeriesPoint> empty = falling;
  empty.back().avg = 0;  // already full: zero seconds left is not a projection
  EXPECT_FALSE(Detectors::exhaustion(empty, now, 21600));
  EXPECT_FALSE(Detectors::exhaustion({}, now, 21600));
}

TEST(Detectors, AnomaliesFloorAndCut) {
  const double mb = 1e6;
  // Median 1 MB/s, median deviation 0.2 MB/s: the cut is 2.6 MB/s, the 5 MiB/s floor wins.
  std::vector<SeriesPoint> points;
  for (int i = 0; i < 30; ++i) {
    const double avg = i < 10 ? 0.8 * mb : i < 20 ? 1.0 * mb : 1.2 * mb;
    points.push_back(point(kT0 + 60.0 * i, avg));
  }
  points[3].avg = 3 * mb;    // above the cut, below the floor
  points[4].avg = 5242880;   // at the floor: not anomalous
  points[25].avg = 5242881;  // above the floor
  // The floor of 5242880 bytes per second is 5 MiB/s and the factor is 8; a point must lie
  // strictly above the larger of the floor and the cut.
  const auto anomalous = Detectors::anomalies(points, 5242880, 8);
  ASSERT_EQ(anomalous.size(), 1u);
  EXPECT_EQ(anomalous[0].time, points[25].time);

  // Without a floor the cut decides: 1 + 8 × 0.2 = 2.6 MB/s.
  const auto cut = Detectors::anomalies(points, 0, 8);
  // With no floor, 3e6, 5242880 and 5242881 all lie above 2.6e6, and they come out in time order.
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0].time, points[3].time);

  // 29 points are too few for the detector to judge at all.
  std::vector<SeriesPoint> few(points.begin(), points.begin() + 29);
  EXPECT_TRUE(Detectors::anomalies(few, 0, 8).empty());
  // A NaN floor switches anomaly detection off.
  EXPECT_TRUE(Detectors::anomalies(points, kNaN, 8).empty());
}

StoredEvent spike(const char* name, double time, std::optional<QString> peak,
                  std::optional<double> duration = std::nullopt) {
  StoredEvent e;
  e.date = dateAt(time);
  e.kind = EventKind::process;
  e.severity = Severity::info;
  e.code = QStringLiteral("process.spike");
  // Keys are inserted only when a value is given: a null name leaves no name key, whereas an empty
  // string stores an empty name.
  if (name) e.payload.insert(QStringLiteral("name"), QString::fromUtf8(name));
  if (peak) e.payload.insert(QStringLiteral("peak"), *peak);
  // The duration is stored through EventPayload::wholeSeconds, the same way the spike events are
  // written.
  if (duration) e.payload.insert(QStringLiteral("duration"), EventPayload::wholeSeconds(*duration));
  return e;
}

TEST(IntelligenceEngine, FindingsOfEveryKindInAStableOrder) {
  const double now = kT0 + 86400;
  IntelligenceEngine::Inputs inputs;
  inputs.now = dateAt(now);
  // CPU: a warning stretch of 10 minutes and a critical one of 30.
  auto cpu = run(10, 90);
  for (const auto& p : run(30, 95, 100)) cpu.push_back(p);
  inputs.cpu = series(MetricID::cpuTotal, cpu);
  // Memory pressure: five minutes at the warning level, with one critical minute.
  auto pressure = run(5, 1, 200);
  // One bucket's maximum reaches 2, which makes the five-minute stretch critical; its sample count
  // is 5 × 30 = 150.
  pressure[2].max = 2;
  inputs.pressure = series(MetricID::memPressure, pressure);
  // Swap grows by exactly 2 GiB over three points.
  inputs.swap = series(MetricID::swapUsed,
                       {point(kT0, 1e9), point(kT0 + 60, 2e9), point(kT0 + 120, 1e9 + 2147483648.0)});
  // Disk: a day of hourly points falling by 1e10 a day to 1e11.
  std::vector<SeriesPoint> disk;
  // Each hourly point carries 3600 samples, so the disk finding counts 25 × 3600 of them.
  for (int h = 0; h <= 24; ++h) disk.push_back(point(kT0 + 3600.0 * h, 1e11 + 1e10 * (24 - h) / 24.0, 3600));
  inputs.diskFree = series(MetricID::diskFree, disk, 3600);
  // Network: download and upload anomalies starting in the same minute.
  auto net = run(40, 1e6, 300);
  // The spike sits at kT0 + 18000 + 20 × 60 = kT0 + 19200; both directions share these points, so
  // their findings tie on time.
  net[20].avg = net[20].max = 9e6;
  inputs.netDown = series(MetricID::netDown, net);
  inputs.netUp = series(MetricID::netUp, net);
  // Thermal: a single minute at serious with a critical maximum.
  inputs.thermal = series(MetricID::thermalState, {point(kT0 + 60 * 400, 2, 30, 3)});
  // Process spikes: "encoder" three times, written under a German user locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Formatted while the default locale is German, yet the result must still use a point as its
  // decimal separator.
  const QString peak = EventPayload::oneDecimal(93.44);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(peak, QStringLiteral("93.4"));
  // Only "encoder" reaches three spikes. "tool" has two, a missing name and an empty name yield no
  // finding, and the "process.spikes" event below has another code, so it is not counted.
  inputs.spikes = {spike("encoder", kT0 + 10, peak),
                   spike("encoder", kT0 + 500, QStringLiteral("80.0")),
                   spike("encoder", kT0 + 900, QStringLiteral("93,4")),
                   spike("tool", kT0, QStringLiteral("99.0")),
                   spike("tool", kT0 + 5, QStringLiteral("99.0")),
                   spike(nullptr, kT0, QStringLiteral("1")),
                   spike(nullptr, kT0, QStringLiteral("1")),
                   spike("", kT0, QStringLiteral("1"))};
  StoredEvent other = spike("encoder", kT0 + 20, QStringLiteral("99.9"));
  other.code = QStringLiteral("process.spikes");
  inputs.spikes.push_back(other);

  // Default thresholds are used throughout; the expected values below, such as 85 for CPU and 3
  // spikes, come from them.
  const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
  std::vector<std::string> order;
  for (const auto& f : findings) order.push_back(f.id().toStdString());
  // Finding ids join kind, start in whole seconds, subject and metric with "|"; an absent subject
  // is written as an empty field.
  const auto id = [](const char* kind, double start, const char* subject, const char* metric) {
    return std::string(kind) + "|" + std::to_string(static_cast<long long>(start)) + "|" + subject + "|" +
           metric;
  };
  const std::vector<std::string> expected{
      // critical, latest end first
      id("thermalPressure", kT0 + 24000, "", "thermal.state"),
      id("memoryPressure", kT0 + 12000, "", "memory.pressure"),
      id("sustainedCPU", kT0 + 6000, "", "cpu.total"),
      // warning
      id("diskExhaustion", kT0, "", "disk.free"),
      id("sustainedCPU", kT0, "", "cpu.total"),
      id("swapGrowth", kT0, "", "memory.swap"),
      // info: equal ends keep their order (download before upload)
      id("networkAnomaly", kT0 + 19200, "", "network.down"),
      id("networkAnomaly", kT0 + 19200, "", "network.up"),
      id("processSpikes", kT0 + 10, "encoder", "cpu.total"),
  };
  ASSERT_EQ(order, expected);

  // Critical findings come first, latest end first, so thermal (ending at kT0 + 24060) leads, then
  // memory pressure, then the half-hour CPU stretch.
  const Finding& thermal = findings[0];
  EXPECT_EQ(thermal.threshold, 2.0);
  EXPECT_EQ(thermal.peak, 3);
  EXPECT_EQ(thermal.end, dateAt(kT0 + 24060));
  EXPECT_EQ(findings[1].threshold, 1.0);
  EXPECT_EQ(findings[1].sampleCount, 150);
  EXPECT_EQ(findings[2].threshold, 85);
  EXPECT_EQ(findings[2].duration(), 1800);

  const Finding& disk0 = findings[3];
  EXPECT_EQ(disk0.severity, Severity::warning);  // ten days out
  ASSERT_TRUE(disk0.projected);
  // The projected full date is ten days after now, which gives a warning; the mean holds the loss
  // rate per day and the peak the last free value.
  EXPECT_NEAR(static_cast<double>(disk0.projected->toMSecsSinceEpoch()) / 1000 - now, 10 * 86400, 1);
  EXPECT_NEAR(disk0.mean, 1e10, 1);
  EXPECT_EQ(disk0.peak, 1e11);
  EXPECT_EQ(disk0.threshold, 30);
  EXPECT_EQ(disk0.sampleCount, 25 * 3600);
  EXPECT_EQ(disk0.start, dateAt(kT0)) << "no finer sample known: the first bucket's start";
  // The last bucket starts at now and so would end an hour after the analysis.
  EXPECT_EQ(disk0.end, dateAt(now)) << "the last bucket ends after the analysis: clamped to it";

  const Finding& swap = findings[5];
  EXPECT_EQ(swap.mean, 2147483648.0);
  EXPECT_EQ(swap.peak, 1e9 + 2147483648.0);
  EXPECT_EQ(swap.end, dateAt(kT0 + 180));

  const Finding& down = findings[6];
  EXPECT_EQ(down.threshold, 1e6);
  EXPECT_EQ(down.peak, 9e6);
  // The threshold is the median traffic of 1e6; the single anomalous minute counts once and brings
  // its 30 samples.
  EXPECT_EQ(down.occurrences, 1);
  EXPECT_EQ(down.sampleCount, 30);

  const Finding& spikes = findings[8];
  EXPECT_EQ(spikes.subject, QStringLiteral("encoder"));
  EXPECT_EQ(spikes.occurrences, 3);
  EXPECT_EQ(spikes.sampleCount, 3);
  EXPECT_EQ(spikes.end, dateAt(kT0 + 900));
  // The mean covers only the peaks that parsed, 93.4 and 80.0, while the end is the last spike's
  // time because these events carry no duration.
  EXPECT_DOUBLE_EQ(spikes.peak, 93.4);  // "93,4" counts as an event but gives no peak
  EXPECT_DOUBLE_EQ(spikes.mean, (93.4 + 80.0) / 2);
  EXPECT_EQ(spikes.threshold, 3.0);
}

// Spikes of one name that overlap in time are one occasion, however many processes took part.
TEST(IntelligenceEngine, ProcessSpikesCountOccasionsNotProcesses) {
  struct Burst {
    const char* name;
    double start;
    // Each burst adds `processes` spike events.
    int processes;  // started one second apart, each 90 s long
  };
  struct Case {
    const char* title;
    std::vector<Burst> bursts;
    std::vector<std::string> subjects;  // of the findings, in order
    std::int64_t occasions;             // of the first finding
    // Empty whenever no two spikes of the name ever ran at once, as in the cases below with lone
    // or touching spikes.
    std::optional<std::int64_t> concurrent;
    std::int64_t spikes;
    double end;  // of the first finding, seconds after kT0
  };
  const Case cases[] = {
      {"8 parallel processes once", {{"burst90.sh", 0, 8}}, {}, 0, {}, 0, 0},
      {"3 bursts of 8",
       {{"cc1plus", 0, 8}, {"cc1plus", 600, 8}, {"cc1plus", 1200, 3}},
       {"cc1plus"},
       3,
       8,
       19,
       1200 + 2 + 90},
      {"3 separate spikes of one name, 2 of another",
       {{"encoder", 0, 1}, {"encoder", 3000, 1}, {"encoder", 70000, 1}, {"tool", 10, 1}, {"tool", 500, 1}},
       {"encoder"},
       3,
       {},
       3,
       70090},
      {"touching spikes are one occasion", {{"a", 0, 1}, {"a", 90, 1}, {"a", 180, 1}}, {}, 0, {}, 0, 0},
      {"a touching pair and two separate spikes: never two at once",
       {{"xz", 0, 1}, {"xz", 90, 1}, {"xz", 3000, 1}, {"xz", 6000, 1}},
       {"xz"},
       3,
       {},
       4,
       6090},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    IntelligenceEngine::Inputs inputs;
    inputs.now = dateAt(kT0 + 86400);
    for (const Burst& burst : c.bursts) {
      for (int i = 0; i < burst.processes; ++i) {
        // Every spike peaks at 99.0 and lasts 90 s, so only the timing differs between cases.
        inputs.spikes.push_back(spike(burst.name, kT0 + burst.start + i, QStringLiteral("99.0"), 90));
      }
    }
    const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
    std::vector<std::string> subjects;
    for (const auto& f : findings) subjects.push_back(f.subject.value_or(QString()).toStdString());
    ASSERT_EQ(subjects, c.subjects);
    // A case without findings has nothing more to check.
    if (findings.empty()) continue;
    EXPECT_EQ(findings[0].occurrences, c.occasions);
    EXPECT_EQ(findings[0].concurrent, c.concurrent);
    EXPECT_EQ(findings[0].sampleCount, c.spikes);
    // The finding starts at the first spike of the first burst.
    EXPECT_EQ(findings[0].start, dateAt(kT0 + c.bursts.front().start));
    EXPECT_EQ(findings[0].end, dateAt(kT0 + c.end)) << "the last spike's end";
  }
}

// A row stored twice (a merged or restored history) is one spike, and "at once" counts processes,
// not rows: one pid is one process however many of its rows overlap.
TEST(IntelligenceEngine, ProcessSpikesStoredTwiceCountOnce) {
  // Adds the pid to the payload, which is what lets rows be told apart by process.
  const auto pidSpike = [](int pid, double start, double duration, const char* peak = "90.0") {
    StoredEvent e = spike("xz", kT0 + start, QString::fromLatin1(peak), duration);
    e.payload.insert(QStringLiteral("pid"), QString::number(pid));
    return e;
  };
  struct Case {
    const char* title;
    std::vector<StoredEvent> events;
    std::int64_t spikes;
    std::int64_t occasions;
    std::optional<std::int64_t> concurrent;
  };
  StoredEvent copy = pidSpike(7, 0, 60);
  // Only the row id differs, and that is not enough to count as a separate spike.
  copy.id = 12;  // the same row under another row id
  const Case cases[] = {
      {"one row twice and two other spikes",
       {pidSpike(7, 0, 60), copy, pidSpike(7, 600, 60), pidSpike(8, 1200, 60)},
       3,
       3,
       std::nullopt},
      {"every row three times",
       {pidSpike(7, 0, 60), pidSpike(7, 0, 60), pidSpike(7, 0, 60), pidSpike(7, 600, 60),
        pidSpike(7, 600, 60), pidSpike(7, 1200, 60)},
       3,
       3,
       std::nullopt},
      {"one pid, two rows that differ, overlapping",
       {pidSpike(7, 0, 60), pidSpike(7, 0, 90, "95.0"), pidSpike(7, 600, 60), pidSpike(7, 1200, 60)},
       4,
       3,
       std::nullopt},
      {"two processes at once, one of them stored twice",
       {pidSpike(7, 0, 60), pidSpike(8, 10, 60), pidSpike(8, 10, 60), pidSpike(7, 600, 60),
        pidSpike(7, 1200, 60)},
       4,
       3,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    IntelligenceEngine::Inputs inputs;
    inputs.now = dateAt(kT0 + 86400);
    inputs.spikes = c.events;
    const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].sampleCount, c.spikes);
    EXPECT_EQ(findings[0].occurrences, c.occasions);
    EXPECT_EQ(findings[0].concurrent, c.concurrent);
  }
}

TEST(IntelligenceEngine, DiskSpanStartsAtItsFirstSample) {
  const double now = kT0 + 86400;
  IntelligenceEngine::Inputs inputs;
  // The analysis time falls before the last bucket, and every case expects the finding to end
  // exactly there.
  inputs.now = dateAt(now - 1620);  // 27 minutes before the last bucket ends
  std::vector<SeriesPoint> disk;
  for (int h = 0; h <= 24; ++h) disk.push_back(point(kT0 + 3600.0 * h, 1e11 + 1e10 * (24 - h) / 24.0, 3600));
  inputs.diskFree = series(MetricID::diskFree, disk, 3600);
  const struct {
    std::optional<double> firstSample;
    double start;
  } cases[] = {{kT0 + 1920, kT0 + 1920}, {std::nullopt, kT0}, {kT0 - 10, kT0}, {kT0 + 3600, kT0}};
  for (const auto& c : cases) {
    inputs.diskFirstSample = c.firstSample;
    const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].start, dateAt(c.start)) << c.firstSample.value_or(-1) - kT0;
    EXPECT_EQ(findings[0].end, inputs.now);
  }
}

// Free space is fitted only since it last rose by more than the noise around the trend: space
// that was freed says nothing of where the disk heads, while days that only fall stay as they were.
TEST(IntelligenceEngine, DiskTrendStartsWhereSpaceWasLastFreed) {
  constexpr double GB = 1e9;
  const double now = kT0 + 24 * 3600.0;
  // Each row holds the level in the middle of its readings; the first holds readings from twenty
  // minutes in only, so its middle lies ten minutes after its bucket's.
  const auto hourly = [](int hours, auto freeAt) {
    std::vector<SeriesPoint> points;
    for (int h = 0; h < hours; ++h)
      points.push_back(point(kT0 + 3600.0 * h, freeAt(h == 0 ? 1 / 6.0 : h), 3600));
    return points;
  };
  struct Case {
    const char* title;
    std::vector<SeriesPoint> points;
    std::optional<double> start;  // hours after kT0 of the finding's start; none without a finding
    double perDay = 0;            // GB a day
  };
  const Case cases[] = {
      {"falling all day", hourly(24, [](double h) { return 300 * GB - 10 * GB * h; }), 0, 240},
      {"falling with wiggles above an hour's fall",
       hourly(24,
              [](double h) { return 300 * GB - 0.5 * GB * h + (static_cast<int>(h) % 2 ? 0.8 : -0.8) * GB; }),
       0, 11.8},
      {"flat, then filling late",
       hourly(24, [](double h) { return h < 14 ? 200 * GB : 200 * GB - 5 * GB * (h - 13); }), 0, 48.9},
      {"freed three hours ago, flat since",
       hourly(24, [](double h) { return h <= 20 ? 300 * GB - 10 * GB * h : 290 * GB; }), std::nullopt, 0},
      {"freed eight hours ago, flat since",
       hourly(24, [](double h) { return h < 16 ? 300 * GB - 12.5 * GB * h : 290 * GB; }), std::nullopt, 0},
      {"freed, then filling again for twelve hours",
       hourly(24, [](double h) { return h < 12 ? 300 * GB - 15 * GB * h : 290 * GB - 4 * GB * (h - 12); }),
       12, 96},
      {"freed five hours ago and filling since: too short a stretch",
       hourly(24, [](double h) { return h < 19 ? 300 * GB - 10 * GB * h : 290 * GB - 4 * GB * (h - 19); }),
       std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    IntelligenceEngine::Inputs inputs;
    inputs.now = dateAt(now);
    inputs.diskFree = series(MetricID::diskFree, c.points, 3600);
    // Only the first bucket's start moves with this; a fit that begins later starts at its own
    // bucket.
    inputs.diskFirstSample = kT0 + 1200;  // the history starts twenty minutes into its first hour
    const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
    ASSERT_EQ(findings.size(), c.start ? 1u : 0u);
    if (!c.start) continue;
    const double first = kT0 + 3600 * *c.start;
    EXPECT_EQ(findings[0].start, dateAt(*c.start == 0 ? kT0 + 1200 : first));
    EXPECT_NEAR(findings[0].mean / GB, c.perDay, 0.1);
    // Only the hours from the fit's start on are counted, at 3600 samples each.
    EXPECT_EQ(findings[0].sampleCount, (24 - static_cast<std::int64_t>(*c.start)) * 3600);
    // The peak is the latest free value, the same one the projection starts from.
    EXPECT_EQ(findings[0].peak, c.points.back().avg);
  }
}

TEST(IntelligenceEngine, BoundariesOfTheSmallDetectors) {
  const double now = kT0 + 86400;
  IntelligenceThresholds t;
  const auto kinds = [&](const IntelligenceEngine::Inputs& inputs) {
    std::vector<FindingKind> out;
    for (const auto& f : IntelligenceEngine::analyse(inputs, t)) out.push_back(f.kind);
    return out;
  };
  IntelligenceEngine::Inputs inputs;
  inputs.now = dateAt(now);
  // Two points are rejected however much swap grows between them.
  inputs.swap = series(MetricID::swapUsed, {point(kT0, 0), point(kT0 + 60, 1e12)});
  EXPECT_TRUE(kinds(inputs).empty());  // two points are never enough
  // The growth becomes 2147483647 bytes, one below the 2 GiB that was found in the earlier test.
  inputs.swap->points.push_back(point(kT0 + 120, 2147483647.0));
  EXPECT_TRUE(kinds(inputs).empty());  // one byte short

  inputs = {};
  inputs.now = dateAt(now);
  // The maximum defaults to the average of 2, so this is a warning, not critical; a 1.5 is below
  // the level.
  inputs.thermal = series(MetricID::thermalState, {point(kT0, 2)});
  auto found = IntelligenceEngine::analyse(inputs, t);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].severity, Severity::warning);
  inputs.thermal = series(MetricID::thermalState, {point(kT0, 1.5)});
  EXPECT_TRUE(kinds(inputs).empty());

  // Disk full in 6.9 days is critical; beyond the horizon nothing.
  inputs = {};
  inputs.now = dateAt(now);
  std::vector<SeriesPoint> disk;
  // 6.9e10 free at a loss of 1e10 a day lasts 6.9 days, which is critical, while ten days was only
  // a warning.
  for (int h = 0; h <= 24; ++h) disk.push_back(point(kT0 + 3600.0 * h, 6.9e10 + 1e10 * (24 - h) / 24.0));
  inputs.diskFree = series(MetricID::diskFree, disk, 3600);
  found = IntelligenceEngine::analyse(inputs, t);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].severity, Severity::critical);
  // A horizon of 6.5 days is shorter than the 6.9 days left, so no finding is made.
  t.diskHorizonDays = 6.5;
  EXPECT_TRUE(kinds(inputs).empty());

  // Network: 29 points give nothing.
  inputs = {};
  inputs.now = dateAt(now);
  auto net = run(29, 1e6);
  // Even a thousandfold value gives nothing with only 29 points.
  net[5].avg = 1e9;
  inputs.netUp = series(MetricID::netUp, net);
  EXPECT_TRUE(kinds(inputs).empty());
}

TEST(IntelligenceEngine, NonFiniteThresholdsFindNothing) {
  IntelligenceEngine::Inputs inputs;
  inputs.now = dateAt(kT0 + 86400);
  inputs.cpu = series(MetricID::cpuTotal, run(60, 99));
  inputs.pressure = series(MetricID::memPressure, run(60, 2));
  inputs.swap = series(MetricID::swapUsed, {point(kT0, 0), point(kT0 + 60, 1e10), point(kT0 + 120, 1e11)});
  auto net = run(40, 1e6);
  net[3].avg = 1e10;
  inputs.netDown = series(MetricID::netDown, net);
  IntelligenceThresholds t;
  // With the default thresholds, CPU, memory pressure, swap growth and the download spike each
  // give one finding.
  ASSERT_EQ(IntelligenceEngine::analyse(inputs, t).size(), 4u);
  t.cpuPercent = kNaN;
  // An infinite minimum for pressure can never be met, just as a NaN limit can never be compared;
  // either way the detector finds nothing.
  t.pressureMinutes = std::numeric_limits<double>::infinity();
  t.swapGrowthBytes = kNaN;
  t.networkFloor = kNaN;
  EXPECT_TRUE(IntelligenceEngine::analyse(inputs, t).empty());
}

}  // namespace
