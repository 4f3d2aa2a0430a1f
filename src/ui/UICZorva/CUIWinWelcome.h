// The welcome screen, in its least form until issue J3 (the clock and welcome windows) replaces
// it: a deck over the whole display with one card per application status: status 1 a plain
// page in the welcome colour with the status text (the welcome text) in white, status 4 an
// orange page reading "Confirm Debug Mode!". For 0, 2 and 3 it shows nothing and leaves the
// window, so that once the application has started the screens under it show and take the
// touches. showOn builds it into the window once; close destroys it. Window thread.
#pragma once

#include <cstdint>

#include "ui/UICUtil/IUIWinWelcome.h"

class PegThing;

namespace UIF {
class CUIFCardDeck;
}

namespace UICZorva {

class CUIWinWelcome : public UICUtil::IUIWinWelcome, public UIF::CUIFModelCB {
public:
    static constexpr std::uint32_t kColor = 0x1F4F8F;
    static constexpr std::uint32_t kDebugColor = 0xFFA346;

    CUIWinWelcome() = default;
    ~CUIWinWelcome() override;

    // Nothing while shown, or without a window.
    void showOn(PegThing* window);
    void close() override;
    bool isShown() const { return m_root != nullptr; }
    // In the window: shown and with a status that shows something.
    bool isInWindow() const;
    // The status: into the window or out of it.
    void onModelChanged() override;

private:
    PegThing* m_window = nullptr;
    UIF::CUIFCardDeck* m_root = nullptr;
};

}  // namespace UICZorva
