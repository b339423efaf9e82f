#include "desktop/LaunchAtLogin.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kivo {
namespace {

QString readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class LaunchAtLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }

  LaunchAtLogin make(const QString& program = QStringLiteral("/opt/kivo/bin/kivo-monitor")) {
    return LaunchAtLogin(QStringLiteral("kivo-monitor"), {}, program,
                         [this](const QString& line) { log << line; });
  }

  QTemporaryDir home;
  QByteArray previous;
  QStringList log;
};

TEST_F(LaunchAtLoginTest, SwitchingOnWritesAnEntryUnderTheConfigHomeAndOffRemovesIt) {
  LaunchAtLogin login = make();
  EXPECT_EQ(login.entryPath(), home.path() + "/autostart/kivo-monitor.desktop");
  EXPECT_FALSE(login.isEnabled());

  ASSERT_TRUE(login.setEnabled(true));
  EXPECT_TRUE(login.isEnabled());
  const QString text = readAll(login.entryPath());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nExec=\"/opt/kivo/bin/kivo-monitor\"\n"));
  // Nothing left behind by the atomic write.
  EXPECT_EQ(QDir(home.path() + "/autostart").entryList(QDir::Files | QDir::Hidden).size(), 1);

  ASSERT_TRUE(login.setEnabled(true));  // again: still one good entry
  EXPECT_TRUE(login.isEnabled());

  ASSERT_TRUE(login.setEnabled(false));
  EXPECT_FALSE(QFile::exists(login.entryPath()));
  EXPECT_FALSE(login.isEnabled());
  EXPECT_TRUE(login.setEnabled(false));  // already off
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(LaunchAtLoginTest, TheEntryAndItsFolderAreOursAloneWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  LaunchAtLogin login = make();
  const bool enabled = login.setEnabled(true);
  ::umask(saved);
  ASSERT_TRUE(enabled);
  for (const QString& path : {login.entryPath(), home.path() + "/autostart"}) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & (S_IWGRP | S_IWOTH), 0u) << path.toStdString();
  }
}

TEST_F(LaunchAtLoginTest, HiddenOrDisabledEntriesCountAsOff) {
  struct Case {
    const char* text;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=x\n", true},
      {"[Desktop Entry]\nExec=x\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=x\nHidden = true\n", false},
      {"[Desktop Entry]\nExec=x\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=true\n", true},
      // Keys of other groups do not switch the entry off.
      {"[Desktop Entry]\nExec=x\n[Desktop Action stop]\nHidden=true\n", true},
      {"# Hidden=true\n[Desktop Entry]\nExec=x\n", true},
  };
  LaunchAtLogin login = make();
  for (const Case& c : cases) {
    writeFile(login.entryPath(), c.text);
    EXPECT_EQ(login.isEnabled(), c.enabled) << c.text;
    EXPECT_EQ(LaunchAtLogin::entryEnabled(QString::fromUtf8(c.text)), c.enabled) << c.text;
  }
}

// A named pipe where the entry belongs would hold an ordinary open (and the settings window)
// until someone writes into it: it reads as off at once and says why; switching on replaces it.
TEST_F(LaunchAtLoginTest, AnEntryThatIsANamedPipeReadsAsOffWithoutWaitingAndSaysWhy) {
  LaunchAtLogin login = make();
  EXPECT_FALSE(login.isEnabled());
  EXPECT_TRUE(login.readProblem().isEmpty());  // no entry is no problem
  QDir().mkpath(home.path() + "/autostart");
  ASSERT_EQ(::mkfifo(QFile::encodeName(login.entryPath()).constData(), 0600), 0);
  EXPECT_FALSE(login.isEnabled());
  EXPECT_TRUE(login.readProblem().contains("named pipe")) << login.readProblem().toStdString();
  EXPECT_TRUE(login.readProblem().contains(login.entryPath()));
  ASSERT_TRUE(login.setEnabled(true));
  EXPECT_TRUE(login.isEnabled());
  EXPECT_TRUE(login.readProblem().isEmpty());
}

TEST_F(LaunchAtLoginTest, ProgramPathsAreQuotedAndEscapedForTheExecKey) {
  EXPECT_EQ(LaunchAtLogin::execValue("/usr/bin/kivo-monitor"), "\"/usr/bin/kivo-monitor\"");
  EXPECT_EQ(LaunchAtLogin::execValue("/home/a b/kivo"), "\"/home/a b/kivo\"");
  // Inside quotes " ` $ \ take a backslash; the string escape then doubles every backslash.
  EXPECT_EQ(LaunchAtLogin::execValue("/x/\"q\""), "\"/x/\\\\\"q\\\\\"\"");
  EXPECT_EQ(LaunchAtLogin::execValue("/x/$HOME`id`"), "\"/x/\\\\$HOME\\\\`id\\\\`\"");
  EXPECT_EQ(LaunchAtLogin::execValue("/x/a\\b"), "\"/x/a\\\\\\\\b\"");
  // A field code must not be expanded by the session.
  EXPECT_EQ(LaunchAtLogin::execValue("/x/100%u"), "\"/x/100%%u\"");
  // A newline would start a new key: refused.
  EXPECT_EQ(LaunchAtLogin::execValue("/x/a\nHidden=true"), QString());
  EXPECT_EQ(LaunchAtLogin::execValue(QString()), QString());
}

// The entry names the program it runs in TryExec too, so a session skips it once the program
// has been deleted instead of failing at every login; the value is a plain string, not a command.
TEST_F(LaunchAtLoginTest, TheEntryTriesTheProgramItRuns) {
  const struct {
    const char* program;
    const char* tryExec;
  } cases[] = {
      {"/opt/kivo/bin/kivo-monitor", "/opt/kivo/bin/kivo-monitor"},
      {"/home/a b/kivo", "/home/a b/kivo"},
      {"/x/\"q\"$HOME`id`", "/x/\"q\"$HOME`id`"},
      {"/x/100%u", "/x/100%u"},
      {"/x/a\\b", "/x/a\\\\b"},
      {"/x/a\nHidden=true", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LaunchAtLogin::tryExecValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.tryExec))
        << c.program;
  }
  for (const char* program : {"/opt/kivo/bin/kivo-monitor", "/home/a b/kivo", "/x/a\\b"}) {
    LaunchAtLogin login = make(QString::fromUtf8(program));
    ASSERT_TRUE(login.setEnabled(true)) << program;
    const QString text = readAll(login.entryPath());
    EXPECT_TRUE(text.contains("\nTryExec=" + LaunchAtLogin::tryExecValue(QString::fromUtf8(program)) + "\n"))
        << text.toStdString();
    EXPECT_EQ(text.count("\nTryExec="), 1) << text.toStdString();
  }
}

TEST_F(LaunchAtLoginTest, AProgramPathWithANewlineIsRefusedWithTheLogLine) {
  LaunchAtLogin login = make("/x/%s%n\nHidden=true");
  EXPECT_FALSE(login.setEnabled(true));
  EXPECT_FALSE(QFile::exists(login.entryPath()));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith("KIVO Monitor: launch at login change failed: ")) << log[0].toStdString();
  // The text is data, never a format.
  EXPECT_TRUE(log[0].contains("%s%n"));
}

TEST_F(LaunchAtLoginTest, AFailedChangeWritesOneLogLineAndTheGetterKeepsTheRealState) {
  // A file where the autostart folder should be: nothing can be written below it.
  writeFile(home.path() + "/autostart", "not a folder");
  LaunchAtLogin login = make();
  EXPECT_FALSE(login.setEnabled(true));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith("KIVO Monitor: launch at login change failed: ")) << log[0].toStdString();
  EXPECT_GT(log[0].size(), QString("KIVO Monitor: launch at login change failed: ").size());
  EXPECT_FALSE(login.isEnabled());
  EXPECT_EQ(readAll(home.path() + "/autostart"), "not a folder");
}

TEST_F(LaunchAtLoginTest, FailingToRemoveLeavesTheEntryOnAndLogs) {
  LaunchAtLogin login = make();
  // A non-empty folder in place of the entry cannot be removed as a file.
  QDir().mkpath(login.entryPath() + "/inside");
  EXPECT_FALSE(login.setEnabled(false));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith("KIVO Monitor: launch at login change failed: "));
}

// A folder tree of program copies and links, as checkouts and installs leave them.
class LoginProgram : public LaunchAtLoginTest {
 protected:
  QString place(const QString& relative) {
    const QString path = home.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  QString link(const QString& relative, const QString& target) {
    const QString path = home.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFile::link(target, path));
    return path;
  }
};

TEST_F(LoginProgram, TheInstalledCopyIsNamedAndAnyOtherByThePathItWasStartedBy) {
  const QString installed = place("usr/bin/kivo-monitor");
  const QString other = place("opt/bin/kivo-monitor");
  const QString build = place("src/kivo/build/release/kivo-monitor");
  const QString linkedInstall = link("local/bin/kivo-monitor", build);
  const QString userLink = link("links/kivo", build);
  struct Case {
    const char* name;
    QString started;
    QString found;
    QString expected;
  };
  const Case cases[] = {
      {"the copy PATH finds, in a bin folder", installed, installed, "kivo-monitor"},
      {"a build folder's copy", build, installed, build},
      {"nothing on PATH", installed, QString(), installed},
      {"another install comes first on PATH", other, installed, other},
      {"a link in a bin folder that PATH finds", linkedInstall, linkedInstall, "kivo-monitor"},
      // The user's link is what they started, and what a login start runs.
      {"a link of the user's own", userLink, QString(), userLink},
      {"started by a path that is gone", home.path() + "/gone/bin/kivo-monitor", installed,
       home.path() + "/gone/bin/kivo-monitor"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LaunchAtLogin::loginProgram(c.started, c.found), c.expected) << c.name;
}

TEST_F(LoginProgram, TheEntryRunsTheInstalledNameOrThePathAndShowsTheInstalledIcon) {
  const QString installed = place("prefix/bin/kivo-monitor");
  const QString build = place("checkout/build/kivo-monitor");
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(home.path() + "/prefix/bin"));

  LaunchAtLogin fromInstall = make(installed);
  EXPECT_TRUE(fromInstall.installed());
  ASSERT_TRUE(fromInstall.setEnabled(true));
  QString text = readAll(fromInstall.entryPath());
  EXPECT_TRUE(text.contains("\nExec=kivo-monitor\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nTryExec=kivo-monitor\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nIcon=io.kivo.Monitor\n")) << text.toStdString();

  LaunchAtLogin fromBuild = make(build);
  EXPECT_FALSE(fromBuild.installed());
  ASSERT_TRUE(fromBuild.setEnabled(true));
  text = readAll(fromBuild.entryPath());
  EXPECT_TRUE(text.contains("\nExec=\"" + build + "\"\n")) << text.toStdString();
  qputenv("PATH", savedPath);
}

// A PATH entry that is empty or relative names the folder current at the moment, not the one a
// login start has: the copy found only through it is not taken for the installed one.
TEST_F(LoginProgram, OnlyAnAbsoluteFolderOfPathMakesTheCopyTheInstalledOne) {
  const QString installed = place("prefix/bin/kivo-monitor");
  const QByteArray savedPath = qgetenv("PATH");
  const QString savedFolder = QDir::currentPath();
  QDir::setCurrent(home.path());
  struct Case {
    const char* name;
    QString path;
    bool installed;
  };
  const Case cases[] = {
      {"an absolute folder", home.path() + "/prefix/bin", true},
      {"a relative folder", QStringLiteral("prefix/bin"), false},
      {"the same, after empty entries", QStringLiteral("::prefix/bin:"), false},
      {"a relative entry before the absolute one", "prefix/bin:" + home.path() + "/prefix/bin", true},
  };
  for (const Case& c : cases) {
    qputenv("PATH", QFile::encodeName(c.path));
    EXPECT_EQ(make(installed).installed(), c.installed) << c.name;
  }
  {
    // Started from that folder: the entry runs the path, as the name would not be found at login.
    QDir::setCurrent(home.path() + "/prefix");
    qputenv("PATH", "bin");
    LaunchAtLogin fromHere = make(installed);
    ASSERT_TRUE(fromHere.setEnabled(true));
    const QString text = readAll(fromHere.entryPath());
    EXPECT_TRUE(text.contains("\nExec=\"" + installed + "\"\n")) << text.toStdString();
  }
  QDir::setCurrent(savedFolder);
  qputenv("PATH", savedPath);
}

}  // namespace
}  // namespace kivo
