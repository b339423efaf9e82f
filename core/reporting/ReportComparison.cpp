#include "reporting/ReportGenerator.h"

#include <cmath>

namespace kivo::ReportGenerator {

ReportTable compare(const Report& a, const Report& b, const ValueFormatter& f, const Localize& L) {
  ReportTable table;
  table.title = L(QStringLiteral("Comparison"));
  for (const char* header : {"Metric", "Average A", "Average B", "Change", "Peak A", "Peak B"})
    table.headers.append(L(QString::fromLatin1(header)));
  const QString none = QStringLiteral("—");
  for (const auto& s : a.series) {
    const ReportSeriesSummary* t = nullptr;
    for (const auto& candidate : b.series) {
      if (candidate.metric == s.metric) {
        t = &candidate;
        break;
      }
    }
    if (!t) continue;
    // Every value in its own report's unit, as that report shows it (levels by name). Two figures
    // in different units (a rate and a size, from another computer's or version's report) are
    // never set against each other: the change says why there is none.
    const auto value = [&](const std::optional<double>& v) {
      return v ? display(*v, s.metric, s.unit, f, L) : none;
    };
    const auto valueB = [&](const std::optional<double>& v) {
      return v ? display(*v, t->metric, t->unit, f, L) : none;
    };
    if (t->unit != s.unit) {
      table.rows.append({s.name, value(s.average), valueB(t->average), L(QStringLiteral("Units differ")),
                         value(s.maximum), valueB(t->maximum)});
      continue;
    }
    QString change = none;
    // A ratio of level numbers means nothing: the two names say the change.
    if (s.unit != MetricUnit::level && s.average && t->average && *s.average != 0) {
      // From a tiny average the ratio can run to hundreds of digits: beyond a millionfold it
      // is said as a bound that fits the cell.
      constexpr double kLargest = 1e8;
      const double percent = (*t->average - *s.average) / std::fabs(*s.average) * 100.0;
      if (percent > kLargest)
        change = u'>' + f.percent(kLargest, 0);
      else if (percent < -kLargest)
        change = u'<' + f.percent(-kLargest, 0);
      else
        change = f.percent(percent, 1);
    }
    table.rows.append(
        {s.name, value(s.average), value(t->average), change, value(s.maximum), value(t->maximum)});
  }
  return table;
}

}  // namespace kivo::ReportGenerator
