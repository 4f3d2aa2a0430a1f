/*
 * Hands the edges of one encoder position from the interrupt side to the window definitions
 * registered for it. sendEvent stamps one of two member events and queues it; on the node's thread
 * processEvent passes it to consume, which calls onEdge of the definitions and measures the times.
 * The definition list and m_consuming have no lock, so registration and consumption must run on
 * the same thread; m_armed is atomic because the interrupt side reads it.
 */
#include "machine/UMS/CEncoder2Window.h"

#include <algorithm>

#include "framework/OXF/OMMainThread.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"

namespace UMS {

namespace {
// Shared by the nodes of the process: the first negative delay is traced as an Error, later ones
// as a Warning, whichever node sees them.
std::atomic<bool> s_negativeDelaySeen{false};
}

CEncoder2Window::CEncoder2Window(std::int32_t position, CWindowEncoderManager* manager, OXF::OMThread* thread)
    : OMReactive(thread), m_backward(position, false), m_forward(position, true), m_position(position), m_manager(manager)
{
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
}

CEncoder2Window::~CEncoder2Window()
{
    // The events handed to the queue are members of this node, so none may be left there when they
    // are destroyed.
    cancelEvents();
}

std::int32_t CEncoder2Window::getWindowCount() const
{
    return static_cast<std::int32_t>(std::count_if(m_windows.begin(), m_windows.end(), [](CManager2Encoder* w) { return w != nullptr; }));
}

void CEncoder2Window::registerWindow(CManager2Encoder* window, bool add)
{
    if (add) {
        // Arming follows the registration and the removal below runs in reverse, so m_armed is set
        // just while the interrupt is registered.
        if (getWindowCount() == 0) {
            m_manager->registerInterruptOnEdge(m_position);
            m_armed.store(true, std::memory_order_release);
        }
        m_windows.push_back(window);
        return;
    }
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found == m_windows.end()) return;
    // Erasing would shift the entries under the index loop in consume and skip a definition; a
    // null keeps the places until that loop has ended.
    if (m_consuming > 0) {
        *found = nullptr;
    } else {
        m_windows.erase(found);
    }
    if (getWindowCount() == 0) {
        m_armed.store(false, std::memory_order_release);
        m_manager->unregisterInterruptOnEdge(m_position);
    }
}

void CEncoder2Window::sendEvent(bool forward)
{
    evUMSEncoder& event = forward ? m_forward : m_backward;
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    event.setTimeStamp(now);
    send(&event);
}

int CEncoder2Window::processEvent(OXF::IOxfEvent* event)
{
    if (!event->isTypeOf(evUMSEncoder::eventId)) return eventNotConsumed;
    consume(*static_cast<const evUMSEncoder*>(event));
    return eventConsumed;
}

void CEncoder2Window::consume(const evUMSEncoder& event)
{
    // The node's event is reused: the next edge restamps it, possibly while this one is
    // handled, so its stamp is read before the start time is taken.
    const OSSI::TimeStamp sent = event.getTimeStamp();
    OSSI::TimeStamp start = 0;
    OSSI::IOSServiceMGR::getTimeStamp(start);
    writeProbe(1);
    const bool forward = event.isForward();
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "consumeEvent on Edge ", m_position, " direction: ",
              forward ? 1 : 0);
    if (m_manager->isStarted()) {
        ++m_consuming;
        // Taken beforehand, so a definition added by an onEdge call is not told of this edge.
        // Access by index stays valid when that push_back reallocates.
        const std::size_t count = m_windows.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (CManager2Encoder* window = m_windows[i]) window->onEdge(m_position, forward, sent);
        }
        if (--m_consuming == 0) std::erase(m_windows, nullptr);
    }
    OSSI::TimeStamp end = 0;
    OSSI::IOSServiceMGR::getTimeStamp(end);
    const std::int32_t processing = OSSI::IOSServiceMGR::getElapsedMicroseconds(start, end);
    // With sent at 0 us, start at 1500 us and end at 1700 us the delay is 1500 and is traced, the
    // processing time is 200 and is not; exactly 1000 is not traced either.
    const std::int32_t delay = OSSI::IOSServiceMGR::getElapsedMicroseconds(sent, start);
    if (processing > kDelayLimitUs) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, " Delay on CWindow2Encoder::consumeEvent: ",
                  processing, " us");
    }
    if (delay > kDelayLimitUs) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, " Delay on CWindow2Encoder::sendEvent: ", delay,
                  " us. Pos: ", m_position);
    } else if (delay < 0) {
        const std::int32_t level = s_negativeDelaySeen.exchange(true) ? TCSI::Level::Warning : TCSI::Level::Error;
        QEL_TRACE(traceChannel(), level, TCSI::Category::Default, " Fehler bei der Berechnung ", delay, " us. Pos: ", m_position);
    }
    writeProbe(0);
}

void CEncoder2Window::writeProbe(std::uint32_t value)
{
    if (m_probe != nullptr) m_probe->setValue(value);
}

}  // namespace UMS
