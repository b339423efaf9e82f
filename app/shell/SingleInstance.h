#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kivo {

// One running instance per history database. The first launch on a database owns a session-bus
// name derived from the database's folder; a later launch on the same database finds the name
// taken, asks its owner to bring its main window forward (on the section it names, if any), and
// ends. Another database gives another name, so such a launch runs on its own. Without a
// session bus every launch runs.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    primary,     // this process owns the name and answers activation requests
    handedOver,  // another instance owns it and was asked to show itself
    alone,       // no bus, or the name could not be had: run without the guard
  };

  static inline const QString kObjectPath = QStringLiteral("/io/kivo/Monitor");
  // The org.freedesktop.Application action that opens a section; its parameter is the
  // section's raw value.
  static inline const QString kOpenSectionAction = QStringLiteral("open-section");

  // "io.kivo.Monitor.h<hash>", the hash taken over the identity of the database's folder (device
  // and inode) and the file's name when the folder exists, else over its cleaned absolute path.
  static QString serviceName(const QString& databasePath);

  SingleInstance(QDBusConnection bus, const QString& databasePath, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Claims the name or hands over to its owner, asking it for section (a raw value) when one
  // is given. Call once, before opening the database.
  Outcome claim(const QString& section = {});
  const QString& name() const { return name_; }
  // After a hand-over with a section: whether the owner took it (one too old to know the
  // action was only asked to come forward).
  bool sectionPassed() const { return sectionPassed_; }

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
  bool owned_ = false;
  bool sectionPassed_ = false;
};

}  // namespace kivo
