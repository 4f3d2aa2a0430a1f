// A panel that closes itself when the pointer is released on it (not on one of its buttons,
// which take their own releases) or when it gets a close message. At most eight are alive at a
// time: they come from a pool "CUIFPopupPanel" of eight blocks of their size.
#pragma once

#include "framework/MMU/ClassPool.h"
#include "ui/UIF/CUIFPanel.h"

namespace UIF {

class CUIFPopupPanel : public CUIFPanel {
public:
    static constexpr std::uint32_t kPoolBlocks = 8;

    CUIFPopupPanel(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
        : CUIFPanel(x, y, width, height, id, style)
    {
    }

    QEL_DECLARE_POOL(CUIFPopupPanel);

    int Message(const PegMessage& mesg) override;
    bool TakesPointer() override { return true; }
    // Redraws where it lay, and leaves its parent.
    void close();
    static const char* getStyleName(const CUIFWidget* widget) { return widget ? widget->getStyleName() : nullptr; }
};

}  // namespace UIF
