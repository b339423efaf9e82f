/*
 * Checks that the StoredEvents builders turn alert transitions, process spikes, gaps, bookmarks,
 * sleep and wake, network changes and clock set-backs into StoredEvent records with a fixed code,
 * kind, severity and a payload of strings. The locale fixture puts a comma decimal point into both
 * the C++ global locale and Qt's default, so every number in a payload is checked to stay written
 * with a dot. Spike events are passed back through IntelligenceEngine::analyse to show that the
 * stored text reads back as numbers. clockSetBacks is checked to pick, in event order, only the
 * set-backs whose span meets a period.
 */
#include "analysis/IntelligenceEngine.h"
#include "analysis/StoredEvents.h"

#include "TestSupport.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <locale>

using namespace kivo;

namespace {

// Dates are built in UTC so the expected values do not depend on the machine's time zone.
QDateTime at(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// With this facet in the global locale, any number formatted through the C++ locale would come out
// as "92,5" instead of "92.5".
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// What a user with a German locale has set: Qt's default and the C++ global locale.
class UnderGermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // std::locale::global returns the locale it replaces; it is kept so TearDown can put it back.
    previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    // Qt's default is not saved, so it is set back to US English, not to whatever it was before
    // SetUp.
    std::locale::global(previous_);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  std::locale previous_;
};

TEST_F(UnderGermanLocale, AlertEventPayload) {
  // The 90 and 120 come back as the payload's threshold and duration, both written with one
  // decimal; the 900 appears nowhere in the payload.
  const AlertRule rule{QUuid::fromString(QStringLiteral("6f1c2a9e-0b7d-4c8e-9a51-2d3e4f5a6b7c")),
                       MetricID::cpuTotal,
                       AlertComparison::above,
                       90,
                       120,
                       900,
                       Severity::critical,
                       true};
  // A held time of 600.7 is stored as "600": whole seconds, cut rather than rounded, or it would
  // read "601".
  const AlertTransition fired{rule, AlertTransition::Kind::fired, 92.5, at(1'700'000'000'000), 600.7};
  const StoredEvent event = StoredEvents::alert(fired);
  EXPECT_EQ(event.code, QStringLiteral("alert.fired"));
  EXPECT_EQ(event.kind, EventKind::alert);
  EXPECT_EQ(event.severity, Severity::critical);
  EXPECT_EQ(event.metric, MetricID::cpuTotal);
  EXPECT_EQ(event.date, fired.date);
  // The rule id is expected in upper case and without braces, and the value of 92.5 keeps its one
  // decimal.
  const QMap<QString, QString> expected{
      {QStringLiteral("rule"), QStringLiteral("6F1C2A9E-0B7D-4C8E-9A51-2D3E4F5A6B7C")},
      {QStringLiteral("value"), QStringLiteral("92.5")},
      {QStringLiteral("threshold"), QStringLiteral("90.0")},
      {QStringLiteral("comparison"), QStringLiteral("above")},
      {QStringLiteral("held"), QStringLiteral("600")},
      {QStringLiteral("duration"), QStringLiteral("120.0")}};
  EXPECT_EQ(event.payload, expected);

  // A disabled rule still yields an event, and its comparison is written from the rule as it is
  // now.
  AlertRule disabled = rule;
  disabled.isEnabled = false;
  disabled.comparison = AlertComparison::below;
  // A NaN value is written as "nan" and a held time of 0 as "0".
  const AlertTransition resolved{disabled, AlertTransition::Kind::resolved,
                                 std::numeric_limits<double>::quiet_NaN(), at(0), 0};
  const StoredEvent r = StoredEvents::alert(resolved);
  EXPECT_EQ(r.code, QStringLiteral("alert.resolved"));
  EXPECT_EQ(r.payload.value(QStringLiteral("value")), QStringLiteral("nan"));
  EXPECT_EQ(r.payload.value(QStringLiteral("held")), QStringLiteral("0"));
  EXPECT_EQ(r.payload.value(QStringLiteral("comparison")), QStringLiteral("below"));
}

// Three spikes a minute apart, with peaks 93.44, 94.44 and 95.44, are stored with one decimal; a
// duration of 45.9 becomes "45".
TEST_F(UnderGermanLocale, SpikeEventsReadBackByTheDetector) {
  std::vector<StoredEvent> events;
  for (int i = 0; i < 3; ++i) {
    const ProcessSpikeTracker::Spike spike{QStringLiteral("encoder"), 4242,
                                           at(1'700'000'000'000 + i * 60'000), 45.9, 93.44 + i};
    events.push_back(StoredEvents::spike(spike));
  }
  EXPECT_EQ(events[0].code, QStringLiteral("process.spike"));
  EXPECT_EQ(events[0].kind, EventKind::process);
  EXPECT_EQ(events[0].date, at(1'700'000'000'000));
  EXPECT_FALSE(events[0].metric);
  EXPECT_EQ(events[0].payload.value(QStringLiteral("peak")), QStringLiteral("93.4"));
  EXPECT_EQ(events[0].payload.value(QStringLiteral("duration")), QStringLiteral("45"));
  EXPECT_EQ(events[0].payload.value(QStringLiteral("pid")), QStringLiteral("4242"));

  // analyse reads the stored strings, not the original doubles, so the peak found is 95.4 and the
  // mean is taken over 93.4, 94.4 and 95.4; now lies 600 s after the first spike.
  IntelligenceEngine::Inputs inputs;
  inputs.spikes = events;
  inputs.now = at(1'700'000'600'000);
  const auto findings = IntelligenceEngine::analyse(inputs, IntelligenceThresholds{});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_DOUBLE_EQ(findings[0].peak, 95.4);
  EXPECT_DOUBLE_EQ(findings[0].mean, (93.4 + 94.4 + 95.4) / 3);

  // A gap of 600.9 s is stored as "600", cut like the held time.
  const StoredEvent gap = StoredEvents::gap(600.9, at(5000));
  EXPECT_EQ(gap.code, QStringLiteral("system.gap"));
  EXPECT_EQ(gap.kind, EventKind::system);
  EXPECT_EQ(gap.payload.value(QStringLiteral("seconds")), QStringLiteral("600"));
}

// The events the model records: what the history page and the reports read back.
TEST(StoredEvents, ModelEventsCarryTheirVocabulary) {
  // None of these builders sets an id (it stays 0) or a metric.
  const QDateTime date = at(1'700'000'000'000);
  struct Case {
    StoredEvent event;
    EventKind kind;
    Severity severity;
    const char* code;
    QMap<QString, QString> payload;
  };
  // Quotes, a dash and non-ASCII letters must come back in the payload unchanged.
  const QString note = QStringLiteral("nightly \"build\" — ünïcode");
  const Case cases[] = {
      {StoredEvents::bookmark(note, date), EventKind::bookmark, Severity::info, "bookmark", {{"note", note}}},
      {StoredEvents::discontinuity(QStringLiteral("system.sleep"), date),
       EventKind::system,
       Severity::info,
       "system.sleep",
       {}},
      {StoredEvents::discontinuity(QStringLiteral("system.wake"), date),
       EventKind::system,
       Severity::info,
       "system.wake",
       {}},
      {StoredEvents::network(true, QStringLiteral("eth0,wlan0"), date),
       EventKind::network,
       Severity::info,
       "network.online",
       {{"interfaces", "eth0,wlan0"}}},
      {StoredEvents::network(false, QString(), date),
       EventKind::network,
       Severity::warning,
       "network.offline",
       {{"interfaces", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.event.id, 0);
    EXPECT_EQ(c.event.date, date);
    EXPECT_EQ(c.event.kind, c.kind);
    EXPECT_EQ(c.event.severity, c.severity);
    EXPECT_FALSE(c.event.metric.has_value());
    EXPECT_EQ(c.event.code, QLatin1String(c.code));
    EXPECT_EQ(c.event.payload, c.payload);
  }
}

// A clock set-back is named wherever its minutes written twice meet the period read, also when
// it was recorded before the period began; one whose length does not read is named nowhere.
TEST(StoredEvents, ClockSetBacksMeetingAPeriod) {
  // Builds a set-back at the given second, then overwrites its stored length with raw text, so
  // lengths that do not parse, or are zero, can be fed in.
  const auto stepAt = [](int seconds, const char* by) {
    StoredEvent event = StoredEvents::clockSetBack(0, at(static_cast<qint64>(seconds) * 1000));
    event.payload.insert(QStringLiteral("seconds"), QString::fromLatin1(by));
    return event;
  };
  // A length of 3600.4 s is stored as "3600".
  EXPECT_EQ(StoredEvents::clockSetBack(3600.4, at(0)).code, QStringLiteral("system.clockBack"));
  EXPECT_EQ(StoredEvents::clockSetBack(3600.4, at(0)).payload.value(QStringLiteral("seconds")),
            QStringLiteral("3600"));
  // The period is 8000 s to 10000 s. Going by the results expected below, the set-back at 5000 s
  // lasting 3600 s reaches 8600 s and is met, while the one at 1000 s reaches only 4600 s and is
  // not.
  const std::vector<StoredEvent> events = {
      stepAt(5000, "3600"),                    // ends inside the period
      stepAt(9000, "60"),                      // inside
      stepAt(1000, "3600"),                    // ends before it
      stepAt(20000, "60"),                     // after it
      stepAt(9500, "lots"),                    // unreadable
      stepAt(9600, "0"),                       // no overlap
      StoredEvents::gap(3600, at(9'000'000)),  // another system event
      StoredEvents::discontinuity(QStringLiteral("system.wake"), at(9'100'000)),
  };
  // Only the set-backs at 5000 s and 9000 s meet the period, in the order they were recorded; the
  // gap and the wake are other system events and are passed over.
  const auto met = StoredEvents::clockSetBacks(events, at(8'000'000), at(10'000'000));
  ASSERT_EQ(met.size(), 2u);
  EXPECT_EQ(met[0].date, at(5'000'000));
  EXPECT_EQ(met[1].date, at(9'000'000));
  // The length "lots" counts as one figure that cannot be read; a readable length counts as none.
  EXPECT_EQ(StoredEvents::unusableFigures(events[4]), 1);
  EXPECT_EQ(StoredEvents::unusableFigures(events[0]), 0);
}

}  // namespace
