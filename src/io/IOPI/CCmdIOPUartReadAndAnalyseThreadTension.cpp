/*
 * Reads a frame from a UART byte by byte and evaluates it when it is complete. doReset makes the
 * device, execute checks the settings and asks for the first byte, and from then on onReadDone
 * feeds each byte to the frame and asks for the next. A complete frame goes through analyse and
 * ends the run successfully; a silent device ends it through onTimeout. doTerminate gives the
 * device up, so a further run needs doReset first.
 */
#include "io/IOPI/CCmdIOPUartReadAndAnalyseThreadTension.h"

#include <cmath>

#include "commands/CMDI/CCmdSession.h"
#include "io/IOPI/UartCommands.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

TCSI::CTraceChannel& threadTensionChannel()
{
    // Built at the first call, so it is ready for whichever code asks first, even during static
    // initialisation.
    static TCSI::CTraceChannel channel("CCmdIOPUartReadAndAnalyseThreadTension", TCSI::Level::Warning);
    return channel;
}

namespace {

// Forces that first call while the program loads, so the channel exists before a command of this
// class has run.
[[maybe_unused]] TCSI::CTraceChannel& s_channelAtLoad = threadTensionChannel();

template <class... Items>
void tensionTraceLine(std::int32_t level, const Items&... items)
{
    traceCommandLine(threadTensionChannel(), level, items...);
}

constexpr std::int32_t kFirstPosition = 210;
constexpr double kStep = 2.5;

}  // namespace

CCmdIOPUartReadAndAnalyseThreadTension::CWindow CCmdIOPUartReadAndAnalyseThreadTension::window(std::int32_t start,
                                                                                               std::int32_t size)
{
    // Start 260 with size 50 gives first = 50 / 2.5 = 20 and count = 50 / 2.5 + 1 = 21, so samples
    // 20 to 40. The subtraction is done in 64 bits because a start near the lower int32 limit
    // would overflow. Truncation goes towards zero: 209 still gives sample 0, while 205 gives -2,
    // which execute refuses.
    const double first = std::trunc(static_cast<double>(static_cast<std::int64_t>(start) - kFirstPosition) / kStep);
    // First and count each stay below 2^30 in size, so the sum in last() cannot overflow.
    const double count = std::trunc(static_cast<double>(size) / kStep) + 1.0;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(count)};
}

CCmdIOPUartReadAndAnalyseThreadTension::~CCmdIOPUartReadAndAnalyseThreadTension() = default;

void CCmdIOPUartReadAndAnalyseThreadTension::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "UartDeviceName", m_uartDeviceName);
    SERI::stream(context, "Window1", m_window1);
    SERI::stream(context, "Window1Size", m_window1Size);
    SERI::stream(context, "Window1Variable", m_window1Variable);
    SERI::stream(context, "Window2", m_window2);
    SERI::stream(context, "Window2Size", m_window2Size);
    SERI::stream(context, "Window2Variable", m_window2Variable);
    SERI::stream(context, "ActualValueTraceVariable", m_actualValueTraceVariable);
    SERI::stream(context, "Window1TraceVariable", m_window1TraceVariable);
    SERI::stream(context, "Window2TraceVariable", m_window2TraceVariable);
    SERI::stream(context, "FrameSize", m_frameSize);
}

void CCmdIOPUartReadAndAnalyseThreadTension::doReset()
{
    // An existing device is kept; a new one, with the current device name, is made only after
    // doTerminate dropped the old one or before the first run.
    if (m_device) return;
    m_device = std::make_unique<CUartDevice>(m_uartDeviceName, getSession()->getThread());
    m_device->start();
}

void CCmdIOPUartReadAndAnalyseThreadTension::execute()
{
    m_frame.clear();
    // A frame keeps at most kMaxSamples values, so a larger FrameSize could never be met and is
    // refused before reading.
    if (m_frameSize < 0 || static_cast<std::size_t>(m_frameSize) > CThreadTensionFrame::kMaxSamples) {
        tensionTraceLine(TCSI::Level::Error, "FrameSize ", m_frameSize, " is not between 0 and ",
                  static_cast<std::int32_t>(CThreadTensionFrame::kMaxSamples), "!");
        notifyFailed();
        return;
    }
    const struct {
        const char* name;
        CWindow window;
    } windows[] = {{"Window1", window(m_window1, m_window1Size)}, {"Window2", window(m_window2, m_window2Size)}};
    for (const auto& w : windows) {
        // analyse relies on this check: it indexes the samples by these windows and divides by
        // their count. Samples 20 to 40 need a FrameSize of at least 41. A FrameSize of 0 fails
        // with whatever window is set.
        if (w.window.first < 0 || w.window.count < 1 || w.window.last() >= m_frameSize) {
            tensionTraceLine(TCSI::Level::Error, w.name, " lies outside the frame of ", m_frameSize, " values!");
            notifyFailed();
            return;
        }
    }
    if (!m_device || !m_device->hasDevice()) {
        tensionTraceLine(TCSI::Level::Error, "No Uart: ", m_uartDeviceName, " existing!");
        notifyFailed();
        return;
    }
    requestByte();
}

void CCmdIOPUartReadAndAnalyseThreadTension::requestByte()
{
    // The timer starts anew for each byte, so the 5 s limit the gap between two bytes and not the
    // length of the whole frame.
    cancelTimeout();
    startTimeout(kByteTimeoutMs);
    // The byte is a member because the read refers to it until onReadDone takes it.
    m_device->read(&m_byte, 1, this);
}

void CCmdIOPUartReadAndAnalyseThreadTension::onReadDone()
{
    // A byte that arrives after the run ended is ignored, and no further one is requested.
    if (!isRunning()) return;
    // Only Complete ends the run. Invalid characters, overlong numbers and surplus samples are
    // traced, and reading goes on to the end of the frame.
    switch (m_frame.take(m_byte)) {
    case CThreadTensionFrame::EResult::Sample:
        tensionTraceLine(TCSI::Level::Info, "CCmdIOPUartReadNumericValue: ", m_frame.getLastNumber());
        break;
    case CThreadTensionFrame::EResult::Invalid:
        tensionTraceLine(TCSI::Level::Error, "Invalid char received: ", hexByte(m_byte));
        break;
    case CThreadTensionFrame::EResult::NumberTooLong:
        tensionTraceLine(TCSI::Level::Error, "number longer than ", static_cast<std::int32_t>(CThreadTensionFrame::kMaxNumberLength),
                  " characters, the rest is dropped!");
        break;
    case CThreadTensionFrame::EResult::TooManySamples:
        tensionTraceLine(TCSI::Level::Error, "more than ", static_cast<std::int32_t>(CThreadTensionFrame::kMaxSamples),
                  " values, the rest is dropped!");
        break;
    case CThreadTensionFrame::EResult::Complete:
        // No further byte is requested, so the timer must not fail the run any more.
        cancelTimeout();
        analyse();
        m_frame.clear();
        notifySuccessful();
        return;
    case CThreadTensionFrame::EResult::More:
    case CThreadTensionFrame::EResult::Ignored:
        break;
    }
    requestByte();
}

void CCmdIOPUartReadAndAnalyseThreadTension::analyse()
{
    const auto& samples = m_frame.getSamples();
    const auto n = static_cast<std::int32_t>(samples.size());
    const CWindow window1 = window(m_window1, m_window1Size);
    const CWindow window2 = window(m_window2, m_window2Size);
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    // The windows were checked against FrameSize, not against what arrived: with 40 samples
    // instead of 41, index 40 would lie past the end. So the means are written only on an exact
    // match, while the playback below runs over whatever was received.
    if (n != m_frameSize) {
        tensionTraceLine(TCSI::Level::Error, "received only: ", n, " values!");
    } else {
        const auto mean = [&](const CWindow& w) {
            double sum = 0.0;
            for (std::int32_t i = w.first; i <= w.last(); ++i) sum += samples[static_cast<std::size_t>(i)];
            return sum / w.count;
        };
        variables->setVariable(m_window1Variable, mean(window1));
        variables->setVariable(m_window2Variable, mean(window2));
    }
    double inside = 100.0;
    double outside = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        // Both values grow with every sample, whichever of them is written, so neighbouring writes
        // differ. For the window 20 to 40, sample 19 writes 0.00002 and sample 20 writes
        // 100.000021.
        inside += 0.000001;
        outside += 0.000001;
        variables->setVariable(m_actualValueTraceVariable, samples[static_cast<std::size_t>(i)]);
        variables->setVariable(m_window1TraceVariable, window1.holds(i) ? inside : outside);
        variables->setVariable(m_window2TraceVariable, window2.holds(i) ? inside : outside);
    }
    for (double sample : samples) tensionTraceLine(TCSI::Level::Info, sample);
}

void CCmdIOPUartReadAndAnalyseThreadTension::onTimeout()
{
    // The pending read still refers to m_byte and this command, so it is withdrawn before the run
    // is reported as failed.
    m_device->cancelRead();
    tensionTraceLine(TCSI::Level::Error, "Uart read timeout ");
    notifyFailed();
}

void CCmdIOPUartReadAndAnalyseThreadTension::doTerminate()
{
    // There is no device if doReset never ran or an earlier call already dropped it.
    if (m_device) {
        m_device->release();
        m_device.reset();
    }
    m_frame.clear();
}

}  // namespace IOPI
