/*
 * Tests the dashboard widget layer. WidgetPresenter turns a MonitorModel into one state struct per
 * widget kind, mostly formatted text. WidgetFigures holds the numeric rules behind that text:
 * meters, battery time, uptime, sparkline window and shared ceilings. WidgetView::create builds a
 * card showing that state, and tests find its parts by child widget type or object name. Most
 * tests feed a ModelRig snapshots through ingest, then check presenter output against the model's
 * ValueFormatter and against what the card's child widgets show. Before the first snapshot
 * presenters give "—" or a waiting flag, and cards show a waiting label.
 */
#include "features/dashboard/DualSparkline.h"
#include "features/dashboard/WidgetFigures.h"
#include "features/dashboard/WidgetLine.h"
#include "features/dashboard/WidgetPresenter.h"
#include "features/dashboard/WidgetView.h"

#include "design/CoreBars.h"
#include "design/KeyValueRow.h"
#include "design/Meter.h"
#include "design/Readout.h"
#include "design/SeverityLook.h"
#include "design/Sparkline.h"
#include "design/ThermalScale.h"
#include "design/ToneLabel.h"
#include "design/UnavailableRow.h"
#include "texts/AlertText.h"

#include "DashboardSupport.h"

#include "texts/PowerText.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <tuple>
#include <vector>

namespace kivo {
namespace {

using test::fullSnapshot;

struct WidgetFixture : ::testing::Test {
  test::ModelRig rig;

  // create returns a raw pointer; wrapping it frees the card when the test is done with it.
  std::unique_ptr<WidgetView> view(WidgetKind kind, WidgetSize size = WidgetSize::medium) {
    return std::unique_ptr<WidgetView>(WidgetView::create(*rig.model, kind, size));
  }
  // True when the card has a child ToneLabel named widget.waiting that is visible relative to the
  // card; the card itself is never shown, so plain isVisible would always be false.
  static bool waiting(const WidgetView& view) {
    const auto* label = view.findChild<ToneLabel*>(QStringLiteral("widget.waiting"));
    return label && label->isVisibleTo(&view);
  }
  // Flattens the first count lines of a state into "name | figure". The if constexpr picks the
  // available field for states whose lines have one (volumes) and value otherwise (top processes).
  template <typename State>
  static QStringList lines(const State& state) {
    QStringList shown;
    for (std::size_t i = 0; i < state.count; ++i) {
      if constexpr (requires { state.lines[0].available; }) {
        shown << state.lines[i].name + QStringLiteral(" | ") + state.lines[i].available;
      } else {
        shown << state.lines[i].name + QStringLiteral(" | ") + state.lines[i].value;
      }
    }
    return shown;
  }
  // Ingests count full snapshots numbered 0 to count - 1, each with the given battery charge;
  // nullopt means no battery.
  void feed(int count, std::optional<double> charge = 62) {
    for (int i = 0; i < count; ++i) rig.model->ingest(fullSnapshot(i, charge));
  }
};

TEST_F(WidgetFixture, BeforeTheFirstSnapshotFiguresAreAbsentOrWaiting) {
  const MonitorModel& model = *rig.model;
  EXPECT_EQ(WidgetPresenter::cpu(model).value, "—");
  EXPECT_TRUE(WidgetPresenter::cpu(model).caption.isEmpty());
  // With no samples the CPU sparkline has no points.
  EXPECT_TRUE(view(WidgetKind::cpu)->findChild<Sparkline*>()->values().empty());
  EXPECT_EQ(WidgetPresenter::gpu(model).value, "—");
  // The rig's computer lists no graphics device.
  EXPECT_EQ(WidgetPresenter::gpu(model).shows, GPUUtilizationState::noDevice);
  EXPECT_FALSE(WidgetPresenter::memory(model, WidgetSize::medium).hasSample);
  EXPECT_TRUE(WidgetPresenter::battery(model).waiting);
  EXPECT_TRUE(WidgetPresenter::thermal(model).waiting);
  EXPECT_TRUE(WidgetPresenter::volumes(model).waiting);
  EXPECT_EQ(WidgetPresenter::top(model, false).count, 0u);
  // Each of these kinds shows its waiting label; the kind's raw string is streamed into any
  // failure message.
  for (WidgetKind kind : {WidgetKind::cores, WidgetKind::memory, WidgetKind::battery, WidgetKind::thermal,
                          WidgetKind::disk, WidgetKind::topCPU, WidgetKind::topMemory}) {
    EXPECT_TRUE(waiting(*view(kind))) << WidgetKinds::rawString(kind).toStdString();
  }
  // The rig's computer has no known boot time: "—", never decades of uptime.
  const auto system = WidgetPresenter::system(model, QDateTime::currentDateTimeUtc());
  EXPECT_EQ((QStringList{system.uptime, system.processes, system.load, system.model}),
            (QStringList{"—", "—", "—", "—"}));  // no DMI model: no made-up name
  const auto overhead = WidgetPresenter::overhead(model);
  EXPECT_EQ((QStringList{overhead.cpu, overhead.memory, overhead.collection}), (QStringList{"—", "—", "—"}));
}

TEST_F(WidgetFixture, EveryKindBuildsAndShowsItsPresentersFigures) {
  // After two snapshots no kind waits, and each card reports the kind it was made for.
  feed(2);
  for (const WidgetKind kind : WidgetKinds::allCases()) {
    const auto shown = view(kind);
    EXPECT_EQ(shown->kind(), kind);
    EXPECT_FALSE(waiting(*shown)) << WidgetKinds::rawString(kind).toStdString();
  }
  EXPECT_EQ(view(WidgetKind::cpu)->findChild<Readout*>()->shownValue(),
            WidgetPresenter::cpu(*rig.model).value);
  const auto system = view(WidgetKind::system);
  // The second KeyValueRow of the system card shows the process count.
  EXPECT_EQ(system->findChildren<KeyValueRow*>()[1]->shownValue(),
            WidgetPresenter::system(*rig.model, QDateTime::currentDateTimeUtc()).processes);
}

TEST_F(WidgetFixture, LiveFiguresAfterSnapshots) {
  // 130 snapshots are more than the 120-point window of a large card, so every window below is
  // full.
  feed(130);
  const MonitorModel& model = *rig.model;
  const ValueFormatter& format = model.format();
  const auto cpuState = WidgetPresenter::cpu(model);
  EXPECT_EQ(cpuState.value, format.percent(*model.latest(MetricID::cpuTotal), 0));
  // The caption is built from the user and system CPU shares in the rig's snapshot, rounded to
  // whole percent.
  EXPECT_EQ(cpuState.caption, "User " + format.percent(27, 0) + " · System " + format.percent(11, 0));
  // A small card shows 60 points and a large one 120; setSize changes the window on the same card.
  const auto cpu = view(WidgetKind::cpu, WidgetSize::small);
  EXPECT_EQ(cpu->findChild<Sparkline*>()->values().size(), 60u);
  cpu->setSize(WidgetSize::large);
  EXPECT_EQ(cpu->findChild<Sparkline*>()->values().size(), 120u);

  const auto small = WidgetPresenter::memory(model, WidgetSize::small);
  EXPECT_EQ(small.used, format.bytes(std::uint64_t{9} << 30, true));
  // A small memory card leaves out swap, and a medium one shows it.
  EXPECT_FALSE(small.swapShown);  // no swap row on a small card
  const auto medium = WidgetPresenter::memory(model, WidgetSize::medium);
  EXPECT_TRUE(medium.swapShown);
  EXPECT_EQ(medium.swapUsed, format.bytes(std::uint64_t{512} << 20, true));
  // The first KeyValueRow in the memory card follows swapShown as the size changes.
  const auto memory = view(WidgetKind::memory, WidgetSize::small);
  EXPECT_FALSE(memory->findChild<KeyValueRow*>()->isVisibleTo(memory.get()));
  memory->setSize(WidgetSize::medium);
  EXPECT_TRUE(memory->findChild<KeyValueRow*>()->isVisibleTo(memory.get()));

  const auto volumes = WidgetPresenter::volumes(model);
  EXPECT_FALSE(volumes.waiting);
  const auto shown = lines(volumes);
  ASSERT_EQ(shown.size(), 2);
  // The fuller volume first.
  EXPECT_EQ(shown[0], "home <b>data</b> | " + format.bytes(std::uint64_t{20} << 30, false) + " available");
  EXPECT_EQ(volumes.lines[0].meter.fraction, 480.0 / 500.0);
  // Both volumes fit, so there is no "more" text.
  EXPECT_EQ(volumes.more, QString());

  const auto thermal = WidgetPresenter::thermal(model);
  EXPECT_EQ(thermal.value, "Fair");
  EXPECT_EQ(thermal.level, ThermalLevel::fair);
  // The cores card has one bar per core of the rig's snapshot, eight here.
  EXPECT_EQ(view(WidgetKind::cores)->findChild<CoreBars*>()->cores().size(), 8u);

  const auto system = WidgetPresenter::system(model, QDateTime::currentDateTimeUtc());
  // Processes are shown as a plain count, load average to two decimals and collection time to one
  // decimal with " ms".
  EXPECT_EQ(system.processes, "7");
  EXPECT_EQ(system.load, format.number(2.345, 2));
  EXPECT_EQ(WidgetPresenter::overhead(model).collection, format.number(3.4, 1) + " ms");
}

// An idle link sends the same flat series every tick: nothing to repaint then.
TEST(DualSparkline, RepaintsOnlyWhenItsFiguresChange) {
  // Counts Paint events (the bool adds 0 or 1) and returns false, so every event still reaches the
  // widget.
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      count += event->type() == QEvent::Paint;
      return false;
    }
  };
  DualSparkline dual(ChartColor::of(MetricFamily::network));
  dual.resize(200, 60);
  dual.show();
  const std::vector<double> flat(60, 0.0);
  dual.setValues(flat, flat, 1024);
  QApplication::processEvents();
  Paints paints;
  dual.installEventFilter(&paints);
  dual.setValues(flat, flat, 1024);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 0);
  std::vector<double> moved = flat;
  moved.back() = 300;
  for (const auto& [first, second, ceiling] :
       {std::tuple{flat, moved, 1024.0}, std::tuple{moved, moved, 1024.0},
        std::tuple{moved, moved, 2048.0}}) {
    paints.count = 0;
    dual.setValues(first, second, ceiling);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
  }
  // The ceiling shown is the one last passed in.
  EXPECT_EQ(dual.ceiling(), 2048);
}

TEST_F(WidgetFixture, DualWidgetsShareACeilingFrom120PointsEvenWhenSmall) {
  const auto quiet = view(WidgetKind::network, WidgetSize::small);
  // With no data the shared ceiling is its floor of 1024 and the rate text is "—".
  EXPECT_EQ(quiet->findChild<DualSparkline*>()->ceiling(), 1024);
  EXPECT_EQ(WidgetPresenter::rates(*rig.model, MetricID::netDown, MetricID::netUp).first, "—");
  feed(130);
  // After 130 snapshots a small card draws 60 points per series, yet its ceiling is the largest
  // value over the last 120 points of both series, floored at 1024.
  const auto network = view(WidgetKind::network, WidgetSize::small);
  const auto* dual = network->findChild<DualSparkline*>();
  EXPECT_EQ(dual->first().size(), 60u);
  EXPECT_EQ(dual->second().size(), 60u);
  const auto down = rig.model->values(MetricID::netDown, 120);
  const auto up = rig.model->values(MetricID::netUp, 120);
  double largest = 1024;
  for (double v : down) largest = std::max(largest, v);
  for (double v : up) largest = std::max(largest, v);
  EXPECT_EQ(dual->ceiling(), largest);
  // No values give the floor, and {10, 900} peaks at 900, still below 1024, so the floor holds.
  EXPECT_EQ(WidgetFigures::dualCeiling({}, {}), 1024);
  const std::vector<double> small{10, 900};
  EXPECT_EQ(WidgetFigures::dualCeiling(small, small), 1024);
}

TEST_F(WidgetFixture, TopProcessesSkipRecordsWithoutTheirFigure) {
  feed(1);
  const ValueFormatter& format = rig.model->format();
  const auto byCPU = lines(WidgetPresenter::top(*rig.model, false));
  ASSERT_EQ(byCPU.size(), 5);
  // Names keep their markup as plain text, and CPU figures have one decimal.
  EXPECT_EQ(byCPU[0], "cc1plus | " + format.percent(97.3, 1));
  EXPECT_EQ(byCPU[2], "<i>odd</i> | " + format.percent(7.5, 1));
  const auto byMemory = lines(WidgetPresenter::top(*rig.model, true));
  ASSERT_EQ(byMemory.size(), 5);
  EXPECT_TRUE(byMemory[0].startsWith("firefox-esr"));
  // The memory ranking has five lines and none of them is a kworker record.
  for (const QString& line : byMemory) EXPECT_FALSE(line.startsWith("kworker"));

  // A sample where nothing qualifies shows the waiting text.
  TelemetrySnapshot bare = fullSnapshot(2);
  for (auto& record : bare.processes->processes) record.cpuPercent.reset();
  rig.model->ingest(bare);
  EXPECT_EQ(WidgetPresenter::top(*rig.model, false).count, 0u);
  const auto none = view(WidgetKind::topCPU);
  for (const auto* line : none->findChildren<WidgetLine*>()) EXPECT_FALSE(line->isVisibleTo(none.get()));
  EXPECT_TRUE(waiting(*none));
}

TEST_F(WidgetFixture, WithoutABatteryTheCardNamesTheSourceAsThePowerPageDoes) {
  const struct {
    PowerSourceKind source;
    const char* words;
  } cases[] = {{PowerSourceKind::ac, "AC adapter"},
               {PowerSourceKind::ups, "UPS"},
               {PowerSourceKind::unknown, "No battery"}};
  double at = 0;
  for (const auto& c : cases) {
    // at += 2 gives each case a later snapshot time (2, 4, 6), so every ingest is a new sample.
    TelemetrySnapshot snapshot = test::snapshotAt(at += 2);
    snapshot.power = PowerSample(false, c.source, false, false, std::nullopt);
    rig.model->ingest(snapshot);
    const auto state = WidgetPresenter::battery(*rig.model);
    EXPECT_EQ(state.source, QString::fromUtf8(c.words));
    // The card's source text is the same function's output that the power page uses.
    EXPECT_EQ(state.source, PowerText::sourceWithoutBattery(c.source));  // the power page's readout
  }
}

TEST_F(WidgetFixture, BatteryAndThermalOnLinux) {
  // With no charge in the snapshots the presenter is no longer waiting but reports no battery.
  feed(1, std::nullopt);
  const auto onAC = WidgetPresenter::battery(*rig.model);
  EXPECT_FALSE(onAC.waiting);
  EXPECT_FALSE(onAC.hasBattery);
  const auto ac = view(WidgetKind::battery);
  // The kernel lists no supply here: the power page's word, not a guessed "AC power".
  EXPECT_EQ(ac->findChildren<Readout*>().at(1)->shownValue(), QStringLiteral("No battery"));
  EXPECT_FALSE(ac->findChild<Meter*>()->isVisibleTo(ac.get()));
  bool note = false;
  // ORs over every ToneLabel, because the note is found by its text and visibility, not by
  // position.
  for (const auto* label : ac->findChildren<ToneLabel*>()) {
    note = note || (label->text() == "This computer has no battery." && label->isVisibleTo(ac.get()));
  }
  EXPECT_TRUE(note);

  TelemetrySnapshot cool = fullSnapshot(1);
  // A sample without thermal data gives "—" and no level; the scale is hidden and the unavailable
  // row is shown.
  cool.thermal.reset();
  rig.model->ingest(cool);
  const auto thermal = WidgetPresenter::thermal(*rig.model);
  EXPECT_EQ(thermal.value, "—");
  EXPECT_FALSE(thermal.level);
  const auto scale = view(WidgetKind::thermal);
  EXPECT_TRUE(scale->findChild<ThermalScale*>()->isHidden());
  EXPECT_FALSE(scale->findChild<UnavailableRow*>()->isHidden());
  EXPECT_EQ(scale->findChild<Readout*>()->shownCaption(), QString());
  rig.model->ingest(fullSnapshot(2));
  // refresh makes the card read the model again; the thermal-zone caption appears only after it.
  scale->refresh();
  EXPECT_EQ(scale->findChild<Readout*>()->shownCaption(), QStringLiteral("Estimated from thermal zones"));

  const auto battery = WidgetPresenter::battery(*rig.model);
  // The default charge of 62 and a remaining time of 185 minutes, that is 11100 seconds, come from
  // fullSnapshot.
  EXPECT_EQ(battery.charge, rig.model->format().percent(62, 0));
  EXPECT_EQ(battery.timeLabel, QStringLiteral("Remaining"));
  EXPECT_EQ(battery.time, rig.model->format().duration(185 * 60));
}

// The card tells a computer without a graphics device, a driver without the figure and readings
// turned off apart, in the GPU page's words.
TEST(GPUWidget, SaysWhichOfThreeThingsIsMissing) {
  GPUDevice virtio;
  virtio.name = QStringLiteral("Virtio GPU");
  const struct {
    const char* computer;
    bool device;
    bool figure;
    bool bestEffort;
    GPUUtilizationState shows;
    const char* reason;  // the one unavailable row shown; none for the figure
  } cases[] = {
      {"no graphics device", false, false, true, GPUUtilizationState::noDevice,
       "This computer has no graphics device: the kernel lists none under /sys/class/drm."},
      {"no device, readings off", false, false, false, GPUUtilizationState::noDevice,
       "This computer has no graphics device: the kernel lists none under /sys/class/drm."},
      {"a driver without the figure", true, false, true, GPUUtilizationState::noFigure,
       "The graphics driver publishes no utilization figure."},
      {"readings turned off", true, false, false, GPUUtilizationState::bestEffortOff,
       "Best-effort readings are turned off in Settings."},
      {"amdgpu", true, true, true, GPUUtilizationState::figure, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computer);
    // c is captured by reference and virtio by value; the callback edits the environment before
    // the model is built.
    test::ModelRig rig({}, [&](MonitorModel::Environment& environment) {
      environment.gpuDevices = [&c, virtio] {
        return c.device ? std::vector<GPUDevice>{virtio} : std::vector<GPUDevice>{};
      };
    });
    TelemetryConfiguration telemetry = rig.settings->telemetry();
    telemetry.bestEffortMetrics = c.bestEffort;
    rig.settings->setTelemetry(telemetry);
    TelemetrySnapshot snapshot = fullSnapshot(1);
    if (!c.figure)
      std::erase_if(snapshot.values,
                    [](const MetricValue& v) { return v.metric == MetricID::gpuUtilization; });
    rig.model->ingest(snapshot);

    const auto state = WidgetPresenter::gpu(*rig.model);
    EXPECT_EQ(state.shows, c.shows);
    const std::unique_ptr<WidgetView> card(
        WidgetView::create(*rig.model, WidgetKind::gpu, WidgetSize::medium));
    QStringList shown;
    // Collects the reasons of the visible unavailable rows; at most one is expected, and none when
    // the figure is there.
    for (const auto* row : card->findChildren<UnavailableRow*>()) {
      if (row->isVisibleTo(card.get())) shown << row->shownReason();
    }
    EXPECT_EQ(shown, c.reason ? QStringList{QString::fromUtf8(c.reason)} : QStringList{});
    // The sparkline is visible only when there is a utilization figure.
    EXPECT_EQ(card->findChild<Sparkline*>()->isVisibleTo(card.get()), c.shows == GPUUtilizationState::figure);
  }
}

TEST_F(WidgetFixture, AlertsListTheFirstFourOrSayHowManyRulesAreWatched) {
  const auto& rules = rig.settings->rules();
  // The calm text counts only enabled rules.
  const auto enabled =
      std::count_if(rules.begin(), rules.end(), [](const AlertRule& r) { return r.isEnabled; });
  const auto calm = WidgetPresenter::alerts(*rig.model);
  EXPECT_TRUE(calm.calm);
  EXPECT_EQ(calm.count, 0u);
  EXPECT_EQ(calm.watched, QString::number(enabled) + " rules are being watched.");
  EXPECT_FALSE(calm.hasFindings);

  TelemetrySnapshot firing = fullSnapshot(1);
  // The first five default rules fire; the card lists at most four.
  for (int i = 0; i < 5; ++i) {
    AlertRule rule = AlertRule::defaults().at(static_cast<std::size_t>(i));
    firing.firingRules.push_back(rule);
  }
  rig.model->ingest(firing);
  const auto loud = WidgetPresenter::alerts(*rig.model);
  EXPECT_FALSE(loud.calm);
  ASSERT_EQ(loud.count, 4u);
  EXPECT_EQ(loud.lines[0].title, AlertText::title(firing.firingRules[0]));
  EXPECT_EQ(loud.lines[0].symbol, SeverityLook::symbol(firing.firingRules[0].severity));
  const auto shown = view(WidgetKind::alerts);
  int visible = 0;
  for (const auto* line : shown->findChildren<WidgetLine*>(QStringLiteral("widget.alert"))) {
    visible += line->isVisibleTo(shown.get());
  }
  // Exactly four widget.alert rows are visible, matching count.
  EXPECT_EQ(visible, 4);
}

// The storage card puts the fullest writable volumes first, read-only ones (full by nature) after
// them, and says how many it leaves out.
TEST(WidgetPresenter, VolumesFullestWritableFirstReadOnlyLast) {
  // A total of 100 makes availableOf100 the free share in percent.
  const auto volume = [](const char* mount, std::uint64_t availableOf100, bool readOnly = false) {
    VolumeInfo info;
    info.mountPoint = QString::fromUtf8(mount);
    info.name = info.mountPoint;
    info.total = 100;
    info.available = availableOf100;
    info.isReadOnly = readOnly;
    return info;
  };
  const struct {
    const char* name;
    std::vector<VolumeInfo> volumes;
    std::vector<std::size_t> order;
  } cases[] = {
      {"mount order kept among equals", {volume("/", 50), volume("/home", 50)}, {0, 1}},
      {"a full fourth volume comes first",
       {volume("/", 60), volume("/boot", 70), volume("/home", 90), volume("/data", 0)},
       {3, 0, 1, 2}},
      {"a squashfs and an ISO after the writable ones",
       {volume("/snap/core", 0, true), volume("/", 40), volume("/media/cd", 0, true), volume("/home", 80)},
       {1, 3, 0, 2}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(WidgetPresenter::volumeOrder(c.volumes), c.order) << c.name;
}

TEST(WidgetFigures, MetersAndTimeRows) {
  VolumeInfo volume;
  volume.total = 1000;
  volume.available = 0;
  // A full read-only volume is neutral and never in danger; the same volume writable is in danger.
  volume.isReadOnly = true;  // a squashfs: full, neutral, never in danger
  EXPECT_FALSE(WidgetFigures::volumeMeter(volume).danger);
  EXPECT_TRUE(WidgetFigures::volumeMeter(volume).neutral);
  volume.isReadOnly = false;
  EXPECT_TRUE(WidgetFigures::volumeMeter(volume).danger);
  EXPECT_FALSE(WidgetFigures::volumeMeter(volume).neutral);
  // Danger starts strictly above 90 % used: 910 of 1000 used is danger and exactly 900 is not.
  volume.available = 90;  // 91 % used
  EXPECT_TRUE(WidgetFigures::volumeMeter(volume).danger);
  volume.available = 100;  // exactly 90 %
  EXPECT_FALSE(WidgetFigures::volumeMeter(volume).danger);
  // A zero total gives a fraction of 0 rather than dividing by zero.
  volume.total = 0;
  EXPECT_EQ(WidgetFigures::volumeMeter(volume).fraction, 0);

  struct ChargeCase {
    std::optional<double> charge;
    double fraction;
    bool danger;
  };
  // The fraction is charge / 100, capped at 1 (104 gives 1); danger is below 15 (14.9 yes, 15 no);
  // no charge gives 0 and no danger.
  for (const ChargeCase& c : {ChargeCase{14.9, 0.149, true}, ChargeCase{15, 0.15, false},
                              ChargeCase{std::nullopt, 0, false}, ChargeCase{104, 1, false}}) {
    PowerSample power;
    power.charge = c.charge;
    const auto meter = WidgetFigures::batteryMeter(power);
    EXPECT_NEAR(meter.fraction, c.fraction, 1e-12);
    EXPECT_EQ(meter.danger, c.danger);
  }

  struct TimeCase {
    bool charging;
    std::optional<std::int64_t> toEmpty, toFull;
    std::optional<QString> label;
    double seconds;
  };
  // While charging, minutesToFull is shown as "Until full", otherwise minutesToEmpty as
  // "Remaining", each in seconds (95 min gives 5700, 40 gives 2400). The other estimate is
  // ignored, and with neither there is no row.
  const TimeCase times[] = {
      {false, 95, std::nullopt, QStringLiteral("Remaining"), 5700},
      {true, std::nullopt, 40, QStringLiteral("Until full"), 2400},
      {true, 95, 40, QStringLiteral("Until full"), 2400},
      {false, 95, 40, QStringLiteral("Remaining"), 5700},
      {false, std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const TimeCase& c : times) {
    PowerSample power;
    power.isCharging = c.charging;
    power.minutesToEmpty = c.toEmpty;
    power.minutesToFull = c.toFull;
    const auto row = WidgetFigures::batteryTime(power);
    ASSERT_EQ(row.has_value(), c.label.has_value());
    if (row) {
      EXPECT_EQ(row->label, *c.label);
      EXPECT_EQ(row->seconds, c.seconds);
    }
  }
}

TEST(WidgetFigures, UptimeNeedsAKnownBootTime) {
  SystemInfo system;
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  // No boot time gives no uptime, one an hour back gives 3600 seconds, and one in the future gives
  // none.
  EXPECT_FALSE(WidgetFigures::uptime(system, now));
  system.bootTime = now.addSecs(-3600);
  EXPECT_EQ(WidgetFigures::uptime(system, now), 3600);
  system.bootTime = now.addSecs(60);
  EXPECT_FALSE(WidgetFigures::uptime(system, now));
  EXPECT_EQ(WidgetFigures::sparklineWindow(WidgetSize::small), 60);
  EXPECT_EQ(WidgetFigures::sparklineWindow(WidgetSize::large), 120);
}

}  // namespace
}  // namespace kivo
