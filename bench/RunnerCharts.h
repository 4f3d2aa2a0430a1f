// A second chart written twice for the dispatch benchmark: the shape of a stepper command runner,
// with a guard, entry actions, actions on the rows and a parent that takes what its children do
// not. Once as a switch over the state numbers with the framework's transit (as the hand-written
// charts read), once as the rows of an OMStatechartTable, taken by an OMTableReactive:
//
//   ROOT ── idle ──prepared / enable──▶ running.prepared
//           running ─┬─ prepared (entry: count) ──check [merges] / prepare──▶ pendingPrepares
//                    │             └──triggered / execute──▶ executing
//                    ├─ pendingPrepares ──prepared / enable──▶ prepared
//                    └─ executing ──done / finish──▶ idle
//           running ──failed / finish──▶ idle
#pragma once

#include <memory>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMTableReactive.h"

namespace runner_charts {

enum State { kRoot, kIdle, kRunning, kPrepared, kPendingPrepares, kExecuting };
enum Event : std::int16_t { evPrepared = 3920, evCheck, evTriggered, evDone, evFailed, evNoise };

// What both forms do on their rows: every second check merges.
struct Work {
    bool merges() { return (++checks & 1) != 0; }
    void enable() { ++steps; }
    void prepare() { ++steps; }
    void execute() { ++steps; }
    void finish() { ++steps; }
    void countEntry() { ++entries; }
    int checks = 0;
    int steps = 0;
    int entries = 0;
};

class SwitchRunner : public OXF::OMReactive {
public:
    SwitchRunner()
        : m_root(*this, kRoot), m_idle(*this, kIdle, &m_root, &m_root), m_running(*this, kRunning, &m_root),
          m_prepared(*this, kPrepared, &m_running, &m_root), m_pendingPrepares(*this, kPendingPrepares, &m_running, &m_root),
          m_executing(*this, kExecuting, &m_running, &m_root)
    {
        setRootState(&m_root);
        startBehavior();
    }
    void entryAction(int state)
    {
        if (state == kPrepared) work.countEntry();
    }
    void exitAction(int) {}
    int defaultTransition(int state) { return state == kRunning ? m_prepared.enterDefault() : m_idle.enterDefault(); }
    int takeEventIn(int state)
    {
        const OXF::IOxfEvent* event = getCurrentEvent();
        switch (state) {
        case kIdle:
            if (event->isTypeOf(evPrepared)) return OXF::transit(m_idle, m_running, [this] { work.enable(); });
            return 0;
        case kRunning:
            if (event->isTypeOf(evFailed)) return OXF::transit(m_running, m_idle, [this] { work.finish(); });
            return 0;
        case kPrepared:
            if (event->isTypeOf(evCheck) && work.merges()) {
                return OXF::transit(m_prepared, m_pendingPrepares, [this] { work.prepare(); });
            }
            if (event->isTypeOf(evTriggered)) return OXF::transit(m_prepared, m_executing, [this] { work.execute(); });
            return 0;
        case kPendingPrepares:
            if (event->isTypeOf(evPrepared)) return OXF::transit(m_pendingPrepares, m_prepared, [this] { work.enable(); });
            return 0;
        case kExecuting:
            if (event->isTypeOf(evDone)) return OXF::transit(m_running, m_idle, [this] { work.finish(); });
            return 0;
        default: return 0;
        }
    }
    Work work;

private:
    OXF::OMComponentStateOf<SwitchRunner> m_root;
    OXF::OMLeafStateOf<SwitchRunner> m_idle;
    OXF::OMOrStateOf<SwitchRunner> m_running;
    OXF::OMLeafStateOf<SwitchRunner> m_prepared;
    OXF::OMLeafStateOf<SwitchRunner> m_pendingPrepares;
    OXF::OMLeafStateOf<SwitchRunner> m_executing;
};

class TableRunner : public OXF::OMTableReactive<TableRunner> {
public:
    TableRunner()
    {
        makeChart(table());
        startBehavior();
    }
    Work work;

private:
    bool merges() { return work.merges(); }
    void enable() { work.enable(); }
    void prepare() { work.prepare(); }
    void execute() { work.execute(); }
    void finish() { work.finish(); }
    void countEntry() { work.countEntry(); }
    static const OXF::OMStatechartTable<TableRunner>& table()
    {
        using S = TableRunner;
        static constexpr OXF::OMStateNode states[] = {
            {kRoot},
            {kIdle, kRoot},
            {kRunning, kRoot},
            {kPrepared, kRunning},
            {kPendingPrepares, kRunning},
            {kExecuting, kRunning},
        };
        static constexpr OXF::OMStateActions<S> actions[] = {{kPrepared, &S::countEntry, {}}};
        static constexpr OXF::OMTransition<S> transitions[] = {
            {kIdle, evPrepared, {}, &S::enable, kPrepared},
            {kPrepared, evCheck, &S::merges, &S::prepare, kPendingPrepares},
            {kPrepared, evTriggered, {}, &S::execute, kExecuting},
            {kPendingPrepares, evPrepared, {}, &S::enable, kPrepared},
            {kExecuting, evDone, {}, &S::finish, kIdle},
            {kRunning, evFailed, {}, &S::finish, kIdle},
        };
        static const OXF::OMStatechartTable<S> table(states, actions, transitions);
        return table;
    }
};

}  // namespace runner_charts
