#include "framework/TCSI/Assertion.h"

#include <cstdio>
#include <cstdlib>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/ITraceController.h"
#include "platform/FatalSignals.h"

namespace TCSI {

namespace {

// Set while this thread reports; a check failing inside the report ends the process without
// reporting again.
thread_local bool t_reporting = false;

// The console's line, whoever else receives the trace (a connected tool, the trace log): the
// failed check and what a person does about it. Said once per process; the abort that follows
// does not say its signal again.
void sayOnConsole(const char* file, int line)
{
    if (host::FatalSignals::markCauseSaid()) return;
    std::fprintf(stderr,
                 "qel: Assertion failed! (%s:%d): an internal check failed, a fault of qel itself, not of the data or "
                 "of what a tool sent; qel ends (abort). Start qel again: the data folder is as it was, and its trace "
                 "log logData.log keeps the record\n",
                 file, line);
    std::fflush(stderr);
}

}  // namespace

void assertionFailed(const char* sourceFile, int line)
{
    const char* file = sourceFile ? sourceFile : "";
    CTraceControllerUse controller;
    if (controller && !t_reporting) {
        t_reporting = true;
        sayOnConsole(file, line);
        const std::uint32_t threadId = OXF::getOSFactory()->getCurrentThreadId();
        controller->onAssertionFailed(threadId, file, line);
    } else {
        std::fprintf(stderr, "Assertion failed! (%s:%d)\n", file, line);
        std::fflush(stderr);
        sayOnConsole(file, line);
    }
    std::abort();
}

}  // namespace TCSI
