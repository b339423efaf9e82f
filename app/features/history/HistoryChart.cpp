/*
 * Draws one metric's recorded history as a min–max band with an average line, broken at gaps, over
 * value and time grids with bookmarks and a hover rule. paint is a static function of a content
 * description and a resolved style. The widget gathers its state through content() and resolves
 * light or dark colours before each paint, and plotRect uses the same frame computation, so the
 * cached plot_ matches what was drawn. Mouse, keys and focus only emit hoverMoved; the hover
 * itself changes only through setHover. For screen readers, the current point is exposed as one
 * child interface, recreated when the point changes and announced by setPointText.
 */
#include "features/history/HistoryChart.h"

#include "design/Accessibility.h"
#include "design/AccessibleFactories.h"
#include "design/Appearance.h"
#include "design/ChartColor.h"
#include "design/ChartPainting.h"
#include "design/Tokens.h"
#include "features/history/HistoryChartGeometry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDateTime>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

namespace Geo = HistoryChartGeometry;

// The bookmark ribbon's height and the average line's width in pixels; the width is also the
// radius of a lone point's dot.
constexpr double kSymbolSize = 8;
constexpr double kLineWidth = 1.6;

// Returns a copy of the colour with the given opacity, from 0 to 1.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Non-finite values give an empty label; with no formatter, the value is written in the default
// locale.
QString valueLabel(const HistoryChartContent& content, double value) {
  if (!std::isfinite(value)) return {};
  return content.format ? content.format(value) : QLocale().toString(value);
}

// Time is in seconds since the epoch, rounded to milliseconds. Label precision follows the tick
// step. Below a minute, a short format without seconds gains them ("mm" becomes "mm:ss"). Below a
// day, seconds are stripped. From a day up, only month and day show.
QString timeLabel(double time, double step) {
  const QDateTime date =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(time * 1000))).toLocalTime();
  const QLocale locale;
  if (step < 60) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(date.time(), format);
  }
  if (step < 86400) {
    // Whole minutes: a short format that carries seconds loses them.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    format.remove(QStringLiteral(".ss"));
    return locale.toString(date.time(), format);
  }
  return locale.toString(date.date(), QStringLiteral("MMM d"));
}

// A filled bookmark ribbon, kSymbolSize high, its bottom centre at `bottom`. Drawn, not taken
// from the icon theme: at this size a themed icon is a blur.
void paintBookmarkSymbol(QPainter& painter, QPointF bottom, const QColor& color) {
  // The ribbon is 0.7 times as wide as it is high, and its middle bottom point notches up by 30 %
  // of the height: at size 8 the notch tip sits 2.4 pixels above the bottom.
  const double w = kSymbolSize * 0.7;
  const double h = kSymbolSize;
  QPolygonF ribbon;
  ribbon << QPointF(bottom.x() - w / 2, bottom.y() - h) << QPointF(bottom.x() + w / 2, bottom.y() - h)
         << QPointF(bottom.x() + w / 2, bottom.y()) << QPointF(bottom.x(), bottom.y() - h * 0.3)
         << QPointF(bottom.x() - w / 2, bottom.y());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(ribbon);
  painter.restore();
}

// The axis facts that both painting and plot layout need, computed in one place so the two agree.
struct Frame {
  ChartRange time;
  ChartRange value;
  std::vector<double> valueTicks;
  std::vector<QString> valueLabels;
  double labelWidth = 0;
};

Frame frame(const HistoryChartContent& content, const HistoryChartStyle& style) {
  Frame f;
  f.time = Geo::timeDomain(content.from, content.to);
  const ChartAxis::Axis axis = HistoryChart::valueAxis(content);
  f.value = axis.range;
  f.valueTicks = axis.ticks;
  f.valueLabels = HistoryChart::valueLabels(content, axis);
  const QFontMetricsF metrics(style.caption);
  // The label column is at least the requested minimum, with a negative minimum treated as zero,
  // and widens to the widest value label.
  f.labelWidth = std::max(content.minimumLabelWidth, 0.0);
  for (const QString& label : f.valueLabels)
    f.labelWidth = std::max(f.labelWidth, metrics.horizontalAdvance(label));
  return f;
}

}  // namespace

// Colours are resolved for the given appearance on each call, so a switch between light and dark
// shows on the next paint; the third colour is the tertiary text colour at 10 % opacity.
HistoryChartStyle HistoryChartStyle::resolve(bool dark) {
  return {Palette::hairline.resolve(dark),
          Palette::textTertiary.resolve(dark),
          withAlpha(Palette::textTertiary.resolve(dark), 0.1),
          Palette::accentSecondary.resolve(dark),
          Palette::textTertiary.resolve(dark),
          Typeface::caption(),
          dark,
          Typeface::current().scale()};
}

ChartAxis::Axis HistoryChart::valueAxis(const HistoryChartContent& content) {
  // With no series, or no extent from the geometry, the axis is fitted around zero alone.
  auto extent = content.series ? Geo::valueExtent(*content.series) : std::nullopt;
  if (!extent) return ChartAxis::fitted(0, 0, content.axis);
  // A share is read against the whole: an axis from 20 % makes 33 % look like a third of the way.
  if (MetricCatalog::descriptor(content.series->metric).unit == MetricUnit::percent)
    extent->lower = std::min(extent->lower, 0.0);
  return ChartAxis::fitted(extent->lower, extent->upper, content.axis);
}

std::vector<QString> HistoryChart::valueLabels(const HistoryChartContent& content,
                                               const ChartAxis::Axis& axis) {
  std::vector<QString> labels;
  labels.reserve(axis.ticks.size());
  for (double tick : axis.ticks) {
    // Each tick's label is built by ChartAxis from the axis and unit, with the content's formatter
    // supplying the number text.
    labels.push_back(ChartAxis::label(tick, axis, content.axis, QLocale(),
                                      [&content](double value) { return valueLabel(content, value); }));
  }
  return labels;
}

QRectF HistoryChart::plotRect(const QRectF& rect, const HistoryChartContent& content,
                              const HistoryChartStyle& style) {
  // The frame is recomputed so the label column, and thus the plot's left edge, matches what paint
  // uses.
  return Geo::plotRect(rect, frame(content, style).labelWidth, style.textScale);
}

void HistoryChart::paint(QPainter& painter, const QRectF& rect, const HistoryChartContent& content,
                         const HistoryChartStyle& style) {
  // A missing series paints as an empty one, so the grids and labels still draw.
  static const Series kEmpty;
  const Series& series = content.series ? *content.series : kEmpty;
  const Frame f = frame(content, style);
  const QRectF plot = Geo::plotRect(rect, f.labelWidth, style.textScale);
  const QFontMetricsF metrics(style.caption);
  const double textHeight = metrics.height();

  painter.save();
  painter.setFont(style.caption);
  painter.setRenderHint(QPainter::Antialiasing, false);

  // Value grid (opaque) and time grid (half opacity); lines on whole pixels stay one pixel wide.
  painter.setPen(QPen(style.grid, 1));
  for (double tick : f.valueTicks) {
    // Flooring and adding 0.5 centres the line on a pixel: a y of 40.7 becomes 40.5.
    const double y = std::floor(Geo::y(tick, f.value, plot)) + 0.5;
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  const std::vector<double> timeTicks = Geo::timeTicks(f.time);
  // The step is derived from the visible span, and the time labels use it to choose their
  // precision.
  const double timeStep = Geo::timeStep(f.time.upper - f.time.lower);
  painter.setPen(QPen(withAlpha(style.grid, 0.5), 1));
  for (double tick : timeTicks) {
    const double x = std::floor(Geo::x(tick, f.time, plot)) + 0.5;
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }

  // Labels: values to the left of their line, times centred under theirs (kept inside the canvas).
  painter.setPen(style.axisText);
  for (std::size_t i = 0; i < f.valueTicks.size(); ++i) {
    const double y = Geo::y(f.valueTicks[i], f.value, plot);
    painter.drawText(QRectF(rect.left(), y - textHeight / 2, f.labelWidth, textHeight),
                     Qt::AlignRight | Qt::AlignVCenter, f.valueLabels[i]);
  }
  for (double tick : timeTicks) {
    const QString text = timeLabel(tick, timeStep);
    const double width = metrics.horizontalAdvance(text) + 1;
    double left = Geo::x(tick, f.time, plot) - width / 2;
    // Clamping keeps a label inside the canvas: a label 50 wide centred at x 10, on a canvas
    // starting at 0, starts at 0 instead of −15. A label wider than the canvas starts at the left
    // edge.
    left = std::clamp(left, rect.left(), std::max(rect.left(), rect.right() - width));
    painter.drawText(QRectF(left, plot.bottom() + 4, width, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                     text);
  }

  // Series drawing is clipped to the plot, widened by one pixel on each side so strokes at the
  // edge are not cut in half.
  painter.setClipRect(plot.adjusted(-1, -1, 1, 1));

  // Gap bands.
  painter.setPen(Qt::NoPen);
  painter.setBrush(ChartPainting::translucent(style.gapFill));
  for (const SeriesGap& gap : series.gaps) {
    // Gaps are clamped to the plot; a gap entirely outside it gives right ≤ left and draws
    // nothing.
    const double left = std::max(Geo::x(gap.start, f.time, plot), plot.left());
    const double right = std::min(Geo::x(gap.end, f.time, plot), plot.right());
    if (right > left) painter.drawRect(QRectF(left, plot.top(), right - left, plot.height()));
  }

  // Per segment: the min-max band, then the average line over it.
  painter.setRenderHint(QPainter::Antialiasing, true);
  // numbers holds a segment number for each point. A run of equal numbers is one unbroken stretch,
  // and a change of number is a break the line must not cross.
  const std::vector<int> numbers = Geo::segments(series);
  QPolygonF band;
  QPolygonF line;
  const QBrush bandBrush = ChartPainting::translucent(withAlpha(content.color, 0.18));
  std::size_t start = 0;
  while (start < series.points.size()) {
    std::size_t end = start;
    while (end + 1 < series.points.size() && numbers[end + 1] == numbers[start]) ++end;
    if (end > start) {
      band.clear();
      line.clear();
      for (std::size_t i = start; i <= end; ++i) {
        const SeriesPoint& point = series.points[i];
        const double x = Geo::x(point.time, f.time, plot);
        // The band polygon runs forward along the maxima, then back along the minima in the loop
        // below, closing into one shape around the run.
        band << QPointF(x, Geo::y(point.max, f.value, plot));
        line << QPointF(x, Geo::y(point.avg, f.value, plot));
      }
      // The loop counts down from end to start: i-- > start tests before decrementing, so the last
      // pass uses i equal to start.
      for (std::size_t i = end + 1; i-- > start;) {
        band << QPointF(Geo::x(series.points[i].time, f.time, plot),
                        Geo::y(series.points[i].min, f.value, plot));
      }
      // The translucent band needs no antialiasing of its own, and the line is drawn as
      // separate segments: Qt's stroker and antialiased fill of a year's zigzag cost tens of
      // milliseconds each, these a small part of that.
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(Qt::NoPen);
      painter.setBrush(bandBrush);
      painter.drawPolygon(band);
      painter.setRenderHint(QPainter::Antialiasing, true);
      ChartPainting::strokeLine(painter, line, content.color, kLineWidth);
    } else {
      // A bucket alone between two breaks has no line to sit on: a dot, so it is not lost.
      const SeriesPoint& point = series.points[start];
      painter.setPen(Qt::NoPen);
      painter.setBrush(content.color);
      painter.drawEllipse(QPointF(Geo::x(point.time, f.time, plot), Geo::y(point.avg, f.value, plot)),
                          kLineWidth, kLineWidth);
    }
    start = end + 1;
  }

  // Bookmarks: dashed rules with the symbol above the plot.
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen dashed(style.bookmark, 1, Qt::CustomDashLine);
  dashed.setDashPattern({3, 3});
  for (double at : content.bookmarks) {
    // Bookmarks outside the visible time span are skipped.
    if (at < f.time.lower || at > f.time.upper) continue;
    const double x = std::floor(Geo::x(at, f.time, plot)) + 0.5;
    painter.setPen(dashed);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // The ribbon's bottom sits two pixels above the plot's top edge.
    paintBookmarkSymbol(painter, QPointF(x, plot.top() - 2), style.bookmark);
  }

  // The pointer.
  if (content.hover && *content.hover >= f.time.lower && *content.hover <= f.time.upper) {
    const double x = std::floor(Geo::x(*content.hover, f.time, plot)) + 0.5;
    painter.setPen(QPen(style.pointer, 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  painter.restore();
}

namespace {

// The point a screen reader is on: one child of the chart, read as the line under the chart
// reads it. A new point is a new child, so each step is heard as the focus moving to it.
class PointInterface : public QAccessibleInterface {
 public:
  // The chart is held through QPointer, so once the chart is destroyed the interface reports
  // itself invalid and its queries return empty values.
  PointInterface(HistoryChart* chart, std::size_t index) : chart_(chart), index_(index) {}

  bool isValid() const override { return chart_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    // Only the name is answered, with the chart's current point text.
    return kind == QAccessible::Name && chart_ ? chart_->pointText() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!chart_) return {};
    const QRectF plot = chart_->plotArea();
    // The point's rectangle is the whole plot area in screen coordinates.
    return QRect(chart_->mapToGlobal(plot.topLeft().toPoint()), plot.size().toSize());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.focusable = true;
    state.focused = chart_ && chart_->hasFocus();
    state.selectable = true;
    // Always reported as selected, since the only child ever made is the current point.
    state.selected = true;
    return state;
  }
  std::size_t index() const { return index_; }

 private:
  QPointer<HistoryChart> chart_;
  std::size_t index_;
};

// The chart with its points as children: as many as the series holds, the one the keys are on
// made when asked for.
class ChartInterface : public QAccessibleWidget {
 public:
  explicit ChartInterface(HistoryChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
  ~ChartInterface() override { drop(); }

  // One child is reported per series point, but only the current point's child exists; child()
  // returns null for every other index.
  int childCount() const override { return static_cast<int>(chart()->series().points.size()); }
  QAccessibleInterface* child(int index) const override {
    const auto current = chart()->currentPoint();
    if (!current || index != static_cast<int>(*current)) return nullptr;
    return point(*current);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Only the interface currently held is recognised; any other, including one already dropped,
    // gives −1.
    if (child == nullptr || child != point_) return -1;
    return static_cast<int>(point_->index());
  }
  // The point has focus only while the chart itself has focus.
  QAccessibleInterface* focusChild() const override {
    const auto current = chart()->currentPoint();
    return current && chart()->hasFocus() ? point(*current) : nullptr;
  }

  // The point at `index`, made anew when the keys moved to another one.
  PointInterface* point(std::size_t index) const {
    // The interface is reused while the index is unchanged. A new index deletes the old one before
    // registering its replacement, so at most one point interface lives at a time.
    if (point_ != nullptr && point_->index() == index) return point_;
    drop();
    point_ = new PointInterface(chart(), index);
    QAccessible::registerAccessibleInterface(point_);
    return point_;
  }

 private:
  HistoryChart* chart() const { return static_cast<HistoryChart*>(widget()); }
  void drop() const {
    if (point_ == nullptr) return;
    // Deleted through QAccessible by its unique id, so the registry drops it as well.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(point_));
    point_ = nullptr;
  }
  mutable PointInterface* point_ = nullptr;
};

const AccessibleFactories::Registration<HistoryChart, ChartInterface> registration;

// Tells a screen reader the point the keys are on, as the focus of the chart.
void announcePoint(HistoryChart* chart) {
  // Nothing is announced without an active accessibility client or while the chart lacks focus.
  // The event names the current point's interface as the focus, which creates that interface if
  // needed.
  if (!QAccessible::isActive() || !chart->hasFocus()) return;
  const auto current = chart->currentPoint();
  if (!current) return;
  auto* iface = static_cast<ChartInterface*>(QAccessible::queryAccessibleInterface(chart));
  if (iface == nullptr) return;
  QAccessibleEvent event(iface->point(*current), QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
  // Fixed height and expanding width. Mouse tracking reports moves without a pressed button, and
  // strong focus lets Tab and clicks reach the key handling.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void HistoryChart::setSeries(Series series, double from, double to) {
  series_ = std::move(series);
  from_ = from;
  to_ = to;
  update();
}

void HistoryChart::setFamily(MetricFamily family) {
  family_ = family;
  update();
}

void HistoryChart::setBookmarks(std::vector<double> bookmarks) {
  bookmarks_ = std::move(bookmarks);
  update();
}

void HistoryChart::setHover(std::optional<double> hover) {
  // An unchanged hover returns early, so repeated moves to the same time cause no repaint.
  if (hover == hover_) return;
  hover_ = hover;
  update();
}

void HistoryChart::setFormat(std::function<QString(double)> format, AxisUnit axis) {
  format_ = std::move(format);
  axis_ = std::move(axis);
  update();
}

void HistoryChart::setMinimumLabelWidth(double width) {
  if (width == minimumLabelWidth_) return;
  minimumLabelWidth_ = width;
  update();
}

QRectF HistoryChart::plotArea() const {
  return plotRect(QRectF(rect()), content(), HistoryChartStyle::resolve(Appearance::isDark(this)));
}

double HistoryChart::labelWidth() const {
  // The natural label width, ignoring this chart's minimum, measured with the light style's
  // caption font; resolve uses the same caption font for either appearance.
  HistoryChartContent data = content();
  data.minimumLabelWidth = 0;
  const QFontMetricsF metrics(HistoryChartStyle::resolve(false).caption);
  double width = 0;
  for (const QString& label : valueLabels(data, valueAxis(data)))
    width = std::max(width, metrics.horizontalAdvance(label));
  return width;
}

void HistoryChart::setPointText(const QString& text) {
  // Only a changed text is announced, so repeated updates for the same point stay silent.
  if (text == pointText_) return;
  pointText_ = text;
  announcePoint(this);
}

std::optional<std::size_t> HistoryChart::currentPoint() const {
  if (!hover_) return std::nullopt;
  // No hover means no current point; otherwise the current point is the one nearest the hover
  // time.
  return HistoryChartGeometry::nearestPoint(series_, *hover_);
}

void HistoryChart::keyPressEvent(QKeyEvent* event) {
  const auto& points = series_.points;
  // Keys with any modifier other than the keypad flag, and any key on an empty series, go to the
  // default handler.
  if (points.empty() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  const std::size_t last = points.size() - 1;
  // With no current point, movement starts from the last one: Left lands on the second to last,
  // and Right stays on the last.
  const std::size_t at = currentPoint().value_or(last);
  std::size_t next = at;
  switch (event->key()) {
    case Qt::Key_Left:
      next = at > 0 ? at - 1 : 0;
      break;
    case Qt::Key_Right:
      next = std::min(at + 1, last);
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = last;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // The chart does not move its own hover; it emits the chosen point's time, and the hover changes
  // only when setHover is called.
  emit hoverMoved(points[next].time);
}

void HistoryChart::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Gaining focus without a hover puts the pointer on the newest point, so the keys have somewhere
  // to start.
  if (!hover_ && !series_.points.empty()) emit hoverMoved(series_.points.back().time);
}

void HistoryChart::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // As the pointer leaving: the rule and the readout go, unless the pointer put them there.
  if (!underMouse()) emit hoverMoved(std::nullopt);
}

void HistoryChart::setSummary(const QString& summary) {
  Accessibility::setDescription(this, summary);
}

HistoryChartContent HistoryChart::content() const {
  HistoryChartContent content;
  // The series is referenced, not copied, so the content is valid only while series_ is not
  // replaced.
  content.series = &series_;
  content.from = from_;
  content.to = to_;
  content.color = ChartColor::of(family_).resolve(this);
  content.bookmarks = bookmarks_;
  content.hover = hover_;
  content.format = format_;
  content.axis = axis_;
  content.minimumLabelWidth = minimumLabelWidth_;
  return content;
}

QSize HistoryChart::sizeHint() const {
  return {600, Typeface::pixels(kHeight)};
}
QSize HistoryChart::minimumSizeHint() const {
  // Height follows the text scale through Typeface::pixels; the width hints are 600 preferred and
  // 200 minimum.
  return {200, Typeface::pixels(kHeight)};
}

void HistoryChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const HistoryChartContent data = content();
  const HistoryChartStyle style = HistoryChartStyle::resolve(Appearance::isDark(this));
  // The plot rectangle is cached for mouseMoveEvent; before the first paint there is none, and
  // moves are ignored.
  plot_ = plotRect(rect(), data, style);
  paint(painter, rect(), data, style);
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
  if (!plot_) return;
  const ChartRange domain = HistoryChartGeometry::timeDomain(from_, to_);
  // The horizontal position maps to a time over the same domain paint used; the time is emitted as
  // is, not snapped to a point.
  emit hoverMoved(HistoryChartGeometry::timeAt(event->position().x(), domain, *plot_));
}

void HistoryChart::leaveEvent(QEvent*) {
  // Leaving clears the hover even when the chart has focus.
  emit hoverMoved(std::nullopt);
}

}  // namespace kivo
