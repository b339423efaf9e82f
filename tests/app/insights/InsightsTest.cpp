/*
 * Tests the Insights feature in two layers: InsightsPresenter, which turns findings, thresholds
 * and times into card states and plain texts, and InsightsPage, the widget that shows them from a
 * ModelRig's model and settings. The page tests store readings or events in the rig's
 * TimeSeriesStore, click the refresh button and wait for the model's worker before they inspect
 * child widgets by object name. Screenshots of the page are taken along the way with grabBoth.
 */
#include "features/insights/InsightsPage.h"
#include "features/insights/InsightsPresenter.h"

#include "PageShots.h"
#include "analysis/StoredEvents.h"
#include "design/QualityBadge.h"
#include "design/SeverityLook.h"
#include "design/SymbolLabel.h"
#include "storage/TimeSeriesStore.h"
#include "texts/HistoryText.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kivo {
namespace {

using test::ModelRig;

// A fixed US English formatter, so group separators and dates in the expected texts do not depend
// on the machine running the tests.
const ValueFormatter kFormat{QLocale(QLocale::English, QLocale::UnitedStates)};

// Every finding lasts 754 s from a fixed UTC start and counts 12345 samples. A disk finding uses
// diskFree and projects the volume full 12 days after its end, and a spike finding names a subject
// with markup in it.
Finding finding(FindingKind kind, Severity severity = Severity::warning) {
  Finding result;
  result.kind = kind;
  result.severity = severity;
  result.metric = kind == FindingKind::diskExhaustion ? MetricID::diskFree : MetricID::cpuTotal;
  result.start = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  result.end = result.start.addSecs(754);
  result.threshold = 85;
  result.peak = 99;
  result.mean = 93;
  result.sampleCount = 12345;
  if (kind == FindingKind::processSpikes) result.subject = QStringLiteral("<b>render</b>");
  if (kind == FindingKind::diskExhaustion) result.projected = result.end.addDays(12);
  return result;
}

TEST(InsightsPresenter, RelativeTimeWithPluralForms) {
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  struct Case {
    qint64 ago;
    QString text;
  };
  // Ages are floored to whole units: 3599 s is still 59 minutes, and 3 days plus 5 s is 3 days.
  // Anything under a minute, including a time in the future (-30), is "just now".
  const Case cases[] = {
      {-30, QStringLiteral("just now")},      {0, QStringLiteral("just now")},
      {59, QStringLiteral("just now")},       {60, QStringLiteral("1 minute ago")},
      {300, QStringLiteral("5 minutes ago")}, {3599, QStringLiteral("59 minutes ago")},
      {3600, QStringLiteral("1 hour ago")},   {7200, QStringLiteral("2 hours ago")},
      {86400, QStringLiteral("1 day ago")},   {3 * 86400 + 5, QStringLiteral("3 days ago")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsightsPresenter::relativeTime(now.addSecs(-c.ago), now), c.text) << c.ago;
  }
  // No analysis time gives no caption at all rather than an empty string.
  EXPECT_FALSE(InsightsPresenter::analysedText(std::nullopt, now));
  EXPECT_EQ(InsightsPresenter::analysedText(now.addSecs(-300), now),
            QStringLiteral("Analysed 5 minutes ago"));
}

TEST(InsightsPresenter, EveryKindOfFindingGetsItsCard) {
  // With critical severity for every kind, the capsule, symbol and colour checks hold for all
  // kinds at once. The texts themselves are only required to be non-empty.
  for (FindingKind kind : FindingKinds::allCases()) {
    const Finding f = finding(kind, Severity::critical);
    const FindingCardState card = InsightsPresenter::card(f, kFormat);
    EXPECT_EQ(card.id, f.id());
    EXPECT_FALSE(card.title.isEmpty());
    EXPECT_FALSE(card.explanation.isEmpty());
    EXPECT_FALSE(card.action.isEmpty());
    // Only the projection of a filling volume is an estimate.
    EXPECT_EQ(card.estimate, kind == FindingKind::diskExhaustion);
    EXPECT_EQ(card.capsule, QStringLiteral("CRITICAL"));
    EXPECT_EQ(card.symbol, SeverityLook::symbol(Severity::critical));
    EXPECT_EQ(card.color, Palette::danger);
    // How long it lasted (end minus start), not how long ago it ended.
    EXPECT_EQ(card.duration, kFormat.duration(754));
    // Grouped as every other count on screen: "426,601", not "426601".
    EXPECT_EQ(card.samples, QStringLiteral("12,345"));
    // Repeated spikes span a period between separate runs, and count spikes rather than samples.
    const bool spikes = kind == FindingKind::processSpikes;
    EXPECT_EQ(card.durationCaption,
              spikes ? QStringLiteral("First to last spike") : QStringLiteral("Duration"));
    EXPECT_EQ(card.samplesCaption, spikes ? QStringLiteral("Spikes") : QStringLiteral("Samples"));
    EXPECT_EQ(card.from, kFormat.date(f.start));
  }
  // Severity alone picks the capsule word: info gives "INFO", as critical gave "CRITICAL".
  EXPECT_EQ(InsightsPresenter::card(finding(FindingKind::sustainedCPU, Severity::info), kFormat).capsule,
            QStringLiteral("INFO"));
  // The default severity here is warning; the metric caption is the display name of cpuTotal, not
  // its key.
  EXPECT_EQ(InsightsPresenter::card(finding(FindingKind::sustainedCPU), kFormat).metric,
            QStringLiteral("CPU usage"));
}

// Spikes are grouped by name: a card on a name several processes share says that no single PID is
// given, and one without concurrent processes that each spike may be another process of the name.
TEST(InsightsPresenter, ASpikeFindingSaysItIsAboutANameNotOneProcess) {
  Finding alone = finding(FindingKind::processSpikes);
  Finding shared = alone;
  // concurrent set to 3 switches the advice from the per-name wording to the no-single-PID one and
  // puts the count into the explanation.
  shared.concurrent = 3;
  const QString aloneAction = InsightsPresenter::card(alone, kFormat).action;
  const QString sharedAction = InsightsPresenter::card(shared, kFormat).action;
  EXPECT_TRUE(aloneAction.contains(QStringLiteral("counted by process name"))) << aloneAction.toStdString();
  EXPECT_TRUE(sharedAction.contains(QStringLiteral("no single PID"))) << sharedAction.toStdString();
  EXPECT_TRUE(
      InsightsPresenter::card(shared, kFormat).explanation.contains(QStringLiteral("up to 3 processes")));
}

TEST(InsightsPresenter, RuleLinesCarryTheThresholdsInForce) {
  // There are seven lines, one per rule, each with the default thresholds written in.
  const QStringList lines = InsightsPresenter::ruleLines(IntelligenceThresholds{}, kFormat);
  ASSERT_EQ(lines.size(), 7);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CPU usage above 85%"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("10 min")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("5 min")));
  EXPECT_EQ(lines[3],
            QStringLiteral("The system volume (/) projected to fill within 30 days (needs 6 hours of "
                           "one fall: space freed starts a new one unless the fall goes on at the "
                           "same rate; space freed about daily counts in the net fall)"));
  EXPECT_EQ(lines[5], QStringLiteral("A process holding a full core for 30 s, 3 times or more"));
  EXPECT_EQ(lines[6], QStringLiteral("Thermal state Serious or Critical for a minute or more"));
  // Passing false makes the last rule, thermal state, say there is nothing to check on this
  // computer.
  EXPECT_TRUE(InsightsPresenter::ruleLines(IntelligenceThresholds{}, kFormat, false)[6].contains(
      QStringLiteral("nothing to check here")));

  struct Case {
    double days;
    QString text;
  };
  // wholeDays drops the fraction toward zero, so -0.5 gives "0" and never "-0". A huge finite
  // value is written with every digit of the double, and infinity or NaN becomes a dash.
  const Case cases[] = {
      {29.9, QStringLiteral("29")},
      {0.5, QStringLiteral("0")},
      {-0.5, QStringLiteral("0")},
      {-3.7, QStringLiteral("-3")},
      {1e30, QStringLiteral("1000000000000000019884624838656")},
      {std::numeric_limits<double>::infinity(), QStringLiteral("—")},
      {std::nan(""), QStringLiteral("—")},
  };
  for (const Case& c : cases) EXPECT_EQ(InsightsPresenter::wholeDays(c.days), c.text) << c.days;
  IntelligenceThresholds huge;
  huge.diskHorizonDays = 1e300;
  // The 30-day horizon becomes 1e300, whose integer form has 301 digits. The line therefore grows
  // by 301 - 2 characters.
  EXPECT_EQ(InsightsPresenter::ruleLines(huge, kFormat)[3].size(), lines[3].size() - 2 + 301);
}

// Stored readings that the analysis turns into findings: a busy CPU and memory pressure in the
// last half hour.
void storeBusyHalfHour(TimeSeriesStore& store) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // One reading every 2 s from 1800 s back to 62 s back, 870 in all, each with CPU at 97% and
  // memory pressure at 1. flush writes them out so the analysis can read them.
  for (int s = 1800; s > 60; s -= 2) {
    const MetricValue values[] = {{MetricID::cpuTotal, 97.0}, {MetricID::memPressure, 1.0}};
    store.append(values, now.addSecs(-s));
  }
  store.flush(now);
}

TEST(InsightsPage, EmptyFindingsShowNothingToReportAndNoAnalysedCaption) {
  test::prepareLook();
  ModelRig rig;
  InsightsPage page(*rig.model, *rig.settings);
  page.resize(1100, 900);
  // Before any analysis the empty view shows, the findings list is hidden and there is no
  // "Analysed" caption yet.
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("insights.empty"))->isVisibleTo(&page));
  EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("insights.findings"))->isVisibleTo(&page));
  EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("insights.analysed"))->isVisibleTo(&page));
  // The rule labels are numbered from 1, so insights.rule4 holds the fourth line, the disk
  // projection.
  EXPECT_EQ(
      page.findChild<QLabel*>(QStringLiteral("insights.rule4"))->text(),
      QStringLiteral("The system volume (/) projected to fill within 30 days (needs 6 hours of one fall: "
                     "space freed starts a new one unless the fall goes on at the same rate; space freed "
                     "about daily counts in the net fall)"));

  // Thresholds rewrite the lines at once.
  IntelligenceThresholds thresholds;
  thresholds.processEpisodes = 7;
  rig.settings->setThresholds(thresholds);
  // Only the repeat count in the process rule follows the new threshold of 7.
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("insights.rule6"))->text(),
            QStringLiteral("A process holding a full core for 30 s, 7 times or more"));
  test::grabBoth(page, QStringLiteral("insights"), QStringLiteral("page-empty"), {1100, 900});

  // An analysis that finds nothing still says when it ran.
  page.findChild<QPushButton*>(QStringLiteral("insights.refresh"))->click();
  test::waitForWorker(*rig.model);
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("insights.empty"))->isVisibleTo(&page));
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("insights.analysed"))->text(),
            QStringLiteral("Analysed just now"));
}

TEST(InsightsPage, AnalyseNowShowsOneCardPerFindingUpdatedInPlace) {
  test::prepareLook();
  ModelRig rig;
  InsightsPage page(*rig.model, *rig.settings);
  storeBusyHalfHour(*test::store(*rig.model));
  auto* refresh = page.findChild<QPushButton*>(QStringLiteral("insights.refresh"));
  refresh->click();
  test::waitForWorker(*rig.model);
  ASSERT_FALSE(rig.model->findings().empty());
  EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("insights.empty"))->isVisibleTo(&page));
  auto titles = page.findChildren<QLabel*>(QStringLiteral("insights.finding.title"));
  EXPECT_EQ(static_cast<std::size_t>(titles.size()), rig.model->findings().size());
  // Titles are plain text, so markup such as a process name's tags is shown as it is rather than
  // rendered.
  for (QLabel* title : titles) EXPECT_EQ(title->textFormat(), Qt::PlainText);
  // The advice under a finding is no link: nothing on it looks like one ("›", an arrow) when
  // nothing happens on a click.
  const auto advice = page.findChildren<SymbolLabel*>(QStringLiteral("insights.adviceSymbol"));
  EXPECT_EQ(static_cast<std::size_t>(advice.size()), rig.model->findings().size());
  for (const SymbolLabel* symbol : advice) {
    EXPECT_FALSE(symbol->symbol().startsWith(QStringLiteral("arrow"))) << symbol->symbol().toStdString();
    EXPECT_FALSE(symbol->symbol().startsWith(QStringLiteral("chevron"))) << symbol->symbol().toStdString();
  }
  // No projection among these, so no estimate badge shows.
  for (auto* badge : page.findChildren<QualityBadge*>(QStringLiteral("insights.finding.estimate"))) {
    EXPECT_FALSE(badge->isVisibleTo(&page));
  }
  test::grabBoth(page, QStringLiteral("insights"), QStringLiteral("page-findings"), {1100, 1300});
  test::grabBoth(page, QStringLiteral("insights"), QStringLiteral("page-findings-small"), {860, 560});

  // A second analysis with the same findings keeps the same cards.
  refresh->click();
  test::waitForWorker(*rig.model);
  // The same QLabel pointers after a second run show that cards are updated in place rather than
  // rebuilt.
  EXPECT_EQ(page.findChildren<QLabel*>(QStringLiteral("insights.finding.title")), titles);

  // Erasing the history empties the list; the caption keeps the last analysis.
  rig.model->eraseHistory();
  test::waitForWorker(*rig.model);
  // Delivers pending deferred deletions, so widgets scheduled for deletion no longer turn up in
  // findChildren.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("insights.empty"))->isVisibleTo(&page));
  EXPECT_TRUE(page.findChildren<QLabel*>(QStringLiteral("insights.finding.title")).empty());
  EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("insights.analysed"))->isVisibleTo(&page));
}

// The window the findings read holds minutes the wall clock wrote twice: the page names them
// above the findings, and says nothing once no set-back meets the window.
TEST(InsightsPage, NamesAClockSetBackInsideTheWindow) {
  test::prepareLook();
  ModelRig rig;
  InsightsPage page(*rig.model, *rig.settings);
  auto* line = page.findChild<QLabel*>(QStringLiteral("insights.clockSetBack"));
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->isVisibleTo(&page));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // One set-back 8 h ago falls in the window the findings read; the one 30 h ago does not, so the
  // line names only the first.
  const StoredEvent step = StoredEvents::clockSetBack(3600, now.addSecs(-8 * 3600));
  test::store(*rig.model)->record(step);
  test::store(*rig.model)->record(StoredEvents::clockSetBack(3600, now.addSecs(-30 * 3600)));
  page.findChild<QPushButton*>(QStringLiteral("insights.refresh"))->click();
  test::waitForWorker(*rig.model);
  EXPECT_TRUE(line->isVisibleTo(&page));
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  EXPECT_EQ(line->text(), HistoryText::clockSetBack(step, rig.model->format()));
  // After the history is erased, the next analysis finds no set-back in its window and hides the
  // line again.
  rig.model->eraseHistory();
  test::waitForWorker(*rig.model);
  page.findChild<QPushButton*>(QStringLiteral("insights.refresh"))->click();
  test::waitForWorker(*rig.model);
  EXPECT_FALSE(line->isVisibleTo(&page));
}

}  // namespace
}  // namespace kivo
