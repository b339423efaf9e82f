/*
 * Tests ForegroundTracker in three layers: inForeground, which judges a list of WindowFacts;
 * facts, which derives level and title from Qt window flags; and the live tracker. Once started
 * with a window source, the live tracker recomputes after a delay following window changes and
 * emits foregroundComputed each time. The live tests run offscreen, so they pass
 * applicationWindows as the source. Started without one, the tracker reports the background on
 * offscreen even when applicationWindows would count a window. nextReport and settle wait for a
 * report, then keep the event loop running a little longer to catch a trailing one.
 */
#include "desktop/ForegroundTracker.h"

#include "TestSupport.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kivo {
namespace {

using namespace std::chrono_literals;

TEST(ForegroundTrackerTest, OnlyAVisibleExposedUnminimisedNormalTitledWindowCounts) {
  // All five facts are set the way that counts, and each check below flips exactly one of them.
  const WindowFacts good{
      .visible = true, .exposed = true, .minimized = false, .normalLevel = true, .titled = true};
  // Returns a copy of good with one change applied, so good itself stays intact for later checks.
  auto with = [&](auto change) {
    WindowFacts f = good;
    change(f);
    return f;
  };
  EXPECT_TRUE(ForegroundTracker::inForeground({good}));
  // No windows at all means not in the foreground.
  EXPECT_FALSE(ForegroundTracker::inForeground({}));
  EXPECT_FALSE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.visible = false; })}));
  EXPECT_FALSE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.exposed = false; })}));
  EXPECT_FALSE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.minimized = true; })}));
  EXPECT_FALSE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.normalLevel = false; })}));
  EXPECT_FALSE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.titled = false; })}));
  // One good window among others is enough.
  EXPECT_TRUE(ForegroundTracker::inForeground({with([](WindowFacts& f) { f.titled = false; }), good}));
}

TEST(ForegroundTrackerTest, WindowKindsAndFlagsDecideLevelAndTitle) {
  struct Case {
    const char* name;
    Qt::WindowFlags flags;
    bool normalLevel;
    bool titled;
  };
  // Dialogs count as normal level, while stays-on-top, tool, popup, tooltip and splash do not.
  // Frameless windows, and customised ones without WindowTitleHint, are untitled, and adding the
  // title hint restores the title.
  const Case cases[] = {
      {"window", Qt::Window, true, true},
      {"dialog", Qt::Dialog, true, true},
      {"frameless", Qt::Window | Qt::FramelessWindowHint, true, false},
      {"customised without title", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint, true,
       false},
      {"customised with title", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint, true, true},
      {"stays on top", Qt::Window | Qt::WindowStaysOnTopHint, false, true},
      {"tool", Qt::Tool, false, true},
      {"popup", Qt::Popup, false, true},
      {"tooltip", Qt::ToolTip, false, true},
      {"splash", Qt::SplashScreen, false, true},
  };
  for (const Case& c : cases) {
    QWindow window;
    window.setFlags(c.flags);
    const WindowFacts f = ForegroundTracker::facts(window);
    EXPECT_EQ(f.normalLevel, c.normalLevel) << c.name;
    EXPECT_EQ(f.titled, c.titled) << c.name;
    // The window is never shown, so it is not visible whatever its flags.
    EXPECT_FALSE(f.visible) << c.name;
  }
}

class LiveForeground : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&tracker, &ForegroundTracker::foregroundComputed,
                     [this](bool value) { results.push_back(value); });
    // The windows as a platform with a screen shows them: these tests run offscreen.
    tracker.start(&ForegroundTracker::applicationWindows);
  }
  // Runs the event loop until a report arrives after this call (or a generous limit passes).
  std::optional<bool> nextReport() {
    const std::size_t before = results.size();
    if (!test::waitUntil([&] { return results.size() > before; })) return std::nullopt;
    test::runEventsFor(100);  // a second report for the same burst arrives too
    return results.back();
  }

  // No parent and a 20 ms delay between a change and the computed result.
  ForegroundTracker tracker{nullptr, 20ms};
  std::vector<bool> results;
};

TEST_F(LiveForeground, ShowingMinimisingAndHidingTheOnlyWindowIsReported) {
  QWidget window;
  window.setWindowTitle("KIVO Monitor");
  window.resize(200, 100);
  window.show();
  // A timeout yields nullopt, which compares unequal to true, so a missing report fails the check.
  EXPECT_EQ(nextReport(), std::optional<bool>(true));

  window.showMinimized();
  EXPECT_EQ(nextReport(), std::optional<bool>(false));

  window.showNormal();
  EXPECT_EQ(nextReport(), std::optional<bool>(true));

  window.hide();
  EXPECT_EQ(nextReport(), std::optional<bool>(false));
}

TEST_F(LiveForeground, UntitledAndRaisedWindowsDoNotCount) {
  QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
  frameless.resize(100, 100);
  frameless.show();
  // A frameless window alone has no title, so it does not count.
  EXPECT_EQ(nextReport(), std::optional<bool>(false));

  QWidget floating(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  floating.setWindowTitle("floating");
  floating.resize(100, 100);
  floating.show();
  // Stays-on-top is not normal level; even with a title, no counting window exists yet.
  EXPECT_EQ(nextReport(), std::optional<bool>(false));

  QWidget normal;
  normal.setWindowTitle("normal");
  normal.resize(100, 100);
  normal.show();
  // One normal titled window is enough, whatever else is shown.
  EXPECT_EQ(nextReport(), std::optional<bool>(true));
  // Closing hides the only counting window, so the result turns false again.
  normal.close();
  EXPECT_EQ(nextReport(), std::optional<bool>(false));
}

TEST(ForegroundTrackerTest, NoWindowIsInFrontOnAPlatformWithoutAScreen) {
  // Platforms that put windows on a screen against offscreen and minimal, which do not.
  const std::pair<const char*, bool> platforms[] = {
      {"xcb", true},   {"wayland", true},    {"wayland-egl", true},
      {"eglfs", true}, {"offscreen", false}, {"minimal", false},
  };
  for (const auto& [name, shows] : platforms)
    EXPECT_EQ(ForegroundTracker::showsWindows(QString::fromLatin1(name)), shows) << name;

  // As the monitor runs headless: a titled window shown on the offscreen platform counts as
  // exposed there, yet the application is reported in the background.
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  ForegroundTracker tracker(nullptr, 20ms);
  std::vector<bool> results;
  QObject::connect(&tracker, &ForegroundTracker::foregroundComputed,
                   [&](bool value) { results.push_back(value); });
  tracker.start();
  QWidget window;
  window.setWindowTitle("KIVO Monitor");
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(test::waitUntil([&] { return !results.empty(); }));
  // applicationWindows alone would count the window, yet the tracker reports false because its
  // default source lists no windows on this platform.
  EXPECT_TRUE(ForegroundTracker::inForeground(ForegroundTracker::applicationWindows()));
  EXPECT_FALSE(results.back());
  EXPECT_TRUE(ForegroundTracker::screenWindows().empty());
}

TEST(ForegroundTrackerTest, EveryBurstIsReportedEvenWhenTheResultIsUnchanged) {
  ForegroundTracker tracker(nullptr, 10ms);
  int reports = 0;
  QObject::connect(&tracker, &ForegroundTracker::foregroundComputed, [&] { ++reports; });
  // The source returns no windows, so every result is false; only the number of reports matters
  // here.
  tracker.start([] { return std::vector<WindowFacts>{}; });
  // Waits for the expected count (however loaded the machine), then a little more for extras.
  auto settle = [&](int expected) {
    // The return value is ignored: a timeout simply shows up as a wrong count below.
    test::waitUntil([&] { return reports >= expected; });
    test::runEventsFor(100);
  };
  tracker.schedule();
  settle(1);
  EXPECT_EQ(reports, 1);
  tracker.schedule();
  settle(2);
  EXPECT_EQ(reports, 2);  // unchanged result, reported again
  // A burst: one report at the end of the delay, one more after the last event.
  tracker.schedule();
  tracker.schedule();
  tracker.schedule();
  settle(3);
  // Three schedule calls within one delay give one report at its end and possibly one more after
  // the last call, so 3 or 4 in total.
  EXPECT_GE(reports, 3);
  EXPECT_LE(reports, 4);
}

}  // namespace
}  // namespace kivo
