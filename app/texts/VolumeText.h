#pragma once

#include <QString>

#include <vector>

namespace kivo {

// What a person is told about volumes that stopped answering.
namespace VolumeText {

// "/mnt/nas is not answering", or the mount points joined for several; empty for none.
QString notAnswering(const std::vector<QString>& mountPoints);

}  // namespace VolumeText

}  // namespace kivo
