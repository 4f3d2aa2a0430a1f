// The page of a window in its least form: one panel over the whole display in the window's
// colour with the window's name in white in the middle. It is built into the display thing
// once, below the dialogs and boxes there and above the pages built before it; while it is
// shown a further build only redraws it (or does nothing, as the window chooses); close
// destroys it and draws what lay under it. Window thread.
#pragma once

#include <cstdint>

class PegThing;

namespace UIF {
class CUIFPanel;
}

namespace UICZorva {

// The layer of the pages at the bottom of the display thing: a window's page goes in above the
// pages there and below every dialog and box; once its page is destroyed, the window drops the
// layer when it is empty (the page's former parent is given).
void addToPageLayer(PegThing* display, PegThing* page);
void dropEmptyPageLayer(PegThing* parent);

class CPlainPage {
public:
    CPlainPage(std::uint32_t colour, const char* name) : m_colour(colour), m_name(name) {}
    ~CPlainPage();
    CPlainPage(const CPlainPage&) = delete;
    CPlainPage& operator=(const CPlainPage&) = delete;

    // True when it built the page (nothing without a display thing).
    bool build(PegThing* display, bool redrawWhenShown);
    void close();
    bool isShown() const { return m_root != nullptr; }
    UIF::CUIFPanel* getRoot() const { return m_root; }
    std::uint32_t getColour() const { return m_colour; }

private:
    std::uint32_t m_colour;
    const char* m_name;
    UIF::CUIFPanel* m_root = nullptr;
};

}  // namespace UICZorva
