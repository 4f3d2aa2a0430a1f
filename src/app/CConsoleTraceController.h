// The trace controller the program entry installs while the trace subsystem does not exist yet:
// never connected, so every enabled trace line goes to the console; no trace log, no log files.
// A failed check is reported on the error stream as without a controller. The trace control
// manager replaces it with the real controller once it is built.
#pragma once

#include "framework/TCSI/ITraceController.h"

namespace MAIN {

class CConsoleTraceController final : public TCSI::ITraceController {
public:
    // The one object; it is never destroyed, so a thread still tracing at the end finds it.
    static CConsoleTraceController& instance();

    void drain() override {}
    void logSnapshot(std::vector<TCS::CTraceRecord>&) override {}
    TCSI::CTraceWriterPtr createFileWriter(const char* fileName) override;
    TCSI::CTraceWriterPtr createLogWriter() override;
    TCSI::CTraceWriterPtr getWriter() override;
    void getTime(std::int32_t& seconds, std::int32_t& milliseconds) override;
    bool isLogToFileEnabled() override { return false; }
    bool isConnected() override { return false; }
    void onAssertionFailed(std::uint32_t threadId, const char* sourceFile, std::int32_t line) override;
    void waitForThreadReport() override {}

private:
    CConsoleTraceController();
    std::int64_t m_start;
};

}  // namespace MAIN
