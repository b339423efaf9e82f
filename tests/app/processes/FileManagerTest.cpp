// Show in File Manager: the desktop's file manager on the bus first, else the folder through an
// opener whose exit status tells whether anything showed it.

#include "FakeBus.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include "desktop/FileManager.h"

#include <QDBusConnection>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kivo {
namespace {

// Stands in for the desktop's file manager: records the items it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown() const {
    QMutexLocker lock(&mutex_);
    return shown_;
  }

 public slots:
  void ShowItems(const QStringList& uris, const QString&) {
    QMutexLocker lock(&mutex_);
    shown_ << uris;
  }

 private:
  mutable QMutex mutex_;
  QStringList shown_;
};

// An opener script in a folder of its own: it notes the folder it was given in "asked", then
// runs `body`.
class Opener {
 public:
  explicit Opener(const QString& body) {
    path_ = dir_.filePath(QStringLiteral("opener"));
    QFile file(path_);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n")
                   .arg(dir_.filePath(QStringLiteral("asked")), body)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString& path() const { return path_; }
  // The folder the opener was run with; nothing when it was not run.
  std::optional<QString> asked() const {
    QFile file(dir_.filePath(QStringLiteral("asked")));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// Asks `files` to show `path` and waits for the one answer.
std::optional<QString> show(FileManager& files, const QString& path) {
  QObject context;
  bool answered = false;
  std::optional<QString> failure;
  files.showItem(path, &context, [&](const std::optional<QString>& reason) {
    EXPECT_FALSE(answered) << "answered twice";
    answered = true;
    failure = reason;
  });
  EXPECT_TRUE(test::waitUntil([&] { return answered; }));
  return failure;
}

const QString kFile = QStringLiteral("/opt/tools/bin/tool");

TEST(FileManager, WithoutAFileManagerTheOpenersStatusDecides) {
  struct Case {
    const char* what;
    QString body;
    std::optional<QString> failure;  // what the answer says; nothing: shown
  };
  const Case cases[] = {
      {"opened", QStringLiteral("exit 0"), std::nullopt},
      {"nothing to open folders with",
       QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3"),
       QStringLiteral("xdg-open: no method available for opening '/opt/tools/bin'")},
      {"silent, no such folder", QStringLiteral("exit 2"), QStringLiteral("The folder does not exist.")},
      {"silent, no tool", QStringLiteral("exit 3"),
       QStringLiteral("%1 found no program that opens folders.")},
      {"an odd status", QStringLiteral("exit 9"), QStringLiteral("%1 ended with status 9.")},
      {"killed", QStringLiteral("kill -9 $$"), QStringLiteral("%1 ended abnormally.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Opener opener(c.body);
    // A bus that is not connected: only the opener is tried.
    FileManager files(QDBusConnection(QString()), opener.path());
    const std::optional<QString> failure = show(files, kFile);
    EXPECT_EQ(opener.asked(), QStringLiteral("/opt/tools/bin"));
    ASSERT_EQ(failure.has_value(), c.failure.has_value());
    if (failure) {
      EXPECT_EQ(*failure, c.failure->contains(u'%') ? c.failure->arg(opener.path()) : *c.failure);
    }
  }
}

TEST(FileManager, AnOpenerThatIsNotThereOrCannotRunIsSaidSo) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("no-such-opener"));
  FileManager files(QDBusConnection(QString()), missing);
  EXPECT_EQ(show(files, kFile), missing + QStringLiteral(" is not installed."));
  // Not allowed to run: the system's reason.
  const QString refused = dir.filePath(QStringLiteral("opener"));
  QFile file(refused);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nexit 0\n");
  file.close();
  FileManager refusing(QDBusConnection(QString()), refused);
  const std::optional<QString> failure = show(refusing, kFile);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->startsWith(refused + QStringLiteral(" could not be started: ")))
      << failure->toStdString();
}

// An opener that runs long is taken as showing the folder (xdg-open may wait for the program it
// started); when it fails after all, that failure is still answered.
TEST(FileManager, AnOpenerThatFailsAfterItsPatienceIsStillReported) {
  const struct {
    const char* what;
    QString body;
    QList<std::optional<QString>> answers;
  } cases[] = {
      {"fails late",
       QStringLiteral("sleep 0.5; echo 'no folder viewer' >&2; exit 4"),
       {std::nullopt, QStringLiteral("no folder viewer")}},
      {"ends well late", QStringLiteral("sleep 0.5; exit 0"), {std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opener opener(c.body);
    FileManager files(QDBusConnection(QString()), opener.path(), 50);
    QObject context;
    QList<std::optional<QString>> answers;
    files.showItem(kFile, &context, [&](const std::optional<QString>& reason) { answers << reason; });
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == c.answers.size(); }));
    // Long enough for the opener to have ended: nothing more comes.
    test::runEventsFor(800);
    EXPECT_EQ(answers, c.answers);
  }
}

TEST(FileManager, NoAnswerOnceTheAskerIsGone) {
  Opener opener(QStringLiteral("exit 3"));
  FileManager files(QDBusConnection(QString()), opener.path());
  bool answered = false;
  {
    QObject context;
    files.showItem(kFile, &context, [&](const std::optional<QString>&) { answered = true; });
  }
  ASSERT_TRUE(test::waitUntil([&] { return opener.asked().has_value(); }));
  test::runEventsFor(300);
  EXPECT_FALSE(answered);
}

// Tests named PrivateBus* need the private bus the ctest wrapper starts (dbus-run-session).
class PrivateBusFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("KIVO_PRIVATE_BUS") != QLatin1String("1"))
      GTEST_SKIP() << "runs under dbus-run-session";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  }
};

TEST_F(PrivateBusFileManager, NoFileManagerOnTheBusFallsBackToTheOpener) {
  Opener opener(QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3"));
  FileManager files(QDBusConnection::sessionBus(), opener.path());
  const std::optional<QString> failure = show(files, kFile);
  EXPECT_EQ(opener.asked(), QStringLiteral("/opt/tools/bin"));
  EXPECT_EQ(failure, QStringLiteral("xdg-open: no method available for opening '/opt/tools/bin'"));
}

TEST_F(PrivateBusFileManager, TheFileManagerOnTheBusShowsTheFileItself) {
  test::FakeBus fakes(QStringLiteral("kivo-file-manager"));
  auto* manager = fakes.serve<FakeFileManager>(QStringLiteral("/org/freedesktop/FileManager1"));
  ASSERT_TRUE(fakes.own(QStringLiteral("org.freedesktop.FileManager1")));
  Opener opener(QStringLiteral("exit 3"));
  FileManager files(QDBusConnection::sessionBus(), opener.path());
  EXPECT_EQ(show(files, kFile), std::nullopt);
  EXPECT_EQ(manager->shown(), QStringList{QStringLiteral("file:///opt/tools/bin/tool")});
  EXPECT_EQ(opener.asked(), std::nullopt);
}

}  // namespace
}  // namespace kivo

#include "FileManagerTest.moc"
