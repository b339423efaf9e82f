#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// Reads a small file of our own (the settings, the autostart entry) without ever waiting: a
// named pipe put where the file belongs would block an ordinary open until someone writes into
// it, and a device might never answer. Only a regular file is read.
namespace RegularFileRead {

struct Result {
  bool missing = false;  // nothing at the path: not a problem
  QString problem;       // a sentence without its full stop, or empty
  QString reason;        // the same without the path ("a named pipe, not a regular file"), or empty
  QByteArray bytes;      // at most maxBytes + 1 bytes, so a caller sees "too large"
  bool ok() const { return !missing && problem.isEmpty(); }
};

Result read(const QString& path, qint64 maxBytes);

// What a file that is not a regular file is, as a person says it ("a named pipe"); empty for a
// regular file.
QString kindOf(unsigned mode);

}  // namespace RegularFileRead

}  // namespace kivo
