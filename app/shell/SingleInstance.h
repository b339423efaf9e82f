#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kivo {

// One running instance per history database. The first launch on a database owns a session-bus
// name derived from the database's folder; a later launch on the same database finds the name
// taken, asks its owner to bring its main window forward (on the section it names, if any), and
// ends. Another database gives another name, so such a launch runs on its own. Without a
// session bus every launch runs. One session bus may serve two desktops (a local and a remote
// one): a launch tells where its windows would appear, and an owner whose windows are elsewhere
// refuses to come forward and says where it runs, so no launch claims a window it cannot see.
class SingleInstance : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  enum class Outcome {
    primary,     // this process owns the name and answers activation requests
    handedOver,  // another instance owns it and was asked to show itself
    alone,       // no bus, or the name could not be had: run without the guard
    elsewhere,   // another instance owns it, but shows its windows on another display
  };

  // Where a process's windows appear: its Qt platform, the X display it names (DISPLAY, the
  // screen left out) and the Wayland socket it names (WAYLAND_DISPLAY, placed as libwayland
  // places it). An empty place is taken to be anywhere.
  struct Place {
    QString platform;
    QString x;
    QString wayland;
    bool operator==(const Place&) const = default;
  };
  static Place placeOf(const QString& platform, const QString& display, const QString& waylandDisplay,
                       const QString& runtimeDir);
  // "on display :72", "on the Wayland display wayland-0", "without a display (the offscreen
  // platform)".
  static QString describe(const Place& place);
  // The place a launch sends in its platform data, and whether the owner at ownerPlace shows its
  // windows where that launch would (always, for a caller that sends none, as a desktop's own
  // launcher).
  static QVariantMap placeData(const Place& place);
  static bool sameDesktop(const Place& ownerPlace, const QVariantMap& platformData);

  static inline const QString kObjectPath = QStringLiteral("/io/kivo/Monitor");
  // The org.freedesktop.Application action that opens a section; its parameter is the
  // section's raw value.
  static inline const QString kOpenSectionAction = QStringLiteral("open-section");

  // "io.kivo.Monitor.h<hash>", the hash taken over the identity of the database's folder (device
  // and inode) and the file's name when the folder exists, else over its cleaned absolute path.
  // A folder on a mount that does not answer is not looked at (the look would never return):
  // its path stands in for it.
  static QString serviceName(const QString& databasePath, bool folderAnswers = true);

  SingleInstance(QDBusConnection bus, const QString& databasePath, bool folderAnswers = true,
                 QObject* parent = nullptr);
  ~SingleInstance() override;

  // Where this process's windows appear; sent with a hand-over, and compared as the owner.
  void setPlace(const Place& place) { place_ = place; }
  const Place& place() const { return place_; }

  // Claims the name or hands over to its owner, asking it for section (a raw value) when one
  // is given. Call once, before opening the database.
  Outcome claim(const QString& section = {});
  const QString& name() const { return name_; }
  // After a hand-over with a section: whether the owner took it (one too old to know the
  // action was only asked to come forward).
  bool sectionPassed() const { return sectionPassed_; }
  // After Outcome::elsewhere: where the owner runs, as describe() says it.
  const QString& ownerPlace() const { return ownerPlace_; }
  // Where the owner's windows are, for a caller whose platform data says it is elsewhere;
  // absent when they are where the caller is.
  std::optional<QString> elsewhereFor(const QVariantMap& platformData) const;

  // What the bus asks for (section empty: only the window), taken on the next turn of the event
  // loop. Requests coalesce: however many arrive meanwhile, one activation follows, on the
  // latest section asked for and with the latest platform data, so a flood of calls costs a
  // few bytes and no queued events.
  void request(const QString& section, const QVariantMap& platformData);

 signals:
  // Another launch asked for the main window; platformData carries its activation token.
  void activationRequested(const QVariantMap& platformData);
  // Another launch asked for the main window on this section (a raw value, unchecked).
  void sectionRequested(const QString& section, const QVariantMap& platformData);

 private:
  friend class SingleInstanceAdaptor;
  struct Pending {
    QString section;
    QVariantMap platformData;
  };
  void deliver();
  QDBusConnection bus_;
  std::optional<Pending> pending_;
  QString name_;
  Place place_;
  QString ownerPlace_;
  bool owned_ = false;
  bool sectionPassed_ = false;
};

}  // namespace kivo
