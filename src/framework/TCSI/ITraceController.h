// The trace controller as the packages see it: where trace lines go once the trace
// subsystem runs (console, monitor or local log), its clock, and the report of failed
// checks. The trace package implements it and installs it with setTraceController.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/TCSI/TraceWriterPtr.h"

namespace TCS {
class CTraceRecord;
}

namespace TCSI {

class ITraceController {
public:
    virtual ~ITraceController();

    // Returns when all buffered trace is in the trace log file, or after 2000 ms.
    virtual void drain() = 0;
    // Returns when the list holds every record of the trace log files.
    virtual void logSnapshot(std::vector<TCS::CTraceRecord>& records) = 0;
    // A new writer that collects one line of the named log file.
    virtual CTraceWriterPtr createFileWriter(const char* fileName) = 0;
    // A new writer that collects one trace record for the local trace log.
    virtual CTraceWriterPtr createLogWriter() = 0;
    // A new writer that takes one trace record: to the monitor when one is connected,
    // else into the local trace log.
    virtual CTraceWriterPtr getWriter() = 0;
    // Time since the controller was created: whole seconds and milliseconds 0 to 999.
    virtual void getTime(std::int32_t& seconds, std::int32_t& milliseconds) = 0;
    virtual bool isLogToFileEnabled() = 0;
    // Whether a trace monitor is connected.
    virtual bool isConnected() = 0;
    // Returns when the failure has been recorded, or after 2000 ms.
    virtual void onAssertionFailed(std::uint32_t threadId, const char* sourceFile, std::int32_t line) = 0;
    // Returns when the thread-configuration report is done, or after 2000 ms.
    virtual void waitForThreadReport() = 0;
};

// The installed trace controller, or null; set by the trace package at start-up and
// cleared at shut-down.
ITraceController* getTraceController();
void setTraceController(ITraceController* controller);

}  // namespace TCSI
