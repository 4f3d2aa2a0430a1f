// Where the exception manager meets the application bus: whether a bus manager is installed
// (asked while relations are resolved, which records the relation), and the posting of one
// exception message to the display.
#pragma once

#include <cstdint>

namespace EXM {

bool isMsgBusInstalled();
// An exception message (bus kind 1) with type = severity, code = kind code and the text.
void postOnBus(std::int32_t type, std::int32_t code, const char* text);

}  // namespace EXM
