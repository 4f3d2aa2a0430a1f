#include "framework/TCSI/Assertion.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/ITraceController.h"

namespace TCSI {

void assertionFailed(const char* sourceFile, int line)
{
    const char* file = sourceFile ? sourceFile : "";
    if (ITraceController* controller = getTraceController()) {
        const std::uint32_t threadId = OXF::getOSFactory()->getCurrentThreadId();
        controller->onAssertionFailed(threadId, file, line);
    } else {
        std::fprintf(stderr, "Assertion failed! (%s:%d)\n", file, line);
        std::fflush(stderr);
    }
    std::abort();
}

}  // namespace TCSI
