/*
 * Turns power readings into the words a person reads, each passed through tr so a loaded
 * translation wins; state ranks a full charge above charging above the source, and
 * sourceWithoutBattery differs from source only for the unknown kind.
 */
#include "texts/PowerText.h"

#include "texts/Localized.h"

namespace kivo::PowerText {

QString state(const PowerSample& sample) {
  // Charged is checked before charging, so a sample with both flags set reads "Fully charged".
  if (sample.isCharged) return tr("Fully charged");
  if (sample.isCharging) return tr("Charging");
  switch (sample.source) {
    case PowerSourceKind::ac:
      return tr("On AC power, not charging");
    case PowerSourceKind::battery:
      return tr("On battery");
    case PowerSourceKind::ups:
      return tr("On UPS power");
    case PowerSourceKind::unknown:
      break;
  }
  // Reached for the unknown kind and for any value outside the named cases.
  return tr("Power source unknown");
}

QString source(PowerSourceKind kind) {
  return tr(PowerSource::word(kind));
}

QString sourceWithoutBattery(PowerSourceKind kind) {
  return kind == PowerSourceKind::unknown ? tr("No battery") : source(kind);
}

}  // namespace kivo::PowerText
