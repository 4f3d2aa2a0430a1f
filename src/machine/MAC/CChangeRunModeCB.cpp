/*
 * Turns the system manager's callbacks into calls on the investigation and events for the mode
 * controller, which must outlive this object because the destructor still calls it.
 */
#include "machine/MAC/CChangeRunModeCB.h"

#include "framework/TCSI/Assertion.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/CStartupModeInvestigator.h"
#include "machine/MAC/MACEvents.h"

namespace MAC {

CChangeRunModeCB::CChangeRunModeCB(CModeController* controller) : m_controller(controller)
{
    QEL_ASSERT(controller != nullptr);
    m_controller->setModeMaster(this);
}

CChangeRunModeCB::~CChangeRunModeCB()
{
    m_controller->setModeMaster(nullptr);
}

void CChangeRunModeCB::onChangeRefused()
{
    QEL_ASSERT(false);
}

void CChangeRunModeCB::onInitializationDone()
{
    // The pointer is loaded once, so the null test and the call see the same value even if it is
    // detached in between.
    if (CStartupModeInvestigator* investigator = m_investigator.load()) investigator->onSystemInitialized();
}

void CChangeRunModeCB::onRunModeSet(SYMI::ERunModes, SYMI::ESYMISubModes)
{
    m_controller->sendOrFail(new evMACSystemManagerDone);
}

}  // namespace MAC
