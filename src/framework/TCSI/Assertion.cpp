#include "framework/TCSI/Assertion.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/ITraceController.h"

namespace TCSI {

namespace {

// Set while this thread reports; a check failing inside the report ends the process without
// reporting again.
thread_local bool t_reporting = false;

}  // namespace

void assertionFailed(const char* sourceFile, int line)
{
    const char* file = sourceFile ? sourceFile : "";
    CTraceControllerUse controller;
    if (controller && !t_reporting) {
        t_reporting = true;
        const std::uint32_t threadId = OXF::getOSFactory()->getCurrentThreadId();
        controller->onAssertionFailed(threadId, file, line);
    } else {
        std::fprintf(stderr, "Assertion failed! (%s:%d)\n", file, line);
        std::fflush(stderr);
    }
    std::abort();
}

}  // namespace TCSI
