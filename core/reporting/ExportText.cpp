/*
 * Turns numbers and moments into fixed, locale-free text for exported files, and reads one date
 * form back. The shortest-decimal writer underlies shortestDecimal and is also used by the JSON
 * writer. The ISO functions all end in JsonFields' UTC formatter; isoDateWithOffset reuses it by
 * shifting the time by the local offset and swapping the trailing Z for that offset. parseIsoDate
 * accepts that UTC form or a numeric offset and returns the moment in UTC.
 */
#include "reporting/ExportText.h"

#include "metrics/JsonFields.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kivo::ExportText {

void appendShortestDecimal(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("nan");
    return;
  }
  if (std::isinf(value)) {
    out.append(value > 0 ? "inf" : "-inf");
    return;
  }
  char buffer[64];
  const double magnitude = std::fabs(value);
  // Fixed notation is used for magnitudes from 1e-4 up to just below 1e16; zero is kept fixed, so
  // it prints as "0.0".
  const bool exponent = magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4);
  // With no precision argument, to_chars writes the shortest text that reads back as the same
  // double; 0.1 gives "0.1".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 exponent ? std::chars_format::scientific : std::chars_format::fixed);
  out.append(buffer, end);
  // Whole values such as 3.0 come out as "3", and this keeps them readable as doubles: "3.0".
  // Exponent forms already read as doubles.
  if (!exponent && std::find(buffer, end, '.') == end) out.append(".0");
}

QByteArray shortestDecimal(double value) {
  std::string out;
  appendShortestDecimal(out, value);
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void appendFixed3(std::string& out, double value) {
  if (!std::isfinite(value)) {
    appendShortestDecimal(out, value);
    return;
  }
  // A finite double written in fixed notation can run to about 309 integer digits plus the three
  // decimals, so the buffer is sized for the largest one.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, end);
}

void appendIsoDate(std::string& out, double secondsSince1970) {
  JsonFields::appendDocumentDate(out, secondsSince1970);
}

QByteArray isoDateFromSeconds(double secondsSince1970) {
  std::string out;
  appendIsoDate(out, secondsSince1970);
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray isoDateWithOffset(double secondsSince1970) {
  if (!std::isfinite(secondsSince1970)) return {};
  const double whole = std::floor(secondsSince1970);
  // Bounding the magnitude keeps the qint64 conversion below in range.
  if (std::fabs(whole) > 1e15) return {};
  const int offset = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(whole)).offsetFromUtc();
  // The local clock's figures are those of UTC moved by the offset; the Z then becomes the offset.
  QByteArray text = isoDateFromSeconds(whole + offset);
  // An out-of-range time gives an empty text with no Z, and that passes through here as empty.
  if (!text.endsWith('Z')) return {};
  text.chop(1);
  const int minutes = std::abs(offset) / 60;
  char zone[8];
  // An offset of -19800 s gives 330 minutes, written as "-05:30". The % 100 keeps the hours to two
  // digits, so the result fits the 8-byte buffer.
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60 % 100, minutes % 60);
  return text + zone;
}

QByteArray isoDate(const QDateTime& date) {
  if (!date.isValid()) return {};
  const qint64 ms = date.toMSecsSinceEpoch();
  // Whole seconds toward the past, also before 1970.
  qint64 secs = ms / 1000;
  // Division truncates toward zero. -1500 ms gives secs -1 with a remainder of -500, so this steps
  // back to -2, the second that actually began it.
  if (ms % 1000 < 0) --secs;
  return isoDateFromSeconds(static_cast<double>(secs));
}

std::optional<QDateTime> parseIsoDate(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
  if (!date.isValid() || !time.isValid() || date.year() < 1) return std::nullopt;
  int offset = 0;
  // The regex allows either a Z in group 7 or a sign with hours and minutes. An empty Z therefore
  // means a numeric offset such as "+02:00", which gives 7200 s.
  if (match.captured(7).isEmpty()) {
    const int hours = match.captured(9).toInt();
    const int minutes = match.captured(10).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    offset = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
  }
  QDateTime utc(date, time, QTimeZone::utc());
  // A local time that is ahead of UTC by the offset lies behind it in UTC, so the offset is
  // subtracted.
  return utc.addSecs(-offset);
}

}  // namespace kivo::ExportText
