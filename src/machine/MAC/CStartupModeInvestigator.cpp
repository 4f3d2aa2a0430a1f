#include "machine/MAC/CStartupModeInvestigator.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/MACEvents.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYM/CSystemMGR.h"

namespace MAC {

namespace {

constexpr std::int32_t kAttachEmbroideryModule = 5;

}  // namespace

CStartupModeInvestigator::CStartupModeInvestigator(CModeController* controller, PARI::CPublicParamSetPacker*,
                                                   OXF::OMThread* thread)
    : OMReactive(thread), m_controller(controller)
{
    QEL_ASSERT(thread != nullptr && controller != nullptr);
}

void CStartupModeInvestigator::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    if (!startBehavior()) token->fail();
}

void CStartupModeInvestigator::onSystemInitialized()
{
    sendOrFail(new evMACSystemManagerDone);
}

void CStartupModeInvestigator::enterInitialMode()
{
    sendOrFail(new evMACEnterInitialMode);
}

void CStartupModeInvestigator::deinitialize(const SYMI::CConfirmationTokenPtr& token)
{
    sendOrFail(new evMACDeInit(token));
}

CSystemMode CStartupModeInvestigator::finalChoice()
{
    const MMU::CRcPtrConst<PARI::CParameter> foot =
        PARI::CMsgPARParameterChanged::getLastParameter(CModeController::kPresserFootInstalled);
    if (PARI::CParameter::hasValueConst(foot, PARI::CParameter::Temp, true) &&
        foot->getValue(PARI::CParameter::Temp, true)->getBool()) {
        return CSystemMode{6, 6};
    }
    if (SYM::CSystemMGR::isRegistered("EBY") &&
        CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kAttachEmbroideryModule)) {
        return CSystemMode{1, 0};
    }
    return CSystemMode{0, 0};
}

int CStartupModeInvestigator::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evMACDeInit::eventId)) {
        m_done = true;
    } else if (event->isTypeOf(evMACSystemManagerDone::eventId) && !m_done) {
        m_done = true;
        const CSystemMode mode = finalChoice();
        m_controller->requestInitialMode(mode.runMode, mode.subMode);
    }
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace MAC
