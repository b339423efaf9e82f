#pragma once

#include "FakeBus.h"
#include "WaitUntil.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace kivo::test {

// The accessibility bus launcher of the desktop: its one method tells where the bus is. The
// private session bus serves as that bus too.
class A11yBus : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

 public slots:
  QString GetAddress() { return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"); }
};

// Tests of a suite on this fixture need an X server, the private bus and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as their ctest entry gives them: only a platform with an
// accessibility bridge turns it on, and the toolkit tells a handler nothing while none is active.
class ScreenReaderFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!available()) return;
    bus_ = std::make_unique<FakeBus>(QStringLiteral("kivo-a11y-bus"));
    bus_->serve<A11yBus>(QStringLiteral("/org/a11y/bus"));
    bus_->own(QStringLiteral("org.a11y.Bus"));
  }
  static void TearDownTestSuite() { bus_.reset(); }
  void SetUp() override {
    if (!available()) GTEST_SKIP() << "runs under Xvfb and dbus-run-session";
    ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); })) << "the bridge did not start";
  }

 private:
  static bool available() {
    return qEnvironmentVariable("KIVO_PRIVATE_BUS") == QLatin1String("1") &&
           QGuiApplication::platformName() == QLatin1String("xcb");
  }
  static inline std::unique_ptr<FakeBus> bus_;
};

}  // namespace kivo::test
