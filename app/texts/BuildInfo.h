#pragma once

#include <QString>

namespace kivo::BuildInfo {

// The version of the build ("0.1.0"), as CMake's project() gives it: what --version prints and
// the About pane states.
QString version();
// The reverse-DNS id of the application: the name of its desktop entry, metainfo and icon, and
// its Wayland app id.
QString applicationId();

}  // namespace kivo::BuildInfo
