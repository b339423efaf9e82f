/*
 * Tests the live chart's summary text, time labels, height layout and painting, along with one
 * sparkline paint. Summary cases feed series straight to the static accessibilitySummary, and
 * widget cases check that setSeries and updateSeries keep the accessible name and size hint
 * current. A recording paint device counts every coordinate the painter hands to its engine, so
 * hostile values (NaN, infinities, the largest doubles, reversed or non-finite domains) can be
 * shown to never reach drawing calls as non-finite. Pixel tests render into QImage to compare a
 * reversed domain with the ordered one, and to check that two same-coloured series still differ by
 * dash or hatch.
 */
#include "design/LiveChart.h"
#include "design/Sparkline.h"

#include <QImage>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace kivo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Epoch milliseconds. The time-label test expects 22:13:25 for kStart + 5000, so it relies on
// local time matching UTC.
constexpr qint64 kStart = 1700000000000;  // 22:13:20 UTC

// Zero decimals in the current default locale plus " %", so 41.0 reads "41 %". It follows
// QLocale::setDefault, which the time test changes and restores.
ValueFormat percent() {
  return [](double v) { return QLocale().toString(v, 'f', 0) + QStringLiteral(" %"); };
}

// Uses the name for both text fields and always the CPU colour, so only names and points vary
// between tests.
LiveSeries series(const char* name, std::vector<ChartPoint> points) {
  return {QString::fromLatin1(name), QString::fromLatin1(name), ChartColor::of(MetricFamily::cpu),
          std::move(points)};
}

TEST(LiveChartSummary, SpeaksLatestSmallestAndLargestOfEachSeries) {
  struct Case {
    const char* name;
    std::vector<LiveSeries> series;
    QString expected;
  };
  // In "one series", the latest point (12) is spoken, then the smallest and largest (3 and 41). An
  // empty series is left out of the joined text, and a series with no finite point at all gives
  // the placeholder.
  const std::vector<Case> cases = {
      {"one series",
       {series("CPU", {{0, 3}, {1000, 41}, {2000, 12}})},
       "CPU: 12 %. Minimum 3 %, Maximum 41 %."},
      {"two series, one empty",
       {series("User", {{0, 5}}), series("System", {}), series("Nice", {{0, 1}, {1, 2}})},
       "User: 5 %. Minimum 5 %, Maximum 5 %. Nice: 2 %. Minimum 1 %, Maximum 2 %."},
      {"no points", {series("CPU", {})}, "Collecting samples…"},
      {"non-finite points are not spoken",
       {series("CPU", {{0, kNaN}, {1000, 7}, {2000, kInf}})},
       "CPU: 7 %. Minimum 7 %, Maximum 7 %."},
      {"only non-finite points", {series("CPU", {{0, kNaN}})}, "Collecting samples…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // accessibilitySummary is static, so these cases need no widget.
    EXPECT_EQ(LiveChart::accessibilitySummary(c.series, percent()), c.expected);
  }
}

TEST(LiveChartSummary, IsTheWidgetsAccessibleDescription) {
  LiveChart chart;
  // Before any series is set, the accessible name is already the placeholder text.
  EXPECT_EQ(chart.accessibleName(), QStringLiteral("Collecting samples…"));
  // The fields are given by position, as the other cases show: domain, value format, stacked,
  // height, tick values and a last default.
  chart.setOptions({std::nullopt, percent(), false, 160, std::nullopt, {}});
  chart.setSeries({series("CPU", {{0, 3}, {1000, 41}})});
  EXPECT_EQ(chart.accessibleName(), QStringLiteral("CPU: 41 %. Minimum 3 %, Maximum 41 %."));
}

TEST(LiveChartSummary, InPlaceUpdateReusesStorageAndFollowsLikeSetSeries) {
  LiveChart chart;
  chart.setOptions({std::nullopt, percent(), false, 160, std::nullopt, {}});
  chart.setSeries({series("CPU", {{0, 3}, {1000, 41}, {2000, 7}})});
  // Height with a single series, which has no legend.
  const int plain = chart.sizeHint().height();
  // updateSeries hands the stored vector over by reference. Assigning three points to a vector
  // that already holds three can use its existing buffer, so the pointer stays equal.
  const ChartPoint* storage = chart.series()[0].points.data();
  chart.updateSeries([](std::vector<LiveSeries>& all) {
    all[0].points = {{1000, 41}, {2000, 7}, {3000, 12}};
  });
  EXPECT_EQ(chart.series()[0].points.data(), storage);  // refilled, not reallocated
  EXPECT_EQ(chart.accessibleName(), QStringLiteral("CPU: 12 %. Minimum 7 %, Maximum 41 %."));
  // A second series brings the legend, and the chart asks for its room.
  chart.updateSeries([](std::vector<LiveSeries>& all) { all.push_back(series("GPU", {{0, 1}, {1000, 2}})); });
  EXPECT_GT(chart.sizeHint().height(), plain);
  // Dropping back to one series must shrink the hint again, so the height is recomputed on every
  // update, not only when it grows.
  chart.updateSeries([](std::vector<LiveSeries>& all) { all.pop_back(); });
  EXPECT_EQ(chart.sizeHint().height(), plain);
}

TEST(LiveChartLabels, TimeInTheLocalesWayWithSeconds) {
  EXPECT_EQ(LiveChart::timeText(kStart + 5000), QStringLiteral("10:13:25 PM"));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(LiveChart::timeText(kStart + 5000), QStringLiteral("22:13:25"));
  // Restores the US English default that the first expectation relies on, so later tests format as
  // before.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(LiveChartLayout, LegendOnlyForTwoOrMoreSeries) {
  const QFont font = Typeface::caption();
  LiveChartOptions options;
  options.height = 160;
  // With one series the total is exactly the canvas height. A second series adds a legend more
  // than 6 px tall.
  EXPECT_EQ(LiveChart::totalHeight(1, options, font), 160);
  EXPECT_GT(LiveChart::totalHeight(2, options, font), 160 + 6);
  // The canvas grows with the type scale, as its labels do.
  EXPECT_EQ(LiveChart::totalHeight(1, options, font, 1.5), 240);
  options.height = kNaN;
  // A NaN height yields 0 rather than a NaN size.
  EXPECT_EQ(LiveChart::totalHeight(1, options, font), 0);
}

// A paint device that records every coordinate handed to the paint engine, so a test can
// tell that nothing non-finite reached the painter.
class RecordingEngine : public QPaintEngine {
 public:
  // Claiming every feature keeps QPainter from emulating drawing operations itself, so the engine
  // sees the coordinates it is given.
  RecordingEngine() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }
  void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { check(r); }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
    for (int i = 0; i < count; ++i) check(points[i]);
    // shapes counts polygons and paths, to prove the sparkline drew something at all.
    ++shapes;
  }
  void drawPath(const QPainterPath& path) override {
    for (int i = 0; i < path.elementCount(); ++i) check(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    ++shapes;
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      check(lines[i].p1());
      check(lines[i].p2());
    }
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) check(rects[i]);
  }
  void drawEllipse(const QRectF& r) override { check(r); }
  void drawTextItem(const QPointF& p, const QTextItem&) override {
    check(p);
    // texts counts labels. Every chart case must still draw some text with hostile data.
    ++texts;
  }

  int nonFinite = 0;
  int shapes = 0;
  int texts = 0;

 private:
  // Adds one for each point with a NaN or infinite coordinate.
  void check(const QPointF& p) { nonFinite += !std::isfinite(p.x()) || !std::isfinite(p.y()); }
  void check(const QRectF& r) {
    check(r.topLeft());
    check(r.bottomRight());
  }
};

// A 400 by 200 device at 96 dpi whose engine is mutable because paintEngine() is const.
class RecordingDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable RecordingEngine engine;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return 400;
      case PdmHeight:
        return 200;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // With a ratio of 1, the scaled ratio is the scale factor itself.
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      default:
        return 1;
    }
  }
};

TEST(LiveChartMends, NothingNonFiniteReachesThePainter) {
  const double big = std::numeric_limits<double>::max();
  // -big stands beside big, so a range of big - (-big) overflows to infinity and the chart must
  // cope with an infinite span.
  const std::vector<LiveSeries> hostile = {
      series("a", {{kStart, kNaN},
                   {kStart + 1000, 5},
                   {kStart + 2000, kInf},
                   {kStart + 3000, 9},
                   {kStart + 4000, -kInf}}),
      series("b", {{kStart, big}, {kStart + 1000, big}, {kStart + 3000, -big}}),
  };
  const std::vector<QColor> colors = {Qt::red, Qt::blue};
  struct Case {
    const char* name;
    LiveChartOptions options;
  };
  const std::vector<Case> cases = {
      {"lines", {std::nullopt, percent(), false, 160, std::nullopt, {}}},
      {"stacked", {std::nullopt, percent(), true, 160, std::nullopt, {}}},
      {"reversed domain", {ChartRange{100, 0}, percent(), false, 160, std::vector<double>{0, 50, 100}, {}}},
      {"non-finite domain and ticks",
       {ChartRange{kNaN, kInf}, percent(), true, 160, std::vector<double>{kNaN, 1, kInf}, {}}},
      {"non-finite height", {std::nullopt, percent(), false, kNaN, std::nullopt, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh device for each case keeps the counts from carrying over.
    RecordingDevice device;
    {
      // The inner scope ends the painter before the counts are read.
      QPainter painter(&device);
      LiveChart::paint(painter, QRectF(0, 0, 400, 200), hostile, colors, c.options,
                       LiveChartStyle::resolve(false));
    }
    EXPECT_EQ(device.engine.nonFinite, 0);
    EXPECT_GT(device.engine.texts, 0);
  }
  RecordingDevice device;
  {
    QPainter painter(&device);
    const std::vector<double> values = {kNaN, 1, kInf, 3, -kInf, big};
    // The sparkline gets the same hostile treatment: NaN, both infinities and the largest double.
    Sparkline::paint(painter, QRectF(0, 0, 100, 20), values, Qt::red, kNaN, true);
  }
  EXPECT_EQ(device.engine.nonFinite, 0);
  EXPECT_GT(device.engine.shapes, 0);
}

// Pixel probes where the pixels are the behaviour: a reversed domain draws like the ordered one.
TEST(LiveChartMends, AReversedDomainDrawsLikeTheOrderedOne) {
  auto render = [](ChartRange domain) {
    QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Rising from 20 to 80, so a vertical flip would change the image.
    const std::vector<LiveSeries> one = {series("CPU", {{kStart, 20}, {kStart + 1000, 80}})};
    const std::vector<QColor> colors = {Qt::red};
    LiveChart::paint(painter, QRectF(0, 0, 300, 160), one, colors,
                     {domain, percent(), false, 160, std::vector<double>{0, 100}, {}},
                     LiveChartStyle::resolve(false));
    return image;
  };
  const QImage ordered = render({0, 100});
  EXPECT_EQ(render({100, 0}), ordered);
  // The line ends 80 % up the plot at its right edge: y = 142 - 0.8 * 138.
  EXPECT_EQ(ordered.pixelColor(294, 31).red(), 255);
  // Low green confirms a saturated red line, not white or a blend.
  EXPECT_LT(ordered.pixelColor(294, 31).green(), 128);
}

// Two series are told apart without their colour: painted in one colour, a stacked band and a
// line still differ from the first one, and no two of the first marks are alike.
TEST(LiveChartMarks, SeriesDifferBeyondTheirColour) {
  // Among the first three marks, each pair differs in both dash and hatch.
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t b = a + 1; b < 3; ++b) {
      SCOPED_TRACE(testing::Message() << a << " and " << b);
      EXPECT_NE(LiveChart::mark(a).line, LiveChart::mark(b).line);
      EXPECT_NE(LiveChart::mark(a).hatch, LiveChart::mark(b).hatch);
    }
  }
  // Distinct colours along a strip of 120 pixels in the middle of each band or on each line.
  struct Case {
    const char* name;
    bool stacked;
    double lower;  // the first series' constant value
    double upper;  // the second's
  };
  // Stacked at 40 and 40, the bands cover 0 to 40 and 40 to 80. The lines sit at 25 and 75, the
  // first below the second.
  const Case cases[] = {{"stacked bands", true, 40, 40}, {"lines", false, 25, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(400, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      const std::vector<LiveSeries> two = {series("first", {{kStart, c.lower}, {kStart + 60000, c.lower}}),
                                           series("second", {{kStart, c.upper}, {kStart + 60000, c.upper}})};
      const std::vector<QColor> same = {QColor(200, 0, 0), QColor(200, 0, 0)};
      LiveChart::paint(painter, QRectF(0, 0, 400, 240), two, same,
                       {ChartRange{0, 100}, percent(), c.stacked, 200, std::vector<double>{0, 100}, {}},
                       LiveChartStyle::resolve(false));
    }
    // The rows the series' colour reaches in the middle column, bottom up.
    const int x = 200;
    std::vector<int> rows;
    // Scans bottom up, so rows.front() is the lowest red row and rows.back() the highest.
    for (int y = 199; y >= 0; --y) {
      const QColor pixel = image.pixelColor(x, y);
      // A red test rather than an exact match, since antialiasing and hatching blend the colour
      // with white.
      if (pixel.red() > 150 && pixel.green() < 120) rows.push_back(y);
    }
    ASSERT_GE(rows.size(), 2u);
    // Counts distinct colours in 120 pixels of one row: one means plain or solid, two or more
    // means hatching or dash gaps.
    auto strip = [&](int y) {
      std::set<QRgb> seen;
      for (int i = x - 60; i < x + 60; ++i) seen.insert(image.pixel(i, y));
      return seen.size();
    };
    if (c.stacked) {
      const int top = rows.back();
      const int bottom = rows.front();
      // If red spans rows 60 to 180, quarter is 30. That probes row 150 inside the lower band and
      // row 90 inside the upper one.
      const int quarter = (bottom - top) / 4;
      EXPECT_EQ(strip(bottom - quarter), 1u) << "the first band is plain";
      EXPECT_GE(strip(top + quarter), 2u) << "the second band is hatched";
    } else {
      // The lowest red row is the first line (25) and the highest is the second (75).
      EXPECT_EQ(strip(rows.front()), 1u) << "the first line is solid";
      EXPECT_GE(strip(rows.back()), 2u) << "the second line is dashed";
    }
  }
}

}  // namespace
}  // namespace kivo
