/*
 * Builds a page header row: a painted tile with a symbol, then a column with a title and an
 * optional subtitle. The tile resolves its colour and symbol through PageHeader::tileColor and
 * tileSymbol at each paint. A change of appearance or of the colour-blind choice therefore shows
 * at the next repaint without rebuilding. setSubtitle keeps the subtitle's text, visibility and
 * accessible description in step.
 */
#include "design/PageHeader.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/BareLayout.h"
#include "design/Environment.h"
#include "design/Icons.h"
#include "design/ToneLabel.h"
#include "texts/Localized.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kSymbolSize = 20;
constexpr qreal kTileRadius = 9;

// The symbol tile, painted with the colour of the moment (appearance and colour-blind choice).
class HeaderTile : public QWidget {
 public:
  HeaderTile(MetricFamily family, std::optional<QString> symbol, QWidget* parent)
      : QWidget(parent), family_(family), symbol_(std::move(symbol)) {
    // The fixed size keeps the tile square at kTile whatever the row does.
    setFixedSize(PageHeader::kTile, PageHeader::kTile);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Resolved at each paint, not stored, so the tile follows the current dark or light appearance
    // and colour-blind setting.
    const QColor color = PageHeader::tileColor(family_, symbol_, Environment::colorBlindSafe(this))
                             .resolve(Appearance::isDark(this));
    // A gentle top-to-bottom gradient of the tile colour.
    QLinearGradient gradient(0, 0, 0, height());
    // The top is the colour made 18 % lighter, fading to the plain colour at the bottom.
    gradient.setColorAt(0, color.lighter(118));
    gradient.setColorAt(1, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    // The symbol is drawn white at the widget's device pixel ratio, so it stays sharp on
    // high-density screens.
    const QPixmap icon =
        Icons::pixmap(PageHeader::tileSymbol(family_, symbol_), kSymbolSize, Qt::white, devicePixelRatioF());
    // Centred: the offset on each axis is half of what the tile leaves around the 20-pixel symbol.
    painter.drawPixmap(QPointF((width() - kSymbolSize) / 2.0, (height() - kSymbolSize) / 2.0), icon);
  }

 private:
  MetricFamily family_;
  std::optional<QString> symbol_;
};

}  // namespace

PageHeader::PageHeader(const QString& titleKey, std::optional<QString> subtitle, MetricFamily family,
                       std::optional<QString> symbol, QWidget* parent)
    : QWidget(parent) {
  auto* row = bareRow(this, kSpacing);
  // Stretch 0 keeps the tile at its fixed size; the texts take the rest of the row.
  row->addWidget(new HeaderTile(family, std::move(symbol), this), 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  const QString title = translated(titleKey);
  auto* titleLabel = new ToneLabel(title, Typeface::system(20, QFont::Bold), Palette::textPrimary, this);
  titleLabel->setObjectName(QStringLiteral("pageHeader.title"));
  texts->addWidget(titleLabel);
  // Created empty; the setSubtitle call at the end of the constructor fills it, so construction
  // and later updates share one path.
  subtitle_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary, this);
  subtitle_->setObjectName(QStringLiteral("pageHeader.subtitle"));
  subtitle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long subtitle at a large font takes a second line, rather than widening the page.
  subtitle_->setWordWrap(true);
  texts->addWidget(subtitle_);
  // The texts take the rest of the row, so the subtitle breaks only where the row is too narrow.
  row->addLayout(texts, 1);

  // The accessible name is the translated title; the subtitle becomes the description.
  Accessibility::setName(this, title);
  setSubtitle(std::move(subtitle));
}

void PageHeader::setSubtitle(std::optional<QString> subtitle) {
  // Without a value the label is hidden and the description is empty. An empty string still counts
  // as a value and leaves the label shown.
  subtitle_->setText(subtitle.value_or(QString()));
  subtitle_->setVisible(subtitle.has_value());
  Accessibility::setDescription(this, subtitle.value_or(QString()));
}

QString PageHeader::tileSymbol(MetricFamily family, const std::optional<QString>& symbol) {
  // A given symbol overrides the metric family's own symbol.
  return symbol ? *symbol : MetricFamilies::symbol(family);
}

DynamicColor PageHeader::tileColor(MetricFamily family, const std::optional<QString>& symbol,
                                   bool colorBlindSafe) {
  // With a given symbol the tile is accentSecondary, whatever the family and the colour-blind
  // choice.
  return symbol ? Palette::accentSecondary : MetricFamilies::color(family, colorBlindSafe);
}

}  // namespace kivo
