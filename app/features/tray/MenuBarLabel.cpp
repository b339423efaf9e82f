/*
 * Turns the model's latest figures into the tray label's pieces: segments for the renderer, an
 * accessible summary, a tool tip and an alert flag. segment is the single place where each item's
 * caption, text lines and optional graph are chosen; segments keeps the items that yield one,
 * either in a given list or in the user's chosen order. A missing figure is shown as kMissing and
 * keeps its segment, apart from the battery, whose segment is dropped when there is no battery or
 * no charge. toolTip reuses segment except for network and disk, which it writes out with full
 * units.
 */
#include "features/tray/MenuBarLabel.h"

#include "features/tray/MenuBarText.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/AlertText.h"
#include "texts/Localized.h"

namespace kivo {

namespace {

// The image's own mark for a missing figure (an en dash, narrower than the interface's "—").
const QString kMissing = QStringLiteral("\u2013");
// The graph takes as many points as the renderer has bars.
constexpr int kGraphPoints = MenuBarRenderer::kBars;

std::optional<double> memoryPercent(const MonitorModel& model) {
  const auto& snapshot = model.snapshot();
  if (!snapshot || !snapshot->memory) return std::nullopt;
  // The used fraction is scaled to a percentage, so 0.42 becomes 42.
  return snapshot->memory->usedFraction() * 100;
}

}  // namespace

std::optional<MenuBarRenderer::Segment> MenuBarLabel::segment(MenuBarItem item) const {
  const ValueFormatter& format = model_.format();
  // Graphs are drawn only for CPU and network, and only while this setting is on.
  const bool graphs = settings_.menuBarGraphs();
  auto percent = [&](std::optional<double> value) { return value ? format.percent(*value, 0) : kMissing; };
  auto rate = [&](std::optional<double> value) { return value ? MenuBarText::shortRate(*value) : kMissing; };

  MenuBarRenderer::Segment segment;
  switch (item) {
    case MenuBarItem::cpu:
      segment.caption = QStringLiteral("CPU");
      segment.lines = {percent(model_.latest(MetricID::cpuTotal))};
      if (graphs) segment.graph = model_.values(MetricID::cpuTotal, kGraphPoints);
      // Fixes the CPU graph's top at 100 percent.
      segment.ceiling = 100;
      break;
    case MenuBarItem::memory:
      segment.caption = QStringLiteral("MEM");
      segment.lines = {percent(memoryPercent(model_))};
      break;
    case MenuBarItem::network:
      segment.lines = {QStringLiteral("\u2191 ") + rate(model_.latest(MetricID::netUp)),
                       QStringLiteral("\u2193 ") + rate(model_.latest(MetricID::netDown))};
      // The network graph follows the download rate only.
      if (graphs) segment.graph = model_.values(MetricID::netDown, kGraphPoints);
      break;
    case MenuBarItem::disk:
      segment.lines = {QStringLiteral("R ") + rate(model_.latest(MetricID::diskRead)),
                       QStringLiteral("W ") + rate(model_.latest(MetricID::diskWrite))};
      break;
    case MenuBarItem::battery: {
      const auto& snapshot = model_.snapshot();
      // With no snapshot, no battery or no charge reading, the battery has no segment at all
      // rather than a dash.
      if (!snapshot || !snapshot->power.hasBattery || !snapshot->power.charge) return std::nullopt;
      segment.caption = snapshot->power.isCharging ? QStringLiteral("CHG") : QStringLiteral("BAT");
      segment.lines = {format.percent(*snapshot->power.charge, 0)};
      break;
    }
  }
  return segment;
}

std::vector<MenuBarRenderer::Segment> MenuBarLabel::segments(const std::vector<MenuBarItem>& items) const {
  std::vector<MenuBarRenderer::Segment> result;
  // Reserved for every item, although items without a segment are skipped.
  result.reserve(items.size());
  for (MenuBarItem item : items) {
    if (auto s = segment(item)) result.push_back(std::move(*s));
  }
  return result;
}

std::vector<MenuBarRenderer::Segment> MenuBarLabel::segments() const {
  // The items the user chose, in their order.
  return segments(settings_.menuBarItems());
}

bool MenuBarLabel::alert() const {
  return !model_.firing().empty();
}

QString MenuBarLabel::accessibilityText() const {
  const ValueFormatter& format = model_.format();
  QString text = QStringLiteral("KIVO Monitor");
  const QString separator = QStringLiteral(", ");
  // Only CPU, memory and the alert count are spoken; a missing figure is left out rather than read
  // as a dash.
  if (auto cpu = model_.latest(MetricID::cpuTotal)) {
    text += separator + tr("CPU") + QLatin1Char(' ') + format.percent(*cpu, 0);
  }
  if (auto memory = memoryPercent(model_)) {
    text += separator + tr("Memory") + QLatin1Char(' ') + format.percent(*memory, 0);
  }
  if (!model_.firing().empty()) {
    text += separator + AlertText::activeCount(static_cast<qint64>(model_.firing().size()));
  }
  return text;
}

QString MenuBarLabel::toolTip() const {
  const ValueFormatter& format = model_.format();
  // Rates with their units and in the panel's order (down before up); the drawn image keeps its
  // few characters.
  const auto rate = [&](MetricID metric) {
    const auto value = model_.latest(metric);
    return value ? format.rate(*value) : kMissing;
  };
  QString text = QStringLiteral("KIVO Monitor");
  for (MenuBarItem item : settings_.menuBarItems()) {
    QString line;
    if (item == MenuBarItem::network) {
      line = QStringLiteral("\u2193 ") + rate(MetricID::netDown) + QStringLiteral("  \u2191 ") +
             rate(MetricID::netUp);
    } else if (item == MenuBarItem::disk) {
      line = QStringLiteral("R ") + rate(MetricID::diskRead) + QStringLiteral("  W ") +
             rate(MetricID::diskWrite);
    } else {
      // CPU, memory and battery use the segment's lines, and a battery without a segment leaves no
      // line.
      const auto s = segment(item);
      if (!s) continue;
      // Lines are joined by two spaces on one row.
      line = s->lines.join(QStringLiteral("  "));
    }
    // One line per chosen item in the user's order: the item's title, then its value text.
    text += QLatin1Char('\n') + MenuBarText::title(item) + QLatin1Char(' ') + line;
  }
  if (!model_.firing().empty()) {
    // The alert count comes last, after every item line.
    text += QLatin1Char('\n') + AlertText::activeCount(static_cast<qint64>(model_.firing().size()));
  }
  return text;
}

}  // namespace kivo
