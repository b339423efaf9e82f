/*
 * Builds the dashboard's system card: uptime, process count, one-minute load average and machine
 * model as key–value rows. The rows are created once and refilled from WidgetPresenter::system on
 * each refresh.
 */
#include "features/dashboard/widgets/SystemWidget.h"

#include "design/KeyValueRow.h"
#include "features/dashboard/WidgetPresenter.h"
#include "model/MonitorModel.h"
#include "texts/Localized.h"
#include "texts/ScopeText.h"

#include <QBoxLayout>
#include <QDateTime>

namespace kivo {

SystemWidget::SystemWidget(MonitorModel& model, WidgetSize size, QWidget* parent)
    : WidgetView(model, WidgetKind::system, size, parent) {
  auto* layout = columnLayout();
  // The keys follow the same order as the values refresh sets into rows 0 to 3. Each label is
  // adapted to the model's own scope.
  const char* keys[] = {"Uptime", "Processes", "Load average (1 min)", "Model"};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i] = new KeyValueRow(ScopeText::label(keys[i], model.ownScope()), std::nullopt, std::nullopt,
                               std::nullopt, column());
    layout->addWidget(rows_[i]);
  }
  layout->addStretch(1);
  refresh();
}

void SystemWidget::refresh() {
  // Passes the current UTC time so that uptime is measured at the moment of the refresh.
  const auto state = WidgetPresenter::system(model(), QDateTime::currentDateTimeUtc());
  rows_[0]->setValue(state.uptime);
  rows_[1]->setValue(state.processes);
  rows_[2]->setValue(state.load);
  rows_[3]->setValue(state.model);
}

}  // namespace kivo
