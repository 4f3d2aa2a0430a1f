// The trace monitor protocol: a PC tool sends commands on protocol id 81 (the monitor port)
// and gets replies there; trace records and dumps of the trace log travel on id 80 (the trace
// port). Every message is a sequence of typed values in the little-endian binary encoding;
// the first value of a command or reply is its number. Here: the numbers and the writing of
// each reply; the trace controller handles the commands.
#pragma once

#include <cstdint>

namespace BTI {
class ITypedWriter;
}

namespace VER {
class CVersionInfo;
}

namespace TCS {

class CTraceChannelAdmin;

namespace MonitorProtocol {

constexpr std::uint8_t tracePortId = 80;
constexpr std::uint8_t monitorPortId = 81;

// Commands from the tool; arguments follow as unsigned longs.
enum Command : std::uint32_t {
    cmdConnect = 0,        // replies 1, 2 and 3
    cmdObservables = 1,    // reply 3
    cmdReactives = 2,      // reply 4
    cmdSetLevel = 3,       // hash id, level
    cmdSetAllLevels = 4,   // level
    cmdResetLevels = 5,
    cmdThreadReport = 6,   // report record on the trace port
    cmdDumpLog = 7,        // banner, raw dump, end banner on the trace port
    cmdAlive = 8,          // reply 6
    commandCount = 9
};

// Kinds of the system's messages on the monitor port.
enum Reply : std::uint32_t {
    replyChannels = 1,         // version text, then hash id, name, level per channel
    replyThreads = 2,          // thread id and name per thread
    replyObservables = 3,      // every observable value
    replyReactives = 4,        // every observable reactive
    replyAssertionFailed = 5,  // thread id, source file, line
    replyAlive = 6             // nothing further
};

// Each writes one reply (without flushing).
void writeChannels(BTI::ITypedWriter& writer, const VER::CVersionInfo& version, const CTraceChannelAdmin& admin);
void writeThreads(BTI::ITypedWriter& writer);
void writeObservables(BTI::ITypedWriter& writer);
void writeReactives(BTI::ITypedWriter& writer);
void writeAssertionFailed(BTI::ITypedWriter& writer, std::uint32_t threadId, const char* file, std::int32_t line);
void writeAlive(BTI::ITypedWriter& writer);

// The items of the banner records around a dump of the trace log (channel "TCS", level 4,
// category 16).
void writeDumpBanner(BTI::ITypedWriter& record);
void writeDumpEndBanner(BTI::ITypedWriter& record);

}  // namespace MonitorProtocol

}  // namespace TCS
