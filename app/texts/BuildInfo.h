#pragma once

#include <QString>

namespace kivo::BuildInfo {

// The version of the build ("0.1.0"), as CMake's project() gives it.
QString version();
// The reverse-DNS id of the application: the name of its desktop entry, metainfo and icon, and
// its Wayland app id.
QString applicationId();
// The number of commits the build was configured from; "—" when built outside a git checkout.
QString buildNumber();

}  // namespace kivo::BuildInfo
