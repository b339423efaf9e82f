#include "texts/Localized.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <climits>

namespace kivo {

namespace {

// Keys that stay as they are (metric names written into reports and the catalogue, the System
// table's row names) but name another system's idea of a thing: what a Linux user reads instead.
const QHash<QString, QString>& linuxWording() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("Wired memory"), QStringLiteral("Kernel and locked memory")},
      {QStringLiteral("App memory"), QStringLiteral("App and shared memory")},
      {QStringLiteral("App memory + wired + compressed."),
       QStringLiteral("App and shared memory + kernel and locked memory + compressed.")},
      {QStringLiteral("Startup volume available"), QStringLiteral("Space available on /")},
      {QStringLiteral("Chip"), QStringLiteral("Processor")},
  };
  return table;
}

// A translation wins; without one, the Linux wording, else the key itself.
QString worded(const char* key, QString text) {
  const auto& table = linuxWording();
  if (text == QLatin1String(key)) {
    if (const auto found = table.constFind(text); found != table.cend()) return *found;
  }
  return text;
}

}  // namespace

QString tr(const char* key) {
  return worded(key, QCoreApplication::translate("KIVO", key));
}

QString translated(const QString& key) {
  const QByteArray utf8 = key.toUtf8();
  return worded(utf8.constData(), QCoreApplication::translate("KIVO", utf8.constData()));
}

QString trCount(const char* one, const char* many, qint64 n) {
  // Qt's %n takes an int; a count beyond it is clamped rather than wrapped.
  const int clamped = static_cast<int>(std::clamp<qint64>(n, INT_MIN, INT_MAX));
  return QCoreApplication::translate("KIVO", n == 1 ? one : many, nullptr, clamped);
}

}  // namespace kivo
