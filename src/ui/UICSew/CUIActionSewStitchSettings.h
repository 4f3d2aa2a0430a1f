// The stitch-settings actions of the sewing screens: each posts one bus message for the
// receiver of the stitch settings (outside this system): reset the settings (kind 32, the USER
// layer and 1), save them (kind 31) and rewind the stitch or combination to its start
// (kind 30). Clearing the settings (CUIActionSewClearStitchSettings.h) resets the TEMP layer.
// Things of the sewing sub-application: create takes a reference, terminate gives it back;
// connect fails without the message bus, with a FatalError line "<class>: no
// MSBI::IMsgBusMGR available!" on "UICSew". The value of execute is ignored.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace MSBI {
class IMsg;
class IMsgBus;
}  // namespace MSBI

namespace UICSew {

class CUIActionSewBusAction : public UICI::IUIAction, public UICI::IUIThing {
public:
    bool create() override;
    bool connect() override;
    void terminate() override;
    using IUIAction::execute;
    void execute(float value) override;

    // The bus of the installed manager, or null.
    static MSBI::IMsgBus* bus();
    // Sends the message on the bus; without one it is deleted.
    static void sendOnBus(MSBI::IMsg* message);

protected:
    virtual const char* className() const = 0;
    virtual MSBI::IMsg* makeMessage() = 0;
};

class CUIActionSewResetStitchSettings : public CUIActionSewBusAction {
protected:
    const char* className() const override { return "CUIActionSewResetStitchSettings"; }
    MSBI::IMsg* makeMessage() override;
};

class CUIActionSewSaveStitchSettings : public CUIActionSewBusAction {
protected:
    const char* className() const override { return "CUIActionSewSaveStitchSettings"; }
    MSBI::IMsg* makeMessage() override;
};

class CUIActionSewRewindToStart : public CUIActionSewBusAction {
protected:
    const char* className() const override { return "CUIActionSewRewindToStart"; }
    MSBI::IMsg* makeMessage() override;
};

}  // namespace UICSew
