/*
 * Checks that another process on the history file does not make the running store's write-ahead
 * log go away. That process is either a sqlite3-style read or a second store that is refused. Each
 * starting history (new, existing, or with a log left by a crashed outsider) is paired with each
 * kind of access. The store flushes a row, the outsider runs, the store flushes another row, and a
 * fresh outsider query must then count that later row. `outsider` launches the separate program
 * and collects its exit code and output.
 */
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

struct Outcome {
  int exitCode = -1;
  QString output;
};

// Runs the outsider program (another process: SQLite's locks are per process) on a history.
Outcome outsider(const QStringList& arguments) {
  QProcess process;
  process.start(outsiderProgram(), arguments);
  // A hung outsider gives up after 60 seconds and comes back as exit code -1 with a message, so
  // the test fails instead of blocking.
  if (!process.waitForFinished(60'000)) return {-1, QStringLiteral("did not finish")};
  Outcome outcome;
  // A crash or kill maps to -1, so an abnormal end can never pass as exit code 0.
  outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
  // Standard error is added only on failure, so a successful query's output stays exactly the
  // value the test compares, such as "1".
  if (outcome.exitCode != 0) outcome.output += QString::fromLocal8Bit(process.readAllStandardError());
  return outcome;
}

enum class Before { nothing, history, logLeftByACrash };
enum class Access { sqliteRead, refusedSecondStore };

}  // namespace

// Someone reading the history with sqlite3 while the monitor runs, or a second monitor that is
// refused, must not make the running store's write-ahead log go away: what it writes after
// stays in the log at the path, where any new connection sees it.
TEST(StoreOutsider, AnotherProcessOnTheFileLeavesTheLogAndSeesLaterRows) {
  const struct {
    const char* name;
    Before before;
  } histories[] = {
      {"new history", Before::nothing},
      {"existing history", Before::history},
      {"history with a log left by a crash", Before::logLeftByACrash},
  };
  const struct {
    const char* name;
    Access access;
  } accesses[] = {
      {"sqlite3 read", Access::sqliteRead},
      {"refused second store", Access::refusedSecondStore},
  };
  const double t0 = recentHour();
  for (const auto& history : histories) {
    for (const auto& access : accesses) {
      SCOPED_TRACE(std::string(history.name) + ", " + access.name);
      QTemporaryDir dir;
      const QString path = dir.path() + "/telemetry.sqlite";
      if (history.before == Before::history) {
        TimeSeriesStore earlier(path);
        earlier.append(std::vector<MetricValue>{{MetricID::cpuTotal, 1}}, at(t0));
        ASSERT_TRUE(earlier.flush(at(t0 + 1)));
      } else if (history.before == Before::logLeftByACrash) {
        const Outcome crashed = outsider({"crash", path});
        ASSERT_EQ(crashed.exitCode, 0) << crashed.output.toStdString();
        // The "crash" run must leave a non-empty -wal file beside the history; that leftover log
        // is what this case is about.
        ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
      }

      TimeSeriesStore store(path);
      store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 2}}, at(t0 + 10));
      ASSERT_TRUE(store.flush(at(t0 + 11)));

      // The first argument picks the outsider's mode: "read" for a plain SQLite read, "store" for
      // a second store that should be refused.
      const Outcome accessed = outsider({access.access == Access::sqliteRead ? "read" : "store", path});
      EXPECT_EQ(accessed.exitCode, 0) << accessed.output.toStdString();

      store.append(std::vector<MetricValue>{{MetricID::cpuTotal, 3}}, at(t0 + 20));
      ASSERT_TRUE(store.flush(at(t0 + 21)));
      EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
      // Rows are stored in milliseconds: with t0 = 7200, the row appended at t0 + 20 has ts 7220 *
      // 1000 = 7220000.
      const Outcome later = outsider({"query", path,
                                      QStringLiteral("SELECT count(*) FROM raw WHERE ts = %1")
                                          .arg(static_cast<qint64>(t0 + 20) * 1000)});
      EXPECT_EQ(later.exitCode, 0) << later.output.toStdString();
      EXPECT_EQ(later.output, QStringLiteral("1"))
          << "a fresh connection does not see the row written after the access";
    }
  }
}
