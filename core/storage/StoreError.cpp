/*
 * Builds the history store's opening exceptions, whose what() and description() text share one
 * formatter over kind and message.
 */
#include "storage/StoreError.h"

namespace kivo {

namespace {

QString describe(StoreError::Kind kind, const QString& message) {
  const char* name = kind == StoreError::Kind::open ? "open" : "sql";
  // Kind::sql with message "no such table" gives sql("no such table").
  return QStringLiteral("%1(\"%2\")").arg(QLatin1String(name), message);
}

}  // namespace

StoreError::StoreError(Kind kind, const QString& message, bool inUse)
    : std::runtime_error(describe(kind, message).toStdString()),
      kind_(kind),
      message_(message),
      inUse_(inUse) {}

StoreError StoreError::folderNotAnswering(const QString& message) {
  // inUse stays false; only the folder flag is set.
  StoreError error(Kind::open, message);
  error.folderNotAnswering_ = true;
  return error;
}

QString StoreError::description() const {
  return describe(kind_, message_);
}

}  // namespace kivo
