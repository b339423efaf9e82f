#include "shell/SingleInstance.h"

#include "desktop/DisplayProbe.h"

#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kivo {

// The standard interface a desktop uses to activate a running application.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  static inline const QString kElsewhere = QStringLiteral("io.kivo.Monitor.Error.OnAnotherDisplay");

  explicit SingleInstanceAdaptor(SingleInstance* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

 public slots:
  void Activate(const QVariantMap& platformData) {
    if (!refusedElsewhere(platformData)) owner_->request({}, platformData);
  }
  // An action this instance does not know still brings the window forward.
  void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData) {
    if (refusedElsewhere(platformData)) return;
    QString section;
    if (name == SingleInstance::kOpenSectionAction && parameter.size() == 1) {
      const QVariant& value = parameter.first();
      section = value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString()
                                                 : value.toString();
    }
    owner_->request(section, platformData);
  }

 private:
  // A window the caller cannot see is not brought forward: the caller is told where it is.
  bool refusedElsewhere(const QVariantMap& platformData) {
    const auto elsewhere = owner_->elsewhereFor(platformData);
    // The bus's context for a call to an adaptor is its object's.
    if (elsewhere && owner_->calledFromDBus()) owner_->sendErrorReply(kElsewhere, *elsewhere);
    return elsewhere.has_value();
  }

  SingleInstance* owner_;
};

namespace {

constexpr int kCallTimeoutMs = 5'000;
const QString kInterface = QStringLiteral("org.freedesktop.Application");
const QString kPlatformKey = QStringLiteral("io.kivo.platform");
const QString kXKey = QStringLiteral("io.kivo.x11-display");
const QString kWaylandKey = QStringLiteral("io.kivo.wayland-display");

// ":72.0", "unix:72" and ":72" are one display; "localhost:10" (a forwarded one) is another.
QString xDisplay(const QString& display) {
  QString name = display.trimmed();
  const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) return name;
  if (const qsizetype dot = name.indexOf(QLatin1Char('.'), colon); dot > 0) name.truncate(dot);
  if (name.startsWith(QLatin1String("unix:"))) name.remove(0, 4);
  return name;
}

// What the name is made from: the history folder's identity (device and inode) when it exists, so
// every path to it (a link, a bind mount) leads to the same name; else the cleaned path.
QString historyIdentity(const QString& databasePath, bool folderAnswers) {
  const QFileInfo info(databasePath);
  struct stat folder {};
  if (folderAnswers && ::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0 &&
      S_ISDIR(folder.st_mode)) {
    return QStringLiteral("folder %1:%2/%3")
        .arg(static_cast<qulonglong>(folder.st_dev))
        .arg(static_cast<qulonglong>(folder.st_ino))
        .arg(info.fileName());
  }
  return QDir::cleanPath(info.absoluteFilePath());
}

QVariantMap ownPlatformData() {
  // Lets the running instance take focus on desktops that demand a token for it.
  static const std::pair<const char*, const char*> kSources[] = {
      {"XDG_ACTIVATION_TOKEN", "activation-token"},
      {"DESKTOP_STARTUP_ID", "desktop-startup-id"},
  };
  QVariantMap data;
  for (const auto& [variable, key] : kSources) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) data.insert(QString::fromLatin1(key), value);
  }
  return data;
}

}  // namespace

SingleInstance::Place SingleInstance::placeOf(const QString& platform, const QString& display,
                                              const QString& waylandDisplay, const QString& runtimeDir) {
  Place place;
  place.platform = platform;
  place.x = display.isEmpty() ? QString() : xDisplay(display);
  if (!waylandDisplay.isEmpty()) place.wayland = DisplayProbe::waylandSocket(waylandDisplay, runtimeDir);
  return place;
}

QString SingleInstance::describe(const Place& place) {
  if (place.platform == QLatin1String("xcb") && !place.x.isEmpty())
    return QStringLiteral("on display %1").arg(place.x);
  if (place.platform.startsWith(QLatin1String("wayland")) && !place.wayland.isEmpty())
    return QStringLiteral("on the Wayland display %1").arg(place.wayland.section(QLatin1Char('/'), -1));
  if (place.platform == QLatin1String("offscreen") || place.platform == QLatin1String("minimal"))
    return QStringLiteral("without a display (the %1 platform)").arg(place.platform);
  return QStringLiteral("on the %1 platform").arg(place.platform);
}

QVariantMap SingleInstance::placeData(const Place& place) {
  if (place.platform.isEmpty()) return {};
  return {{kPlatformKey, place.platform}, {kXKey, place.x}, {kWaylandKey, place.wayland}};
}

bool SingleInstance::sameDesktop(const Place& ownerPlace, const QVariantMap& platformData) {
  if (ownerPlace.platform.isEmpty() || !platformData.contains(kPlatformKey)) return true;
  // The caller's variables name what it could see: an X window on its DISPLAY (Xwayland's too),
  // a Wayland one on its WAYLAND_DISPLAY, whatever platform the caller itself picked.
  if (ownerPlace.platform == QLatin1String("xcb"))
    return !ownerPlace.x.isEmpty() && platformData.value(kXKey).toString() == ownerPlace.x;
  if (ownerPlace.platform.startsWith(QLatin1String("wayland")))
    return !ownerPlace.wayland.isEmpty() && platformData.value(kWaylandKey).toString() == ownerPlace.wayland;
  return platformData.value(kPlatformKey).toString() == ownerPlace.platform;
}

std::optional<QString> SingleInstance::elsewhereFor(const QVariantMap& platformData) const {
  if (sameDesktop(place_, platformData)) return std::nullopt;
  return describe(place_);
}

QString SingleInstance::serviceName(const QString& databasePath, bool folderAnswers) {
  const QByteArray hash = QCryptographicHash::hash(historyIdentity(databasePath, folderAnswers).toUtf8(),
                                                   QCryptographicHash::Sha256)
                              .toHex();
  return QStringLiteral("io.kivo.Monitor.h") + QString::fromLatin1(hash.left(32));
}

SingleInstance::SingleInstance(QDBusConnection bus, const QString& databasePath, bool folderAnswers,
                               QObject* parent)
    : QObject(parent), bus_(std::move(bus)), name_(serviceName(databasePath, folderAnswers)) {}

SingleInstance::~SingleInstance() {
  if (owned_) {
    bus_.unregisterObject(kObjectPath);
    bus_.unregisterService(name_);
  }
}

void SingleInstance::request(const QString& section, const QVariantMap& platformData) {
  if (pending_) {
    // A plain activation after a section keeps the section: the window comes forward on it.
    if (!section.isEmpty()) pending_->section = section;
    pending_->platformData = platformData;
    return;
  }
  pending_ = Pending{section, platformData};
  QMetaObject::invokeMethod(this, &SingleInstance::deliver, Qt::QueuedConnection);
}

void SingleInstance::deliver() {
  if (!pending_) return;
  const Pending asked = std::move(*pending_);
  pending_.reset();
  if (asked.section.isEmpty())
    emit activationRequested(asked.platformData);
  else
    emit sectionRequested(asked.section, asked.platformData);
}

SingleInstance::Outcome SingleInstance::claim(const QString& section) {
  if (!bus_.isConnected() || !bus_.interface()) return Outcome::alone;
  // Twice: an owner that quits between our attempt and our call leaves the name free.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto reply = bus_.interface()->registerService(name_, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
      new SingleInstanceAdaptor(this);
      if (!bus_.registerObject(kObjectPath, this)) {
        bus_.unregisterService(name_);
        return Outcome::alone;
      }
      owned_ = true;
      return Outcome::primary;
    }
    if (!reply.isValid()) return Outcome::alone;
    QVariantMap platformData = ownPlatformData();
    platformData.insert(placeData(place_));
    if (!section.isEmpty()) {
      QDBusMessage call =
          QDBusMessage::createMethodCall(name_, kObjectPath, kInterface, QStringLiteral("ActivateAction"));
      call << kOpenSectionAction << QVariantList{QVariant::fromValue(QDBusVariant(section))} << platformData;
      const QDBusMessage answer = bus_.call(call, QDBus::Block, kCallTimeoutMs);
      if (answer.type() == QDBusMessage::ReplyMessage) {
        sectionPassed_ = true;
        return Outcome::handedOver;
      }
      if (answer.errorName() == SingleInstanceAdaptor::kElsewhere) {
        ownerPlace_ = answer.errorMessage();
        return Outcome::elsewhere;
      }
      // The owner is gone (the name is tried again), or does not know the action.
      if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) continue;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(name_, kObjectPath, kInterface, QStringLiteral("Activate"));
    call << platformData;
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) return Outcome::handedOver;
    if (answer.errorName() == SingleInstanceAdaptor::kElsewhere) {
      ownerPlace_ = answer.errorMessage();
      return Outcome::elsewhere;
    }
  }
  return Outcome::alone;
}

}  // namespace kivo

#include "SingleInstance.moc"
