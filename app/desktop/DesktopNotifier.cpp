/*
 * Posts alerts to the freedesktop notification server on the session bus. refreshStatus checks
 * asynchronously whether the server is running or can be started, records that as the notifier
 * status and then asks for the server's capabilities. post sends Notify and remembers the id
 * returned for each rule, so the next alert of that rule replaces the earlier one instead of
 * piling up. The icon is either a theme name or raw image data, and it may be drawn only when the
 * first notification goes out.
 */
#include "desktop/DesktopNotifier.h"

#include "desktop/DesktopLog.h"
#include "texts/BuildInfo.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QIcon>

#include <utility>

namespace kivo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
// Every bus call made here gives up after five seconds.
constexpr int kTimeoutMs = 5000;
}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), QStringLiteral("KIVO Monitor"),
                      BuildInfo::applicationId(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& sessionBus, QString appName, QString desktopEntry,
                                 QObject* parent)
    : Notifier(parent),
      bus_(sessionBus),
      appName_(std::move(appName)),
      desktopEntry_(std::move(desktopEntry)) {}

void DesktopNotifier::setIcon(const QString& name, bool installed, const QImage& image) {
  // A name the server cannot find is worse than none: it may show a broken icon, or log and show
  // nothing. The drawn image is sent once with every notification instead.
  iconName_ = installed ? name : QString();
  // Clearing the pending draw makes this choice final, so a later post does not overwrite it.
  iconImage_ = installed ? QVariant() : imageData(image);
  pendingIconDraw_ = nullptr;
}

void DesktopNotifier::setIconWhenNeeded(const QString& name, std::function<QImage()> draw) {
  // Nothing is drawn yet. post checks the theme and calls the function only if the name is
  // missing, and at most once.
  pendingIconName_ = name;
  pendingIconDraw_ = std::move(draw);
}

bool DesktopNotifier::themeHas(const QString& name) {
  return !name.isEmpty() && QIcon::hasThemeIcon(name);
}

QVariant DesktopNotifier::imageData(const QImage& image) {
  if (image.isNull()) return {};
  // Converting to RGBA8888 makes the pixels match what the structure declares: alpha present, 8
  // bits per sample and 4 channels.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QDBusArgument data;
  data.beginStructure();
  // Width, height, row stride, alpha flag, bits per sample, channels and then the pixel bytes, the
  // (iiibiiay) layout of the image-data hint.
  data << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8 << 4
       << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), static_cast<int>(rgba.sizeInBytes()));
  data.endStructure();
  return QVariant::fromValue(data);
}

void DesktopNotifier::refreshStatus() {
  if (!bus_.isConnected()) {
    // Without a bus connection the status is settled at once as denied.
    finishRefresh(false);
    return;
  }
  // Asked without waiting: a bus daemon that is slow to answer must not freeze the interface.
  QDBusMessage owned =
      QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("NameHasOwner"));
  owned << kService;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(owned, kTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<bool> reply = *call;
    call->deleteLater();
    // A failed call counts as no owner and falls through to the activation check.
    if (!reply.isError() && reply.value()) {
      finishRefresh(true);
      return;
    }
    // Not running: a service the bus can start on demand counts as there.
    const QDBusMessage list = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                             QStringLiteral("ListActivatableNames"));
    auto* next = new QDBusPendingCallWatcher(bus_.asyncCall(list, kTimeoutMs), this);
    connect(next, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* listed) {
      const QDBusPendingReply<QStringList> names = *listed;
      listed->deleteLater();
      // A failed listing counts as no server.
      finishRefresh(!names.isError() && names.value().contains(kService));
    });
  });
}

void DesktopNotifier::finishRefresh(bool present) {
  if (!present) qCDebug(desktopLog) << "No notification server on the session bus";
  setStatus(present ? NotificationStatus::authorized : NotificationStatus::denied);
  if (present) {
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onCapabilities);
  }
  // This is emitted before the capabilities arrive, so bodies posted in between are still escaped.
  emit statusRefreshed();
}

void DesktopNotifier::onCapabilities(QDBusPendingCallWatcher* watcher) {
  const QDBusPendingReply<QStringList> reply = *watcher;
  watcher->deleteLater();
  // On failure the capabilities stay as they were.
  if (!reply.isError()) capabilities_ = reply.value();
}

QVariantMap DesktopNotifier::hints(bool critical, const QString& desktopEntry, const QVariant& image) {
  QVariantMap hints;
  if (image.isValid()) hints.insert(QStringLiteral("image-data"), image);
  // Urgency 2 is critical and 1 is normal. Only normal alerts ask the server to stay silent.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(critical ? 2 : 1));
  if (!critical) hints.insert(QStringLiteral("suppress-sound"), true);
  if (!desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
  return hints;
}

QString DesktopNotifier::bodyText(const QString& body, const std::optional<QStringList>& capabilities) {
  // A server without markup shows the text as it is; any other may read tags and entities in it.
  if (capabilities && !capabilities->contains(QStringLiteral("body-markup"))) return body;
  return body.toHtmlEscaped();
}

void DesktopNotifier::post(const QUuid& rule, const QString& title, const QString& body, bool critical) {
  // Without a bus the alert is dropped silently.
  if (!bus_.isConnected()) return;
  if (pendingIconDraw_) {
    // exchange empties the pending function before setIcon runs, so drawing happens on the first
    // post only.
    const std::function<QImage()> draw = std::exchange(pendingIconDraw_, nullptr);
    const bool installed = themeHas(pendingIconName_);
    setIcon(pendingIconName_, installed, installed ? QImage() : draw());
  }
  QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // A replaces id of 0 asks for a new notification, and an id stored for this rule replaces that
  // one. There are no actions, and -1 leaves the timeout to the server.
  notify << appName_ << shown_.value(rule, 0u) << iconName_ << title << bodyText(body, capabilities_)
         << QStringList() << hints(critical, desktopEntry_, iconImage_) << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, kTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, rule](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<uint> reply = *call;
    call->deleteLater();
    if (reply.isError()) {
      qCDebug(desktopLog) << "A notification was not shown:" << reply.error().message();
      return;
    }
    // Only a successful reply records the id. After a failure the rule keeps its previous id.
    shown_.insert(rule, reply.value());
  });
}

}  // namespace kivo
