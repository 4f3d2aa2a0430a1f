// A reactive object of the drive whose own events are handled at once, in the caller's
// thread, as one step of its statechart. An own event raised while a step of the object runs
// (by another object that the step called) waits until that step is over and is handled
// right after it, in the order raised, so the object is never re-entered in the middle of a
// step and no such event is lost.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "framework/OXF/OMReactive.h"

namespace UMS {

class CStepReactive : public OXF::OMReactive {
public:
    explicit CStepReactive(OXF::OMThread* thread) : OMReactive(thread) {}

    // A step reactive runs on a worker thread: the framework's main thread runs none (asserted).
    bool startBehavior() override;

    // Handles the own event now, or right after the step that runs; value travels with it.
    void raise(std::int16_t id, std::int32_t value = 0);
    // The value of the own event being handled.
    std::int32_t getEventValue() const;
    // Whether a step of the statechart runs now.
    bool isInStep() const { return m_depth > 0; }

protected:
    int processEvent(OXF::IOxfEvent* event) override;

private:
    int handleNow(std::int16_t id, std::int32_t value);

    std::int32_t m_depth = 0;
    std::deque<std::pair<std::int16_t, std::int32_t>> m_deferred;
};

}  // namespace UMS
