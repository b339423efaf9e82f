#pragma once

#include "platform/FileWriter.h"

#include <optional>

#include <sys/types.h>

// Where tests stand in for the system under the file writer and the rule for shared folders'
// links. The program sets none; unset, each costs a write or a link one atomic load.
namespace kivo::WriteSeams {

struct Fault {
  FileWriter::Step step;
  int error = 0;
};

// Asked once as every write begins: the step at which it fails, and with which errno.
using NextFault = std::optional<Fault> (*)();
void setNextFault(NextFault source);

// Every link taken to belong to this user (absent: to its real owner); without root a test
// cannot give a link another owner.
void setLinkOwner(std::optional<uid_t> owner);

}  // namespace kivo::WriteSeams
