/*
 * Reports the build's version and application id from KIVO_VERSION and KIVO_APP_ID, with fallbacks
 * when undefined.
 */
#include "texts/BuildInfo.h"

#ifndef KIVO_VERSION
#define KIVO_VERSION "0.0.0"
#endif
#ifndef KIVO_APP_ID
#define KIVO_APP_ID "io.kivo.Monitor"
#endif

namespace kivo::BuildInfo {

QString version() {
  return QStringLiteral(KIVO_VERSION);
}

QString applicationId() {
  return QStringLiteral(KIVO_APP_ID);
}

}  // namespace kivo::BuildInfo
