#include "texts/BuildInfo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace kivo {
namespace {

// The version of the CMake project reaches the program.
TEST(BuildInfo, TheVersionComesFromTheBuild) {
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(BuildInfo::version()).hasMatch())
      << BuildInfo::version().toStdString();
  EXPECT_NE(BuildInfo::version(), QStringLiteral("0.0.0")) << "the definition reached the source";
}

}  // namespace
}  // namespace kivo
