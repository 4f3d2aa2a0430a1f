// One statechart written twice, for the dispatch benchmark of its states: once as a switch
// over the state numbers with the framework's transit (the way the hand-written charts read),
// once as the rows of an OMStatechartTable, taken by an OMTableReactive as the system's charts
// are. A lamp:
//
//   ROOT ── off ──flip──▶ on (dim ──level──▶ bright ──level──▶ dim) ──flip──▶ off
//
// Every other event walks from the active leaf up to the root unhandled.
#pragma once

#include <memory>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMTableReactive.h"

namespace lamp_charts {

enum State { kRoot, kOff, kOn, kDim, kBright };
enum Event : std::int16_t { evFlip = 3910, evLevel, evNoise };

class SwitchLamp : public OXF::OMReactive {
public:
    SwitchLamp() : m_root(*this, kRoot), m_off(*this, kOff, &m_root, &m_root), m_on(*this, kOn, &m_root),
                   m_dim(*this, kDim, &m_on, &m_root), m_bright(*this, kBright, &m_on, &m_root)
    {
        setRootState(&m_root);
        startBehavior();
    }
    void entryAction(int state) { entries += state == kBright ? 1 : 0; }
    void exitAction(int) {}
    int defaultTransition(int state) { return state == kOn ? m_dim.enterDefault() : m_off.enterDefault(); }
    int takeEventIn(int state)
    {
        const OXF::IOxfEvent* event = getCurrentEvent();
        switch (state) {
        case kOff:
            if (event->isTypeOf(evFlip)) return OXF::transit(m_off, m_on);
            return 0;
        case kOn:
            if (event->isTypeOf(evFlip)) return OXF::transit(m_on, m_off);
            return 0;
        case kDim:
            if (event->isTypeOf(evLevel)) return OXF::transit(m_dim, m_bright);
            return 0;
        case kBright:
            if (event->isTypeOf(evLevel)) return OXF::transit(m_bright, m_dim);
            return 0;
        default: return 0;
        }
    }
    int entries = 0;

private:
    OXF::OMComponentStateOf<SwitchLamp> m_root;
    OXF::OMLeafStateOf<SwitchLamp> m_off;
    OXF::OMOrStateOf<SwitchLamp> m_on;
    OXF::OMLeafStateOf<SwitchLamp> m_dim;
    OXF::OMLeafStateOf<SwitchLamp> m_bright;
};

class TableLamp : public OXF::OMTableReactive<TableLamp> {
public:
    TableLamp()
    {
        makeChart(table());
        startBehavior();
    }
    int entries = 0;

private:
    void countEntry() { ++entries; }
    static const OXF::OMStatechartTable<TableLamp>& table()
    {
        using S = TableLamp;
        static constexpr OXF::OMStateNode states[] = {{kRoot}, {kOff, kRoot}, {kOn, kRoot}, {kDim, kOn}, {kBright, kOn}};
        static constexpr OXF::OMStateActions<S> actions[] = {{kBright, &S::countEntry, {}}};
        static constexpr OXF::OMTransition<S> transitions[] = {
            {kOff, evFlip, {}, {}, kOn},
            {kOn, evFlip, {}, {}, kOff},
            {kDim, evLevel, {}, {}, kBright},
            {kBright, evLevel, {}, {}, kDim},
        };
        static const OXF::OMStatechartTable<S> table(states, actions, transitions);
        return table;
    }
};

}  // namespace lamp_charts
