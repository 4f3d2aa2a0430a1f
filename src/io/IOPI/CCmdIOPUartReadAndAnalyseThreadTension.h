// The script command that reads one frame of thread-tension samples from a measuring device
// on a UART, averages two windows of it into session variables and plays the frame back
// through three more variables, sample by sample, so that their observers see the curve.
//
// A frame is numbers (digits, '.', ';'), each ended by a zero byte, up to a line feed
// (CThreadTensionFrame in CNumericFrameReader.h). Sample i stands for the position
// 210 + 2.5 i. A window starting at s ("Window1", "Window2") with size w ("Window1Size",
// "Window2Size") holds the samples from (s - 210) / 2.5 on, w / 2.5 + 1 of them (truncated).
// With "FrameSize" samples the means go to "Window1Variable" and "Window2Variable"; with
// another number "received only: <n> values!" (Error) and the variables keep their values.
// Then, for each sample, "ActualValueTraceVariable" takes it and "Window1TraceVariable" and
// "Window2TraceVariable" take 100 + k x 0.000001 inside their window, k x 0.000001 outside
// (k counting the samples from 1), so that every write is a change. The frame's samples are
// traced at Info, and the command succeeds.
//
// Every run starts with no samples. Windows that do not lie inside "FrameSize" samples fail
// the run at once, as does a missing UART; a device silent for 5 s between two bytes fails it
// with "Uart read timeout ". Texts go to the channel "CCmdIOPUartReadAndAnalyseThreadTension".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "io/IOPI/CNumericFrameReader.h"
#include "io/IOPI/CUartDevice.h"

namespace TCSI {
class CTraceChannel;
}

namespace IOPI {

TCSI::CTraceChannel& threadTensionChannel();

class CCmdIOPUartReadAndAnalyseThreadTension : public CMDI::TCmd<CCmdIOPUartReadAndAnalyseThreadTension>,
                                               public CUartDevice::CUartDeviceReadCB {
    QEL_COMMAND(CCmdIOPUartReadAndAnalyseThreadTension);

    static constexpr std::int32_t kByteTimeoutMs = 5000;

    struct CWindow {
        std::int32_t first;
        std::int32_t count;
        std::int32_t last() const { return first + count - 1; }
        bool holds(std::int32_t i) const { return i >= first && i <= last(); }
    };
    // The window of the start and size, in sample indexes.
    static CWindow window(std::int32_t start, std::int32_t size);

    ~CCmdIOPUartReadAndAnalyseThreadTension() override;
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;
    void onTimeout() override;
    void doTerminate() override;
    void onReadDone() override;
    void requestByte();
    void analyse();

    std::string m_uartDeviceName;
    std::int32_t m_window1 = 0;
    std::int32_t m_window1Size = 0;
    std::string m_window1Variable;
    std::int32_t m_window2 = 0;
    std::int32_t m_window2Size = 0;
    std::string m_window2Variable;
    std::string m_actualValueTraceVariable;
    std::string m_window1TraceVariable;
    std::string m_window2TraceVariable;
    std::int32_t m_frameSize = 0;
    std::unique_ptr<CUartDevice> m_device;
    CThreadTensionFrame m_frame;
    std::uint8_t m_byte = 0;
};

}  // namespace IOPI
