/*
 * Puts a thermal level into translated words: its name from Thermal::word, a sentence on what the
 * level means, and a caption that appears only when a level is present.
 */
#include "texts/ThermalText.h"

#include "texts/Localized.h"

namespace kivo::ThermalText {

QString name(ThermalLevel level) {
  return tr(Thermal::word(level));
}

QString explanation(ThermalLevel level) {
  switch (level) {
    case ThermalLevel::nominal:
      return tr("The system is within its normal thermal range.");
    case ThermalLevel::fair:
      return tr("The system is warm. The kernel may begin to reduce performance.");
    case ThermalLevel::serious:
      return tr("The system is hot. The kernel may reduce performance.");
    case ThermalLevel::critical:
      return tr(
          "The system is at its critical temperature. The kernel shuts the computer down to protect it.");
  }
  // Only a value outside the four named levels reaches this line, and it reads as nominal.
  return tr("The system is within its normal thermal range.");
}

QString caption(std::optional<ThermalLevel> level) {
  // An absent level gives an empty caption, not a text.
  return level ? tr("Estimated from thermal zones") : QString();
}

}  // namespace kivo::ThermalText
