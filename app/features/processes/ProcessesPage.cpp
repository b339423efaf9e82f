/*
 * Shows the model's latest process sample as a table filtered by query_ (scope, search, sort and
 * the monitor's own uid), with a header bar, a note on other users' processes and an inspector for
 * the selected process. Every processesChanged signal runs onProcesses: it drops a selection whose
 * process ended, rebuilds the rows, records history and refreshes the inspector. Page resizes go
 * through layoutInspector, which then places the trailing controls and the note. Viewport resizes,
 * caught by the event filter, refit the columns and the empty text. Several methods return early
 * while their widgets are still null, because sorting and resizing can fire during construction.
 */
#include "features/processes/ProcessesPage.h"

#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/FocusTableView.h"
#include "design/Hairline.h"
#include "design/Icons.h"
#include "design/SegmentedControl.h"
#include "design/SymbolView.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "desktop/FileManager.h"
#include "features/processes/ProcessInspector.h"
#include "features/processes/ProcessSelection.h"
#include "features/processes/ProcessTableInput.h"
#include "features/processes/ProcessTableLook.h"
#include "features/processes/ProcessTableModel.h"
#include "features/processes/ProcessText.h"
#include "features/processes/QuitConfirmation.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "settings/LaunchOptions.h"
#include "texts/Localized.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>

namespace kivo {

namespace {

// How wide a field must be to show its whole placeholder beside its clear button: Qt sizes a
// field as 17 "x" plus its frame, margins and side buttons.
int placeholderWidth(const QLineEdit& field) {
  const QFontMetrics metrics = field.fontMetrics();
  // Whatever the size hint holds beyond the 17 "x": for example, a hint of 200 px with a 7 px "x"
  // leaves 200 - 119 = 81 px for the frame, margins and buttons.
  const int around = field.sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
  return metrics.horizontalAdvance(field.placeholderText()) + around + 1;
}

}  // namespace

ProcessesPage::ProcessesPage(MonitorModel& model, AppSettings& settings, ProcessActions& actions,
                             QWidget* parent)
    : QWidget(parent),
      model_(model),
      settings_(settings),
      ownPID_(static_cast<std::int32_t>(::getpid())),
      home_(QDir::homePath()),
      fileManager_(std::make_unique<FileManager>()) {
  // The starting scope depends on whether the launch options are in test mode for this model's
  // standard.
  query_.scope = ProcessScopes::initial(LaunchOptions::testMode(model.standard()));
  // The monitor's own uid: the restricted note, the inspector's entries and owner note, and the
  // keyboard input all compare records against it.
  query_.uid = static_cast<std::uint32_t>(::getuid());
  administrator_ = actions.endsAnyUsersProcess();
  // Quit requests can look up a parent pid for an uncollected process. The confirmation is a
  // QObject child of this page, so it goes with the page.
  ending_ = new QuitConfirmation(*this, actions, [this](std::int32_t pid) { return find(pid); });

  auto* row = bareRow(this, 0);

  auto* list = new QWidget(this);
  // The list takes what the inspector leaves and never makes the page wider than its window.
  list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* listColumn = bareColumn(list, 0);

  listColumn->addWidget(buildBar(list));
  listColumn->addWidget(new Hairline(Qt::Horizontal, list));
  // Stretch 1: the table takes all the column's height that the bar and note leave.
  listColumn->addWidget(buildTable(list), 1);
  // The note on other users' processes.
  noteDivider_ = new Hairline(Qt::Horizontal, list);
  listColumn->addWidget(noteDivider_);
  listColumn->addWidget(buildNote(list));

  row->addWidget(list, 1);
  inspectorDivider_ = new Hairline(Qt::Vertical, this);
  row->addWidget(inspectorDivider_);
  inspector_ = new ProcessInspector(model_.format(), this);
  connect(inspector_, &ProcessInspector::entryTriggered, this, [this](ProcessEntry entry) {
    // A copy, so the entry does not run on a record inside a sample that a later tick replaces.
    if (const ProcessRecord* record = selected()) trigger(entry, ProcessRecord(*record));
  });
  row->addWidget(inspector_);
  view_->setFocus();

  // Each new sample updates the page in place: rows, header, history and inspector.
  connect(&model_, &MonitorModel::processesChanged, this, &ProcessesPage::onProcesses);
  connect(&settings_, &AppSettings::privacyMaskChanged, this, [this] {
    // Toggling the mask only changes how rows are drawn, not which rows appear, so the rows are
    // not rebuilt.
    table_->setPrivacyMask(settings_.privacyMask());
    refreshInspector();
  });

  // Building the table already ran one sort, but refreshHeader skipped it because note_ was null.
  // This pass fills the count, the note and the empty text.
  refreshRows();
  refreshInspector();
  layoutInspector();
}

QWidget* ProcessesPage::buildBar(QWidget* list) {
  auto* bar = new QWidget(list);
  auto* barColumn = new QVBoxLayout(bar);
  barColumn->setContentsMargins(16, 8, 16, 8);
  barColumn->setSpacing(8);
  auto* barRow = new QHBoxLayout();
  barRow->setSpacing(12);
  barColumn->addLayout(barRow);
  // A second bar row, empty until placeTrailing moves the trailing controls into it on a narrow
  // list.
  barWrap_ = new QHBoxLayout();
  barWrap_->setSpacing(12);
  barColumn->addLayout(barWrap_);
  // The count, search and toggle: beside the scope, or under it when the list is narrow.
  trailing_ = new QWidget(bar);
  auto* trailingRow = bareRow(trailing_, 12);
  auto* picker = scopes_ = new SegmentedControl(bar);
  picker->setObjectName(QStringLiteral("processes.scope"));
  Accessibility::setName(picker, kivo::tr("Show"));
  for (ProcessScope scope : ProcessScopes::pickerOrder()) {
    picker->addSegment(static_cast<int>(scope), ProcessScopes::title(scope),
                       QStringLiteral("processes.scope.") + ProcessScopes::rawValue(scope));
  }
  // The picker starts on the same scope query_ uses.
  picker->setCurrent(static_cast<int>(query_.scope));
  connect(picker, &SegmentedControl::chosen, this,
          [this](int id) { setScope(static_cast<ProcessScope>(id)); });
  barRow->addWidget(picker);
  barRow->addStretch(1);
  barRow->addWidget(trailing_);
  barRow_ = barRow;
  trailingRow->addStretch(1);
  count_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, trailing_);
  count_->setObjectName(QStringLiteral("processes.count"));
  count_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  trailingRow->addWidget(count_);
  search_ = new QLineEdit(trailing_);
  search_->setObjectName(QStringLiteral("processes.search"));
  search_->setPlaceholderText(kivo::tr("Name, PID or path"));
  Accessibility::nameAfterPlaceholder(search_);
  Accessibility::takeFind(search_);
  search_->setClearButtonEnabled(true);
  // Never narrower than its whole placeholder: the bar goes under the scope picker first.
  search_->setMinimumWidth(std::max(Typeface::pixels(90), placeholderWidth(*search_)));
  search_->setMaximumWidth(Typeface::pixels(220));
  search_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Typed, pasted or written by dictation or a screen reader alike; setSearch() fills it with the
  // signal blocked.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
  trailingRow->addWidget(search_);
  inspectorToggle_ = new QToolButton(trailing_);
  inspectorToggle_->setObjectName(QStringLiteral("processes.inspectorToggle"));
  inspectorToggle_->setText(kivo::tr("Inspector"));
  inspectorToggle_->setToolTip(kivo::tr("Show or hide the process inspector"));
  inspectorToggle_->setIcon(
      Icons::icon(QStringLiteral("sidebar.trailing"), ChartColor::of(Palette::textSecondary), this));
  inspectorToggle_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  inspectorToggle_->setCheckable(true);
  inspectorToggle_->setChecked(showInspector_);
  // Its own change, not a click: a screen reader's Toggle action checks it without one. Nothing
  // else sets it.
  connect(inspectorToggle_, &QToolButton::toggled, this, [this](bool checked) {
    // The flag is stored before layoutInspector runs, because that method reads it to decide
    // whether the inspector gets a width.
    showInspector_ = checked;
    layoutInspector();
  });
  trailingRow->addWidget(inspectorToggle_);
  return bar;
}

QTableView* ProcessesPage::buildTable(QWidget* list) {
  table_ = new ProcessTableModel(model_.format(), this);
  table_->setPrivacyMask(settings_.privacyMask());
  view_ = new FocusTableView(list);
  view_->setObjectName(QStringLiteral("processes.table"));
  Accessibility::setName(view_, kivo::tr("Processes"));
  view_->setModel(table_);
  // Tracks the selected process by identity (pid and start), not by row, so the selection survives
  // re-sorting and refreshes.
  selection_ = new ProcessSelection(*view_, *table_, this);
  connect(selection_, &ProcessSelection::changed, this, [this](std::optional<ProcessIdentity> process) {
    // A different selection resets the history, so samples of one process are never shown under
    // another.
    history_.reset(process);
    refreshInspector();
  });
  view_->setItemDelegate(ProcessTableLook::nameDelegate(view_));
  view_->setFrameShape(QFrame::NoFrame);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setAlternatingRowColors(true);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(Typeface::pixels(24));
  QHeaderView* header = view_->horizontalHeader();
  header->setMinimumSectionSize(Typeface::pixels(48));
  header->setHighlightSections(false);
  // Sized by fitColumns(): the table scrolls sideways only when the columns cannot fit.
  header->setStretchLastSection(false);
  QStyle* gap = ProcessTableLook::columnGapStyle(this);
  header->setStyle(gap);
  view_->setStyle(gap);
  for (int column = 0; column < kProcessColumnCount; ++column) {
    // Ideal, minimum and resizable values come from ProcessRows, scaled by the current type scale,
    // so larger text gives wider columns.
    const auto width =
        ProcessRows::columnWidth(static_cast<ProcessColumn>(column), Typeface::current().scale());
    header->setSectionResizeMode(column, width.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    header->resizeSection(column, width.ideal);
    // hidden_ holds the user's choice of columns. fitColumns may also drop columns for lack of
    // width but never writes here.
    hidden_[static_cast<std::size_t>(column)] =
        ProcessRows::hiddenByDefault(static_cast<ProcessColumn>(column));
    header->setSectionHidden(column, hidden_[static_cast<std::size_t>(column)]);
  }
  // Resizable columns keep their own minimum (the header has one for all). A column the user
  // resized is left as it is from then on.
  connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int size) {
    // Resizes made by fitColumns itself are not taken as the user's.
    if (fitting_) return;
    // From now on fitColumns leaves every width alone.
    columnsByUser_ = true;
    const auto width =
        ProcessRows::columnWidth(static_cast<ProcessColumn>(column), Typeface::current().scale());
    // Enforces each column's own minimum: a column with minimum 80 dragged to 60 snaps back to 80.
    if (width.resizable && size < width.minimum) header->resizeSection(column, width.minimum);
  });
  // The filter sees viewport resizes, so columns and the empty text follow the table's visible
  // width rather than the page's.
  view_->viewport()->installEventFilter(this);
  table_->onSort = [this](int column, Qt::SortOrder order) {
    // Clicking a header does not sort the model directly. It updates query_.sort and rebuilds the
    // rows.
    query_.sort =
        ProcessRows::sortBy(query_.sort, static_cast<ProcessColumn>(column), order == Qt::DescendingOrder);
    refreshRows();
  };
  // Default order is CPU, highest first. Enabling sorting on the next line runs the first sort
  // while note_ is still null.
  header->setSortIndicator(static_cast<int>(ProcessColumn::cpu), Qt::DescendingOrder);
  view_->setSortingEnabled(true);
  auto* input = new ProcessTableInput(*this, *view_, *table_, *selection_, query_.uid, ownPID_);
  // Keyboard input that leaves the table moves focus to the next or previous widget in the chain.
  connect(input, &ProcessTableInput::leave, this, [this](bool next) { focusNextPrevChild(next); });
  // A child of the viewport, so the empty-list text is drawn over the table area.
  empty_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary, view_->viewport());
  empty_->setObjectName(QStringLiteral("processes.empty"));
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->hide();
  return view_;
}

QWidget* ProcessesPage::buildNote(QWidget* list) {
  note_ = new QWidget(list);
  note_->setObjectName(QStringLiteral("processes.restricted"));
  note_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* noteRow = new QHBoxLayout(note_);
  noteRow->setContentsMargins(16, 6, 16, 6);
  noteRow->setSpacing(6);
  auto* lock = new SymbolView(QStringLiteral("lock"), ChartColor::of(Palette::textSecondary), 11, note_);
  lock->setObjectName(QStringLiteral("processes.restricted.lock"));
  // Top-aligned, so the lock stays beside the first line when the note wraps.
  noteRow->addWidget(lock, 0, Qt::AlignTop);
  noteText_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, note_);
  noteText_->setWordWrap(true);
  noteRow->addWidget(noteText_, 1);
  return note_;
}

ProcessesPage::~ProcessesPage() = default;

std::optional<std::int32_t> ProcessesPage::selection() const {
  return selection_->pid();
}

std::optional<ProcessIdentity> ProcessesPage::selectedProcess() const {
  return selection_->process();
}

const ProcessRecord* ProcessesPage::selected() const {
  const std::optional<ProcessIdentity>& process = selection_->process();
  // Null when nothing is selected, or when the selected process is no longer in the sample.
  return process ? find(*process) : nullptr;
}

const ProcessRecord* ProcessesPage::find(const ProcessIdentity& process) const {
  const ProcessRecord* record = find(process.pid);
  // Both pid and start must match. If pid 410 started at tick 1000 and the sample's pid 410
  // started at 2500, that is a reused pid, and the result is null.
  return record && record->startTicks == process.startTicks ? record : nullptr;
}

const ProcessRecord* ProcessesPage::find(std::int32_t pid) const {
  // No sample yet gives null for every pid.
  const ProcessSample* sample = model_.processes();
  if (!sample) return nullptr;
  // Linear scan over the whole sample, ignoring scope and search; the first record with the pid
  // wins.
  for (const ProcessRecord& record : sample->processes) {
    if (record.pid == pid) return &record;
  }
  return nullptr;
}

void ProcessesPage::onProcesses() {
  // A selected process that ended is no longer selected, even when its pid is another's now:
  // nothing of it is shown as the new one's.
  if (selection_->process() && !selected()) selection_->select(std::nullopt);
  // The stale selection is cleared before the rows rebuild, so applying the selection cannot bring
  // it back.
  refreshRows();
  const auto& snapshot = model_.snapshot();
  // With no snapshot, the entry is recorded without a date.
  history_.record(selection_->process(), selected(), snapshot ? std::optional(snapshot->date) : std::nullopt);
  refreshInspector();
}

void ProcessesPage::setScope(ProcessScope scope) {
  // The picker is set even when the scope is unchanged, so calls from outside the picker keep it
  // in step.
  scopes_->setCurrent(static_cast<int>(scope));
  if (query_.scope == scope) return;
  query_.scope = scope;
  refreshRows();
}

void ProcessesPage::setSearch(const QString& search) {
  // Only rewritten when it differs, with signals blocked, so a call from textChanged does not loop
  // back here.
  if (search_->text() != search) {
    const QSignalBlocker blocker(search_);
    search_->setText(search);
  }
  if (query_.search == search) return;
  query_.search = search;
  refreshRows();
}

void ProcessesPage::refreshRows() {
  // Rows are rebuilt from the sample and query_. spare_ and order_ are members kept between calls,
  // and the rebuilt rows are then given to the selection.
  ProcessRows::build(model_.processes(), query_, spare_, order_);
  selection_->apply(spare_);
  refreshHeader();
}

void ProcessesPage::refreshHeader() {
  if (!note_) return;  // the first sort runs while the page is still being built
  const ProcessSample* sample = model_.processes();
  // Shown rows against the sample's total process count; 0 when no sample has arrived.
  count_->setText(
      ProcessRows::countText(static_cast<int>(table_->rows().size()), sample ? sample->total : 0));
  const std::optional<QString> note = ProcessRows::restrictedNote(sample, query_.scope, query_.uid);
  noteDivider_->setVisible(note.has_value());
  note_->setVisible(note.has_value());
  // The label is set only when the text changes.
  if (note && noteText_->text() != *note) noteText_->setText(*note);
  fitNote();
  // Computed once per run; it selects the empty text for native Wayland sessions.
  static const bool nativeWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  const std::optional<QString> empty =
      sample ? ProcessRows::emptyText(query_.scope, *sample, nativeWayland) : std::nullopt;
  if (empty && empty_->text() != *empty) empty_->setText(*empty);
  empty_->setVisible(empty.has_value());
  placeEmpty();
}

void ProcessesPage::placeEmpty() {
  if (!empty_ || !empty_->isVisibleTo(this)) return;
  // A 24 px inset on every side: a 600×400 viewport gives a 552×352 area.
  const QRect area = view_->viewport()->rect().adjusted(24, 24, -24, -24);
  const int height = empty_->heightForWidth(area.width());
  // The label's height for that width, clamped to the area. A negative heightForWidth becomes 0,
  // and text taller than 352 stops at 352.
  empty_->setGeometry(area.left(), area.top(), area.width(), std::min(area.height(), std::max(height, 0)));
}

void ProcessesPage::fitColumns() {
  if (columnsByUser_) return;
  const int available = view_->viewport()->width();
  QHeaderView* header = view_->horizontalHeader();
  // What does not fit at its least width is left out rather than scrolled to; the headers'
  // tooltip names it.
  const std::array<bool, kProcessColumnCount> dropped =
      ProcessRows::droppedForWidth(available, hidden_, Typeface::current().scale());
  // Starts from the user's hidden columns. A column is left out when either the user hid it or the
  // width forced it out.
  std::array<bool, kProcessColumnCount> out = hidden_;
  QStringList leftOut;
  fitting_ = true;  // hiding a section resizes it, and that is not the user's doing
  for (int column = 0; column < kProcessColumnCount; ++column) {
    const auto index = static_cast<std::size_t>(column);
    out[index] = hidden_[index] || dropped[index];
    if (dropped[index]) leftOut << ProcessRows::columnTitle(static_cast<ProcessColumn>(column));
    // Changed only when needed, to avoid triggering further resizes.
    if (header->isSectionHidden(column) != out[index]) header->setSectionHidden(column, out[index]);
  }
  // Titles of the columns dropped for width, for the table model, whose header tooltip names them.
  table_->setLeftOut(leftOut);
  const std::array<int, kProcessColumnCount> widths =
      ProcessRows::fittedWidths(available, out, Typeface::current().scale());
  for (int column = 0; column < kProcessColumnCount; ++column) {
    if (header->sectionSize(column) != widths[static_cast<std::size_t>(column)]) {
      header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
  }
  fitting_ = false;
}

bool ProcessesPage::privacyMask() const {
  return settings_.privacyMask();
}

bool ProcessesPage::columnShown(ProcessColumn column) const {
  return !hidden_[static_cast<std::size_t>(column)];
}

void ProcessesPage::setQuitWait(std::chrono::milliseconds wait) {
  ending_->setQuitWait(wait);
}

void ProcessesPage::setColumnShown(ProcessColumn column, bool shown) {
  const auto index = static_cast<std::size_t>(column);
  // The name column never changes, and a call matching the current state does nothing.
  if (column == ProcessColumn::name || hidden_[index] == !shown) return;
  hidden_[index] = !shown;
  view_->horizontalHeader()->setSectionHidden(static_cast<int>(column), !shown);
  fitColumns();
  // The inspector's width depends on the width of the key columns, which depends on hidden_.
  layoutInspector();
}

void ProcessesPage::refreshInspector() {
  ProcessInspector::View view;
  view.record = selected();
  if (view.record) {
    // The lineage text looks up the parent with find, regardless of scope and search.
    view.lineage = ProcessText::lineage(*view.record, [this](std::int32_t pid) { return find(pid); });
    view.mask = settings_.privacyMask();
    view.home = home_;
    // Which entries are offered depends on ownership, whether this is the monitor itself and
    // whether it may end any user's processes.
    view.entries = ProcessEntries::entries(*view.record, query_.uid, ownPID_, administrator_);
    view.ownerNote = ProcessEntries::ownerNote(*view.record, query_.uid, view.mask, administrator_);
  }
  // The inspector is shown even with no record. History is passed in both cases.
  inspector_->show(view, history_);
  // A new or cleared selection can change the inspector's width, or whether it is shown at all.
  layoutInspector();
}

void ProcessesPage::layoutInspector() {
  if (!inspector_) return;  // a resize while the page is still being built
  const bool empty = selected() == nullptr;
  // No value means no inspector or divider. The width depends on the page width, the toggle,
  // whether a process is selected and the width of the key columns.
  const std::optional<int> width =
      ProcessRows::inspectorWidth(this->width(), showInspector_, empty,
                                  ProcessRows::keyColumnsWidth(hidden_, Typeface::current().scale()));
  inspectorDivider_->setVisible(width.has_value());
  inspector_->setVisible(width.has_value());
  if (width) inspector_->setFixedWidth(*width);
  placeTrailing();
  fitNote();
}

void ProcessesPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutInspector();
}

void ProcessesPage::placeTrailing() {
  if (!trailing_) return;
  // The list's width: the page minus a visible inspector and its 1 px divider.
  const int list = width() - (inspector_->isVisibleTo(this) ? inspector_->width() + 1 : 0);
  // 32 is the bar's left and right margins (16 each) and 12 the row spacing. For example, a 260 px
  // picker and 320 px of controls need 624 px, so a 599 px list wraps them.
  const int needed = 32 + scopes_->sizeHint().width() + 12 + trailing_->minimumSizeHint().width();
  const bool wrap = list < needed;
  QHBoxLayout* target = wrap ? barWrap_ : barRow_;
  // Nothing to move when the controls are already in the right row.
  if (target->indexOf(trailing_) >= 0) return;
  (wrap ? barRow_ : barWrap_)->removeWidget(trailing_);
  // In the wrap row they take all of its width.
  target->addWidget(trailing_, wrap ? 1 : 0);
}

void ProcessesPage::fitNote() {
  // The list's width is what the inspector leaves; the note wraps to it and keeps all its lines.
  if (!note_ || !note_->isVisibleTo(this)) return;
  const int list = width() - (inspector_->isVisibleTo(this) ? inspector_->width() + 1 : 0);
  const QMargins margins = note_->layout()->contentsMargins();
  // Subtracts the note's margins, the 6 px spacing and the 11 px lock, with a 40 px floor. For
  // example, 599 - 32 - 17 = 550 px for the text.
  const int text = std::max(40, list - margins.left() - margins.right() - 6 - 11);
  // A fixed height from the text's wrapped height, so every line stays visible.
  note_->setFixedHeight(noteText_->heightForWidth(text) + margins.top() + margins.bottom());
}

void ProcessesPage::paintEvent(QPaintEvent*) {
  // Fills the whole page with the canvas colour.
  QPainter(this).fillRect(rect(), Palette::canvas.resolve(this));
}

void ProcessesPage::select(std::optional<std::int32_t> pid) {
  const ProcessRecord* record = pid ? find(*pid) : nullptr;
  // A pid missing from the sample clears the selection. Otherwise the process is selected by pid
  // and start, as a click would select it.
  selection_->select(record ? std::optional(record->identity()) : std::nullopt);
}

bool ProcessesPage::eventFilter(QObject* watched, QEvent* event) {
  if (view_ && watched == view_->viewport() && event->type() == QEvent::Resize) {
    fitColumns();
    placeEmpty();
  }
  return QWidget::eventFilter(watched, event);
}

void ProcessesPage::trigger(ProcessEntry entry, const ProcessRecord& record) {
  switch (entry) {
    case ProcessEntry::showInFileManager:
      // Skipped without a path, or when the file was removed or replaced since the process
      // started.
      if (record.path && !record.pathDeleted) {
        const QString path = *record.path;
        // The path is captured by value. On failure, a warning names the path and the reason
        // given.
        fileManager_->showItem(path, this, [this, path](const std::optional<QString>& failure) {
          if (failure)
            ending_->tell(QStringLiteral("processes.noFileManager"), ProcessEntries::noFileManagerTitle(),
                          ProcessEntries::noFileManagerText(path, *failure));
        });
      }
      break;
    case ProcessEntry::copyPID:
      QApplication::clipboard()->clear();
      QApplication::clipboard()->setText(QString::number(record.pid));
      break;
    case ProcessEntry::quit:
      // Both quit and force quit go through a confirmation box first. That box reports a process
      // that has already exited instead of asking.
      ending_->confirm(ProcessAction::quit, record);
      break;
    case ProcessEntry::forceQuit:
      ending_->confirm(ProcessAction::forceQuit, record);
      break;
  }
}

void ProcessesPage::setFileManager(std::unique_ptr<FileManager> fileManager) {
  if (fileManager) fileManager_ = std::move(fileManager);
}

}  // namespace kivo
