#include "ui/UICSew/CUICSewWin.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICUtil/CUIModelValue.h"

namespace UICSew {

CUICSewWin::CUICSewWin(CUICSewApp* app) : m_app(app)
{
    QEL_ASSERT(app != nullptr);
}

CUICSewWin::~CUICSewWin() = default;

UIF::CUIFValueModel* CUICSewWin::getParamModel(std::int32_t id)
{
    return m_app->getParameters()->getParamAdapter(id);
}

UIF::CUIFValueModel* CUICSewWin::getModelActive()
{
    return m_app->getModelActive();
}

UICUtil::CUIVFMActionDelegator* CUICSewWin::getVFMActionDelegator()
{
    return m_app->getVFMActionDelegator();
}

UICUtil::CUIActionInvokeSYMModeFactory* CUICSewWin::getActionInvokeSYMModeFactory()
{
    return m_app->getActionInvokeSYMModeFactory();
}

CUICSewControl* CUICSewWin::getSewControl()
{
    return m_app->getSewControl();
}

}  // namespace UICSew
