#pragma once

#include "collectors/PowerSample.h"

#include <QString>

namespace kivo::PowerText {

// "Fully charged", else "Charging", else the source's state ("On battery" ...). Whether a
// battery exists and its charge play no part.
QString state(const PowerSample& sample);
// "AC adapter", "Battery", "UPS", "Unknown".
QString source(PowerSourceKind kind);
// The headline of a computer without a battery: its source where the kernel names one, else
// "No battery" (the supply is not known, but the missing battery is).
QString sourceWithoutBattery(PowerSourceKind kind);

}  // namespace kivo::PowerText
