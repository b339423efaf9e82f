/*
 * Builds the insights page from the model's findings and the settings' thresholds: a header, a bar
 * with the time of the last analysis and an Analyse Now button, a note on wall-clock set-backs,
 * either an empty card or a column of finding cards, and a card listing what is checked. Finding
 * cards live in a map keyed by the presenter's finding id, so each refresh deletes cards whose id
 * is gone, creates cards for new ids, moves every card to its index in the presenter's order and
 * updates it in place. The model's findingsChanged signal drives refreshFindings and
 * refreshAnalysed, snapshotChanged ages the "Analysed" text, and thresholdsChanged rewrites the
 * rule lines. An analysis the user started is announced when its findings arrive, through the
 * analysisAsked_ flag.
 */
#include "features/insights/InsightsPage.h"

#include "design/Accessibility.h"
#include "design/Announcer.h"
#include "design/BareLayout.h"
#include "design/Card.h"
#include "design/Environment.h"
#include "design/PageHeader.h"
#include "design/QualityBadge.h"
#include "design/ReadableList.h"
#include "design/SymbolButton.h"
#include "design/SymbolLabel.h"
#include "design/Tokens.h"
#include "design/ToneLabel.h"
#include "features/insights/InsightsPresenter.h"
#include "model/MonitorModel.h"
#include "settings/AppSettings.h"
#include "texts/HistoryText.h"
#include "texts/Localized.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace kivo {

namespace insights_detail {

// The severity's title in capitals on a faint capsule of its colour.
class SeverityCapsule : public QWidget {
 public:
  // The fixed size policy makes the capsule take exactly its sizeHint, which follows its text,
  // instead of stretching across the title row.
  explicit SeverityCapsule(QWidget* parent) : QWidget(parent) {
    setFont(Typeface::system(10, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // Skips unchanged input so repeated card updates cause no relayout or repaint; updateGeometry is
  // needed because a new text changes the size hint.
  void set(const QString& text, DynamicColor color) {
    if (text == text_ && color == color_) return;
    text_ = text;
    color_ = color;
    Accessibility::setName(this, text);
    updateGeometry();
    update();
  }
  // Text width plus 6 pixels on each side and line height plus 2 above and below: a title 40
  // pixels wide gives a capsule 52 pixels wide.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 12, metrics.height() + 4};
  }

 protected:
  // The colour is resolved against this widget on every paint; the pill (corner radius half the
  // height) takes it at 14% opacity and the text takes it in full.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = color_.resolve(this);
    QColor fill = tint;
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF box = QRectF(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(tint);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  DynamicColor color_;
};

// One finding: severity symbol, title with severity capsule and estimate badge, explanation, a
// four-column evidence grid and a line of advice, all filled by update() from a FindingCardState.
class FindingCard : public Card {
 public:
  explicit FindingCard(QWidget* parent) : Card(std::nullopt, std::nullopt, std::nullopt, parent) {
    auto* content = new QWidget(this);
    auto* line = bareRow(content, 12);
    icon_ = new SymbolLabel(QString(), 18, Palette::accent, content);
    line->addWidget(icon_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    line->addLayout(column, 1);

    auto* titleRow = new QHBoxLayout;
    title_ = new ToneLabel(QString(), Typeface::system(14, QFont::DemiBold), Palette::textPrimary, content);
    title_->setObjectName(QStringLiteral("insights.finding.title"));
    capsule_ = new SeverityCapsule(content);
    capsule_->setObjectName(QStringLiteral("insights.finding.severity"));
    estimate_ = new QualityBadge(MetricQuality::estimated, content);
    estimate_->setObjectName(QStringLiteral("insights.finding.estimate"));
    titleRow->addWidget(title_);
    titleRow->addWidget(capsule_);
    titleRow->addWidget(estimate_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    explanation_ = new ToneLabel(QString(), Typeface::system(12), Palette::textPrimary, content);
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    // Captions for grid columns 0 to 3; update() overwrites captions 2 and 3 with the state's own,
    // while 0 and 1 keep these texts.
    const char* captions[] = {"Metric", "From", "Duration", "Samples"};
    for (int i = 0; i < 4; ++i) {
      auto* caption = new ToneLabel(tr(captions[i]), Typeface::label(), Palette::textTertiary, content);
      captions_[i] = caption;
      evidence_[i] = new ToneLabel(QString(), Typeface::caption(), Palette::textPrimary, content);
      grid->addWidget(caption, 0, i);
      grid->addWidget(evidence_[i], 1, i);
    }
    grid->setVerticalSpacing(0);
    // Column 4 is empty and takes the spare width, so the four evidence columns stay packed at the
    // left.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);

    // Advice, not a link: a tip's bulb rather than an arrow that reads as "go there" and leads
    // nowhere.
    auto* actionRow = new QHBoxLayout;
    auto* tip = new SymbolLabel(QStringLiteral("lightbulb"), 14, Palette::textSecondary, content);
    tip->setObjectName(QStringLiteral("insights.adviceSymbol"));
    actionRow->addWidget(tip, 0, Qt::AlignTop);
    action_ = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary, content);
    action_->setWordWrap(true);
    actionRow->addWidget(action_, 1);
    column->addLayout(actionRow);
    addContent(content);
  }

  // Returns at once when the state equals the last one applied, so refreshFindings can call it on
  // every change without resetting texts or the accessible name.
  void update(const FindingCardState& state) {
    if (state == state_) return;
    state_ = state;
    icon_->setSymbol(state.symbol, state.color);
    title_->setText(state.title);
    capsule_->set(state.capsule, state.color);
    estimate_->setVisible(state.estimate);
    explanation_->setText(state.explanation);
    const QString* values[] = {&state.metric, &state.from, &state.duration, &state.samples};
    for (int i = 0; i < 4; ++i) evidence_[i]->setText(*values[i]);
    // These two captions vary with the finding kind and are set before the accessible name is
    // built, which reads them back from the labels.
    captions_[2]->setText(state.durationCaption);
    captions_[3]->setText(state.samplesCaption);
    action_->setText(state.action);
    // The evidence is read with its captions, as it shows: a figure alone says nothing.
    QStringList evidence;
    // Each item reads caption then value, such as "Samples 42", and the items are joined with
    // commas into the card's accessible name.
    for (int i = 0; i < 4; ++i) evidence << captions_[i]->text() + QLatin1Char(' ') + *values[i];
    Accessibility::setName(this, state.title + QStringLiteral(", ") + state.capsule + QStringLiteral(". ") +
                                     state.explanation + QLatin1Char(' ') +
                                     evidence.join(QStringLiteral(", ")) + QStringLiteral(". ") +
                                     state.action);
  }

 private:
  // The last state applied, compared by update() to skip unchanged findings.
  FindingCardState state_;
  SymbolLabel* icon_;
  ToneLabel* title_;
  SeverityCapsule* capsule_;
  QualityBadge* estimate_;
  ToneLabel* explanation_;
  // Parallel arrays indexed by grid column: captions_[i] sits above evidence_[i].
  ToneLabel* captions_[4];
  ToneLabel* evidence_[4];
  ToneLabel* action_;
};

// The findings' column: the page's own spacing between cards, following the density.
class CardColumn : public QWidget {
 public:
  // Spacing is not set here but in event(), once the widget is polished or reparented and the
  // density of its environment can be read.
  explicit CardColumn(QWidget* parent) : QWidget(parent) { layout_ = bareColumn(this); }
  QVBoxLayout* column() const { return layout_; }

 protected:
  // Environment changes, reparenting and polish all recompute the spacing: the page spacing scaled
  // by the current density and rounded to whole pixels.
  bool event(QEvent* event) override {
    if (event->type() == Environment::changedEventType() || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Polish) {
      layout_->setSpacing(static_cast<int>(std::lround(Page::kSpacing * Environment::density(this))));
    }
    return QWidget::event(event);
  }

 private:
  QVBoxLayout* layout_;
};

}  // namespace insights_detail

using insights_detail::FindingCard;

InsightsPage::InsightsPage(MonitorModel& model, AppSettings& settings, QWidget* parent)
    : Page(parent), model_(model), settings_(settings) {
  setObjectName(QStringLiteral("insights.page"));
  addWidget(new PageHeader(QStringLiteral("Insights"),
                           tr("Patterns found in the last 24 hours of stored history"), MetricFamily::system,
                           QStringLiteral("lightbulb")));

  // The bar has no parent until addWidget takes it; its label, button and announcer are its
  // children.
  auto* bar = new QWidget;
  auto* barLine = bareRow(bar);
  analysed_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary, bar);
  analysed_->setObjectName(QStringLiteral("insights.analysed"));
  auto* refresh =
      new SymbolButton(QStringLiteral("arrow.clockwise"), tr("Analyse Now"), Palette::textPrimary, bar);
  refresh->setObjectName(QStringLiteral("insights.refresh"));
  barLine->addWidget(analysed_);
  barLine->addStretch(1);
  barLine->addWidget(refresh);
  addWidget(bar);
  // The window read holds minutes the wall clock wrote twice: the findings read both passes as one.
  clockSetBack_ = new ToneLabel(QString(), Typeface::caption(), Palette::textSecondary);
  clockSetBack_->setObjectName(QStringLiteral("insights.clockSetBack"));
  clockSetBack_->setWordWrap(true);
  // Hidden until refreshFindings produces at least one set-back line.
  clockSetBack_->hide();
  addWidget(clockSetBack_);
  // Returns at once; the page changes when the model's findings do.
  connect(refresh, &QPushButton::clicked, this, [this] {
    // Set before the request so the findingsChanged handler can tell this analysis was asked for
    // and announce its end.
    analysisAsked_ = true;
    model_.refreshFindings();
  });
  announcer_ = new Announcer(bar);

  empty_ = new Card;
  empty_->setObjectName(QStringLiteral("insights.empty"));
  auto* emptyContent = new QWidget(empty_);
  emptyContent->setMinimumHeight(Typeface::pixels(180));
  auto* emptyColumn = new QVBoxLayout(emptyContent);
  emptyColumn->setSpacing(8);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(
      new SymbolLabel(QStringLiteral("checkmark.seal"), 32, Palette::textSecondary, emptyContent), 0,
      Qt::AlignHCenter);
  auto* emptyTitle = new ToneLabel(tr("Nothing to report"), Typeface::system(17, QFont::DemiBold),
                                   Palette::textPrimary, emptyContent);
  emptyTitle->setAlignment(Qt::AlignHCenter);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyText =
      new ToneLabel(tr("No pattern in the stored history crossed a threshold. Findings appear only when "
                       "there is evidence for them."),
                    Typeface::system(12), Palette::textSecondary, emptyContent);
  emptyText->setAlignment(Qt::AlignHCenter);
  emptyText->setWordWrap(true);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch(1);
  empty_->addContent(emptyContent);
  addWidget(empty_);
  // With no finding, Tab still reaches the findings' place and hears that there is none.
  emptyContent->setObjectName(QStringLiteral("insights.nothing"));
  // Title and text joined so one focus stop speaks both, for example "Nothing to report. No
  // pattern in the stored history…".
  emptyContent->setAccessibleName(emptyTitle->text() + QStringLiteral(". ") + emptyText->text());
  (new ReadableList(empty_, tr("Findings")))->add(emptyContent);

  // Created without a parent and placed by addWidget; its layout is kept so refreshFindings can
  // insert and reorder cards directly.
  auto* holder = new insights_detail::CardColumn(nullptr);
  holder->setObjectName(QStringLiteral("insights.findings"));
  findingsHolder_ = holder;
  findingsLayout_ = holder->column();
  findingsList_ = new ReadableList(holder, tr("Findings"));
  addWidget(holder);

  auto* checked = new Card(QStringLiteral("What is checked"));
  checked->setObjectName(QStringLiteral("insights.checked"));
  auto* linesHolder = new QWidget(checked);
  auto* linesColumn = bareColumn(linesHolder, 4);
  // Seven rows for the seven sentences ruleLines returns; refreshLines fills them by index.
  for (int i = 0; i < 7; ++i) {
    auto* row = new QWidget(linesHolder);
    auto* rowLine = bareRow(row);
    rowLine->addWidget(new SymbolLabel(QStringLiteral("checkmark"), 12, Palette::textSecondary, row), 0,
                       Qt::AlignTop);
    auto* text = new ToneLabel(QString(), Typeface::system(12), Palette::textSecondary, row);
    text->setObjectName(QStringLiteral("insights.rule%1").arg(i + 1));
    text->setWordWrap(true);
    rowLine->addWidget(text, 1);
    lines_.push_back(text);
    linesColumn->addWidget(row);
  }
  checked->addContent(linesHolder);
  auto* note = new ToneLabel(
      tr("A single unusual reading never produces a finding, and no finding claims a hardware fault."),
      Typeface::caption(), Palette::textTertiary, checked);
  note->setWordWrap(true);
  checked->addContent(note);
  addWidget(checked);

  // Filled once here so the page is complete before any model or settings signal arrives.
  refreshAnalysed();
  refreshFindings();
  refreshLines();

  connect(&model_, &MonitorModel::findingsChanged, this, [this] {
    refreshFindings();
    refreshAnalysed();
    // The analysis the user asked for is told as it ends; those that run on their own are not.
    if (analysisAsked_) {
      analysisAsked_ = false;
      // Counts the findings now held: 2 gives "Analysis finished: 2 findings", 0 the "nothing to
      // report" text.
      announcer_->announce(InsightsPresenter::finishedText(model_.findings().size()));
    }
  });
  // "5 minutes ago" ages between analyses.
  connect(&model_, &MonitorModel::snapshotChanged, this, &InsightsPage::refreshAnalysed);
  connect(&settings_, &AppSettings::thresholdsChanged, this, &InsightsPage::refreshLines);
}

InsightsPage::~InsightsPage() = default;

// The label is hidden before the first analysis or when its time is invalid; otherwise the text is
// written only when it differs, since every snapshot calls this.
void InsightsPage::refreshAnalysed() {
  const auto text =
      InsightsPresenter::analysedText(model_.findingsUpdated(), QDateTime::currentDateTimeUtc());
  analysed_->setVisible(text.has_value());
  if (text && analysed_->text() != *text) analysed_->setText(*text);
}

// Rebuilds the set-back note, chooses between the empty card and the findings column, then
// reconciles the card map with the presenter's card states.
void InsightsPage::refreshFindings() {
  QStringList steps;
  for (const StoredEvent& step : model_.findingsClockSetBacks()) {
    // A set-back whose text comes out empty is dropped, so the note shows only when some set-back
    // yields a line.
    if (const QString line = HistoryText::clockSetBack(step, model_.format()); !line.isEmpty()) steps << line;
  }
  // One line per set-back, separated by newlines; empty when there is none.
  const QString overlap = steps.join(u'\n');
  if (clockSetBack_->text() != overlap) clockSetBack_->setText(overlap);
  clockSetBack_->setVisible(!overlap.isEmpty());
  const auto states = InsightsPresenter::cards(model_.findings(), model_.format());
  // Exactly one of the empty card and the findings column is visible.
  empty_->setVisible(states.empty());
  findingsHolder_->setVisible(!states.empty());
  // Any card whose id is not wanted now is taken out of the layout, hidden at once and deleted
  // later by the event loop.
  std::set<QString> wanted;
  for (const auto& state : states) wanted.insert(state.id);
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (wanted.count(it->first) == 0) {
      findingsLayout_->removeWidget(it->second);
      it->second->hide();
      it->second->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  int index = 0;
  for (const auto& state : states) {
    // A reference into the map: an id not yet present inserts a null entry, which the next lines
    // fill with a new card.
    FindingCard*& card = cards_[state.id];
    if (card == nullptr) {
      card = new FindingCard(findingsHolder_);
      card->setObjectName(QStringLiteral("insights.finding"));
      findingsList_->add(card);
    }
    // A card is moved only when out of place: with cards A, B shown and new order C, A, B, the new
    // C (index -1) goes to 0, after which A and B already sit at 1 and 2.
    if (findingsLayout_->indexOf(card) != index) {
      findingsLayout_->removeWidget(card);
      findingsLayout_->insertWidget(index, card);
    }
    card->update(state);
    // A card created after the column is shown stays hidden until shown, and show() does nothing
    // for one already visible.
    card->show();
    ++index;
  }
}

// The thermal sentence depends on whether a capability with id "thermal.state" is present.
void InsightsPage::refreshLines() {
  const auto& capabilities = model_.capabilities();
  const bool thermalZones = std::any_of(
      capabilities.begin(), capabilities.end(),
      [](const SensorCapability& c) { return c.id == QLatin1String("thermal.state") && c.present; });
  const QStringList lines =
      InsightsPresenter::ruleLines(settings_.thresholds(), model_.format(), thermalZones);
  // Writes as many lines as both lists hold; any surplus on either side is left as it is.
  for (std::size_t i = 0; i < lines_.size() && i < static_cast<std::size_t>(lines.size()); ++i) {
    lines_[i]->setText(lines[static_cast<int>(i)]);
  }
}

}  // namespace kivo
