// What a running qel holds of its memory budget, as a PC tool reads it: the observable
// "HeapUsageKB" of the trace monitor ("<used> / 49000 (<share> %)"), asked with command 1 on
// id 81, and the resident memory of the process. The first monitor command connects the
// monitor, which takes the console's trace lines from then on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "messaging/SpdTesting.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TraceTesting.h"

namespace spd_testing {

// The used kB of the heap account; none when the monitor did not answer within a minute. A
// command sent before the monitor has opened its id is dropped, as on a loaded host right after
// the start: it is sent again after 5 s without an answer (what a slow one answers later is
// read and dropped before the next command goes).
inline std::optional<std::uint32_t> heapAccountKB(SpdClient& tool)
{
    namespace monitor = TCS::MonitorProtocol;
    using Clock = std::chrono::steady_clock;
    for (int attempt = 0; attempt < 12; ++attempt) {
        while (tool.readMonitorMessageOf(monitor::monitorPortId, std::chrono::milliseconds(0))) {
        }
        if (!tool.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdObservables))) return std::nullopt;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (const std::optional<std::string> reply = tool.readMonitorMessageOf(
                   monitor::monitorPortId, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()))) {
            trace_testing::Reader values(*reply);
            if (values.ul() != monitor::replyObservables) continue;
            while (!values.atEnd()) {
                values.ul();
                const std::string name = values.s();
                const unsigned char tag = values.uc();
                std::string text;
                if (tag == 4) {
                    text = values.s();
                } else if (tag == 0) {
                    std::uint16_t flag = 0;
                    values.reader().readUShort(flag);
                } else {
                    values.ul();
                }
                if (name == "HeapUsageKB") return static_cast<std::uint32_t>(std::stoul(text));
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The account once the monitor that the first look connects has taken its own buffers and the
// start has ended its work: the first of two looks half a second apart that agree within
// 64 kB (none after 90 s: a loaded host may take long to settle).
inline std::optional<std::uint32_t> settledHeapAccountKB(SpdClient& tool)
{
    std::optional<std::uint32_t> last = heapAccountKB(tool);
    for (int look = 0; last && look < 180; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::optional<std::uint32_t> now = heapAccountKB(tool);
        if (now && *now + 64 >= *last && *now <= *last + 64) return now;
        last = now;
    }
    return std::nullopt;
}

// The resident memory of the process in kB (0 when it cannot be read).
inline std::uint64_t residentKB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
    }
    return 0;
}

}  // namespace spd_testing
