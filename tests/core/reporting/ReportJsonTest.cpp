/*
 * Tests that a report's JSON encoding round-trips byte for byte, writes optional finding fields
 * only when set, keeps a fixed layout, and that decoding refuses broken or impossible documents
 * with a ReportFormatError. Most rejection cases start from a document written by
 * ReportGenerator::json, parse it with parsed, change one value with edited, and write it back
 * compactly with serialised before calling ReportGenerator::decode. The last tests feed empty,
 * truncated and randomly mutated bytes and expect either a full report or a ReportFormatError,
 * never any other exception.
 */
#include "ReportFixtures.h"

#include "reporting/Report.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <random>
#include <span>
#include <variant>

using namespace kivo;
using namespace kivo::test;

namespace {

// Bytes that do not parse as a JSON object give an empty QJsonObject here, so callers only pass
// text the writer produced.
QJsonObject parsed(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

// Compact output differs from the writer's indented layout, so every decode of an edited document
// also checks that decoding does not depend on whitespace.
QByteArray serialised(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Applies `edit` to the value at a path of keys and indexes ("series", 0, "points", 1).
using Step = std::variant<const char*, int>;
// Works on copies: each step takes the object or array out of its parent, recurses one step
// deeper, and puts the changed child back. For example {"series", 0, "minimum"} copies the root,
// then series[0], calls edit on its minimum, and rebuilds series[0] and the root around the
// result.
QJsonValue edited(const QJsonValue& value, std::span<const Step> path,
                  const std::function<QJsonValue(QJsonValue)>& edit) {
  if (path.empty()) return edit(value);
  if (std::holds_alternative<const char*>(path[0])) {
    QJsonObject object = value.toObject();
    const QString key = QString::fromLatin1(std::get<const char*>(path[0]));
    const QJsonValue inner = edited(object.value(key), path.subspan(1), edit);
    // An edit that returns Undefined deletes the key instead of storing a value, which is how the
    // remove lambdas below make keys go missing.
    if (inner.isUndefined())
      object.remove(key);
    else
      object.insert(key, inner);
    return object;
  }
  // Any step that is not a key is an int index into an array.
  QJsonArray array = value.toArray();
  const int index = std::get<int>(path[0]);
  array.replace(index, edited(array.at(index), path.subspan(1), edit));
  return array;
}

}  // namespace

// Comparing the second encoding with the first catches a difference in any field; the field checks
// after it only say which part changed.
TEST(ReportJson, RoundTripIsExact) {
  for (const auto& inputs : {systemInputs(), incidentInputs(), emptyInputs()}) {
    const Report report = buildReport(inputs);
    const QByteArray json = ReportGenerator::json(report);
    const Report back = ReportGenerator::decode(json);
    EXPECT_EQ(ReportGenerator::json(back), json);
    EXPECT_EQ(back.kind, report.kind);
    EXPECT_EQ(back.generated, report.generated);
    EXPECT_EQ(back.findings, report.findings);
    EXPECT_EQ(back.tables, report.tables);
    EXPECT_EQ(back.system, report.system);
    ASSERT_EQ(back.series.size(), report.series.size());
    for (std::size_t i = 0; i < back.series.size(); ++i) {
      EXPECT_EQ(back.series[i].points, report.series[i].points);
      EXPECT_EQ(back.series[i].gaps, report.series[i].gaps);
      EXPECT_EQ(back.series[i].average, report.series[i].average);
    }
  }
}

TEST(ReportJson, FindingsKeepOptionalFields) {
  Report report = buildReport(emptyInputs());
  // Only this finding gets a projected time and occurrences, and it is built without a subject, so
  // the counts below separate findings that carry these fields from those that do not.
  Finding disk = finding(FindingKind::diskExhaustion, Severity::critical, MetricID::diskFree, kEnd - 86400,
                         kEnd, 0, 5e10, -1.5e5, 1440);
  disk.projected = utc(kEnd + 3 * 86400);
  disk.occurrences = 7;
  Finding spikes = finding(FindingKind::processSpikes, Severity::info, MetricID::cpuTotal, kEnd - 600, kEnd,
                           3, 99, 90, 6, QStringLiteral("xz"));
  spikes.concurrent = 2;
  report.findings = {disk,
                     finding(FindingKind::networkAnomaly, Severity::info, MetricID::netUp, kEnd - 60, kEnd, 1,
                             2, 3, 4, QStringLiteral("wlp2s0")),
                     spikes};
  const QByteArray json = ReportGenerator::json(report);
  // The projected moment is written as UTC ISO text, three days after the end of the period.
  EXPECT_TRUE(json.contains("\"projected\" : \"2026-03-04T14:05:00Z\""));
  EXPECT_EQ(json.count("\"projected\""), 1);
  // The network finding and the spikes finding each have a subject; the disk finding has none, so
  // exactly two subject keys are written.
  EXPECT_EQ(json.count("\"subject\""), 2);
  // The surrounding text checks that concurrent sits among the finding's sorted keys, just before
  // end, at the finding's indentation.
  EXPECT_TRUE(json.contains("      \"concurrent\" : 2,\n      \"end\""));
  EXPECT_EQ(json.count("\"concurrent\""), 1);
  EXPECT_EQ(ReportGenerator::decode(json).findings, report.findings);
}

TEST(ReportJson, FormDetails) {
  Report report = buildReport(emptyInputs());
  report.tables.push_back(ReportTable{"Rates", {"Rate"}, {{"2.5 MB/s"}}});
  const QByteArray json = ReportGenerator::json(report);
  // Sorted keys, two spaces, " : ", slashes escaped, metric by number, no null for absent values.
  EXPECT_TRUE(json.startsWith(
      "{\n  \"appVersion\" : \"—\",\n  \"findings\" : [],\n  \"from\" : \"2026-02-28T14:05:00Z\","));
  EXPECT_TRUE(json.contains("\"2.5 MB\\/s\""));
  EXPECT_TRUE(json.contains("      \"metric\" : 40,\n"));
  EXPECT_TRUE(json.contains("      \"points\" : [],\n"));
  EXPECT_TRUE(json.contains("      \"sampleCount\" : 0,\n"));
  // The empty series have no points, so their summary values are absent and are left out rather
  // than written as null.
  EXPECT_FALSE(json.contains("minimum"));
  EXPECT_FALSE(json.contains("average"));
  EXPECT_FALSE(json.contains("null"));
  EXPECT_EQ(ReportGenerator::decode(json).tables.back().rows[0][0], QStringLiteral("2.5 MB/s"));
}

TEST(ReportJson, OptionalSummaryValues) {
  const QJsonObject object = parsed(ReportGenerator::json(buildReport(systemInputs())));
  const Step path[] = {"series", 0, "minimum"};
  // Removing the key must decode as an empty optional rather than a zero.
  const QJsonObject without =
      edited(object, path, [](QJsonValue) { return QJsonValue(QJsonValue::Undefined); }).toObject();
  const Report report = ReportGenerator::decode(serialised(without));
  EXPECT_FALSE(report.series[0].minimum);
  EXPECT_TRUE(report.series[0].maximum);
  // Keys the types do not know are ignored.
  QJsonObject extra = object;
  extra.insert("futureField", QJsonArray{1, 2});
  EXPECT_NO_THROW(ReportGenerator::decode(serialised(extra)));
}

TEST(ReportJson, StrictRejection) {
  const Report report = buildReport(systemInputs());
  const QJsonObject object = parsed(ReportGenerator::json(report));
  // Index of the first series measured in bytes, used to check the range rules for a unit other
  // than the first series'; the ASSERT stops the test if the fixture has no such series.
  const int kBytesSeries = static_cast<int>(
      std::find_if(report.series.begin(), report.series.end(),
                   [](const ReportSeriesSummary& s) { return s.unit == MetricUnit::bytes; }) -
      report.series.begin());
  ASSERT_LT(kBytesSeries, static_cast<int>(report.series.size()));
  const auto remove = [](QJsonValue) { return QJsonValue(QJsonValue::Undefined); };
  // Makes an edit that replaces the value with v, whatever was there before.
  const auto set = [](QJsonValue v) { return [v](QJsonValue) { return v; }; };
  struct Case {
    std::vector<Step> path;
    std::function<QJsonValue(QJsonValue)> edit;
    // Only has to appear somewhere in the error text, so messages can add detail around the path
    // and the value.
    const char* reason;  // a piece of the message
  };
  const Case cases[] = {
      {{"title"}, remove, "missing key \"title\""},
      {{"appVersion"}, remove, "missing key \"appVersion\""},
      {{"tables"}, remove, "missing key \"tables\""},
      {{"series", 2, "points", 1, "count"}, remove, "series[2].points[1]: missing key \"count\""},
      {{"series", 0, "gaps", 0, "end"}, remove, "series[0].gaps[0]"},
      {{"findings", 0, "severity"}, remove, "findings[0]"},
      {{"kind"}, set("Incident"), "unknown value \"Incident\""},
      {{"series", 0, "unit"}, set("Percent"), "series[0].unit"},
      {{"series", 0, "quality"}, set("guessed"), "series[0].quality"},
      {{"series", 0, "tier"}, set("daily"), "series[0].tier"},
      {{"series", 0, "metric"}, set(999), "unknown metric number 999"},
      {{"series", 0, "metric"}, set("1"), "series[0].metric"},
      {{"findings", 1, "metric"}, set(5), "findings[1].metric"},
      {{"findings", 0, "kind"}, set("cpuHot"), "findings[0].kind"},
      {{"findings", 0, "severity"}, set(3), "findings[0].severity"},
      {{"findings", 0, "start"}, set("yesterday"), "findings[0].start"},
      {{"findings", 0, "concurrent"}, set(2.5), "findings[0].concurrent"},
      {{"series", 0, "points", 0, "count"}, set(1.5), "expected an integer"},
      {{"series", 0, "sampleCount"}, set("89"), "series[0].sampleCount"},
      {{"series", 0, "step"}, set(QJsonValue::Null), "series[0].step"},
      {{"series", 0, "minimum"}, set("low"), "series[0].minimum"},
      {{"samplingInterval"}, set(true), "samplingInterval"},
      {{"generated"}, set("2026-03-01T14:05:07.250Z"), "generated"},
      {{"from"}, set(1772370300), "from"},
      {{"system", 0}, set(QJsonArray{"Model", 3}), "system[0][1]"},
      {{"system"}, set(QJsonObject{}), "system"},
      {{"tables", 0, "rows", 1}, set("row"), "tables[0].rows[1]"},
      {{"tables", 0, "headers"}, set(QJsonArray{QJsonValue::Null}), "tables[0].headers[0]"},
      {{"tables", 4, "composed"}, set("yes"), "tables[4].composed"},
      {{"limitations"}, set(QJsonArray{QJsonArray{}}), "limitations[0]"},
      {{"series", 1}, set(QJsonArray{}), "series[1]"},
      {{"findings"}, set("none"), "findings"},
      // Figures no machine gives: refused as not a report, not shown clamped.
      {{"series", 0, "maximum"}, set(-5), "series[0].maximum: -5 cannot be negative"},
      {{"series", 0, "average"}, set(1e308), "series[0].average: 1e+308 is beyond what can be measured"},
      {{"series", kBytesSeries, "average"}, set(1e308), "is beyond what can be measured"},
      {{"series", kBytesSeries, "minimum"}, set(-1), "cannot be negative"},
      {{"series", 0, "points", 0, "max"}, set(-0.5), "series[0].points[0].max: -0.5 cannot be negative"},
  };
  // Each case breaks one value. A decode that returns counts as a failure; any exception other
  // than ReportFormatError escapes and fails the test.
  for (const auto& c : cases) {
    const QJsonObject broken = edited(object, c.path, c.edit).toObject();
    try {
      ReportGenerator::decode(serialised(broken));
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const ReportFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(ReportJson, RejectsWhatIsNotAReport) {
  const QByteArray good = ReportGenerator::json(buildReport(emptyInputs()));
  QByteArray huge = good;
  // The literal is too large for a double; the ASSERT_NE checks that the replaced text really
  // occurs in the document.
  huge.replace("\"samplingInterval\" : 2.0", "\"samplingInterval\" : 1e999");
  ASSERT_NE(huge, good);
  // Empty input, JSON that is not an object, an object with too few keys, stray bytes, an
  // overflowing number, text after the document, and a document with its last byte cut off.
  for (const QByteArray& bad : {QByteArray(), QByteArray("[]"), QByteArray("null"), QByteArray("{}"),
                                QByteArray("{\"kind\":\"system\"}"), QByteArray("\xff\xfe{"), huge,
                                good + "trailing", good.left(good.size() - 1)}) {
    EXPECT_THROW(ReportGenerator::decode(bad), ReportFormatError) << bad.left(60).toStdString();
  }
}

// Truncated and mutated reports must give a clean error or a report, never a crash or another
// exception (the sanitizer build checks the memory side).
TEST(ReportJson, TruncatedAndMutatedInput) {
  const QByteArray good = ReportGenerator::json(buildReport(systemInputs()));
  // Every proper prefix is invalid JSON.
  const qsizetype stride = std::max<qsizetype>(1, good.size() / 1500);
  for (qsizetype n = 0; n < good.size(); n += stride)
    EXPECT_THROW(ReportGenerator::decode(good.left(n)), ReportFormatError) << n;

  // A fixed seed makes every run try the same mutations, so a failure can be reproduced.
  std::mt19937 random(12345);
  const char alphabet[] = "{}[]\",:0123456789.-+eE ntrufalsZT\\/\x01\xc3";
  int accepted = 0;
  for (int round = 0; round < 600; ++round) {
    QByteArray mutated = good;
    // Each round makes one to four edits: overwrite one byte, delete 1 to 8 bytes, or insert a
    // copy of up to 12 bytes taken from elsewhere in the document.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Positions are taken modulo the current size, because earlier deletions in the same round
      // shrink the buffer.
      const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(mutated.size()));
      switch (random() % 3) {
        case 0:
          // sizeof counts the terminating NUL, so subtracting one keeps it out of the choices.
          mutated[at] = alphabet[random() % (sizeof alphabet - 1)];
          break;
        case 1:
          mutated.remove(at, 1 + static_cast<qsizetype>(random() % 8));
          break;
        default:
          mutated.insert(
              at, mutated.mid(static_cast<qsizetype>(random() % static_cast<unsigned>(mutated.size())), 12));
      }
    }
    try {
      const Report report = ReportGenerator::decode(mutated);
      // Whatever was accepted is a full report that writes again.
      EXPECT_NO_THROW(ReportGenerator::json(report));
      ++accepted;
    } catch (const ReportFormatError&) {
    } catch (const std::exception& other) {
      ADD_FAILURE() << "unexpected exception: " << other.what();
    }
  }
  // At least one of the 600 mutated documents must be refused, so a decoder that accepts
  // everything does not pass.
  EXPECT_LT(accepted, 600);
}
