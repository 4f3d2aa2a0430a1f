// The window adapter of the sewing sub-application, in its least form until issue J10 (the
// sewing window adapter and foot models) replaces it: a sewing screen's window derives from it
// and builds its widgets over what these accessors hand it, the objects the sub-application
// made in its create step (none counted here): the parameter model of a parameter number (the
// sub-application's shared adapter of that parameter), the active model, the action delegator,
// the system-mode action factory and the sewing control. Window thread.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIWinAdapter.h"

namespace UICUtil {
class CUIActionInvokeSYMModeFactory;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UIF {
class CUIFValueModel;
}

namespace UICSew {

class CUICSewApp;
class CUICSewControl;

class CUICSewWin : public UICI::IUIWinAdapter {
public:
    // The sub-application is not owned; null is a failed check.
    explicit CUICSewWin(CUICSewApp* app);
    ~CUICSewWin() override;

    // The sub-application's parameter adapter of the number, made on the first request.
    virtual UIF::CUIFValueModel* getParamModel(std::int32_t id);
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override { return getParamModel(id); }

    UIF::CUIFValueModel* getModelActive();
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator();
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory();
    CUICSewControl* getSewControl();

    CUICSewApp* getSewApp() const { return m_app; }

private:
    CUICSewApp* m_app;
};

}  // namespace UICSew
