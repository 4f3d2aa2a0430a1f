// A reactive object of the benchmarks that runs a function on its thread and waits for it.
#pragma once

#include <atomic>
#include <functional>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"

struct evOnThreadRun : OXF::OMEventOf<3990> {};

class OnThread : public OXF::OMReactive {
public:
    explicit OnThread(OXF::OMThread* thread) : OMReactive(thread) {}
    void run(std::function<void()> action)
    {
        m_action = std::move(action);
        m_done = false;
        send(new evOnThreadRun());
        m_done.wait(false);
    }
    int rootTakeEvent() override
    {
        m_action();
        m_done = true;
        m_done.notify_one();
        return eventConsumed;
    }

private:
    std::function<void()> m_action;
    std::atomic<bool> m_done{false};
};
