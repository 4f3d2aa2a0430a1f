/*
 * Answers trace calls with no trace system behind it: each request for a writer gets a new
 * CNullWriter, and time counts from the construction of the one object, at the first call of
 * instance().
 */
#include "app/CConsoleTraceController.h"

#include <chrono>
#include <cstdio>

#include "framework/TCSI/CNullWriter.h"

namespace MAIN {

namespace {

// The steady clock does not step back when the wall clock is set, so elapsed times cannot turn
// negative.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CConsoleTraceController& CConsoleTraceController::instance()
{
    static CConsoleTraceController* controller = new CConsoleTraceController;
    return *controller;
}

CConsoleTraceController::CConsoleTraceController() : m_start(nowMs()) {}

TCSI::CTraceWriterPtr CConsoleTraceController::createFileWriter(const char*)
{
    return TCSI::CTraceWriterPtr(new TCSI::CNullWriter);
}

TCSI::CTraceWriterPtr CConsoleTraceController::createLogWriter()
{
    return TCSI::CTraceWriterPtr(new TCSI::CNullWriter);
}

TCSI::CTraceWriterPtr CConsoleTraceController::getWriter()
{
    return TCSI::CTraceWriterPtr(new TCSI::CNullWriter);
}

void CConsoleTraceController::getTime(std::int32_t& seconds, std::int32_t& milliseconds)
{
    // For example, 12345 ms since construction gives 12 seconds and 345 milliseconds.
    const std::int64_t elapsed = nowMs() - m_start;
    seconds = static_cast<std::int32_t>(elapsed / 1000);
    milliseconds = static_cast<std::int32_t>(elapsed % 1000);
}

void CConsoleTraceController::onAssertionFailed(std::uint32_t, const char* sourceFile, std::int32_t line)
{
    // Passing null for %s is undefined, so a missing file name prints as empty.
    std::fprintf(stderr, "Assertion failed! (%s:%d)\n", sourceFile ? sourceFile : "", static_cast<int>(line));
    std::fflush(stderr);
}

}  // namespace MAIN
