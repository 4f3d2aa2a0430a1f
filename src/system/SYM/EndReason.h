// Why the system is ending, as the console names it when qel ends: the first reason noted in a
// run wins (a termination request, a signal, the simulator's close mark, a fatal error).
#pragma once

#include <string>

namespace SYM {

// Keeps the reason unless one was noted before; any thread.
void noteEndReason(const std::string& reason);
// The first reason noted; empty when none was.
std::string getEndReason();
// For tests: no reason noted.
void clearEndReason();

}  // namespace SYM
