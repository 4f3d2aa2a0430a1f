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
// cleared at shut-down. Calls into it go through a CTraceControllerUse.
ITraceController* getTraceController();
void setTraceController(ITraceController* controller);

// One use of the installed trace controller: while any use lives, an uninstalled controller
// is not deleted (see uninstallTraceController). Everything that calls into the installed
// controller holds one for the call, and every writer bound to the controller's parts holds
// one for its life.
class CTraceControllerUse {
public:
    // Counts the use, then reads the installed controller (null when none).
    CTraceControllerUse();
    ~CTraceControllerUse();
    CTraceControllerUse(const CTraceControllerUse&) = delete;
    CTraceControllerUse& operator=(const CTraceControllerUse&) = delete;

    ITraceController* get() const { return m_controller; }
    ITraceController* operator->() const { return m_controller; }
    explicit operator bool() const { return m_controller != nullptr; }

    // A use without reading the controller, for objects that live past the call that made
    // them; made only while a CTraceControllerUse lives, each paired with a release.
    static void addUse();
    static void releaseUse();

private:
    ITraceController* m_controller;
};

// Puts the replacement (may be null) in the place of the controller when that is the installed
// one, then waits until no use is left, at most timeoutMs; true when none is left, so that the
// controller may be deleted.
bool uninstallTraceController(ITraceController* controller, ITraceController* replacement,
                              std::uint32_t timeoutMs);

}  // namespace TCSI
