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
// and CFoo hands chartRows().table() to its base's constructor.
#pragma once

#include <initializer_list>
#include <span>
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
        : m_rows(own), m_actions(actions), m_table(IUIReactive::CChart::states, m_actions, joined(m_rows, base))
    {
    }
    CUIReactiveRows(const CUIReactiveRows&) = delete;
    CUIReactiveRows& operator=(const CUIReactiveRows&) = delete;

    std::span<const CUIReactiveRow> rows() const { return m_rows; }
    const IUIReactive::CTable& table() const { return m_table; }

private:
    static std::span<const CUIReactiveRow> joined(std::vector<CUIReactiveRow>& rows, std::span<const CUIReactiveRow> base)
    {
        rows.insert(rows.end(), base.begin(), base.end());
        return rows;
    }

    // The table points into both.
    std::vector<CUIReactiveRow> m_rows;
    std::vector<OXF::OMStateActions<IUIReactive>> m_actions;
    IUIReactive::CTable m_table;
};

}  // namespace UICI
