// The display's requests for a change of the system mode, one UI action per request, made by a
// factory that a UI application keeps as a child thing:
//   1 enter the initial mode          bus message CMsgEnterInitialMode (kind 13)
//   2 change to a run mode, sub-mode  CMsgMACChangeSystemMode
//   3 back to the previous mode       CMsgMACChangeToPreviousSystemMode
//   4 enter the previous run mode     bus message CMsgEnterPreviousRunMode (kind 20)
//   5 terminate the system            bus message CMsgTerminateSystem (kind 22)
// Any other kind does nothing. The factory's connect fails (with a FatalError line) without the
// message bus, which kinds 1, 4 and 5 need; terminate deletes the factory.
#pragma once

#include <cstdint>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {

class CUIActionInvokeSYMModeFactory : public UICI::IUIThing {
public:
    class CUIActionInvokeSYMMode : public UICI::IUIAction,
                                   public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender,
                                   public MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeSender {
    public:
        enum EKind : std::uint32_t {
            kNone = 0,
            kEnterInitialMode = 1,
            kChangeSystemMode = 2,
            kChangeToPreviousSystemMode = 3,
            kEnterPreviousRunMode = 4,
            kTerminateSystem = 5,
        };

        void setKind(std::uint32_t kind) { m_kind = kind; }
        void setRunMode(std::int32_t runMode) { m_runMode = runMode; }
        void setSubMode(std::int32_t subMode) { m_subMode = subMode; }
        std::uint32_t getKind() const { return m_kind; }

        using IUIAction::execute;
        // Sends the request of the kind; the value is ignored.
        void execute(float value) override;

    private:
        std::uint32_t m_kind = kNone;
        std::int32_t m_runMode = 0;
        std::int32_t m_subMode = 0;
    };

    // New actions; the caller takes the first reference.
    static CUIActionInvokeSYMMode* createEnterInitialMode();
    static CUIActionInvokeSYMMode* createChangeSystemMode(std::int32_t runMode, std::int32_t subMode);
    static CUIActionInvokeSYMMode* createChangeToPreviousSystemMode();
    static CUIActionInvokeSYMMode* createEnterPreviousRunMode();
    static CUIActionInvokeSYMMode* createTerminateSystem();

    bool connect() override;
    // Deletes the factory.
    void terminate() override;
};

}  // namespace UICUtil
