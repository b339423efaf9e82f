/*
 * Builds the list of sections once and keeps its figures current. The constructor makes one
 * SidebarRow per section: overview first, then the hardware and analysis sections, each group
 * under a painted heading. It puts them in one exclusive button group and sets the list in a
 * scroll area above the sampling footer. A checked row emits sectionSelected, and a row's
 * stepRequested comes back to selectNext, which walks order_. rows_ maps each section to its row
 * for select, focus and refresh, and keepInView waits a turn of the event loop before scrolling.
 */
#include "shell/Sidebar.h"

#include "design/Accessibility.h"
#include "design/Appearance.h"
#include "design/BareLayout.h"
#include "design/Tokens.h"
#include "model/MonitorModel.h"
#include "shell/RootPresenter.h"
#include "shell/SamplingFooter.h"
#include "shell/SidebarRow.h"
#include "texts/Localized.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// A painted, non-interactive group title. Its accessible name carries the text so screen readers
// announce the group.
class GroupHeading : public QWidget {
 public:
  GroupHeading(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    Accessibility::setName(this, text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // The width and height grow with the font scale; the fixed vertical size policy holds the
  // height.
  QSize sizeHint() const override { return {Typeface::pixels(120), Typeface::pixels(28)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(Typeface::system(11, QFont::DemiBold));
    painter.setPen(Palette::textTertiary.resolve(Appearance::isDark(this)));
    // The 8-pixel top inset moves the centred text down toward the rows below: at 28 pixels tall,
    // it centres on y 18 instead of 14.
    painter.drawText(rect().adjusted(14, 8, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

Sidebar::Sidebar(const MonitorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("sidebar"));
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);

  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  Accessibility::setName(list, kivo::tr("Sections"));
  Accessibility::setRole(list, QAccessible::PageTabList);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(6, 8, 6, 8);
  rows->setSpacing(1);
  // The calls must run in display order: order_ records that order for selectNext, while rows_
  // only maps each section to its row.
  auto add = [&](AppSection section) {
    auto* row = new SidebarRow(section, list);
    rows_.emplace(section, row);
    group_->addButton(row);
    rows->addWidget(row);
    // In the exclusive group, the old row's toggled(false) is ignored, so each change of section
    // emits once.
    connect(row, &QAbstractButton::toggled, this, [this, section](bool checked) {
      if (checked) emit sectionSelected(section);
    });
    connect(row, &SidebarRow::stepRequested, this, [this, section](int step) { selectNext(section, step); });
    order_.push_back(section);
  };
  add(AppSection::overview);
  rows->addWidget(new GroupHeading(kivo::tr("Hardware"), list));
  for (AppSection section : AppSections::hardware()) add(section);
  rows->addWidget(new GroupHeading(kivo::tr("Analysis"), list));
  for (AppSection section : AppSections::analysis()) add(section);
  rows->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setWidget(list);
  // The sidebar paints its own surface behind the list.
  list->setAutoFillBackground(false);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);  // the rows are the Tab stops
  scroll->viewport()->setAutoFillBackground(false);

  footer_ = new SamplingFooter(model, this);
  auto* layout = bareColumn(this, 0);
  layout->addWidget(scroll, 1);
  layout->addWidget(footer_);

  // Any of these five model changes recomputes every row's figures.
  for (auto changed :
       {&MonitorModel::snapshotChanged, &MonitorModel::liveChanged, &MonitorModel::processesChanged,
        &MonitorModel::firingChanged, &MonitorModel::findingsChanged}) {
    connect(&model, changed, this, &Sidebar::refresh);
  }
  refresh();
}

void Sidebar::select(AppSection section) {
  // rows_.at throws std::out_of_range for a section that has no row.
  rows_.at(section)->setChecked(true);
  keepInView(rows_.at(section));
}

void Sidebar::focusSelected() {
  // The exclusive group leaves at most one row checked; with none checked, nothing takes focus.
  for (const auto& [section, row] : rows_) {
    if (!row->isChecked()) continue;
    row->setFocus(Qt::OtherFocusReason);
    keepInView(row);
  }
}

void Sidebar::keepInView(SidebarRow* row) {
  // Laid out first: at launch, and at a large font, the list has no geometry yet.
  QTimer::singleShot(0, row, [this, row] { scroll_->ensureWidgetVisible(row, 0, 0); });
}

void Sidebar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A window made smaller, or a larger font, keeps the chosen row in sight.
  for (const auto& [section, row] : rows_) {
    if (row->isChecked()) keepInView(row);
  }
}

void Sidebar::selectNext(AppSection from, int step) {
  const auto at = std::find(order_.begin(), order_.end(), from);
  const auto here = at - order_.begin();
  // Home sends -1000, which clamps to index 0; Down on the last row clamps back to that row and
  // returns at the check below.
  const auto index = std::clamp<std::ptrdiff_t>(here + step, 0, std::ssize(order_) - 1);
  if (index == here) return;
  SidebarRow* next = rows_.at(order_[std::size_t(index)]);
  // Focus first: a screen reader then reads the new tab, and hears the old one's change as
  // about a tab it has left.
  next->setFocus(Qt::TabFocusReason);
  // click() checks the row, and its toggled signal emits sectionSelected.
  next->click();
  keepInView(next);
}

void Sidebar::refresh() {
  // The figures are computed once per refresh and shared by all rows; setFigures skips rows whose
  // figures are unchanged.
  const RootPresenter::BadgeFigures figures = RootPresenter::BadgeFigures::of(model_);
  for (auto& [section, row] : rows_) {
    row->setFigures(RootPresenter::badge(section, figures, model_.format()),
                    RootPresenter::alertCapsule(section, figures),
                    RootPresenter::insightCount(section, figures));
  }
}

// The list and the viewport do not fill their backgrounds, so this fill shows through behind the
// rows.
void Sidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = Appearance::isDark(this);
  painter.fillRect(rect(), Palette::surface.resolve(dark));
}

}  // namespace kivo
