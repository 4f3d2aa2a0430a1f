// The events of the main-shaft drive: the edge event of the encoder's position nodes, and the
// dispatch of a class's own events, which are built on the caller's stack and handled at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"

namespace UMS {

// One crossing of an encoder edge. Each position node owns one per direction and queues it
// again for every crossing; the interrupt side stamps it on another thread.
class evUMSEncoder : public OXF::OMEventOf<1601> {
public:
    evUMSEncoder(std::int32_t position, bool forward) : m_position(position), m_forward(forward ? 1 : 0)
    {
        setDeleteAfterConsume(false);
    }

    std::int32_t getPosition() const { return m_position.load(std::memory_order_relaxed); }
    void setPosition(std::int32_t position) { m_position.store(position, std::memory_order_relaxed); }
    bool isForward() const { return m_forward.load(std::memory_order_relaxed) != 0; }
    void setForward(bool forward) { m_forward.store(forward ? 1 : 0, std::memory_order_relaxed); }
    OSSI::TimeStamp getTimeStamp() const { return m_timeStamp.load(std::memory_order_acquire); }
    void setTimeStamp(OSSI::TimeStamp stamp) { m_timeStamp.store(stamp, std::memory_order_release); }

private:
    std::atomic<std::int32_t> m_position;
    std::atomic<std::int32_t> m_forward;
    std::atomic<OSSI::TimeStamp> m_timeStamp{0};
};

// Handles the reactive's own event of that id at once, as one step of its statechart.
inline void dispatchNow(OXF::OMReactive& reactive, std::int16_t id)
{
    OXF::OMEvent event(id, &reactive);
    event.setDeleteAfterConsume(false);
    reactive.handleEventSynchronously(&event);
}

}  // namespace UMS
