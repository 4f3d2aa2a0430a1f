/*
 * Turns two parameter counters into one state and lets the user ask for a reset. receive derives
 * the state and setState notifies on a change; the confirm action sends 0 for the counter behind
 * the current state and leaves the state itself to the next receive.
 */
#include "ui/UICUtil/CUIModelMaintenance.h"

#include "framework/TCSI/Assertion.h"

namespace UICUtil {

CUIModelMaintenance::CActionConfirmMaintenance::CActionConfirmMaintenance(CUIModelMaintenance* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUIModelMaintenance::CActionConfirmMaintenance::execute(float)
{
    switch (m_model->getState()) {
    case kNothingDue: break;
    case kLubricationDue: m_model->sendLong(kLubricationParameter, 0); break;
    case kMaintenanceDue: m_model->sendLong(kMaintenanceParameter, 0); break;
    default: QEL_ASSERT(false); break;
    }
}

void CUIModelMaintenance::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (!m_enabled) return;
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    // A value that is absent or not a single number leaves the state as it is.
    if (value == nullptr || !value->isScalar()) return;
    const bool above = value->getLong() > 0;
    if (parameter->getId() == kLubricationParameter) {
        setState(above ? kLubricationDue : kNothingDue);
    } else if (parameter->getId() == kMaintenanceParameter) {
        if (above) {
            // Maintenance at 0 must not hide due lubrication: in state 1 it changes nothing, while
            // in state 2 it leads to 0.
            setState(kMaintenanceDue);
        } else if (m_state == kMaintenanceDue) {
            setState(kNothingDue);
        }
    }
}

void CUIModelMaintenance::setState(std::int32_t state)
{
    // A counter going from 10 to 11 gives the same state, so observers are not notified again.
    if (state == m_state) return;
    m_state = state;
    notifyAll();
}

void CUIModelMaintenance::listen(bool on)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kLubricationParameter, on);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kMaintenanceParameter, on);
}

bool CUIModelMaintenance::create()
{
    addRef();
    // The action holds a counted reference to the model and the model holds the action; terminate
    // has to break this cycle.
    m_confirmAction = new CActionConfirmMaintenance(this);
    return getChildren()->create();
}

void CUIModelMaintenance::initialize(UICI::CUIConfirmationTokenPtr token)
{
    listen(true);
    getChildren()->initialize(std::move(token));
}

void CUIModelMaintenance::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    listen(false);
    getChildren()->deinitialize(std::move(token));
}

bool CUIModelMaintenance::startOnThread(OXF::OMThread* thread)
{
    return getChildren()->startOnThread(thread);
}

void CUIModelMaintenance::start()
{
    getChildren()->start();
}

void CUIModelMaintenance::terminate()
{
    // Ends the model's hold on the action; while the action lives, it keeps the model alive.
    m_confirmAction = nullptr;
    getChildren()->terminate();
    // Last, because the model may be destroyed here.
    release();
}

}  // namespace UICUtil
