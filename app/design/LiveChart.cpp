/*
 * Paints a time chart of live series and keeps the widget's size hints and spoken name in step
 * with what it holds. The static paint() works only from its arguments. It makes a canvas
 * options.height × textScale high and takes the value grid from grid(). It measures the tick
 * labels to place the plot, then draws the grid, the time labels, lines or stacked bands clipped
 * to the plot, the empty sentence while no line can be drawn, and a legend for two or more series.
 * The widget's setters refresh the accessible name and schedule a repaint, asking for a relayout
 * only when the height can change. paintEvent resolves the series colours and hands everything to
 * paint().
 */
#include "design/LiveChart.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/ChartPainting.h"
#include "design/Tokens.h"
#include "texts/Localized.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

constexpr double kStackGap = 6;  // between plot canvas and legend
constexpr double kTimeLabelDrop = 3;
constexpr double kLegendSpacing = 12;
constexpr double kSwatchGap = 5;
constexpr double kLegendSwatch = 11;  // a hatched square, large enough to show its lines
constexpr double kLegendLine = 18;    // long enough for a dash and a gap

// Without a format, values read as locale numbers with no decimals, so 12.6 reads "13".
QString formatted(const ValueFormat& format, double value) {
  return format ? format(value) : QLocale().toString(value, 'f', 0);
}

QColor withAlpha(QColor color, float alpha) {
  color.setAlphaF(alpha);
  return color;
}

// A non-finite or negative height counts as 0, and the scale applies only when finite and
// positive: height 160 at scale 1.25 gives 200, while scale 0 or NaN leaves 160.
double plotHeight(const LiveChartOptions& options, double textScale) {
  const double height = std::isfinite(options.height) ? std::max(options.height, 0.0) : 0.0;
  return std::isfinite(textScale) && textScale > 0 ? height * textScale : height;
}

// The legend row is as tall as the larger of the 11 px swatch and one caption line.
double legendRowHeight(const QFont& caption) {
  return std::max(kLegendSwatch, QFontMetricsF(caption).height());
}

// All grid lines are drawn first, then all labels, so the pen changes once each way. Each label is
// right-aligned in a box from the canvas's left edge to the label gap before the plot, centred on
// the tick's unrounded y.
void paintValueGrid(QPainter& painter, const QRectF& canvas, const QRectF& plot, ChartRange range,
                    std::span<const ChartGeometry::Tick> ticks, const LiveChartStyle& style) {
  const double textHeight = QFontMetricsF(style.caption).height();
  painter.setPen(QPen(style.grid, 1));
  for (const ChartGeometry::Tick& tick : ticks) {
    // Grid lines sit on whole pixels so they stay one crisp pixel wide.
    const double y = std::floor(ChartGeometry::y(tick.value, range, plot)) + 0.5;
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  painter.setPen(style.axisText);
  for (const ChartGeometry::Tick& tick : ticks) {
    const double y = ChartGeometry::y(tick.value, range, plot);
    const QRectF box(canvas.left(), y - textHeight / 2,
                     plot.left() - ChartGeometry::kLabelGap - canvas.left(), textHeight);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, tick.label);
  }
}

// Three labels, at the start, middle and end of the span. Every box is as wide as the plot, so
// only the alignment places the text: flush left, centred, flush right. The instant is start +
// round(fraction × duration), so a span of 10000..70000 ms is labelled at 10000, 40000 and 70000.
void paintTimeLabels(QPainter& painter, const QRectF& plot, ChartGeometry::TimeSpan span,
                     const LiveChartStyle& style) {
  const double textHeight = QFontMetricsF(style.caption).height();
  const double top = plot.bottom() + kTimeLabelDrop;
  const double room = plot.width();
  const double duration = static_cast<double>(span.end) - static_cast<double>(span.start);
  painter.setPen(style.axisText);
  struct Label {
    double fraction;
    QRectF box;
    Qt::Alignment align;
  };
  const Label labels[] = {
      {0, QRectF(plot.left(), top, room, textHeight), Qt::AlignLeft},
      {0.5, QRectF(plot.center().x() - room / 2, top, room, textHeight), Qt::AlignHCenter},
      {1, QRectF(plot.right() - room, top, room, textHeight), Qt::AlignRight},
  };
  for (const Label& label : labels) {
    const auto at = span.start + static_cast<qint64>(std::llround(label.fraction * duration));
    painter.drawText(label.box, label.align | Qt::AlignTop, LiveChart::timeText(at));
  }
}

void paintStacked(QPainter& painter, const QRectF& plot, ChartRange range, ChartGeometry::TimeSpan span,
                  std::span<const LiveSeries> series, std::span<const QColor> colors, const QColor& hatch) {
  // The running total of every instant: one sorted list of instants, one total each.
  std::vector<qint64> instants;
  for (const LiveSeries& one : series) {
    for (const ChartPoint& point : one.points) {
      if (std::isfinite(point.value)) instants.push_back(point.msecs);
    }
  }
  // Sorted and free of duplicates, so lower_bound finds each finite point's own instant. Instants
  // come from every series, so a later series stacks on the total earlier ones left at the same
  // millisecond.
  std::sort(instants.begin(), instants.end());
  instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
  std::vector<double> totals(instants.size(), 0.0);

  QPolygonF upper;
  QPolygonF lower;
  QPolygonF band;
  for (std::size_t s = 0; s < series.size(); ++s) {
    const LiveSeries& one = series[s];
    // A series with fewer than two finite points draws nothing and adds nothing to the totals, so
    // the series after it stack on whatever lies below at those instants.
    if (ChartGeometry::finiteCount(one) < 2) continue;
    upper.clear();
    lower.clear();
    for (const ChartPoint& point : one.points) {
      if (!std::isfinite(point.value)) continue;
      const auto slot = static_cast<std::size_t>(
          std::lower_bound(instants.begin(), instants.end(), point.msecs) - instants.begin());
      // Each point's band runs from the old total to the new one. With A = 5 and then B = 3 at one
      // instant, A fills 0..5 and B fills 5..8.
      const double below = totals[slot];
      // The running total is clamped to ±kValueLimit, so a huge value cannot push the band's
      // coordinates out of bounds.
      const double above =
          std::clamp(below + point.value, -ChartGeometry::kValueLimit, ChartGeometry::kValueLimit);
      totals[slot] = above;
      const double x = ChartGeometry::x(point.msecs, span, plot);
      upper << QPointF(x, ChartGeometry::y(above, range, plot));
      lower << QPointF(x, ChartGeometry::y(below, range, plot));
    }
    // The band runs along the upper edge and back along the lower one.
    band = upper;
    // The upper edge forwards and the lower edge backwards close the band into one polygon.
    for (auto point = lower.crbegin(); point != lower.crend(); ++point) band << *point;
    // A series with no colour given is drawn gray.
    const QColor color = s < colors.size() ? colors[s] : QColor(Qt::gray);
    painter.setPen(Qt::NoPen);
    // The band's slanted edges lie under this series' line and the one below it, so its fill
    // needs no antialiasing of its own: unaliased bands meet without a seam, at a third of the
    // cost.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(ChartPainting::translucent(withAlpha(color, 0.78f)));
    painter.drawPolygon(band, Qt::WindingFill);
    // The hatching is a second fill over the colour, in the hatch colour with this series'
    // pattern. The first series' mark has no pattern, so its band stays plain.
    if (const SeriesMark mark = LiveChart::mark(s); mark.hatch != Qt::NoBrush) {
      painter.setBrush(QBrush(hatch, mark.hatch));
      painter.drawPolygon(band, Qt::WindingFill);
    }
    // Antialiasing comes back before the band's top line is stroked at 1.2 px.
    painter.setRenderHint(QPainter::Antialiasing, true);
    ChartPainting::strokeLine(painter, upper, color, 1.2);
  }
}

// Each series with two or more finite points becomes one polyline, stroked at 1.6 px with its own
// dash. Only a chart with a single series gets a gradient area under its line, fading from 0.28 to
// 0.02 alpha between the plot's top and bottom.
void paintLines(QPainter& painter, const QRectF& plot, ChartRange range, ChartGeometry::TimeSpan span,
                std::span<const LiveSeries> series, std::span<const QColor> colors) {
  QPolygonF line;
  for (std::size_t s = 0; s < series.size(); ++s) {
    const LiveSeries& one = series[s];
    if (ChartGeometry::finiteCount(one) < 2) continue;
    line.clear();
    for (const ChartPoint& point : one.points) {
      if (!std::isfinite(point.value)) continue;
      line << QPointF(ChartGeometry::x(point.msecs, span, plot), ChartGeometry::y(point.value, range, plot));
    }
    const QColor color = s < colors.size() ? colors[s] : QColor(Qt::gray);
    if (series.size() == 1) {
      QPolygonF area = line;
      // The area closes from the last point straight down to the plot's bottom, then across to
      // below the first point.
      area << QPointF(line.back().x(), plot.bottom()) << QPointF(line.front().x(), plot.bottom());
      QLinearGradient gradient(0, plot.top(), 0, plot.bottom());
      gradient.setColorAt(0, withAlpha(color, 0.28f));
      gradient.setColorAt(1, withAlpha(color, 0.02f));
      painter.setPen(Qt::NoPen);
      painter.setBrush(gradient);
      // The only slanted edge lies under the line, so the fill needs no antialiasing of its own
      // (a third of the cost).
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.drawPolygon(area, Qt::WindingFill);
      painter.setRenderHint(QPainter::Antialiasing, true);
    }
    ChartPainting::strokeLine(painter, line, color, 1.6, LiveChart::mark(s).line);
  }
}

// Entries run left to right: the swatch or line sample, a 5 px gap, the name, then 12 px before
// the next entry. No entry starts once x has passed the row's right edge, but an entry that starts
// inside it is drawn whole.
void paintLegend(QPainter& painter, const QRectF& row, std::span<const LiveSeries> series,
                 std::span<const QColor> colors, const LiveChartStyle& style, bool stacked) {
  const QFontMetricsF metrics(style.caption);
  double x = row.left();
  const double middle = row.center().y();
  for (std::size_t s = 0; s < series.size() && x < row.right(); ++s) {
    const QColor color = s < colors.size() ? colors[s] : QColor(Qt::gray);
    const SeriesMark mark = LiveChart::mark(s);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (stacked) {
      // The band's own look in small: its colour and its hatching.
      const QRectF swatch(x, middle - kLegendSwatch / 2, kLegendSwatch, kLegendSwatch);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawRect(swatch);
      if (mark.hatch != Qt::NoBrush) {
        painter.setBrush(QBrush(style.hatch, mark.hatch));
        painter.drawRect(swatch);
      }
      x += kLegendSwatch + kSwatchGap;
    } else {
      // A short piece of the line with its dashes.
      painter.setPen(QPen(color, 2, mark.line, Qt::FlatCap));
      painter.drawLine(QPointF(x, middle), QPointF(x + kLegendLine, middle));
      x += kLegendLine + kSwatchGap;
    }
    const double width = metrics.horizontalAdvance(series[s].name);
    painter.setPen(style.legendText);
    painter.drawText(QRectF(x, row.top(), width + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     series[s].name);
    x += width + kLegendSpacing;
  }
}

}  // namespace

// The fields follow the struct's order: grid, axis text, legend text, caption font, hatch, scale.
// The hatch is the surface colour at 0.6 alpha, replacing the struct's default.
LiveChartStyle LiveChartStyle::resolve(bool dark) {
  QColor hatch = Palette::surface.resolve(dark);
  hatch.setAlphaF(0.6f);
  return {Palette::hairline.resolve(dark),
          Palette::textTertiary.resolve(dark),
          Palette::textSecondary.resolve(dark),
          Typeface::caption(),
          hatch,
          Typeface::current().scale()};
}

// Marks repeat every four series: series 4 looks like series 0 (plain), series 5 like series 1.
SeriesMark LiveChart::mark(std::size_t index) {
  static constexpr SeriesMark kMarks[] = {{Qt::SolidLine, Qt::NoBrush},
                                          {Qt::DashLine, Qt::BDiagPattern},
                                          {Qt::DotLine, Qt::CrossPattern},
                                          {Qt::DashDotLine, Qt::FDiagPattern}};
  return kMarks[index % std::size(kMarks)];
}

LiveChartStyle LiveChartStyle::resolve(const QWidget* widget) {
  return resolve(Appearance::isDark(widget));
}

LiveChart::LiveChart(QWidget* parent) : QWidget(parent) {
  // The height is fixed to sizeHint(), which follows the series count and the options.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refreshSummary();
}

void LiveChart::setSeries(std::vector<LiveSeries> series) {
  const std::size_t before = series_.size();
  series_ = std::move(series);
  seriesChanged(before);
}

void LiveChart::seriesChanged(std::size_t countBefore) {
  // The height changes only when the legend comes or goes. Going from one series to two relayouts
  // the page; going from two to three only repaints the chart.
  if ((series_.size() >= 2) != (countBefore >= 2)) updateGeometry();
  refreshSummary();
  update();
}

void LiveChart::setOptions(LiveChartOptions options) {
  // Options set the canvas height, so the geometry is always renewed.
  options_ = std::move(options);
  updateGeometry();
  refreshSummary();
  update();
}

void LiveChart::setBackdrop(std::optional<DynamicColor> color) {
  backdrop_.set(this, color);
}

void LiveChart::setEmptyText(const QString& text) {
  // The same text changes nothing, so the name is not set again and the chart is not repainted.
  if (text == emptyText_) return;
  emptyText_ = text;
  refreshSummary();
  update();
}

void LiveChart::refreshSummary() {
  // The summary is what a screen reader says for the chart: its name, not a description after
  // an empty one.
  QString summary = accessibilitySummary(series_, options_.format);
  // The empty text replaces the data summary only while no line can be drawn. Once a line exists,
  // the values are spoken even if an empty text is set.
  if (!emptyText_.isEmpty() && !ChartGeometry::hasLine(series_)) summary = emptyText_;
  Accessibility::setName(this, summary);
}

double LiveChart::totalHeight(std::size_t seriesCount, const LiveChartOptions& options, const QFont& caption,
                              double textScale) {
  // With height 160, scale 1 and a 15 px caption line, two or more series take 160 + 6 + 15 = 181
  // px; one series takes 160.
  const double plot = plotHeight(options, textScale);
  return seriesCount >= 2 ? plot + kStackGap + legendRowHeight(caption) : plot;
}

QSize LiveChart::sizeHint() const {
  // Width 300 is only a preference. The height uses the current caption font and scale, rounded up
  // so the legend is never cut.
  return {300, static_cast<int>(std::ceil(
                   totalHeight(series_.size(), options_, Typeface::caption(), Typeface::current().scale())))};
}

QSize LiveChart::minimumSizeHint() const {
  // Narrower than the preferred width, but never lower, since the height is fixed.
  return {120, sizeHint().height()};
}

QString LiveChart::timeText(qint64 msecs) {
  // The locale's short time with seconds added after the minutes: "h:mm AP" becomes "h:mm:ss AP".
  static QString localeName;
  static QString format;
  const QLocale locale;
  // The format is kept in statics between calls and rebuilt only when the default locale's name
  // changes.
  if (format.isEmpty() || localeName != locale.name()) {
    localeName = locale.name();
    format = locale.timeFormat(QLocale::ShortFormat);
    // A format that already shows seconds is kept as it is. Otherwise every "mm" gains ":ss".
    if (!format.contains(QLatin1Char('s'))) format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
  }
  return locale.toString(QDateTime::fromMSecsSinceEpoch(msecs), format);
}

LiveChartGrid LiveChart::grid(std::span<const LiveSeries> series, const LiveChartOptions& options) {
  LiveChartGrid grid;
  // Given ticks keep their values. The range comes from the domain or the data, and the labels use
  // the value format.
  if (options.ticks) {
    grid.range = ChartGeometry::range(series, options.domain, options.stacked);
    grid.ticks = ChartGeometry::labelledTicks(
        grid.range, options.ticks, [&options](double value) { return formatted(options.format, value); });
    return grid;
  }
  // An absent domain, or one that ordered() rejects, falls back to fitting the data.
  const auto domain = options.domain ? ChartGeometry::ordered(*options.domain) : std::nullopt;
  ChartAxis::Axis axis;
  if (domain) {
    axis = ChartAxis::within(*domain, options.axis);
  } else {
    // Headroom above the largest value, then out to the round ticks; 0 always in the range.
    const auto extent = ChartGeometry::extent(series, options.stacked);
    const double low = extent ? std::min(0.0, extent->lower) : 0.0;
    // Values from 2 to 80 ask for 0..92 before ChartAxis rounds outward. Values that are all
    // negative give low..0. No values give 0..0.
    const double high = extent ? std::max(0.0, 1.15 * extent->upper) : 0.0;
    axis = ChartAxis::fitted(low, high, options.axis);
  }
  grid.range = axis.range;
  const QLocale locale;
  grid.ticks.reserve(axis.ticks.size());
  for (double value : axis.ticks) {
    grid.ticks.push_back({value, ChartAxis::label(value, axis, options.axis, locale, options.format)});
  }
  return grid;
}

QString LiveChart::accessibilitySummary(std::span<const LiveSeries> series, const ValueFormat& format) {
  QStringList parts;
  // Each series with a finite value adds "name: last. Minimum x, Maximum y." Series without one
  // are left out, and with none left the summary is "Collecting samples…".
  for (const LiveSeries& one : series) {
    bool any = false;
    double last = 0;
    double smallest = 0;
    double largest = 0;
    for (const ChartPoint& point : one.points) {
      if (!std::isfinite(point.value)) continue;
      // The first finite value sets both smallest and largest; the `any` flag keeps the starting
      // zeros from counting.
      smallest = any ? std::min(smallest, point.value) : point.value;
      largest = any ? std::max(largest, point.value) : point.value;
      last = point.value;
      any = true;
    }
    if (!any) continue;
    parts << one.name + QStringLiteral(": ") + formatted(format, last) + QStringLiteral(". ") +
                 tr("Minimum") + QLatin1Char(' ') + formatted(format, smallest) + QStringLiteral(", ") +
                 tr("Maximum") + QLatin1Char(' ') + formatted(format, largest) + QLatin1Char('.');
  }
  return parts.isEmpty() ? tr("Collecting samples…") : parts.join(QLatin1Char(' '));
}

void LiveChart::paint(QPainter& painter, const QRectF& rect, std::span<const LiveSeries> series,
                      std::span<const QColor> colors, const LiveChartOptions& options,
                      const LiveChartStyle& style, const QString& emptyText) {
  const QRectF canvas(rect.left(), rect.top(), rect.width(), plotHeight(options, style.textScale));
  const LiveChartGrid grid = LiveChart::grid(series, options);
  const ChartRange range = grid.range;
  const std::vector<ChartGeometry::Tick>& ticks = grid.ticks;
  // The plot starts right of the widest label, measured with the font it is drawn in.
  const QFontMetricsF metrics(style.caption);
  std::vector<double> widths;
  widths.reserve(ticks.size());
  for (const ChartGeometry::Tick& tick : ticks) widths.push_back(metrics.horizontalAdvance(tick.label));
  // The plot's left edge depends on the widest tick label and the text scale, so the canvas has to
  // be measured before anything is drawn.
  const QRectF plot = ChartGeometry::plotRect(canvas, widths, style.textScale);

  painter.save();
  painter.setFont(style.caption);
  // Grid lines are drawn without antialiasing so they stay crisp. It is turned on again for the
  // curves and the time text.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // A chart that says why no line will come draws no scale for it either: the sentence would
  // run across the grid's labels.
  const bool explained = !emptyText.isEmpty() && !ChartGeometry::hasLine(series);
  if (!explained) paintValueGrid(painter, canvas, plot, range, ticks, style);

  // Without a time span, neither time labels nor curves are drawn, though the grid and the empty
  // sentence still can be.
  if (const auto span = ChartGeometry::timeSpan(series)) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintTimeLabels(painter, plot, *span, style);
    painter.save();
    // Lines are clipped to the plot so values outside the range cannot cross the labels. The inner
    // save and restore drop the clip before the legend.
    painter.setClipRect(plot);
    if (options.stacked) {
      paintStacked(painter, plot, range, *span, series, colors, style.hatch);
    } else {
      paintLines(painter, plot, range, *span, series, colors);
    }
    painter.restore();
  }

  if (!ChartGeometry::hasLine(series)) {
    painter.setPen(style.axisText);
    // The sentence is centred in the canvas, 16 px in from each side, and wraps.
    painter.drawText(canvas.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     emptyText.isEmpty() ? tr("Collecting samples…") : emptyText);
  }
  if (series.size() >= 2) {
    // The legend row sits 6 px under the canvas, which matches the room totalHeight() keeps for
    // it.
    const QRectF row(rect.left(), canvas.bottom() + kStackGap, rect.width(), legendRowHeight(style.caption));
    paintLegend(painter, row, series, colors, style, options.stacked);
  }
  painter.restore();
}

void LiveChart::paintEvent(QPaintEvent*) {
  // The vector keeps its storage between paints. Colours are resolved against this widget each
  // time, so a change of appearance shows on the next paint.
  colors_.clear();
  for (const LiveSeries& one : series_) colors_.push_back(one.color.resolve(this));
  QPainter painter(this);
  backdrop_.paint(painter, this);
  paint(painter, QRectF(rect()), series_, colors_, options_, LiveChartStyle::resolve(this), emptyText_);
}

}  // namespace kivo
