/*
 * Tests the memory page: MemoryPagePresenter turns a MemorySample, mount list, physical size and
 * group limit into texts, fractions and ranges, and MemoryPage shows them from a PageRig model fed
 * with snapshots. swapping builds a 16 GiB machine that is paging and using a quarter of its swap.
 * memoryTick wraps such a sample in a timed snapshot with the metric values the charts plot. The
 * page tests check which badge, bar, meter, chart or unavailable row is visible before and after
 * samples arrive, then take screenshots with and without pressure data.
 */
#include "features/memory/MemoryPage.h"
#include "features/memory/MemoryPagePresenter.h"

#include "PageShots.h"
#include "design/LiveChart.h"
#include "design/MemoryBar.h"
#include "design/Meter.h"
#include "design/PressureBadge.h"
#include "design/ProcessContribution.h"
#include "design/UnavailableRow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo {
namespace {

using test::PageRig;

const QString kDash = QStringLiteral("—");
const ValueFormatter kFormat(QLocale(QLocale::English, QLocale::UnitedStates));
constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kMiB = 1ull << 20;

// Used is the sum of app, wired and compressed memory, and free is what remains of 16 GiB after
// used and cached. Pressure is set only when psi is true, and no swap-out rate is given.
MemorySample swapping(bool psi) {
  MemorySample memory;
  memory.physical = 16 * kGiB;
  memory.app = 7 * kGiB;
  memory.wired = kGiB + 300 * kMiB;
  memory.compressed = 900 * kMiB;
  memory.used = memory.app + memory.wired + *memory.compressed;
  memory.cached = 4 * kGiB;
  memory.free = memory.physical - memory.used - memory.cached;
  memory.swapTotal = 2 * kGiB;
  memory.swapUsed = 512 * kMiB;
  memory.pageSize = 4096;
  if (psi) memory.pressure = MemoryPressureLevel::warning;
  memory.pageInRate = 12.6;
  memory.pageOutRate = 0;
  memory.swapInRate = 3.2;
  return memory;
}

TelemetrySnapshot memoryTick(int i, MemorySample memory) {
  // App memory swings up to 10% either side of its value with sin(i / 8). Pressure, when present,
  // is 0 through tick 50, 1 through tick 100 and 2 after that.
  const double wave = std::sin(i / 8.0);
  memory.app = static_cast<std::uint64_t>(static_cast<double>(memory.app) * (1 + 0.1 * wave));
  std::vector<MetricValue> values = {{MetricID::memApp, static_cast<double>(memory.app)},
                                     {MetricID::memWired, static_cast<double>(memory.wired)}};
  if (memory.compressed) values.push_back({MetricID::memCompressed, static_cast<double>(*memory.compressed)});
  if (memory.pressure) values.push_back({MetricID::memPressure, i > 100 ? 2.0 : (i > 50 ? 1.0 : 0.0)});
  // Ticks are 2 s apart, matching the interval set below.
  TelemetrySnapshot snapshot = test::snapshotAt(2.0 * i, values);
  snapshot.memory = memory;
  snapshot.interval = 2;
  return snapshot;
}

SystemInfo sixteenGiB() {
  SystemInfo system;
  system.physicalMemory = 16 * kGiB;
  return system;
}

TEST(MemoryPagePresenter, WithoutASampleEveryFigureIsADash) {
  // A null sample is allowed and gives dashes for every figure and no meter or pressure.
  const MemoryPageState state = MemoryPagePresenter::state(nullptr, kFormat);
  EXPECT_FALSE(state.hasSample);
  for (const QString& text :
       {state.used, state.app, state.wired, state.compressed, state.cached, state.free, state.swapUsed,
        state.swapTotal, state.pageIns, state.pageOuts, state.swapIns, state.swapOuts, state.pageSize}) {
    EXPECT_EQ(text, kDash);
  }
  EXPECT_FALSE(state.swapFraction);
  EXPECT_FALSE(state.pressure);
  EXPECT_FALSE(state.pressureUnavailable);
}

TEST(MemoryPagePresenter, FiguresOfASwappingMachine) {
  const MemorySample sample = swapping(true);
  const MemoryPageState s = MemoryPagePresenter::state(&sample, kFormat);
  // 512 MiB used of 2 GiB swap is 0.25 of the meter.
  EXPECT_DOUBLE_EQ(*s.swapFraction, 0.25);
  // A page-in rate of 12.6 per second is rounded to 13; a zero rate is shown as "0/s", not a dash.
  EXPECT_EQ(s.pageIns, kFormat.number(13, 0) + QStringLiteral("/s"));
  EXPECT_EQ(s.pageOuts, QStringLiteral("0/s"));
  EXPECT_EQ(s.swapOuts, kDash);  // no baseline for it yet
  EXPECT_EQ(s.compressed, kFormat.bytes(900.0 * kMiB, true));
  EXPECT_EQ(s.pressure, MemoryPressureLevel::warning);
  EXPECT_FALSE(s.pressureUnavailable);
}

TEST(MemoryPagePresenter, WhatLinuxMayNotHave) {
  MemorySample sample = swapping(false);
  sample.compressed.reset();  // neither zswap nor zram
  sample.swapTotal = 0;
  sample.swapUsed = 0;
  const MemoryPageState state = MemoryPagePresenter::state(&sample, kFormat);
  EXPECT_EQ(state.compressed, kDash);
  // With no swap configured there is no meter, yet the total is still shown as zero bytes.
  EXPECT_FALSE(state.swapFraction);  // no meter
  EXPECT_EQ(state.swapTotal, kFormat.bytes(0.0, true));
  EXPECT_FALSE(state.pressure);  // never "Normal"
  // A missing pressure level is never shown as Normal; the page is told it is unavailable instead.
  EXPECT_TRUE(state.pressureUnavailable);
}

// App memory counts the files of RAM-backed folders: the definition names the ones this computer
// has mounted, never a /tmp that lives on the disk, and says so when there are none.
TEST(MemoryPagePresenter, AppMemoryNamesTheTmpfsMountsFound) {
  const struct {
    const char* computer;
    QStringList folders;
    std::vector<const char*> named;
    std::vector<const char*> absent;
  } cases[] = {
      {"/tmp on the root disk", {"/dev/shm", "/run"}, {"tmpfs: /dev/shm, /run)"}, {"/tmp", "No RAM-backed"}},
      {"none mounted", {}, {"No RAM-backed tmpfs folder is mounted"}, {"/tmp", "/dev/shm"}},
      {"many mounts",
       {"/dev/shm", "/run", "/run/lock", "/tmp", "/run/user/1000", "/run/credentials/a", "/run/credentials/b",
        "/run/credentials/c"},
       {"/run/credentials/a and 2 others)"},
       {"/run/credentials/b"}},
      {"a folder named right to left",
       {"/mnt/\u202Egnp.exe"},
       {"/mnt/\u2039U+202E\u203Agnp.exe"},
       {"\u202E"}},
  };
  // named lists texts that must appear and absent lists texts that must not. In the many-mounts
  // case, six of the eight folders are listed and the rest reduced to "and 2 others". A
  // right-to-left control character in a path is written as its code point between angle quotes,
  // and the raw character never reaches the text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computer);
    const QString text = MemoryPagePresenter::appMemoryDefinition(c.folders);
    for (const char* words : c.named)
      EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << text.toStdString();
    for (const char* words : c.absent)
      EXPECT_FALSE(text.contains(QString::fromUtf8(words))) << text.toStdString();
  }
}

TEST(MemoryPagePresenter, PressureWordsAndChartRange) {
  struct Case {
    double value;
    const char* text;
  };
  // The value is rounded to a level: below 0.5 is Normal, below 1.5 is Warning, and 1.5 or more is
  // Critical.
  for (const Case& c : std::vector<Case>{{0, "Normal"},
                                         {0.49, "Normal"},
                                         {0.5, "Warning"},
                                         {1, "Warning"},
                                         {1.49, "Warning"},
                                         {1.5, "Critical"},
                                         {2, "Critical"}}) {
    EXPECT_EQ(MemoryPagePresenter::pressureText(c.value), QLatin1String(c.text)) << c.value;
  }
  EXPECT_EQ(MemoryPagePresenter::chartDomain(16 * kGiB), (ChartRange{0, 16.0 * kGiB}));
  // With an unknown physical size of 0, the chart gets no fixed range and the subtitle no text.
  EXPECT_FALSE(MemoryPagePresenter::chartDomain(0));  // follows the data
  EXPECT_EQ(MemoryPagePresenter::subtitle(16 * kGiB, kFormat), kFormat.bytes(16.0 * kGiB, true) + " usable");
  EXPECT_FALSE(MemoryPagePresenter::subtitle(0, kFormat));
  // In a group with a memory limit: whose figure the usable memory is, and the group's limit.
  OwnScope limited;
  limited.memoryLimit = 4 * kGiB;
  EXPECT_EQ(MemoryPagePresenter::subtitle(16 * kGiB, kFormat, limited),
            kFormat.bytes(16.0 * kGiB, true) + " usable · whole machine; this group may use " +
                kFormat.bytes(4.0 * kGiB, true));
}

TEST(MemoryPage, BeforeTheFirstSnapshotBadgeBarAndMeterAreLeftOut) {
  PageRig rig(sixteenGiB());
  MemoryPage page(*rig.model, *rig.settings);
  EXPECT_TRUE(page.findChild<PressureBadge*>()->isHidden());
  EXPECT_TRUE(page.findChild<MemoryBar*>()->isHidden());
  EXPECT_TRUE(page.findChild<Meter*>(QStringLiteral("memory.swapMeter"))->isHidden());
  // The pressure chart starts out shown, and the memory in use chart spans 0 to the 16 GiB of the
  // rig's SystemInfo.
  EXPECT_FALSE(page.findChild<LiveChart*>(QStringLiteral("memory.pressureChart"))->isHidden());
  EXPECT_EQ(page.findChild<LiveChart*>(QStringLiteral("memory.inUseChart"))->options().domain,
            (ChartRange{0, 16.0 * kGiB}));
}

TEST(MemoryPage, WithoutPressureInformationTheChartGivesWayToAnUnavailableRow) {
  PageRig rig(sixteenGiB());
  MemoryPage page(*rig.model, *rig.settings);
  rig.model->ingest(memoryTick(0, swapping(false)));
  EXPECT_TRUE(page.findChild<PressureBadge*>()->isHidden());
  // A sample without pressure hides the chart and shows the unavailable row. The next sample with
  // pressure brings the badge back at warning.
  EXPECT_TRUE(page.findChild<LiveChart*>(QStringLiteral("memory.pressureChart"))->isHidden());
  EXPECT_FALSE(page.findChild<UnavailableRow*>(QStringLiteral("memory.pressureUnavailable"))->isHidden());
  rig.model->ingest(memoryTick(1, swapping(true)));
  EXPECT_FALSE(page.findChild<PressureBadge*>()->isHidden());
  EXPECT_EQ(page.findChild<PressureBadge*>()->level(), MemoryPressureLevel::warning);
  EXPECT_FALSE(page.findChild<Meter*>(QStringLiteral("memory.swapMeter"))->isHidden());
  EXPECT_DOUBLE_EQ(*page.findChild<Meter*>(QStringLiteral("memory.swapMeter"))->fraction(), 0.25);
}

TEST(MemoryPage, FitsTheSmallestWindow) {
  PageRig rig(sixteenGiB());
  MemoryPage page(*rig.model, *rig.settings);
  rig.model->ingest(memoryTick(0, swapping(false)));
  // The page content must fit a window 560 pixels wide.
  EXPECT_LE(page.content()->minimumSizeHint().width(), 560);
}

TEST(MemoryPage, Screenshots) {
  for (const bool psi : {true, false}) {
    PageRig rig(sixteenGiB());
    for (int i = 0; i < 150; ++i) {
      TelemetrySnapshot snapshot = memoryTick(i, swapping(psi));
      if (i == 149) {
        // Only the last tick carries processes: eight named records whose memory falls as 2000 /
        // (p + 1) MiB, from 2000 MiB down to 250 MiB.
        ProcessSample processes;
        const char* names[] = {"firefox-esr", "Isolated Web Co", "code",     "gnome-shell",
                               "Xorg",        "kivo-monitor",    "pipewire", "bash"};
        for (int p = 0; p < 8; ++p) {
          ProcessRecord record;
          record.pid = 1000 + p;
          record.name = QString::fromLatin1(names[p]);
          record.hasStatistics = true;
          record.memory = (static_cast<std::uint64_t>(2000 / (p + 1))) * kMiB;
          processes.processes.push_back(record);
        }
        snapshot.processes = processes;
      }
      rig.model->ingest(snapshot);
    }
    // Each pass builds a fresh rig, so the screenshots with pressure and without do not share
    // history. shootPage is expected to return 8 entries.
    EXPECT_EQ(
        test::shootPage([&](QWidget* parent) { return new MemoryPage(*rig.model, *rig.settings, parent); },
                        QStringLiteral("memory"), psi ? QStringLiteral("swapping") : QStringLiteral("no-psi"))
            .size(),
        8);
  }
}

}  // namespace
}  // namespace kivo
