#pragma once

// Small stand-ins for logind, power-profiles-daemon, NetworkManager and the notification server,
// for tests on a private bus. Objects that answer calls live on their own thread, so that a
// client on the main thread waiting for an answer cannot block them.

#include "FakeBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kivo::test {

// The image-data hint as the server read it.
struct NotifyImage {
  int width = 0, height = 0, rowStride = 0;
  bool hasAlpha = false;
  int bitsPerSample = 0, channels = 0;
  QByteArray data;
};

struct NotifyCall {
  QString appName;
  uint replacesId = 0;
  QString appIcon;
  QString summary;
  QString body;
  QVariantMap hints;
  int timeout = 0;
  std::optional<NotifyImage> image;
};

class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  std::vector<NotifyCall> calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }

 public slots:
  QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList&, const QVariantMap& hints, int timeout) {
    std::optional<NotifyImage> image;
    if (hints.contains(QStringLiteral("image-data"))) {
      const auto argument = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
      if (argument.currentSignature() == QLatin1String("(iiibiiay)")) {
        NotifyImage read;
        argument.beginStructure();
        argument >> read.width >> read.height >> read.rowStride >> read.hasAlpha >> read.bitsPerSample >>
            read.channels >> read.data;
        argument.endStructure();
        image = read;
      }
    }
    QMutexLocker lock(&mutex_);
    calls_.push_back({appName, replacesId, appIcon, summary, body, hints, timeout, image});
    return replacesId != 0 ? replacesId : ++next_;
  }

 private:
  mutable QMutex mutex_;
  std::vector<NotifyCall> calls_;
  uint next_ = 40;
};

class FakeNetworkManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
  Q_PROPERTY(uint Metered READ metered)
 public:
  uint metered() const { return metered_.loadRelaxed(); }
  void setMetered(uint value) { metered_.storeRelaxed(value); }

 private:
  QAtomicInteger<uint> metered_{4};  // guess-no
};

}  // namespace kivo::test
