#pragma once

#include "desktop/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace kivo {

// org.freedesktop.Notifications on the session bus. Authorized while the service is running or
// can be started; denied otherwise (no bus, no service). The bus is never waited on: a refresh
// ends in statusRefreshed() once the bus has answered (at once without a bus).
class DesktopNotifier : public Notifier {
  Q_OBJECT
 public:
  explicit DesktopNotifier(QObject* parent = nullptr);
  DesktopNotifier(const QDBusConnection& sessionBus, QString appName, QString desktopEntry,
                  QObject* parent = nullptr);

  // The application's icon on every notification: its name (the app_icon), when the desktop's
  // icon theme has it installed, else the image as the image-data hint. By default neither.
  void setIcon(const QString& name, bool installed, const QImage& image);
  // The same, decided when the first notification is sent: asking the icon theme and drawing
  // the image would otherwise cost the launch several milliseconds before its first paint.
  void setIconWhenNeeded(const QString& name, std::function<QImage()> draw);
  // Whether the desktop's icon theme (or hicolor under it) has an icon of that name.
  static bool themeHas(const QString& name);

  void refreshStatus() override;
  void post(const QUuid& rule, const QString& title, const QString& body, bool critical) override;

  // The hints of one notification: urgency 2 for critical rules (which keep the server's
  // sound), 1 and no sound otherwise; the desktop entry; the image when one is given.
  static QVariantMap hints(bool critical, const QString& desktopEntry, const QVariant& image = {});
  // An image in the image-data hint's form (width, height, row stride, alpha, 8 bits, 4 channels,
  // RGBA bytes); none for a null image.
  static QVariant imageData(const QImage& image);
  // The body as sent: escaped when the server reads markup (or has not said).
  static QString bodyText(const QString& body, const std::optional<QStringList>& capabilities);

 private:
  void finishRefresh(bool present);
  void onCapabilities(QDBusPendingCallWatcher* watcher);

  QDBusConnection bus_;
  QString appName_;
  QString desktopEntry_;
  QString iconName_;
  QVariant iconImage_;
  QString pendingIconName_;
  std::function<QImage()> pendingIconDraw_;
  std::optional<QStringList> capabilities_;
  QHash<QUuid, uint> shown_;  // rule → the server's id of its notification
};

}  // namespace kivo
