// The one routine that every failed internal check calls: it reports the
// failure and ends the process abnormally. It never returns.
#pragma once

namespace TCSI {

[[noreturn]] void assertionFailed(const char* sourceFile, int line);

}  // namespace TCSI

// Checks an internal condition; a failure is a programming error and ends the process.
#define QEL_ASSERT(cond)                                   \
    do {                                                   \
        if (!(cond)) ::TCSI::assertionFailed(__FILE__, __LINE__); \
    } while (0)
