// The rows of the UI reactive objects' life cycle (IUIReactive.h), and the table of a class that
// adds rows of its own: its rows come first and then those of its base, over the same states,
// so that in every state its rows are tried before the base's. Built once, on first use:
//
//     const UICI::CUIReactiveRows& CFoo::chartRows()
//     {
//         static const UICI::CUIReactiveRows rows(
//             {
//                 // source trigger         guard  actions                         target
//                 {kReady,  evFoo::eventId, {},    UICI::rowAction(&CFoo::onFoo),  OXF::OMStay},
//             },
//             UICI::IUIReactiveAndMsgHandler::chartRows().rows());
//         return rows;
//     }
//
// and CFoo hands chartRows().table() to its base's constructor. A class whose statechart goes
// deeper than the life cycle gives its own states before its rows: below the life cycle's,
// numbered from IUIReactive::kStateCount on.
#pragma once

#include <initializer_list>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

#include "framework/OXF/OMStatechart.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UICI/UICIEvents.h"

namespace UICI {

using CUIReactiveRow = OXF::OMTransition<IUIReactive>;

// A subclass's function as the action of a row of the life cycle's table.
template <class Sub>
OXF::OMActions<IUIReactive>::Action rowAction(void (Sub::*action)())
{
    return static_cast<OXF::OMActions<IUIReactive>::Action>(action);
}

// A subclass's guard in a row.
template <class Sub>
OXF::OMGuard<IUIReactive> rowGuard(bool (Sub::*guard)() const)
{
    return static_cast<bool (IUIReactive::*)() const>(guard);
}

// The timeout that a member of a subclass holds, as the trigger of a row.
template <class Sub>
OXF::OMTrigger<IUIReactive> rowTimeout(OXF::IOxfTimeout* Sub::*timeout)
{
    return static_cast<OXF::IOxfTimeout* IUIReactive::*>(timeout);
}

struct IUIReactive::CChart : OXF::OMChartOf<IUIReactive, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kTop,            kRoot},
        {kUninitialized,  kTop},
        {kInitializing,   kTop},
        {kReady,          kTop},
        {kInitialized,    kReady},
        {kStarted,        kReady},
        {kUninitializing, kTop},
    };
    static constexpr CUIReactiveRow transitions[] = {
        // source         trigger                       guard                    actions                                    target
        {kUninitialized,  evUICIInitialize::eventId,    {},                      &S::initializeTaken,                       kInitializing},
        {kUninitialized,  evUICITerminate::eventId,     {},                      {&S::onTerminate, &S::setShouldTerminate}, OXF::OMNoTarget},
        {kInitializing,   evUICIConfirmDone::eventId,   &S::confirmsInitialize,  {},                                        kReady},
        {kInitializing,   evUICIConfirmFailed::eventId, &S::confirmsInitialize,  {},                                        kUninitialized},
        {kReady,          evUICIDeInitialize::eventId,  {},                      &S::deinitializeTaken,                     kUninitializing},
        {kInitialized,    evUICIStart::eventId,         {},                      &S::onStart,                               kStarted},
        // A failed deinitialisation ends there too: nothing is left to undo.
        {kUninitializing, {evUICIConfirmDone::eventId, evUICIConfirmFailed::eventId}, &S::confirmsDeinitialize, {}, kUninitialized},
    };
};

// The rows of a class that adds rows (and entry or exit actions) to its base's, and their table.
class CUIReactiveRows {
public:
    CUIReactiveRows(std::initializer_list<CUIReactiveRow> own, std::span<const CUIReactiveRow> base,
                    std::initializer_list<OXF::OMStateActions<IUIReactive>> actions = {})
        : CUIReactiveRows({}, own, base, actions)
    {
    }
    // With states of its own below those of the life cycle, parents first.
    CUIReactiveRows(std::initializer_list<OXF::OMStateNode> states, std::initializer_list<CUIReactiveRow> own,
                    std::span<const CUIReactiveRow> base, std::initializer_list<OXF::OMStateActions<IUIReactive>> actions)
        : m_states(std::begin(IUIReactive::CChart::states), std::end(IUIReactive::CChart::states)),
          m_rows(own),
          m_actions(actions),
          m_table(joined(m_states, states), m_actions, joined(m_rows, base))
    {
    }
    CUIReactiveRows(const CUIReactiveRows&) = delete;
    CUIReactiveRows& operator=(const CUIReactiveRows&) = delete;

    std::span<const CUIReactiveRow> rows() const { return m_rows; }
    const IUIReactive::CTable& table() const { return m_table; }

private:
    template <class Item>
    static std::span<const Item> joined(std::vector<Item>& items, std::type_identity_t<std::span<const Item>> more)
    {
        items.insert(items.end(), more.begin(), more.end());
        return items;
    }

    // The table points into them.
    std::vector<OXF::OMStateNode> m_states;
    std::vector<CUIReactiveRow> m_rows;
    std::vector<OXF::OMStateActions<IUIReactive>> m_actions;
    IUIReactive::CTable m_table;
};

}  // namespace UICI
