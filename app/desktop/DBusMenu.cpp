/*
 * Serves a flat menu of actions over the com.canonical.dbusmenu interface. The stream operators
 * marshal the layout, property and event structures. The adaptor turns each incoming call into a
 * query on DBusMenu, which maps entry ids to positions in its action list and builds property maps
 * from the actions' current state. A change of any action bumps the revision, and the adaptor
 * forwards that as the LayoutUpdated signal, after which hosts ask for the layout again.
 */
#include "desktop/DBusMenu.h"

#include <QAction>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>

namespace kivo {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& item) {
  argument.beginStructure();
  argument << item.id << item.properties;
  // Each child goes inside a variant, giving the av part of the signature. Declaring the element
  // type keeps the signature right even for an empty children list.
  argument.beginArray(qMetaTypeId<QDBusVariant>());
  for (const DBusMenuLayout& child : item.children) argument << QDBusVariant(QVariant::fromValue(child));
  argument.endArray();
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.beginArray();
  item.children.clear();
  // A child read off the bus arrives as a QDBusArgument inside the variant and is unpacked again.
  // A DBusMenuLayout stored directly is taken as it is, and anything else is dropped.
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    const QVariant value = child.variant();
    if (value.canConvert<QDBusArgument>()) {
      DBusMenuLayout entry;
      value.value<QDBusArgument>() >> entry;
      item.children << entry;
    } else if (value.canConvert<DBusMenuLayout>()) {
      item.children << value.value<DBusMenuLayout>();
    }
  }
  argument.endArray();
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
  argument.beginStructure();
  argument << item.id << item.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
  argument.beginStructure();
  argument << event.id << event.eventId << event.data << event.timestamp;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
  argument.beginStructure();
  argument >> event.id >> event.eventId >> event.data >> event.timestamp;
  argument.endStructure();
  return argument;
}

namespace {

// The interface itself, as QtDBus exports it from the menu's slots and properties.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  explicit DBusMenuAdaptor(DBusMenu* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {
    // Relays each new revision of the menu to hosts on the bus.
    connect(menu, &DBusMenu::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
  }
  // Protocol version 3, a left-to-right menu, a normal status and no extra icon theme paths.
  uint version() const { return 3; }
  QString textDirection() const { return QStringLiteral("ltr"); }
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

 public slots:
  // Types spelled in full: QtDBus looks them up by the names written here.
  uint GetLayout(int parentId, int, const QStringList&, kivo::DBusMenuLayout& layout) {
    // Depth and the requested property names are ignored, so the whole flat layout with every
    // property goes out each time. It carries the current revision, which a host can match against
    // LayoutUpdated.
    layout = menu_->layout(parentId);
    return menu_->revision();
  }
  QList<kivo::DBusMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList&) {
    QList<DBusMenuItem> items;
    // An id with no live action gets an empty map rather than an error.
    for (int id : ids) items << DBusMenuItem{id, menu_->properties(id)};
    return items;
  }
  // An id or a name the menu does not have is an error: an empty variant cannot be sent, and
  // the caller would wait for its timeout.
  QDBusVariant GetProperty(int id, const QString& name) {
    if (!menu_->hasItem(id)) {
      menu_->refuseCall(QStringLiteral("The menu has no item %1").arg(id));
      return QDBusVariant(QString());
    }
    QVariant value = menu_->properties(id).value(name);
    // A property the entry leaves out is answered with the protocol's default, so only names
    // outside that list fail.
    if (!value.isValid()) value = DBusMenu::defaultProperty(name);
    if (!value.isValid()) {
      menu_->refuseCall(QStringLiteral("The menu item %1 has no property %2").arg(id).arg(name));
      return QDBusVariant(QString());
    }
    return QDBusVariant(value);
  }
  // The result of handleEvent is dropped, since this call has no reply value.
  void Event(int id, const QString& eventId, const QDBusVariant&, uint) { menu_->handleEvent(id, eventId); }
  QList<int> EventGroup(const QList<kivo::DBusMenuEvent>& events) {
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
      // The reply lists the ids that could not be handled, such as an entry whose action has gone.
      if (!menu_->handleEvent(event.id, event.eventId)) errors << event.id;
    }
    return errors;
  }
  // False tells the host that the layout need not be refreshed before showing.
  bool AboutToShow(int) { return false; }
  QList<int> AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
    idErrors.clear();
    return {};
  }

 signals:
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  DBusMenu* menu_;
};

// "&Open" → "_Open", "&&" → "&", "_" → "__".
QString label(const QString& text) {
  // Trace of "&Open": the '&' is followed by 'O', so '_' is emitted, and the 'O' is copied on the
  // next step. A lone '&' at the end has nothing after it, falls through and is kept.
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('_')) {
      out += QStringLiteral("__");
    } else if (c == QLatin1Char('&') && i + 1 < text.size()) {
      out += text.at(i + 1) == QLatin1Char('&') ? QChar(QLatin1Char('&')) : QChar(QLatin1Char('_'));
      if (text.at(i + 1) == QLatin1Char('&')) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void DBusMenu::registerTypes() {
  // The lambda runs only on the first call, and C++ makes that initialisation thread-safe.
  static const bool done = [] {
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<QList<DBusMenuItem>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    return true;
  }();
  (void)done;
}

DBusMenu::DBusMenu(const QList<QAction*>& actions, QObject* parent) : QObject(parent) {
  registerTypes();
  // The adaptor is a child of the menu and goes away with it, so no handle is kept.
  new DBusMenuAdaptor(this);
  for (QAction* action : actions) {
    actions_ << action;
    // Every change, even one that leaves the menu looking the same, bumps the revision and reports
    // the root as changed.
    connect(action, &QAction::changed, this, [this] { emit layoutUpdated(++revision_, 0); });
  }
}

void DBusMenu::refuseCall(const QString& message) {
  // A direct call has no message to answer, so the refusal then does nothing.
  if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, message);
}

bool DBusMenu::hasItem(int id) const {
  // Ids are positions counted from 1. An id whose action has been deleted stays taken but fails
  // here.
  return id == 0 || (id >= 1 && id <= actions_.size() && actions_.at(id - 1));
}

// The values the menu protocol gives a property that an entry leaves out.
QVariant DBusMenu::defaultProperty(const QString& name) {
  static const QVariantMap defaults{
      {QStringLiteral("type"), QStringLiteral("standard")},
      {QStringLiteral("label"), QString()},
      {QStringLiteral("enabled"), true},
      {QStringLiteral("visible"), true},
      {QStringLiteral("icon-name"), QString()},
      {QStringLiteral("toggle-type"), QString()},
      {QStringLiteral("toggle-state"), -1},
      {QStringLiteral("children-display"), QString()},
  };
  // An unknown name gives an invalid QVariant, which GetProperty turns into an error.
  return defaults.value(name);
}

QVariantMap DBusMenu::properties(int id) const {
  if (id == 0) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
  if (id < 1 || id > actions_.size() || !actions_.at(id - 1)) return {};
  const QAction* action = actions_.at(id - 1);
  // A separator carries only its type; its label and state are left out.
  if (action->isSeparator()) return {{QStringLiteral("type"), QStringLiteral("separator")}};
  QVariantMap map{{QStringLiteral("label"), label(action->text())}};
  // enabled and visible are sent only when false, because their defaults are true. A disabled
  // "&Quit" gives {label: "_Quit", enabled: false}.
  if (!action->isEnabled()) map.insert(QStringLiteral("enabled"), false);
  if (!action->isVisible()) map.insert(QStringLiteral("visible"), false);
  return map;
}

DBusMenuLayout DBusMenu::layout(int parentId) const {
  DBusMenuLayout root{parentId, properties(parentId), {}};
  // Entries have no children, so any id other than the root comes back alone.
  if (parentId != 0) return root;
  for (int id = 1; id <= actions_.size(); ++id) {
    // A deleted action is left out, but the others keep their ids: with the second of three gone,
    // the children are 1 and 3.
    if (actions_.at(id - 1)) root.children << DBusMenuLayout{id, properties(id), {}};
  }
  return root;
}

bool DBusMenu::handleEvent(int id, const QString& eventId) {
  // Other event ids are accepted and do nothing.
  if (id < 1 || id > actions_.size() || !actions_.at(id - 1)) return false;
  // Triggered after the call returns: an action may quit or open a window.
  if (eventId == QLatin1String("clicked")) {
    QMetaObject::invokeMethod(actions_.at(id - 1).data(), &QAction::trigger, Qt::QueuedConnection);
  }
  return true;
}

}  // namespace kivo

#include "DBusMenu.moc"
