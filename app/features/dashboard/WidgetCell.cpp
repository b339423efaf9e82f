/*
 * One dashboard card in the grid: a WidgetView filling the cell, a hidden accent frame above it
 * shown while a drag hovers, and edit controls built the first time editing starts. Pressing and
 * moving past the platform's drag distance starts a drag whose text is DashboardLayout's payload
 * for this cell's id; a cell receiving a drop parses that text and emits dropped with the dragged
 * id and its own. The edit menu and remove button only emit signals carrying the cell's id; the
 * cell's own size changes only when setSize is called. keepHeaderClear is rerun on resize and on
 * entering or leaving edit mode so the view's header stays clear of the controls.
 */
#include "features/dashboard/WidgetCell.h"

#include "design/Accessibility.h"
#include "design/Icons.h"
#include "design/Tokens.h"
#include "features/dashboard/DashboardLayout.h"
#include "features/dashboard/WidgetCatalog.h"
#include "features/dashboard/WidgetView.h"
#include "texts/Localized.h"

#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// The accent frame over a cell a drag hovers over.
class DropFrame : public QWidget {
 public:
  explicit DropFrame(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the frame to the cell beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("widget.dropTarget"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen keeps the whole stroke inside the widget; the radius shrinks by
    // the same amount so the stroke's outer edge follows kFrameRadius.
    const qreal inset = WidgetCell::kFrameWidth / 2;
    painter.setPen(QPen(Palette::accent.resolve(this), WidgetCell::kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            WidgetCell::kFrameRadius - inset, WidgetCell::kFrameRadius - inset);
  }
};

// The capsule behind the edit controls.
class ControlCapsule : public QWidget {
 public:
  explicit ControlCapsule(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Palette::surfaceRaised.resolve(this);
    painter.setPen(QPen(Palette::hairline.resolve(this), 1));
    painter.setBrush(fill);
    // Half-pixel inset puts the 1-pixel hairline on whole pixels; a radius of half the height
    // makes round ends.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
  }
};

// The drag preview: the kind's icon and title on the surface colour.
QPixmap dragPreview(WidgetKind kind, const QWidget* source) {
  const QFont font = Typeface::system(13, QFont::Medium);
  const QFontMetricsF metrics(font);
  const QString title = WidgetCatalog::title(kind);
  const qreal icon = 16;
  // Padding 8, a 16-pixel icon, a 6 gap, the title, padding 8; the height is the taller of icon
  // and text plus 8 above and below.
  const QSizeF size(8 + icon + 6 + metrics.horizontalAdvance(title) + 8,
                    8 + std::max(icon, metrics.height()) + 8);
  const qreal ratio = source->devicePixelRatioF();
  // Pixel size is the logical size times the screen ratio, rounded up: at ratio 2 a 100.5-wide
  // preview gets 201 pixels.
  QPixmap pixmap(QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                       static_cast<int>(std::ceil(size.height() * ratio))));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Palette::hairline.resolve(source), 1));
  painter.setBrush(Palette::surface.resolve(source));
  painter.drawRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), 8, 8);
  const QColor tint = ChartColor::of(WidgetCatalog::family(kind)).resolve(source);
  painter.drawPixmap(QPointF(8, (size.height() - icon) / 2),
                     Icons::pixmap(WidgetCatalog::symbol(kind), 16, tint, ratio));
  painter.setFont(font);
  painter.setPen(Palette::textPrimary.resolve(source));
  // The text starts at 8 + 16 + 6 = 30 and is size − 38 wide, so it ends 8 before the right edge.
  painter.drawText(QRectF(8 + icon + 6, 0, size.width() - icon - 22, size.height()), Qt::AlignVCenter, title);
  return pixmap;
}

}  // namespace

WidgetCell::WidgetCell(MonitorModel& model, const WidgetConfig& config, QWidget* parent)
    : QWidget(parent), id_(config.id), kind_(config.kind), size_(config.size) {
  setObjectName(QStringLiteral("widget.") + WidgetKinds::rawString(kind_));
  Accessibility::setName(this, WidgetCatalog::title(kind_));
  setAcceptDrops(true);
  // The view is created before the frame, so the frame stacks above it.
  view_ = WidgetView::create(model, kind_, size_, this);
  frame_ = new DropFrame(this);
  frame_->hide();
}

// Built when editing first starts, not with the page: a dozen cells' hidden buttons, menus and
// style sheets would cost the first paint about a fifth of the page's building.
void WidgetCell::buildControls() {
  // Later calls return at once, so the controls are built once.
  if (controls_ != nullptr) return;
  controls_ = new ControlCapsule(this);
  controls_->setObjectName(QStringLiteral("widget.editControls"));
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(4);
  const QString title = WidgetCatalog::title(kind_);

  menuButton_ = new QToolButton(controls_);
  menuButton_->setObjectName(QStringLiteral("widget.resize"));
  menuButton_->setAutoRaise(true);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  // Removes the arrow QToolButton draws for a menu, leaving only the icon.
  menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  Accessibility::setName(menuButton_, kivo::tr("Resize or move %1", title));
  menuButton_->setToolTip(menuButton_->accessibleName());
  menu_ = new QMenu(menuButton_);
  menu_->addSection(kivo::tr("Size"));
  auto* sizes = new QActionGroup(menu_);
  // One checkable action per size in an exclusive group; its data holds the size's raw value,
  // which refreshSizeChecks compares.
  for (WidgetSize size : WidgetSizes::allCases()) {
    QAction* action = menu_->addAction(kivo::tr(WidgetCatalog::sizeKey(size)));
    action->setCheckable(true);
    action->setData(WidgetSizes::rawValue(size));
    sizes->addAction(action);
    // Only a request: the check mark follows when setSize is called with the new size.
    connect(action, &QAction::triggered, this, [this, size] { emit resizeRequested(id_, size); });
  }
  menu_->addSeparator();
  connect(menu_->addAction(kivo::tr("Move Earlier")), &QAction::triggered, this,
          [this] { emit shiftRequested(id_, -1); });
  connect(menu_->addAction(kivo::tr("Move Later")), &QAction::triggered, this,
          [this] { emit shiftRequested(id_, 1); });
  menuButton_->setMenu(menu_);
  row->addWidget(menuButton_);

  removeButton_ = new QToolButton(controls_);
  removeButton_->setObjectName(QStringLiteral("widget.remove"));
  removeButton_->setAutoRaise(true);
  Accessibility::setName(removeButton_, kivo::tr("Remove %1", title));
  removeButton_->setToolTip(removeButton_->accessibleName());
  connect(removeButton_, &QToolButton::clicked, this, [this] { emit removeRequested(id_); });
  row->addWidget(removeButton_);

  // Marks the current size now that the menu exists.
  refreshSizeChecks();
  const ChartColor tint = ChartColor::of(Palette::textSecondary);
  menuButton_->setIcon(Icons::icon(QStringLiteral("arrow.up.left.and.arrow.down.right"), tint, this));
  removeButton_->setIcon(Icons::icon(QStringLiteral("xmark.circle.fill"), tint, this));
  menuButton_->setIconSize(QSize(Typeface::pixels(13), Typeface::pixels(13)));
  removeButton_->setIconSize(QSize(Typeface::pixels(13), Typeface::pixels(13)));
  // Starts hidden; setEditing shows it. placeControls runs here because resize events before this
  // point found no controls.
  controls_->hide();
  placeControls();
}

void WidgetCell::refreshSizeChecks() {
  // Before the controls exist there is no menu to mark.
  if (menu_ == nullptr) return;
  for (QAction* action : menu_->actions()) {
    // Only size actions are checkable, so section, separator and move actions are skipped.
    if (action->isCheckable()) action->setChecked(action->data().toInt() == WidgetSizes::rawValue(size_));
  }
}

void WidgetCell::setSize(WidgetSize size) {
  if (size == size_) return;
  size_ = size;
  view_->setSize(size);
  refreshSizeChecks();
}

void WidgetCell::setEditing(bool editing) {
  // Turning editing off before it was ever on builds nothing and returns below.
  if (editing) buildControls();
  if (controls_ == nullptr) return;
  controls_->setVisible(editing);
  // Raised so the capsule stays above the view and any frame shown earlier.
  if (editing) controls_->raise();
  keepHeaderClear();
}

void WidgetCell::keepHeaderClear() {
  // The capsule lies over the card's top corner: the header's badge moves in beside it.
  int inset = 0;
  // Only while the capsule is shown within this cell and the view has a header; otherwise the
  // inset returns to 0.
  if (controls_ != nullptr && controls_->isVisibleTo(this) && view_->header()) {
    // From the cell's width, not the header's geometry, which is not laid out before first shown.
    const int headerRight = width() - view_->layout()->contentsMargins().right();
    const int controlsLeft = width() - controls_->sizeHint().width() - 6;
    // For width 300, a right margin of 12 and a capsule 60 wide: header right 288, capsule left
    // 234, inset 54 plus the header spacing. A capsule clear of the header gives 0.
    inset = std::max(headerRight - controlsLeft + Card::kHeaderSpacing, 0);
  }
  view_->setHeaderTrailingInset(inset);
}

void WidgetCell::setDropTarget(bool target) {
  if (target == dropTarget_) return;
  dropTarget_ = target;
  frame_->setVisible(target);
  if (target) frame_->raise();
}

void WidgetCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the children, so the view and frame are sized to the cell by hand.
  view_->setGeometry(rect());
  frame_->setGeometry(rect());
  placeControls();
  keepHeaderClear();
}

void WidgetCell::placeControls() {
  if (controls_ == nullptr) return;
  const QSize hint = controls_->sizeHint();
  // Padded 6 from the card's corner, as the capsule sits inside the card's edge.
  controls_->setGeometry(width() - hint.width() - 6, 6, hint.width(), hint.height());
}

void WidgetCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Remembers where a left press began so mouseMoveEvent can measure the distance.
    pressed_ = event->position().toPoint();
    pressing_ = true;
  }
  QWidget::mousePressEvent(event);
}

void WidgetCell::mouseMoveEvent(QMouseEvent* event) {
  // Only while the left button is held since a press here, and only once the Manhattan distance
  // reaches the platform's start-drag distance.
  if (pressing_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressed_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared first so moves during the drag's own loop cannot start another drag.
    pressing_ = false;
    startDrag();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void WidgetCell::startDrag() {
  // Tracks whether the cell still exists after exec() returns.
  QPointer<WidgetCell> self(this);
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setText(DashboardLayout::dragPayload(id_));
  drag->setMimeData(data);
  const QPixmap preview = dragPreview(kind_, this);
  drag->setPixmap(preview);
  drag->setHotSpot(QPoint(12, 12));
  // exec() runs until the drop or cancel; move is the default action.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  // The drop may have changed the layout, or closed the window, while exec() ran.
  if (!self) return;
  self->pressing_ = false;
}

void WidgetCell::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  // Text that does not parse as a widget payload is ignored, and no hover is reported.
  if (!data || !data->hasText() || !DashboardLayout::parsePayload(data->text())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit hoverChanged(id_, true);
}

void WidgetCell::dragMoveEvent(QDragMoveEvent* event) {
  // Every move is accepted once dragEnterEvent has accepted the drag.
  event->acceptProposedAction();
}

void WidgetCell::dragLeaveEvent(QDragLeaveEvent* event) {
  emit hoverChanged(id_, false);
  QWidget::dragLeaveEvent(event);
}

void WidgetCell::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  const auto dragged = data && data->hasText() ? DashboardLayout::parsePayload(data->text()) : std::nullopt;
  if (!dragged) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The parsed id is emitted as is, even this cell's own; this handler emits no
  // hoverChanged(false), so a receiver clears the drop target itself.
  emit dropped(*dragged, id_);
}

}  // namespace kivo
