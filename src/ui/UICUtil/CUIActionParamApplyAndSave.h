// The save and revert actions of the parameter settings, kept as things of an application
// (create takes a reference to the action and creates its children, terminate terminates them
// and gives the reference back; the creator destroys the object).
//   CUIActionParamApplyAndSave    asks for the settings to be saved (TEMP committed and stored)
//   CUIActionParamRevertAndSave   clears TEMP, clears USER, then saves, so every parameter falls
//                                 back to its lower layers; it has these three actions only
//                                 after create (before, it does nothing)
// The execute value is ignored. Window thread.
#pragma once

#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICI/CUIActionContainer.h"

namespace UICUtil {

class CUIActionParamApplyAndSave : public UICI::CUIActionContainer,
                                   public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    using IUIAction::execute;
    void execute(float) override;

    bool create() override;
    void terminate() override;
};

class CUIActionParamRevertAndSave : public UICI::CUIActionContainer {
public:
    CUIActionParamRevertAndSave() = default;
    // Also destroys the save action, which as a container never destroys itself.
    ~CUIActionParamRevertAndSave() override;

    bool create() override;
    void terminate() override;

private:
    // Adds the action to the list and to the children.
    template <class Action>
    Action* adopt(Action* action);

    CUIActionParamApplyAndSave* m_save = nullptr;
};

}  // namespace UICUtil
