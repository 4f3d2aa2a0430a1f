// Everything that reacts to a touch like a key: press, release and click, with the click on the
// press (style bit 0x0008, set at construction) or on the release; auto-repeat while held
// (repeat mode 1: first after 9 ticks, then every 7) or a long press (mode 2: after 10 ticks,
// which releases the clickable); Enter and space as keys; the pressed-feedback picture drawn at
// the press point; an optional enabling model. A click sends the kit's signal 8 to the parent
// and runs the click list.
//
// The constructor sets style bits 0x0008 (click on press) and 0x0100 (the host shows the hand
// cursor over clickables), status bits 0x0404 and the signal mask 0x0100 (signal 8, clicked).
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFClickable : public CUIFWidget {
public:
    static constexpr std::uint16_t kStyleClickOnPress = 0x0008;
    static constexpr std::uint16_t kStatusClickable = 0x0404;
    static constexpr std::uint8_t kSignalClicked = 8;
    // Option: while the model says invisible, the clickable stays drawn but counts as disabled.
    static constexpr std::uint32_t kOptionShowDisabledWhenInvisible = 1;
    enum RepeatMode : std::int32_t { kNoRepeat = 0, kAutoRepeat = 1, kLongPress = 2 };

    CUIFClickable(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    // The widget copy with the repeat mode, the options and the same enable model; not pressed.
    CUIFClickable(const CUIFClickable& source);
    ~CUIFClickable() override;

    int Message(const PegMessage& mesg) override;
    bool TakesPointer() override { return true; }
    bool isEnabled() override;
    bool isVisible() override;
    void drawContent() override;

    virtual bool isPressed() { return m_pressed; }
    // Signal 8 to the parent, then the click list.
    virtual void clicked(std::int32_t repeatCount);
    virtual void longPressed() {}
    virtual void press();
    virtual void release();

    void setRepeatMode(std::int32_t mode) { m_repeatMode = mode; }
    std::int32_t getRepeatMode() const { return m_repeatMode; }
    void setOption(std::uint32_t bits, bool on) { m_options = on ? (m_options | bits) : (m_options & ~bits); }
    bool hasOption(std::uint32_t bits) const { return (m_options & bits) != 0; }
    void setEnableModel(CUIFPresentationModel* model);
    CUIFPresentationModel* getEnableModel() const { return m_enableModel.get(); }

    // Class-wide: the last press point and the clicks made by auto-repeat since then.
    static PegPoint getPressPoint();
    static std::int32_t getRepeatCount();

    // An action that runs the clickable's click list (no signal).
    class CActionAction : public IUIFActionCB {
    public:
        explicit CActionAction(CUIFClickable* clickable) : m_clickable(clickable) {}
        void execute(PegThing*) override { m_clickable->runClickActions(); }

    private:
        CUIFClickable* m_clickable;
    };
    // Run with a source: the click list of the source's parent, when that is an action button.
    class CParentActionAction : public IUIFActionCB {
    public:
        void execute(PegThing* source) override;
    };
    IUIFActionCB* newActionAction() { return new CActionAction(this); }

private:
    void stopRepeat();
    // Where the feedback picture lies for the press point; empty without a picture.
    PegRect feedbackRect();

    std::int32_t m_repeatMode = kNoRepeat;
    bool m_pressed = false;
    std::uint32_t m_options = 0;
    MMU::CRcPtr<CUIFPresentationModel> m_enableModel;
};

}  // namespace UIF
