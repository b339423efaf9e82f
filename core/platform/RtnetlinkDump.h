#pragma once

#include "platform/RtnetlinkParser.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kivo {

// Asks the kernel for one dump of each type (RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE) over a
// netlink socket of its own and parses the answers into state, which is cleared first. The
// kernel answers at once; a receive waits at most a second, so a stuck socket holds no caller.
// False when the socket could not be made, a request or receive failed, or an answer was
// malformed or an error: the state is then not whole.
bool dumpRtnetlink(std::initializer_list<std::uint16_t> types, RtnetlinkState& state,
                   std::vector<unsigned char>& buffer);

}  // namespace kivo
