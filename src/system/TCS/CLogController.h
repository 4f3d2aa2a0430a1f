// The keeper of the local trace log: a pair of binary files "logData.log" and "logData.bak" in
// the data root, holding trace records one after the other. Records are collected in a memory
// buffer and written to "logData.log" once 1024 bytes have gathered or when the trace
// controller asks (failed check, drain, dump, snapshot); a log that has grown beyond 131071
// bytes becomes "logData.bak" (replacing the older one). A sync record marks every start, and
// a tick record follows every 5 minutes once records flow. Both files can be copied raw to a
// writer (the monitor's dump) or parsed back into records (the display's trace snapshot).
//
// Runs on the trace controller's thread; its operations are called from there only. A data
// root where "logData.log" cannot be opened leaves the log without a file (a console warning
// says so): records are then dropped when the buffer is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CGenericRCPtr.h"
#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMTableReactive.h"

namespace BTI {
class ITypedReader;
class ITypedWriter;
}  // namespace BTI

namespace FSAI {
class IAbstractFactory;
class IWriter;
}  // namespace FSAI

namespace TCS {

class CTraceChannelAdmin;
class CTraceRecord;

class CLogController : public OXF::OMTableReactive<CLogController> {
public:
    static constexpr const char* logFileName = "logData.log";
    static constexpr const char* backupFileName = "logData.bak";
    static constexpr const char* syncMarker = "+-*lOgSyNc*-+";
    static constexpr std::int32_t syncMarkerLength = 13;
    static constexpr const char* tickText = "tick(5min)";
    // The buffer is written once it holds this many bytes.
    static constexpr std::size_t bufferLimit = 1024;
    // A log file bigger than this is rolled over into the backup.
    static constexpr std::int32_t maximumLogSize = 0x1FFFF;
    static constexpr std::int32_t tickPeriodMs = 300000;
    // Raw copies go in blocks of this size.
    static constexpr std::int32_t dumpBlockSize = 512;

    // Neither may be null; the file-access factory must be installed. Starts its behaviour,
    // which opens the log and appends the sync record.
    CLogController(CTraceChannelAdmin* admin, OXF::OMThread* thread);
    // Writes what is still buffered and closes the log.
    ~CLogController() override;

    // Hands one complete record to the log (from any thread); lost when the queue refuses it.
    void postLogData(const MMU::CGenericRCPtr<std::string>& text);

    void append(const std::string& bytes);
    // Writes the buffer to the log file (when it holds something), then checks the size.
    void writeBuffer();
    // Closes the log; rolls it over when it is too big; opens it again at its end.
    void checkSize();
    // Opens "logData.log" for update (created when missing), at its end; without a file
    // when that fails.
    void openLog();
    // Appends the record of a failed check and writes the buffer.
    void recordAssertion(std::uint32_t threadId, const char* file, std::int32_t line);
    // Writes the buffer, then copies "logData.bak" and "logData.log" raw to the writer.
    void dumpTo(BTI::ITypedWriter& writer);
    // Writes the buffer, then appends every record of both files to the list.
    void readSnapshot(std::vector<CTraceRecord>& records);

    // Whether "logData.log" is open.
    bool hasLogFile() const { return !m_logFile.isNull(); }
    std::size_t getBufferedSize() const { return m_buffer.size(); }
    bool isLogging() const { return isIn(Logging); }

    // Parses concatenated records into the list, naming channels through the admin; a string
    // item that swallowed a sync marker resynchronises after that sync record.
    static void parseRecords(BTI::ITypedReader& reader, const CTraceChannelAdmin& admin,
                             std::vector<CTraceRecord>& records);
    // One record of the channel "TCS" (level, category, thread) with one C-string item, as
    // the bytes of the log.
    static std::string makeRecord(std::uint32_t threadId, std::int32_t level, std::int32_t category,
                                  const char* text);

    enum State { ROOT, Working, Idle, Logging };
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The statechart's actions.
    // Opens the log at its end (rolled over first when too big) and marks the start.
    void openAndMarkStart();
    void appendTakenData();
    // Each tick record carries the time of its own writing.
    void appendTick();
    void scheduleTick();
    void cancelTick();

    // Writes the buffer to the log file (when there is one) and empties it.
    void writeOutBuffer();
    void closeLog();
    void open();
    void copyRaw(const char* fileName, BTI::ITypedWriter& writer);
    void parseFile(const char* fileName, std::vector<CTraceRecord>& records);

    std::string m_buffer;
    CTraceChannelAdmin* m_admin;
    FSAI::IAbstractFactory* m_files;
    MMU::CRcPtr<FSAI::IWriter> m_logFile;
    bool m_warned = false;
    OXF::IOxfTimeout* m_tickTimeout = nullptr;
};

}  // namespace TCS
