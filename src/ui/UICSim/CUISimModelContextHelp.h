// The presentation model of a help panel that follows the mouse pointer: bound to an HTML panel
// (and to whatever else), it shows the help page of the widget under the pointer 600 ms after
// the pointer last moved, pressed or released: the topic of the deepest thing under it, or of
// the nearest widget above that has one. While the pointer rests on the same page, the page
// scrolls through slowly: after 8 s one pixel every 100 ms to the bottom, 4 s there, back to the
// top, 8 s, and again. A page that is not taller than the panel's parent does not scroll.
//
// The first HTML panel that binds the model becomes its panel (and stays it while it lives).
// Built on the window thread, to which its receivers are bound; the scrolling state is shared
// by all such models there.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/PDCI/PointingMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace UIF {
class CUIFHTMLPanel;
}

namespace UICSim {

class CUISimModelContextHelp : public UIF::CUIFPresentationModel,
                               public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver,
                               public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kPointerRestMs = 600;
    static constexpr std::uint32_t kScrollStartMs = 8000;
    static constexpr std::uint32_t kScrollStepMs = 100;
    static constexpr std::uint32_t kBottomRestMs = 4000;

    CUISimModelContextHelp() = default;
    ~CUISimModelContextHelp() override;

    // Takes the widget as the panel when none is known and it is an HTML panel.
    void customizeWidget(UIF::CUIFWidget* widget) override;
    void onPointingStateChanged(const PDCI::CMsgPDCPointingStateChanged& message);
    void onTimer();

    void receive(const PDCI::CMsgPDCPointingStateChanged& message) override { onPointingStateChanged(message); }
    void receive(const MSGI::CMsgTimer&) override { onTimer(); }

    UIF::CUIFHTMLPanel* getPanel();
    const std::string& getCurrentPage() const { return m_currentPage; }
    // The period the timer was last started with (0 before the first start).
    std::uint32_t getTimerPeriod() const { return m_period; }
    static bool isScrolling() { return s_scrolling; }

private:
    void restart(std::uint32_t milliseconds);
    void scroll();

    std::string m_currentPage;
    UIF::CUIFHTMLPanel* m_panel = nullptr;
    std::uint32_t m_period = 0;
    static inline bool s_scrolling = false;
};

}  // namespace UICSim
