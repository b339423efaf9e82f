/*
 * Draws the legend of a memory bar as coloured swatches with names. The entries run left to right
 * and wrap onto new lines when the width runs out. setMemory rebuilds the entries from a sample,
 * and asks for a new layout and a repaint only when a name or a slot changed. One routine, layOut,
 * both measures and paints: without a painter it only returns the height. heightForWidth, the size
 * hints and paintEvent therefore share the same wrapping rule.
 */
#include "design/MemoryLegend.h"

#include "design/Appearance.h"
#include "design/Environment.h"
#include "design/MemoryBar.h"
#include "design/Tokens.h"
#include "texts/Localized.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

namespace kivo {

namespace {
constexpr int kSwatch = 8;
constexpr int kSwatchGap = 4;
constexpr int kEntryGap = 10;
constexpr int kLineGap = 2;
}  // namespace

MemoryLegend::MemoryLegend(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("memory.legend"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Height-for-width makes the layout ask heightForWidth, so the widget gets taller when its
  // entries wrap.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setFont(Typeface::caption());
}

std::vector<MemoryLegend::Entry> MemoryLegend::entries(const MemorySample& memory) {
  // Slots are fixed per segment: 0 App, 1 Kernel, 2 Compressed, 3 Cached. Without compressed
  // memory slot 2 is skipped, so Cached keeps slot 3 and its colour.
  std::vector<Entry> result{{tr("App"), 0}, {tr("Kernel"), 1}};
  if (memory.compressed) result.push_back({tr("Compressed"), 2});
  result.push_back({tr("Cached"), 3});
  return result;
}

void MemoryLegend::setMemory(const MemorySample& memory) {
  std::vector<Entry> next = entries(memory);
  // The four-iterator std::equal is false when the lengths differ, so adding or dropping
  // Compressed counts as a change.
  const bool same =
      std::equal(next.begin(), next.end(), entries_.begin(), entries_.end(),
                 [](const Entry& a, const Entry& b) { return a.slot == b.slot && a.name == b.name; });
  if (same) return;
  entries_ = std::move(next);
  QStringList names;
  for (const Entry& entry : entries_) names.append(entry.name);
  setAccessibleName(names.join(QStringLiteral(", ")));
  updateGeometry();
  update();
}

int MemoryLegend::layOut(int width, QPainter* painter) const {
  const QFontMetrics metrics(font());
  const int line = std::max(kSwatch, metrics.height());
  int x = 0;
  int y = 0;
  std::array<QColor, 4> colors{};
  if (painter)
    colors = MemoryBar::resolvedColors(Environment::colorBlindSafe(this), Appearance::isDark(this));
  for (const Entry& entry : entries_) {
    const int advance = kSwatch + kSwatchGap + metrics.horizontalAdvance(entry.name);
    // An entry wraps only when it is not first on its line, so an entry wider than `width` still
    // gets a line of its own. Example: width 100, first advance 60, then x = 70; a next advance of
    // 50 reaches 120 > 100, so it moves to y = line + 2.
    if (x > 0 && x + advance > width) {
      x = 0;
      y += line + kLineGap;
    }
    if (painter) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(colors[entry.slot]);
      painter->drawRoundedRect(QRectF(x, y + (line - kSwatch) / 2.0, kSwatch, kSwatch), 2, 2);
      painter->setPen(Palette::textSecondary.resolve(Appearance::isDark(this)));
      painter->drawText(QRect(x + kSwatch + kSwatchGap, y, advance, line), Qt::AlignLeft | Qt::AlignVCenter,
                        entry.name);
    }
    x += advance + kEntryGap;
  }
  // No entries gives height 0; otherwise the bottom of the last line.
  return entries_.empty() ? 0 : y + line;
}

int MemoryLegend::heightForWidth(int width) const {
  return layOut(width, nullptr);
}

QSize MemoryLegend::sizeHint() const {
  return {200, layOut(200, nullptr)};
}

QSize MemoryLegend::minimumSizeHint() const {
  // Uses the current width once the widget has one, else the same 200 as sizeHint.
  return {0, layOut(width() > 0 ? width() : 200, nullptr)};
}

void MemoryLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(font());
  layOut(width(), &painter);
}

}  // namespace kivo
