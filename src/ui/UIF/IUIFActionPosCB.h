// The callbacks through which widgets report the pointer and gestures: a position callback gets
// the widget and a pointer event (by default it passes the position on to onPosition, which
// does nothing), a gesture callback the widget and a gesture event. CUIFActionPosToActionCB
// lets a plain action serve as a position callback: it runs the action with the widget.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/IUIFActionCB.h"

class PegThing;

namespace UIF {

struct CUIFPointerEvent {
    std::int32_t dx = 0;  // movement since the previous pointer message (0 for press and release)
    std::int32_t dy = 0;
    std::int32_t x = 0;   // position on the screen
    std::int32_t y = 0;
    bool pressed = false;  // a press, or a move with the pointer down
};

struct CUIFGestureEvent {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t kind = 0;  // 1 to 10: the kit's gesture message type minus 41
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t data = 0;
};

class IUIFActionPosCB : public IUIFReferenceCounted {
public:
    virtual void onPointer(PegThing* widget, const CUIFPointerEvent& event) { onPosition(widget, event.x, event.y); }
    virtual void onPosition(PegThing* widget, std::int32_t x, std::int32_t y);
};

class CUIFActionPosToActionCB : public IUIFActionPosCB {
public:
    explicit CUIFActionPosToActionCB(IUIFActionCB* target) : m_target(target) {}
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

private:
    MMU::CRcPtr<IUIFActionCB> m_target;
};

class IUIFActionGestureCB : public IUIFReferenceCounted {
public:
    virtual void onGesture(PegThing* widget, const CUIFGestureEvent& event);
    // Gesture messages 42 to 51 are kinds 1 to 10; any other type 0.
    static std::int32_t gestureKind(std::uint16_t messageType);
};

}  // namespace UIF
