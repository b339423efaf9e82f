#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

// The figure behind one cell, free of any locale: its number (in the metric's base unit: bytes,
// percent, seconds) and its moment (seconds since 1970). Either, both or neither.
struct ReportCellValue {
  std::optional<double> number;
  std::optional<double> time;

  bool empty() const { return !number && !time; }
  bool operator==(const ReportCellValue&) const = default;
};

// A titled table of texts, every cell already formatted and localised.
struct ReportTable {
  QString title;
  QStringList headers;
  // A row may hold a different number of cells than there are headers; writers keep it as it is.
  QList<QStringList> rows;
  // Its cells are sentences the monitor composed from names already in their visible form (the
  // events): shown with the isolates around those names kept. The other tables hold outside text
  // as it came (process, volume and host names), every character of it shown.
  bool composed = false;
  // A line under the title that says what the table is of ("At 11:39, when this report was made");
  // empty for none.
  QString note{};
  // Beside `rows`, cell for cell: the figure behind each cell. Shorter rows, or none at all, mean
  // cells without one.
  QList<QList<ReportCellValue>> values{};

  // The figure behind a cell; empty when it has none.
  ReportCellValue value(qsizetype row, qsizetype column) const {
    if (row < 0 || row >= values.size() || column < 0 || column >= values[row].size()) return {};
    return values[row][column];
  }

  bool operator==(const ReportTable&) const = default;
};

}  // namespace kivo
