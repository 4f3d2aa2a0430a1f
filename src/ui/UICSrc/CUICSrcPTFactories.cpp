/*
 * Turns bus messages about a running test into state of presentation models, and the user's button
 * press back into a message. Each response goes to both button models, whose visibility follows
 * from it; each status goes to the model filed under its test number.
 */
#include "ui/UICSrc/CUICSrcPTFactories.h"

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "system/SYMI/RunModes.h"

namespace UICSrc {

using Factory = CUICSrcPTUserConfirmationFactory;

void Factory::CConfirmationModel::setState(std::int32_t state)
{
    if (state == m_state) return;
    m_state = state;
    notifyAll();
}

// The mode is asked at the moment of the press, so a button still on screen after a mode change
// sends nothing.
template <std::int32_t Confirmation>
void Factory::TConfirmationAction<Confirmation>::execute(float)
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (runMode != SYMI::Service && runMode != SYMI::ProductionTest) return;
    SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender::send(Confirmation);
}

// The body of execute stands in this source file, so other files can link only the variants
// instantiated here; a further confirmation value needs its own line.
template class Factory::TConfirmationAction<SRCI::CMsgSRCTestUserConfirmed::eOK>;
template class Factory::TConfirmationAction<SRCI::CMsgSRCTestUserConfirmed::eCancelled>;

bool Factory::create()
{
    m_okModel = new CUICSrcModelPTUserOKConfirmation;
    m_cancelModel = new CUICSrcModelPTUserCancelConfirmation;
    m_okAction = new CUICSrcActionPTUserOKConfirmation;
    m_cancelAction = new CUICSrcActionPTUserCancelConfirmation;
    return true;
}

void Factory::onInitialize(UICI::CUIConfirmationTokenPtr)
{
    setAccepting(MSBI::kMsgSrcResponse, true);
}

void Factory::onTerminate()
{
    m_cancelAction = nullptr;
    m_okAction = nullptr;
    m_cancelModel = nullptr;
    m_okModel = nullptr;
}

// Before create and after onTerminate the models are null and a response is dropped.
void Factory::onMsgSrcResponse(const MSBI::CMsgSrcResponse& message)
{
    if (!m_okModel.isNull()) m_okModel->setState(message.getResponse());
    if (!m_cancelModel.isNull()) m_cancelModel->setState(message.getResponse());
}

// State 0 is neither passed (3) nor running or stepping (1, 2), so a reset hides OK and shows
// Cancel.
void Factory::reset()
{
    if (!m_okModel.isNull()) m_okModel->setState(0);
    if (!m_cancelModel.isNull()) m_cancelModel->setState(0);
}

void CUICSrcModelPTStatusFactory::CUICSrcModelPTStatus::set(bool enabled, std::int32_t status)
{
    if (enabled == m_enabled && status == m_status) return;
    m_enabled = enabled;
    m_status = status;
    notifyAll();
}

// The lookup inserts a null entry for an unknown test and the reference fills it in place, so
// later calls find the same model.
CUICSrcModelPTStatusFactory::CUICSrcModelPTStatus* CUICSrcModelPTStatusFactory::getModel(std::int32_t test)
{
    MMU::CRcPtr<CUICSrcModelPTStatus>& model = m_models[test];
    if (model.isNull()) model = new CUICSrcModelPTStatus(test);
    return model.get();
}

void CUICSrcModelPTStatusFactory::onInitialize(UICI::CUIConfirmationTokenPtr)
{
    setAccepting(MSBI::kMsgPTStatus, true);
}

void CUICSrcModelPTStatusFactory::onDeinitialize(UICI::CUIConfirmationTokenPtr)
{
    m_models.clear();
}

void CUICSrcModelPTStatusFactory::onMsgPTStatus(const MSBI::CMsgPTStatus& message)
{
    // If a page asked first, the model exists with status 0 and set notifies its observers; a new
    // one takes its values in the constructor.
    MMU::CRcPtr<CUICSrcModelPTStatus>& model = m_models[message.getTest()];
    if (model.isNull()) {
        model = new CUICSrcModelPTStatus(message.getTest(), message.isEnabled(), message.getStatus());
    } else {
        model->set(message.isEnabled(), message.getStatus());
    }
}

}  // namespace UICSrc
