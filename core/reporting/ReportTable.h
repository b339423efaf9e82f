#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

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

  bool operator==(const ReportTable&) const = default;
};

}  // namespace kivo
