/*
 * Tests the preferences layer. They check how stored values read as booleans, numbers, text and
 * data, and how JsonFilePreferences writes, rereads and preserves a JSON settings file, including
 * unreadable, refused, hand-edited and failing files. They also check how PreferenceDomains picks
 * the standard or test-suite file from launch arguments, and how LaunchArgumentPreferences parses
 * "-key value" pairs and layers them over a stored backend. Warning checks install collectWarning
 * around one construction or change and restore the previous handler right after, counting only
 * "kivo.settings" warnings in the shared collectedWarnings list, which is cleared before each
 * capture. Write failures are injected with test::arm and last only while the returned object is
 * in scope.
 */
#include "settings/JsonFilePreferences.h"
#include "settings/LaunchArgumentPreferences.h"
#include "settings/MemoryPreferences.h"
#include "settings/PreferenceDomains.h"

#include "SharedFolder.h"
#include "TestSupport.h"
#include "WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kivo {
namespace {

// A file that cannot be opened reads as an empty array, so a missing file fails a byte comparison
// instead of aborting the test.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on after a
// failed open. QFile's WriteOnly truncates and writes in place, keeping the same file rather than
// a renamed new one.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// An invalid stored QVariant stands for a key that was never set.
struct BooleanCase {
  QVariant stored;
  bool expected;
};

// Numbers are true when nonzero, so -0.5 is true. Text is true for "YES", "yes" and "true" or for
// an integer that is not zero: "  +007" is 7 after the spaces and sign, and "000" is zero. A
// QByteArray holding "YES" reads false, so data is not read as text.
TEST(PreferencesReading, BooleansFollowTheDefaultsRules) {
  const BooleanCase cases[] = {
      {QVariant(), false},
      {true, true},
      {false, false},
      {0.0, false},
      {2.0, true},
      {-0.5, true},
      {QStringLiteral("YES"), true},
      {QStringLiteral("yes"), true},
      {QStringLiteral("1"), true},
      {QStringLiteral("true"), true},
      {QStringLiteral("  +007"), true},
      {QStringLiteral("no"), false},
      {QStringLiteral("NO"), false},
      {QStringLiteral("0"), false},
      {QStringLiteral("000"), false},
      {QStringLiteral("false"), false},
      {QStringLiteral(""), false},
      {QByteArray("YES"), false},
  };
  for (const auto& c : cases) {
    MemoryPreferences prefs;
    // Only valid values are stored, so the first case checks a missing key rather than a stored
    // invalid variant.
    if (c.stored.isValid()) prefs.set(QStringLiteral("k"), c.stored);
    EXPECT_EQ(prefs.boolean(QStringLiteral("k")), c.expected) << c.stored.toString().toStdString();
  }
}

// numberValue is static and works on a bare QVariant. Text must parse as a whole once outer spaces
// are trimmed: " 2 " gives 2, but "2abc" and "0,5" give 0. Results that are not finite read as 0,
// including "1e400", which overflows a double. true reads as 1, and a byte array reads as 0.
TEST(PreferencesReading, NumbersAreFiniteAndWholeTextsOnly) {
  const struct {
    QVariant stored;
    double expected;
  } cases[] = {
      {QVariant(), 0},
      {2.5, 2.5},
      {true, 1},
      {QStringLiteral("0.2"), 0.2},
      {QStringLiteral(" 2 "), 2},
      {QStringLiteral("+3"), 3},
      {QStringLiteral("-1.5"), -1.5},
      {QStringLiteral("1e2"), 100},
      {QStringLiteral("abc"), 0},
      {QStringLiteral("2abc"), 0},
      {QStringLiteral("nan"), 0},
      {QStringLiteral("inf"), 0},
      {QStringLiteral("-infinity"), 0},
      {QStringLiteral("1e400"), 0},
      {QStringLiteral("0,5"), 0},
      {QByteArray("5"), 0},
  };
  for (const auto& c : cases) {
    // The comparison is exact. "0.2" passes only because parsing the text and the literal round to
    // the same double.
    EXPECT_EQ(Preferences::numberValue(c.stored), c.expected) << c.stored.toString().toStdString();
  }
}

// string() and data() return optional values that are empty when the stored type differs. Text is
// not handed out as data, and neither data nor a number is handed out as text.
TEST(PreferencesReading, TypedReadersDoNotConvertBetweenTextAndData) {
  MemoryPreferences prefs;
  prefs.setString(QStringLiteral("text"), QStringLiteral("8.8.8.8"));
  prefs.setData(QStringLiteral("data"), QByteArray("[1]"));
  prefs.setNumber(QStringLiteral("number"), 8);
  EXPECT_EQ(prefs.string(QStringLiteral("text")), QStringLiteral("8.8.8.8"));
  EXPECT_FALSE(prefs.string(QStringLiteral("data")));
  EXPECT_FALSE(prefs.string(QStringLiteral("number")));
  EXPECT_EQ(prefs.data(QStringLiteral("data")), QByteArray("[1]"));
  EXPECT_FALSE(prefs.data(QStringLiteral("text")));
}

// Setting NaN over the stored 4 removes the key instead of keeping the old value.
TEST(PreferencesReading, NonFiniteNumbersAreNotKept) {
  MemoryPreferences prefs;
  prefs.setNumber(QStringLiteral("n"), 4);
  prefs.setNumber(QStringLiteral("n"), std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(prefs.contains(QStringLiteral("n")));
  prefs.set(QStringLiteral("i"), 7);  // an int is kept as a number
  EXPECT_EQ(prefs.object(QStringLiteral("i")).typeId(), QMetaType::Double);
}

// Each test gets a fresh temporary folder, deleted with the fixture. The settings path sits in
// "sub", which does not exist yet, so the first save must create it, and tests that plant a file
// themselves call mkpath first.
class JsonFilePreferencesTest : public ::testing::Test {
 protected:
  QString path() const { return dir.filePath(QStringLiteral("sub/settings.json")); }
  QTemporaryDir dir;
};

TEST_F(JsonFilePreferencesTest, EveryValueTypeSurvivesARewriteAndAReload) {
  // The explicit length of 6 is needed because the bytes begin with a NUL. Splitting the literal
  // stops the "\xfe" escape from absorbing the hex digits "abc".
  const QByteArray binary(
      "\x00\xff\xfe"
      "abc",
      6);
  const QByteArray compactJson(R"({"a":[1,2.5,"x"],"b":true})");
  const QByteArray spacedJson("{ \"b\": 1, \"a\": 2 }");  // not compact: kept as text
  {
    // The block ends this instance before the reread, so the reread sees only what reached the
    // file.
    JsonFilePreferences prefs(path());
    prefs.apply({{QStringLiteral("bool"), true},
                 {QStringLiteral("number"), 0.1},
                 {QStringLiteral("big"), 1e300},
                 {QStringLiteral("text"), QStringLiteral("héllo \"quoted\"")},
                 {QStringLiteral("empty"), QString()},
                 {QStringLiteral("json"), compactJson},
                 {QStringLiteral("spaced"), spacedJson},
                 {QStringLiteral("binary"), binary},
                 {QStringLiteral("emptyData"), QByteArray()}});
    // An empty lastError means the single write made by apply succeeded.
    EXPECT_TRUE(prefs.lastError().isEmpty()) << prefs.lastError().toStdString();
  }
  JsonFilePreferences reread(path());
  EXPECT_EQ(reread.object(QStringLiteral("bool")), QVariant(true));
  EXPECT_EQ(reread.object(QStringLiteral("number")), QVariant(0.1));
  EXPECT_EQ(reread.object(QStringLiteral("big")), QVariant(1e300));
  EXPECT_EQ(reread.string(QStringLiteral("text")), QStringLiteral("héllo \"quoted\""));
  EXPECT_EQ(reread.string(QStringLiteral("empty")), QString());
  EXPECT_EQ(reread.data(QStringLiteral("json")), compactJson);
  EXPECT_EQ(reread.data(QStringLiteral("spaced")), spacedJson);
  EXPECT_EQ(reread.data(QStringLiteral("binary")), binary);
  EXPECT_EQ(reread.data(QStringLiteral("emptyData")), QByteArray());

  // JSON data stays readable in the file.
  const QJsonObject root = QJsonDocument::fromJson(readAll(path())).object();
  // Data holding compact JSON is stored as an object whose own "json" member holds the parsed
  // document, not as an encoded blob.
  EXPECT_TRUE(root.value(QStringLiteral("json")).toObject().value(QStringLiteral("json")).isObject());
}

// A missing file reads as empty, and neither constructing nor reading creates it.
TEST_F(JsonFilePreferencesTest, ConstructionAndReadingWriteNothing) {
  JsonFilePreferences prefs(path());
  EXPECT_FALSE(prefs.contains(QStringLiteral("x")));
  EXPECT_FALSE(QFileInfo::exists(path()));
}

// Each change is written at once, so a fresh instance after remove sees only "b".
TEST_F(JsonFilePreferencesTest, RemovingAKeyRewritesWithoutIt) {
  JsonFilePreferences prefs(path());
  prefs.setBool(QStringLiteral("a"), true);
  prefs.setBool(QStringLiteral("b"), false);
  prefs.remove(QStringLiteral("a"));
  JsonFilePreferences reread(path());
  EXPECT_EQ(reread.keys(), QStringList{QStringLiteral("b")});
}

// A nested object with "kind" and a null are not forms this store reads, so they are hidden from
// contains(). They are still written back unchanged when another key changes.
TEST_F(JsonFilePreferencesTest, EntriesOfAnUnknownFormAreKeptAcrossRewrites) {
  QDir().mkpath(QFileInfo(path()).absolutePath());
  writeAll(path(), R"({"future": {"kind": "set", "items": [1]}, "nothing": null, "a": 1})");
  JsonFilePreferences prefs(path());
  EXPECT_FALSE(prefs.contains(QStringLiteral("future")));
  EXPECT_EQ(prefs.number(QStringLiteral("a")), 1);
  prefs.setBool(QStringLiteral("b"), true);
  const QJsonObject root = QJsonDocument::fromJson(readAll(path())).object();
  EXPECT_EQ(root.value(QStringLiteral("future")).toObject().value(QStringLiteral("kind")).toString(), "set");
  EXPECT_TRUE(root.value(QStringLiteral("nothing")).isNull());
  EXPECT_TRUE(root.value(QStringLiteral("b")).toBool());

  // Writing over such an entry moves it aside instead of dropping it.
  prefs.setNumber(QStringLiteral("future"), 2);
  const QJsonObject after = QJsonDocument::fromJson(readAll(path())).object();
  EXPECT_EQ(after.value(QStringLiteral("future")).toDouble(), 2);
  EXPECT_EQ(
      after.value(QStringLiteral("future.unreadable")).toObject().value(QStringLiteral("kind")).toString(),
      "set");
}

// With "future.unreadable" and "future.unreadable.1" already taken, the displaced entry goes to
// the next free suffix, ".2", and the earlier copies stay as they were.
TEST_F(JsonFilePreferencesTest, ASecondUnknownEntryMovedAsideKeepsTheFirst) {
  // A run moved one unknown entry aside; a later run finds another under the same key.
  QDir().mkpath(QFileInfo(path()).absolutePath());
  writeAll(path(), R"({"future": {"kind": "new"}, "future.unreadable": {"kind": "old"},
                       "future.unreadable.1": true})");
  JsonFilePreferences prefs(path());
  prefs.setNumber(QStringLiteral("future"), 3);
  const QJsonObject root = QJsonDocument::fromJson(readAll(path())).object();
  EXPECT_EQ(root.value(QStringLiteral("future")).toDouble(), 3);
  EXPECT_EQ(root.value(QStringLiteral("future.unreadable")).toObject().value(QStringLiteral("kind")), "old");
  EXPECT_TRUE(root.value(QStringLiteral("future.unreadable.1")).toBool());
  EXPECT_EQ(root.value(QStringLiteral("future.unreadable.2")).toObject().value(QStringLiteral("kind")),
            "new");
}

// A file that fails to parse sets lastError and reads as empty, but stays untouched until the
// first change. At that change its bytes are copied to the ".unreadable" path, which preservedCopy
// reports, and the new file holds only the change.
TEST_F(JsonFilePreferencesTest, AnUnparsableFileIsMovedAsideBeforeItIsReplaced) {
  QDir().mkpath(QFileInfo(path()).absolutePath());
  const QByteArray broken(R"({"appearance": "dark", )");
  writeAll(path(), broken);
  JsonFilePreferences prefs(path());
  EXPECT_FALSE(prefs.lastError().isEmpty());
  EXPECT_TRUE(prefs.keys().isEmpty());
  EXPECT_EQ(readAll(path()), broken);  // reading leaves it alone

  prefs.setString(QStringLiteral("appearance"), QStringLiteral("light"));
  EXPECT_EQ(prefs.preservedCopy(), path() + QStringLiteral(".unreadable"));
  EXPECT_EQ(readAll(path() + QStringLiteral(".unreadable")), broken);
  EXPECT_EQ(JsonFilePreferences(path()).string(QStringLiteral("appearance")), QStringLiteral("light"));

  // A second broken file does not overwrite the first copy.
  writeAll(path(), "[]");
  // "[]" parses as JSON but is not an object, so it is handled as unreadable too. Because
  // ".unreadable" is taken, it goes to ".unreadable.1".
  JsonFilePreferences again(path());
  again.setBool(QStringLiteral("x"), true);
  EXPECT_EQ(readAll(path() + QStringLiteral(".unreadable")), broken);
  EXPECT_EQ(readAll(path() + QStringLiteral(".unreadable.1")), QByteArray("[]"));
}

// A Qt message handler is a plain function pointer and cannot capture, so the collected warnings
// live in this global.
QStringList collectedWarnings;

// Only warnings a user can turn off as "kivo.settings" count.
void collectWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Other message types and categories are dropped, so unrelated Qt warnings do not change the
  // counts.
  if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("kivo.settings"))
    collectedWarnings << message;
}

TEST_F(JsonFilePreferencesTest, AnUnreadableFileIsReportedOnStandardError) {
  // Settings that silently fell back to their defaults would leave the user guessing.
  QDir().mkpath(QFileInfo(path()).absolutePath());
  writeAll(path(), "{not json");
  collectedWarnings.clear();
  // The handler covers only the construction, so the one expected warning comes from the read, and
  // its text must match lastError exactly.
  const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
  JsonFilePreferences prefs(path());
  qInstallMessageHandler(previous);
  // ASSERT_EQ stops the test before front() is called on an empty list.
  ASSERT_EQ(collectedWarnings.size(), 1);
  EXPECT_TRUE(collectedWarnings.front().contains(path()));
  EXPECT_EQ(collectedWarnings.front(), prefs.lastError());
}

// A settings file is a few kilobytes: a huge one is refused unread (not held in memory)
// and kept aside like a file that does not parse.
TEST_F(JsonFilePreferencesTest, AFileOverOneMebibyteIsUnreadableAndKeptAside) {
  QDir().mkpath(QFileInfo(path()).absolutePath());
  // This is the boundary: a file of exactly kMaxFileBytes is read, and one byte more is refused.
  for (const qint64 size : {JsonFilePreferences::kMaxFileBytes, JsonFilePreferences::kMaxFileBytes + 1}) {
    SCOPED_TRACE(size);
    // The prefix `{"latencyHost": "` is 17 bytes and the closing `"}` is 2, so the padding is size
    // - 19. That is the string length checked for the readable round.
    QByteArray big = R"({"latencyHost": ")";
    big += QByteArray(size - big.size() - 2, 'x');
    big += "\"}";
    ASSERT_EQ(big.size(), size);
    writeAll(path(), big);
    // The old copy is removed so that the copy checked after the change can only come from this
    // round.
    QFile::remove(path() + QStringLiteral(".unreadable"));
    collectedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    JsonFilePreferences prefs(path());
    qInstallMessageHandler(previous);
    if (size <= JsonFilePreferences::kMaxFileBytes) {
      EXPECT_TRUE(prefs.lastError().isEmpty());
      EXPECT_EQ(prefs.string(QStringLiteral("latencyHost"))->size(), size - 19);
      continue;
    }
    ASSERT_EQ(collectedWarnings.size(), 1);
    EXPECT_TRUE(collectedWarnings.front().contains(path())) << collectedWarnings.front().toStdString();
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_EQ(readAll(path()), big);  // reading leaves it alone
    prefs.setBool(QStringLiteral("privacyMask"), true);
    EXPECT_EQ(readAll(path() + QStringLiteral(".unreadable")), big);
    // The new file holds only privacyMask, so its small size shows the refused content was not
    // merged into it.
    EXPECT_LT(QFileInfo(path()).size(), 100);
  }
}

TEST_F(JsonFilePreferencesTest, AFileThatCannotBeReadIsNeverReplaced) {
  // File permissions do not stop root, so the write-only file would be readable and the test would
  // mean nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  QDir().mkpath(QFileInfo(path()).absolutePath());
  writeAll(path(), R"({"a": true})");
  // With write-only permission the file exists but cannot be read, so it must be left alone rather
  // than overwritten with the in-memory values.
  QFile::setPermissions(path(), QFileDevice::WriteOwner);
  JsonFilePreferences prefs(path());
  prefs.setBool(QStringLiteral("b"), true);
  EXPECT_FALSE(prefs.lastError().isEmpty());
  EXPECT_TRUE(prefs.boolean(QStringLiteral("b")));  // kept in memory
  // Read permission is restored only so that readAll can check that the original bytes survived.
  QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(readAll(path()), QByteArray(R"({"a": true})"));
}

// A named pipe or a folder where the settings file belongs is refused at once (a pipe would
// hold an ordinary open until someone writes into it), said, and never replaced: the settings
// start from their defaults, as for a file that cannot be read.
TEST_F(JsonFilePreferencesTest, SomethingThatIsNotARegularFileIsRefusedWithoutWaiting) {
  // Each case builds its obstacle at the given path and reports whether that worked.
  const struct {
    const char* kind;
    bool (*make)(const QString& path);
  } cases[] = {
      {"a named pipe",
       [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
      {"a folder", [](const QString& p) { return QDir().mkpath(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case gets its own folder, so the pipe from one case cannot meet the folder from the
    // next.
    QTemporaryDir here;
    const QString file = here.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(c.make(file));
    collectedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    JsonFilePreferences prefs(file);
    qInstallMessageHandler(previous);
    ASSERT_EQ(collectedWarnings.size(), 1);
    EXPECT_TRUE(collectedWarnings.front().contains(QLatin1String(c.kind)))
        << collectedWarnings.front().toStdString();
    // Read and save problems are reported through separate accessors: readError here, saveError
    // after the change.
    EXPECT_TRUE(prefs.readError().contains(file));
    EXPECT_TRUE(prefs.readError().contains(QLatin1String("not saved"))) << prefs.readError().toStdString();
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setBool(QStringLiteral("privacyMask"), true);
    prefs.saveBeforeQuit();
    EXPECT_TRUE(prefs.boolean(QStringLiteral("privacyMask")));  // kept in memory
    EXPECT_FALSE(prefs.saveError().isEmpty());
    // isFile stays false, so the pipe or folder is still in place and no regular file was written
    // over it.
    EXPECT_FALSE(QFileInfo(file).isFile());  // still what it was, not replaced or moved
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".unreadable")));
  }
}

// A settings file reached through another user's link in a shared folder is neither read (they
// would choose our settings) nor written (they would read them); the message names the link.
TEST(JsonFilePreferencesLinks, AnotherUsersLinkInASharedFolderIsNeitherReadNorWritten) {
  test::SharedFolder folder;
  const QString theirs = folder.others() + QStringLiteral("/settings.json");
  writeAll(theirs, R"({"privacyMask": false, "planted": true})");
  const QString link = folder.shared() + QStringLiteral("/settings.json");
  ASSERT_TRUE(folder.plantLink(QStringLiteral("settings.json"), theirs));

  // Both the read and the write are refused. "planted" never appears, both messages quote the link
  // path in curly quotes, and the other user's bytes and the link itself are left as they were.
  JsonFilePreferences prefs(link);
  EXPECT_FALSE(prefs.contains(QStringLiteral("planted")));
  EXPECT_TRUE(prefs.readError().contains(QStringLiteral("“%1”").arg(link))) << qPrintable(prefs.readError());
  EXPECT_TRUE(prefs.readError().contains(QStringLiteral("belongs to another user")))
      << qPrintable(prefs.readError());
  prefs.setBool(QStringLiteral("privacyMask"), true);
  EXPECT_TRUE(prefs.saveError().contains(QStringLiteral("“%1”").arg(link))) << qPrintable(prefs.saveError());
  EXPECT_EQ(readAll(theirs), QByteArray(R"({"privacyMask": false, "planted": true})"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(JsonFilePreferencesTest, AFailedSaveKeepsTheFileSaysSoOnceAndTriesAgainAtTheNextChange) {
  // Each injected failure runs in its own temporary home, so files left by one failure cannot hide
  // another.
  for (const auto& failure : test::writeFailures()) {
    SCOPED_TRACE(failure.name);
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("settings.json"));
    JsonFilePreferences prefs(file);
    prefs.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
    // The folder listing is taken after a successful save. Comparing it later shows that the
    // failed saves left no partial or temporary files behind.
    const QStringList before = test::folderState(home.path());
    collectedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    {
      // The failure lasts only while this object is in scope, so just this one change hits it.
      const auto armed = test::arm(failure);
      prefs.setString(QStringLiteral("appearance"), QStringLiteral("light"));
    }
    // The same failure at the next change is not said again.
    {
      const auto armed = test::arm(failure);
      prefs.setBool(QStringLiteral("privacyMask"), true);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(test::folderState(home.path()), before);
    ASSERT_EQ(collectedWarnings.size(), 1);
    EXPECT_TRUE(collectedWarnings.front().contains(file)) << collectedWarnings.front().toStdString();
    EXPECT_TRUE(prefs.saveError().contains(FileWriter::reason(failure.error)))
        << prefs.saveError().toStdString();
    EXPECT_EQ(prefs.string(QStringLiteral("appearance")), QStringLiteral("light"));  // kept in memory

    // This change runs with no failure armed. It clears saveError and writes every value held in
    // memory, including privacyMask, which was set while saves were failing.
    prefs.setBool(QStringLiteral("notifications"), true);
    EXPECT_TRUE(prefs.saveError().isEmpty());
    JsonFilePreferences reread(file);
    EXPECT_EQ(reread.string(QStringLiteral("appearance")), QStringLiteral("light"));
    EXPECT_TRUE(reread.boolean(QStringLiteral("privacyMask")));
  }
}

TEST_F(JsonFilePreferencesTest, AChangeThatFailedToSaveIsTriedAgainAtQuitAndSaidIfItStillFails) {
  for (const auto& failure : test::writeFailures()) {
    // Each failure runs twice: once where the save at quit succeeds and once where it fails again.
    for (const bool stillFails : {false, true}) {
      SCOPED_TRACE(std::string(failure.name) + (stillFails ? ", fails again" : ", saved at quit"));
      QTemporaryDir home;
      const QString file = home.filePath(QStringLiteral("settings.json"));
      JsonFilePreferences prefs(file);
      prefs.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
      {
        const auto armed = test::arm(failure);
        prefs.setString(QStringLiteral("appearance"), QStringLiteral("light"));
      }
      collectedWarnings.clear();
      const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
      {
        // In the succeeding variant nothing is armed, so saveBeforeQuit writes the pending
        // "light".
        const auto armed = stillFails ? test::arm(failure) : nullptr;
        prefs.saveBeforeQuit();
      }
      qInstallMessageHandler(previous);
      // A save at quit that fails again leaves "dark", since the failed change never reached the
      // disk.
      EXPECT_EQ(JsonFilePreferences(file).string(QStringLiteral("appearance")),
                stillFails ? QStringLiteral("dark") : QStringLiteral("light"));
      if (!stillFails) {
        // Only the quit save is captured, because the warning from the earlier failure came before
        // the list was cleared. A successful save at quit says nothing.
        EXPECT_TRUE(collectedWarnings.isEmpty()) << collectedWarnings.join(u'\n').toStdString();
        continue;
      }
      ASSERT_EQ(collectedWarnings.size(), 1);
      EXPECT_TRUE(collectedWarnings.front().contains(file)) << collectedWarnings.front().toStdString();
      EXPECT_TRUE(collectedWarnings.front().contains(FileWriter::reason(failure.error)))
          << collectedWarnings.front().toStdString();
    }
  }
}

TEST_F(JsonFilePreferencesTest, AHandEditBetweenTwoChangesSurvivesTheNextChange) {
  const QByteArray edited(
      R"({"appearance": "light", "latencyHost": "9.9.9.9", "future": {"kind": "set"}, "privacyMask": true})");
  const struct {
    const char* name;
    bool inPlace;
  } edits[] = {{"an editor that writes a new file and renames it", false}, {"a rewrite in place", true}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    QFile::remove(path());
    JsonFilePreferences prefs(path());
    prefs.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
    // privacyMask is false before the edit and the edit sets it to true. Setting false again
    // afterwards must still be written, not skipped as unchanged.
    prefs.setBool(QStringLiteral("privacyMask"), false);
    if (edit.inPlace) {
      writeAll(path(), edited);
    } else {
      writeAll(path() + QStringLiteral(".new"), edited);
      ASSERT_EQ(::rename(QFile::encodeName(path() + QStringLiteral(".new")).constData(),
                         QFile::encodeName(path()).constData()),
                0);
    }
    prefs.setBool(QStringLiteral("notifications"), true);
    // The user's change made here after the edit goes on top of it.
    prefs.setBool(QStringLiteral("privacyMask"), false);

    JsonFilePreferences reread(path());
    EXPECT_EQ(reread.string(QStringLiteral("appearance")), QStringLiteral("light"));
    EXPECT_EQ(reread.string(QStringLiteral("latencyHost")), QStringLiteral("9.9.9.9"));
    EXPECT_TRUE(reread.boolean(QStringLiteral("notifications")));
    EXPECT_FALSE(reread.boolean(QStringLiteral("privacyMask")));
    // The instance's own view takes up the edit too, not just the file.
    EXPECT_EQ(prefs.string(QStringLiteral("appearance")), QStringLiteral("light"));
    const QJsonObject root = QJsonDocument::fromJson(readAll(path())).object();
    EXPECT_EQ(root.value(QStringLiteral("future")).toObject().value(QStringLiteral("kind")), "set");
  }
}

TEST_F(JsonFilePreferencesTest, TheFileIsPrivateAndItsFolderTooWhateverTheUmask) {
  // With a umask of 0, new files would get whatever mode the code asks for, so the 0600 and 0700
  // checks show the modes are set explicitly. The umask is restored at once so later tests are
  // unaffected.
  const mode_t saved = ::umask(0);
  JsonFilePreferences prefs(path());
  prefs.setBool(QStringLiteral("a"), true);
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
  // The mask keeps permission and special bits and drops the file type bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path()).absolutePath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// The file written by this instance is swapped for foreign text. The next write moves that text
// aside and rewrites both a and b from memory.
TEST_F(JsonFilePreferencesTest, AFileReplacedByOneThatDoesNotParseIsMovedAsideAtTheNextWrite) {
  JsonFilePreferences prefs(path());
  prefs.setBool(QStringLiteral("a"), true);
  const QByteArray foreign("<settings>not ours</settings>");
  writeAll(path(), foreign);
  prefs.setBool(QStringLiteral("b"), true);
  EXPECT_EQ(readAll(path() + QStringLiteral(".unreadable")), foreign);
  JsonFilePreferences reread(path());
  EXPECT_TRUE(reread.boolean(QStringLiteral("a")));
  EXPECT_TRUE(reread.boolean(QStringLiteral("b")));
  // A file we wrote ourselves is not moved again.
  prefs.setBool(QStringLiteral("c"), true);
  EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".unreadable.1")));
}

TEST_F(JsonFilePreferencesTest, EraseRemovesTheSuite) {
  JsonFilePreferences prefs(path());
  prefs.setBool(QStringLiteral("a"), true);
  ASSERT_TRUE(QFileInfo::exists(path()));
  // erase returns true both when it removes the file and, on the second call, when the file is
  // already gone.
  EXPECT_TRUE(JsonFilePreferences::erase(path()));
  EXPECT_FALSE(QFileInfo::exists(path()));
  EXPECT_TRUE(JsonFilePreferences::erase(path()));  // already gone
}

// Points the config folder at a temporary one for the life of the fixture.
class ConfigHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // qgetenv gives a null array when the variable is unset, and TearDown uses that to unset it
    // again rather than set it empty.
    old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  }
  void TearDown() override {
    if (old.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", old);
    }
  }
  QTemporaryDir dir;
  QByteArray old;
};

// Both paths are built from XDG_CONFIG_HOME when called, under the "kivo-monitor" folder.
TEST_F(ConfigHome, PathsFollowXdgConfigHome) {
  EXPECT_EQ(JsonFilePreferences::standardPath(), dir.path() + QStringLiteral("/kivo-monitor/settings.json"));
  EXPECT_EQ(JsonFilePreferences::testSuitePath(),
            dir.path() + QStringLiteral("/kivo-monitor/settings.uitest.json"));
}

TEST_F(ConfigHome, SettingsLiveInTheStandardFileOutsideTestMode) {
  // "-KIVOUITest NO" leaves test mode off. Settings then go to the standard file, and the suite
  // file is never created.
  auto domains = PreferenceDomains::forLaunch(
      {QStringLiteral("kivo-monitor"), QStringLiteral("-KIVOUITest"), QStringLiteral("NO")});
  EXPECT_FALSE(domains.testSuite);
  domains.settings().setBool(QStringLiteral("privacyMask"), true);
  EXPECT_TRUE(
      JsonFilePreferences(JsonFilePreferences::standardPath()).boolean(QStringLiteral("privacyMask")));
  EXPECT_FALSE(QFileInfo::exists(JsonFilePreferences::testSuitePath()));
}

TEST_F(ConfigHome, TestModeErasesItsSuiteAndLeavesTheStandardFileAlone) {
  {
    // Both files are written and their instances closed before launch, so the suite's erase and
    // the standard file's bytes can be checked.
    JsonFilePreferences standard(JsonFilePreferences::standardPath());
    standard.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
    JsonFilePreferences suite(JsonFilePreferences::testSuitePath());
    suite.setString(QStringLiteral("appearance"), QStringLiteral("light"));
  }
  const QByteArray standardBytes = readAll(JsonFilePreferences::standardPath());
  auto domains = PreferenceDomains::forLaunch({QStringLiteral("kivo-monitor"), QStringLiteral("-KIVOUITest"),
                                               QStringLiteral("YES"), QStringLiteral("-KIVOInterval"),
                                               QStringLiteral("1")});
  ASSERT_TRUE(domains.testSuite);
  EXPECT_FALSE(domains.settings().contains(QStringLiteral("appearance")));  // erased at launch
  // Launch arguments are readable through domains.standard. The text "1" reads as the number 1.
  EXPECT_EQ(domains.standard->number(QStringLiteral("KIVOInterval")), 1);
  domains.settings().setString(QStringLiteral("appearance"), QStringLiteral("light"));
  EXPECT_EQ(readAll(JsonFilePreferences::standardPath()), standardBytes);
  EXPECT_EQ(JsonFilePreferences(JsonFilePreferences::testSuitePath()).string(QStringLiteral("appearance")),
            QStringLiteral("light"));
}

TEST(LaunchArguments, ParsePairsAfterTheProgramName) {
  const QStringList args{
      QStringLiteral("kivo-monitor"), QStringLiteral("-KIVOUITest"), QStringLiteral("YES"),
      QStringLiteral("--verbose"),    QStringLiteral("-"),           QStringLiteral("-KIVOInterval"),
      QStringLiteral("-1"),           QStringLiteral("-KIVOUITest"), QStringLiteral("NO"),
      QStringLiteral("-dangling")};
  // The program name is skipped. Neither "--verbose" nor "-" yields a key. A value may itself
  // start with a dash, as "-1" does, and "-dangling" with no value is dropped.
  const auto pairs = LaunchArgumentPreferences::parse(args);
  EXPECT_EQ(pairs.size(), 2);
  EXPECT_EQ(pairs.value(QStringLiteral("KIVOUITest")), QStringLiteral("NO"));  // the later pair wins
  EXPECT_EQ(pairs.value(QStringLiteral("KIVOInterval")), QStringLiteral("-1"));
  EXPECT_FALSE(pairs.contains(QStringLiteral("dangling")));
}

TEST(LaunchArguments, AreReadFirstAndNeverWritten) {
  auto stored = std::make_unique<MemoryPreferences>();
  stored->setBool(QStringLiteral("privacyMask"), true);
  stored->setString(QStringLiteral("appearance"), QStringLiteral("dark"));
  // The raw pointer is taken before the move so the backend can be inspected. It stays valid
  // because prefs owns the backend until the test ends.
  MemoryPreferences* base = stored.get();
  LaunchArgumentPreferences prefs(
      {QStringLiteral("app"), QStringLiteral("-privacyMask"), QStringLiteral("no")}, std::move(stored));
  // The argument "no" hides the stored true. Keys missing from the arguments fall through to the
  // backend.
  EXPECT_FALSE(prefs.boolean(QStringLiteral("privacyMask")));
  EXPECT_EQ(prefs.string(QStringLiteral("appearance")), QStringLiteral("dark"));
  // The write goes to the backend, but reads still see the launch argument. keys() lists
  // privacyMask once, even though both layers hold it.
  prefs.setBool(QStringLiteral("privacyMask"), true);
  EXPECT_FALSE(prefs.boolean(QStringLiteral("privacyMask")));
  EXPECT_EQ(base->object(QStringLiteral("privacyMask")), QVariant(true));
  EXPECT_EQ(prefs.keys(), (QStringList{QStringLiteral("appearance"), QStringLiteral("privacyMask")}));
}

}  // namespace
}  // namespace kivo
