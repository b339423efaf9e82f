/*
 * Builds the process inspector pane once and then refreshes it in place through show(). A stacked
 * layout holds an empty page at index 0 and a scrolling detail page at index 1. show() takes a
 * View of the selected record plus the page's ProcessHistory. It switches pages, fills the labels,
 * cards and rows through the shared formatter, and shows only the buttons whose entries the view
 * lists. Which cards appear depends on hasStatistics: CPU, memory and details with it, the
 * restricted card without it. Action buttons are made in kEntries order and stored at the same
 * index in buttons_, and each click re-emits entryTriggered with its entry.
 */
#include "features/processes/ProcessInspector.h"

#include "collectors/ProcessSample.h"
#include "design/Accessibility.h"
#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/ChartColor.h"
#include "design/ElidedLabel.h"
#include "design/FlowLayout.h"
#include "design/KeyValueRow.h"
#include "design/MetricFamily.h"
#include "design/Readout.h"
#include "design/Sparkline.h"
#include "design/SymbolLabel.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/processes/ProcessHistory.h"
#include "features/processes/ProcessText.h"
#include "metrics/OutsideText.h"
#include "metrics/ValueFormatter.h"
#include "texts/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The order here is the order of buttons_, and show() matches view.entries against it index by
// index, so the two must stay in step.
constexpr std::array<ProcessEntry, 4> kEntries = {ProcessEntry::showInFileManager, ProcessEntry::copyPID,
                                                  ProcessEntry::quit, ProcessEntry::forceQuit};

}  // namespace

// The executable path: selectable, wrapping anywhere (a path has few spaces), as tall as its text.
class PathText : public QTextEdit {
 public:
  // Read-only plain text with no frame, scroll bars or document margin, so it reads like a label
  // but stays selectable. Height-for-width lets the layout give it as many lines as the wrapped
  // path needs.
  explicit PathText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(Typeface::mono());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
  }

  void setPath(const QString& path) {
    // Skipping an unchanged path keeps any selection the user made, since setPlainText would reset
    // it, and avoids a relayout on every refresh.
    if (toPlainText() == path) return;
    setPlainText(path);
    Accessibility::setName(this, path);
    // The height for a given width depends on the text, so the layout must be told to ask again.
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  // Lays the document out at the asked width, reads its height rounded up, then restores the
  // previous text width so the widget's own layout is left as it was. With a zero document margin
  // the height is that of the text alone.
  int heightForWidth(int width) const override {
    QTextDocument* text = document();
    const qreal before = text->textWidth();
    text->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(text->size().height()));
    text->setTextWidth(before);
    return height;
  }
  // Before the widget has a width (0 while it was never laid out) the height is worked out for 200
  // pixels, the same width the hint asks for.
  QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }
  // The small minimum width lets the pane narrow a long way; the path wraps onto more lines
  // instead of holding the pane wide.
  QSize minimumSizeHint() const override { return {40, heightForWidth(width() > 0 ? width() : 200)}; }
};

namespace {

QPushButton* actionButton(ProcessEntry entry, QWidget* parent) {
  auto* button = new QPushButton(ProcessEntries::title(entry), parent);
  button->setObjectName(ProcessEntries::objectName(entry));
  button->setFont(Typeface::system(11));
  // Maximum horizontally keeps a button no wider than its hint, so the flow layout can fit several
  // on one line.
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return button;
}

}  // namespace

ProcessInspector::ProcessInspector(const ValueFormatter& format, QWidget* parent)
    : QWidget(parent), format_(format) {
  setObjectName(QStringLiteral("processes.inspector"));
  // Order of addWidget matters: empty_ goes in first and the scroll area second, and show()
  // selects the latter with setCurrentIndex(1).
  stack_ = new QStackedLayout(this);

  // "No process selected".
  empty_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(16, 16, 16, 16);
  emptyColumn->setSpacing(6);
  emptyColumn->addStretch(1);
  auto* symbol = new SymbolLabel(QStringLiteral("list.bullet.rectangle"), 40, Palette::textTertiary, empty_);
  emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* emptyTitle = new ToneLabel(kivo::tr("No process selected"), Typeface::system(15, QFont::Bold),
                                   Palette::textPrimary, empty_);
  emptyTitle->setObjectName(QStringLiteral("processes.inspector.empty"));
  emptyTitle->setAlignment(Qt::AlignHCenter);
  emptyTitle->setWordWrap(true);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyText = new ToneLabel(kivo::tr("Select a row to inspect it."), Typeface::system(12),
                                  Palette::textSecondary, empty_);
  emptyText->setAlignment(Qt::AlignHCenter);
  emptyText->setWordWrap(true);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch(1);
  stack_->addWidget(empty_);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget takes the viewport's width, so with the horizontal bar off the labels elide
  // and the rows wrap to the pane instead of scrolling sideways.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  content_ = new QWidget(scroll);
  content_->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  // Names and the lineage are outside text of any length: cut with "…" where the pane is too
  // narrow, whole in the tooltip and the accessible name.
  name_ = new ElidedLabel(Typeface::system(16, QFont::Bold), Palette::textPrimary, Qt::ElideRight, content_);
  name_->setObjectName(QStringLiteral("processes.inspector.name"));
  name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(name_);
  lineage_ = new ElidedLabel(Typeface::caption(), Palette::textSecondary, Qt::ElideRight, content_);
  lineage_->setObjectName(QStringLiteral("processes.inspector.lineage"));
  column->addWidget(lineage_);

  cpuCard_ = new Card(QStringLiteral("CPU"), MetricFamily::cpu, std::nullopt, content_);
  cpu_ = new Readout(std::nullopt, QStringLiteral("of one core"), 22, Palette::textPrimary, cpuCard_);
  cpu_->setObjectName(QStringLiteral("processes.inspector.cpu"));
  cpuCard_->addContent(cpu_);
  cpuLine_ = new Sparkline(cpuCard_);
  cpuLine_->setObjectName(QStringLiteral("processes.inspector.cpuHistory"));
  cpuLine_->setColor(ChartColor::of(Palette::accent));
  cpuLine_->setFilled(true);
  cpuLine_->setFixedHeight(44);
  cpuCard_->addContent(cpuLine_);
  column->addWidget(cpuCard_);

  memoryCard_ = new Card(QStringLiteral("Memory"), MetricFamily::memory, std::nullopt, content_);
  memory_ = new Readout(std::nullopt, QStringLiteral("resident memory (RSS)"), 22, Palette::textPrimary,
                        memoryCard_);
  memory_->setObjectName(QStringLiteral("processes.inspector.memory"));
  memoryCard_->addContent(memory_);
  memoryLine_ = new Sparkline(memoryCard_);
  memoryLine_->setObjectName(QStringLiteral("processes.inspector.memoryHistory"));
  memoryLine_->setColor(ChartColor::of(Palette::accentSecondary));
  memoryLine_->setFilled(true);
  memoryLine_->setFixedHeight(44);
  memoryCard_->addContent(memoryLine_);
  column->addWidget(memoryCard_);

  detailsCard_ = new Card(QStringLiteral("Details"), std::nullopt, std::nullopt, content_);
  detailsCard_->setObjectName(QStringLiteral("processes.inspector.details"));
  // Each row is appended to the details card as it is made, so the rows appear in the order of the
  // calls below. Values wrap rather than widen the pane.
  const auto row = [this](const char* label) {
    auto* item = new KeyValueRow(kivo::tr(label), std::nullopt, std::nullopt, std::nullopt, detailsCard_);
    item->setWrapsValue(true);
    detailsCard_->addContent(item);
    return item;
  };
  threads_ = row("Threads");
  cpuTime_ = row("CPU time");
  read_ = row("Read from disk");
  written_ = row("Written to disk");
  power_ = row("Power (kernel accounting)");
  user_ = row("User");
  started_ = row("Started");
  column->addWidget(detailsCard_);

  // Shown in place of the CPU, memory and details cards when the record has no statistics. It
  // keeps only the user, in a row of its own.
  restrictedCard_ = new Card(QStringLiteral("Restricted"), std::nullopt, std::nullopt, content_);
  restrictedCard_->setObjectName(QStringLiteral("processes.inspector.restricted"));
  auto* lockRow = new QWidget(restrictedCard_);
  auto* lockLayout = bareRow(lockRow, 6);
  lockLayout->addWidget(new SymbolLabel(QStringLiteral("lock"), 12, Palette::textPrimary, lockRow));
  lockLayout->addWidget(new ToneLabel(kivo::tr("Owned by another user"), Typeface::system(12, QFont::Medium),
                                      Palette::textPrimary, lockRow));
  lockLayout->addStretch(1);
  restrictedCard_->addContent(lockRow);
  auto* why = new ToneLabel(
      kivo::tr("Linux does not give an unprivileged app the figures of this process. KIVO Monitor "
               "shows nothing rather than a zero."),
      Typeface::caption(), Palette::textSecondary, restrictedCard_);
  why->setWordWrap(true);
  restrictedCard_->addContent(why);
  restrictedUser_ =
      new KeyValueRow(kivo::tr("User"), std::nullopt, std::nullopt, std::nullopt, restrictedCard_);
  restrictedUser_->setWrapsValue(true);
  restrictedCard_->addContent(restrictedUser_);
  column->addWidget(restrictedCard_);

  auto* executableCard = new Card(QStringLiteral("Executable"), std::nullopt, std::nullopt, content_);
  path_ = new PathText(executableCard);
  path_->setObjectName(QStringLiteral("processes.inspector.executable"));
  executableCard->addContent(path_);
  column->addWidget(executableCard);

  // The actions in two groups, each wrapping onto more lines in a narrow pane.
  auto* actions = new QWidget(content_);
  auto* actionRows = bareColumn(actions, 6);
  auto* first = new FlowLayout(6, 6);
  auto* second = new FlowLayout(6, 6);
  // Quit and Force Quit go on the second line and the other entries on the first. Whichever line
  // it lands on, each button's index in buttons_ equals its entry's index in kEntries.
  for (ProcessEntry entry : kEntries) {
    QPushButton* button = actionButton(entry, actions);
    const bool ending = entry == ProcessEntry::quit || entry == ProcessEntry::forceQuit;
    (ending ? second : first)->addWidget(button);
    // The entry is captured by value, so each button emits its own entry.
    connect(button, &QPushButton::clicked, this, [this, entry] { emit entryTriggered(entry); });
    buttons_.push_back(button);
  }
  actionRows->addLayout(first);
  actionRows->addLayout(second);
  // Starts with no text; show() sets and shows it only when the view brings a note.
  ownerNote_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, actions);
  ownerNote_->setObjectName(QStringLiteral("processes.inspector.ownerNote"));
  ownerNote_->setWordWrap(true);
  actionRows->addWidget(ownerNote_);
  column->addWidget(actions);
  column->addStretch(1);

  scroll->setWidget(content_);
  stack_->addWidget(scroll);
  // An empty View has a null record, so this call only selects the empty page. The temporary
  // history is not kept.
  show(View{}, ProcessHistory{});
}

// A null record shows the empty page and leaves every other widget as the last view left it.
void ProcessInspector::show(const View& view, const ProcessHistory& history) {
  const ProcessRecord* record = view.record;
  if (!record) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Index 1 is the scroll area, the second widget added to the stack.
  stack_->setCurrentIndex(1);
  name_->setFullText(OutsideText::visible(record->name));
  lineage_->setFullText(view.lineage);

  const bool statistics = record->hasStatistics;
  cpuCard_->setVisible(statistics);
  memoryCard_->setVisible(statistics);
  detailsCard_->setVisible(statistics);
  restrictedCard_->setVisible(!statistics);
  // Worked out once for both branches: it fills user_ when there are statistics and
  // restrictedUser_ when there are none.
  const QString user = ProcessText::user(*record, view.mask);
  if (statistics) {
    // A missing CPU figure passes nullopt to the readout rather than a zero. Memory and the disk
    // rows below do the same.
    cpu_->setValue(record->cpuPercent ? std::optional(format_.percent(*record->cpuPercent, 1))
                                      : std::nullopt);
    cpuLine_->setValues(history.cpuValues());
    memory_->setValue(record->memory ? std::optional(format_.bytes(*record->memory, true)) : std::nullopt);
    memoryLine_->setValues(history.memoryValues());
    threads_->setValue(QString::number(record->threads));
    cpuTime_->setValue(format_.duration(record->cpuTime));
    read_->setValue(record->diskRead ? std::optional(format_.bytes(*record->diskRead, false)) : std::nullopt);
    written_->setValue(record->diskWritten ? std::optional(format_.bytes(*record->diskWritten, false))
                                           : std::nullopt);
    // Power and start time rows are hidden when their figure is absent, unlike the disk rows,
    // which get an empty value. A hidden row keeps its previous value.
    power_->setVisible(record->power.has_value());
    if (record->power) power_->setValue(kivo::tr("%1 W", format_.number(*record->power, 2)));
    user_->setValue(user);
    started_->setVisible(record->startTime.has_value());
    if (record->startTime) started_->setValue(format_.date(*record->startTime));
  } else {
    restrictedUser_->setValue(user);
  }
  const QString path = ProcessText::executable(record->path, view.mask, view.home, record->pathDeleted);
  path_->setPath(path);

  // Relies on buttons_[i] having been made from kEntries[i]. An entry that view.entries lacks
  // hides its button.
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    const bool shown = std::find(view.entries.begin(), view.entries.end(), kEntries[i]) != view.entries.end();
    buttons_[i]->setVisible(shown);
  }
  // The text is replaced only when it differs. A view without a note hides the label but leaves
  // the old text in it.
  if (view.ownerNote && ownerNote_->text() != *view.ownerNote) ownerNote_->setText(*view.ownerNote);
  ownerNote_->setVisible(view.ownerNote.has_value());
}

}  // namespace kivo
