/*
 * Supplies what window adapters share: a close action, a parameter set and a visibility model. The
 * action reaches the adapter's virtual close through a plain pointer, so it does not keep the
 * adapter alive. The visibility model stores only its text and reads the last announcement
 * whenever it is asked.
 */
#include "ui/UICI/IUIWinAdapter.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/IUIMainApp.h"

namespace UICI {

IUIWinAdapter::CUIActionClose::CUIActionClose(IUIWinAdapter* adapter) : m_adapter(adapter)
{
    QEL_ASSERT(adapter != nullptr);
}

void IUIWinAdapter::CUIActionClose::execute(PegThing*)
{
    m_adapter->close();
}

IUIWinAdapter::CUIModelCheatVisible::CUIModelCheatVisible(std::string text) : m_text(std::move(text))
{
    subscribe(kWelcomeTextParameter, true);
}

bool IUIWinAdapter::CUIModelCheatVisible::isVisible()
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(kWelcomeTextParameter);
    if (last.isNull()) return false;
    // No announcement, no value and an empty value all count as hidden.
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return false;
    if (value->isString()) return value->getString() == m_text;
    std::string text;
    // A value of another type is compared through its text form.
    return PARI::CVariant::toString(value, text) == m_text;
}

void IUIWinAdapter::CUIModelCheatVisible::receive(const PARI::CMsgPARParameterChanged&)
{
    // Nothing is cached here; observers call isVisible again to get the new state.
    notifyAll();
}

IUIWinAdapter::IUIWinAdapter() : m_closeAction(new CUIActionClose(this)) {}

IUIWinAdapter::~IUIWinAdapter() = default;

UIF::CUIFValueModel* IUIWinAdapter::getParameterCB(std::int32_t id)
{
    return getParameters()->getParamAdapter(id);
}

CUIParameters* IUIWinAdapter::getParameters()
{
    if (!m_parameters) m_parameters = std::make_unique<CUIParameters>();
    return m_parameters.get();
}

IUIWinAdapter::CUIModelCheatVisible* IUIWinAdapter::newDebugVisibleModel()
{
    return newCheatVisibleModel("DEBUG");
}

IUIWinAdapter::CUIModelCheatVisible* IUIWinAdapter::newCheatVisibleModel(const std::string& text)
{
    return new CUIModelCheatVisible(text);
}

std::int32_t IUIWinAdapter::queryMainApp()
{
    IUIMainApp* app = IUIMainApp::getInstance();
    return app != nullptr ? app->queryValue() : 0;
}

}  // namespace UICI
