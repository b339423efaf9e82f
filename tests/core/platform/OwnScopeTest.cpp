/*
 * Checks how OwnScope turns cgroup v2 limit files and the pid-namespace link into a CPU count, a
 * byte limit and a nested-namespace flag. The first test feeds the static parsers strings
 * directly. The OwnScopeTree fixture writes a fake root holding proc/self/cgroup, proc/self/ns/pid
 * and sys/fs/cgroup files, and OwnScope::read takes that root as its prefix, so each test writes
 * its files before reading. Along the group's path the smallest limit wins, and a tree with
 * nothing to read gives the default, empty OwnScope.
 */
#include "platform/OwnScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kivo {
namespace {

TEST(OwnScope, ParsesTheKernelsLimitFiles) {
  // cpu.max holds a quota and a period, and the CPU count is their ratio: 200000 / 100000 = 2.0
  // and 50000 / 100000 = 0.5. These all mean no limit: "max", a zero period, a zero quota, text
  // that is not two numbers, and empty text.
  const struct {
    const char* text;
    std::optional<double> cpus;
  } cpu[] = {{"max 100000\n", std::nullopt}, {"200000 100000\n", 2.0},  {"50000 100000", 0.5},
             {"150000 0\n", std::nullopt},   {"garbage", std::nullopt}, {"", std::nullopt},
             {"0 100000\n", std::nullopt}};
  for (const auto& c : cpu) EXPECT_EQ(OwnScope::parseCpuMax(c.text), c.cpus) << c.text;
  // memory.max holds a plain byte count. "max", a negative number, a number with a unit and empty
  // text all give no limit.
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } memory[] = {{"max\n", std::nullopt},
                {"4294967296\n", 4294967296ULL},
                {"-1", std::nullopt},
                {"12 MB", std::nullopt},
                {"", std::nullopt}};
  for (const auto& c : memory) EXPECT_EQ(OwnScope::parseMemoryMax(c.text), c.bytes) << c.text;
  // Only the link text is parsed. The first form is expected to read as not nested, the second as
  // nested, and text without the pid:[...] shape as not nested.
  EXPECT_FALSE(OwnScope::nestedPidNamespace("pid:[4026531836]"));
  EXPECT_TRUE(OwnScope::nestedPidNamespace("pid:[4026532210]"));
  EXPECT_FALSE(OwnScope::nestedPidNamespace("garbage"));
}

// A small tree: the group's own files and its parents', the tightest limit holding.
class OwnScopeTree : public ::testing::Test {
 protected:
  // The path is taken under the temporary root, and the parent folders are made first by dropping
  // the last path part. A failing ASSERT in this void helper ends only the helper, not the test.
  void write(const QString& path, const QByteArray& text) {
    const QString full = dir.path() + path;
    QDir().mkpath(full.section(QLatin1Char('/'), 0, -2));
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void namespaceLink(const char* target) {
    QDir().mkpath(dir.path() + QStringLiteral("/proc/self/ns"));
    // The link points at a target that does not exist, so only its text carries the namespace.
    ASSERT_EQ(::symlink(target, (dir.path() + QStringLiteral("/proc/self/ns/pid")).toLocal8Bit().constData()),
              0);
  }
  OwnScope read() { return OwnScope::read(dir.path().toStdString()); }
  QTemporaryDir dir;
};

TEST_F(OwnScopeTree, TheTightestLimitAlongTheGroupsPath) {
  namespaceLink("pid:[4026532210]");
  write("/proc/self/cgroup", "0::/box/app\n");
  // The parent allows 400000 / 100000 = 4 CPUs and the child says "max", so 4.0 is the tightest.
  // For memory the parent says "max" and the child 2 GiB, so limits from different levels combine
  // into one scope.
  write("/sys/fs/cgroup/box/cpu.max", "400000 100000\n");
  write("/sys/fs/cgroup/box/memory.max", "max\n");
  write("/sys/fs/cgroup/box/app/cpu.max", "max 100000\n");
  write("/sys/fs/cgroup/box/app/memory.max", "2147483648\n");
  const OwnScope scope = read();
  EXPECT_TRUE(scope.pidNamespace);
  EXPECT_EQ(scope.cpuLimit, 4.0);
  EXPECT_EQ(scope.memoryLimit, 2147483648ULL);
}

TEST_F(OwnScopeTree, NoLimitsOutsideAContainerOrWithoutTheUnifiedHierarchy) {
  namespaceLink("pid:[4026531836]");
  // A v1-only table names no unified group.
  write("/proc/self/cgroup", "12:memory:/user.slice\n1:name=systemd:/user.slice\n");
  // With no "0::" line there is no group path to walk, and the link here reads as not nested, so
  // the whole scope equals the default.
  EXPECT_EQ(read(), OwnScope{});
  write("/proc/self/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n");
  write("/sys/fs/cgroup/user.slice/memory.max", "max\n");
  // A unified group whose only limit file says "max" still gives no limits.
  EXPECT_EQ(read(), OwnScope{});
  // Nothing readable at all.
  QTemporaryDir empty;
  EXPECT_EQ(OwnScope::read(empty.path().toStdString()), OwnScope{});
}

TEST_F(OwnScopeTree, AContainersOwnRootGroupCounts) {
  // "0::/" names the hierarchy's root, so the limit files sit directly in sys/fs/cgroup: 150000 /
  // 100000 = 1.5. No namespace link is written, so pidNamespace stays false.
  write("/proc/self/cgroup", "0::/\n");
  write("/sys/fs/cgroup/cpu.max", "150000 100000\n");
  const OwnScope scope = read();
  EXPECT_FALSE(scope.pidNamespace);
  EXPECT_EQ(scope.cpuLimit, 1.5);
  EXPECT_EQ(scope.memoryLimit, std::nullopt);
}

}  // namespace
}  // namespace kivo
