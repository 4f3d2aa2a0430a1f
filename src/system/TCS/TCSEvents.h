// The events of the trace package: the protocol callbacks, the blocking requests of other
// threads and the records on their way to the log controller all reach the trace thread as
// these. Most come from pools of their own; record texts and log lines from the heap.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/MMU/CGenericRCPtr.h"
#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace TCS {

class CTraceRecord;

// A message of the monitor port has been sent.
struct evTCSMonitorSent : OXF::OMEventOf<2001> {
    QEL_DECLARE_POOL(evTCSMonitorSent);
};

// The link of the trace port or of the monitor port failed.
struct evTCSConnectionFailed : OXF::OMEventOf<2002> {
    QEL_DECLARE_POOL(evTCSConnectionFailed);
};

// Commands wait in the monitor port (one event takes them all).
struct evTCSMonitorReceived : OXF::OMEventOf<2003> {
    QEL_DECLARE_POOL(evTCSMonitorReceived);
};

// A failed check of some thread, to be recorded.
struct evTCSAssertionFailed : OXF::OMEventOf<2004> {
    QEL_DECLARE_POOL(evTCSAssertionFailed);
    evTCSAssertionFailed(std::uint32_t threadId, const char* file, std::int32_t line)
        : threadId(threadId), file(file ? file : ""), line(line)
    {
    }
    std::uint32_t threadId;
    std::string file;
    std::int32_t line;
};

// Write the log buffer to the file.
struct evTCSDrain : OXF::OMEventOf<2005> {
    QEL_DECLARE_POOL(evTCSDrain);
};

// One complete trace record for the local trace log.
struct evTCSLogData : OXF::OMEventOf<2006> {
    explicit evTCSLogData(const MMU::CGenericRCPtr<std::string>& text) : text(text) {}
    MMU::CGenericRCPtr<std::string> text;
};

// Read the trace log files into the caller's list.
struct evTCSLogSnapshot : OXF::OMEventOf<2007> {
    QEL_DECLARE_POOL(evTCSLogSnapshot);
    explicit evTCSLogSnapshot(std::vector<CTraceRecord>& records) : records(records) {}
    std::vector<CTraceRecord>& records;
};

// One line for a named log file.
struct evTCSLogToFile : OXF::OMEventOf<2008> {
    evTCSLogToFile(std::string fileName, std::string text) : fileName(std::move(fileName)), text(std::move(text)) {}
    std::string fileName;
    std::string text;
};

// Create the log-to-file controller.
struct evTCSInitLogToFileController : OXF::OMEventOf<2009> {
    QEL_DECLARE_POOL(evTCSInitLogToFileController);
};

}  // namespace TCS
