/*
 * Passes the steps of the system manager on to the one update controller, which exists from
 * doCreateSubSystem until doTerminate. The steps between use the pointer unchecked, so creation
 * must come first and nothing may follow termination.
 */
#include "machine/AUC/CAutomaticUpdateControllerMGR.h"

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/CAutomaticUpdateController.h"

namespace AUC {

// Constructor and destructor are defined here because the header only declares the controller's
// class, and unique_ptr needs the complete type to delete it.
CAutomaticUpdateControllerMGR::CAutomaticUpdateControllerMGR() = default;

CAutomaticUpdateControllerMGR::~CAutomaticUpdateControllerMGR() = default;

AUCI::IAutomaticUpdateController* CAutomaticUpdateControllerMGR::getAutomaticUpdateController()
{
    // Null before creation and after termination.
    return m_controller.get();
}

void CAutomaticUpdateControllerMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_controller == nullptr);
    m_controller = std::make_unique<CAutomaticUpdateController>(THMI::IThreadOwner::getThread());
}

bool CAutomaticUpdateControllerMGR::doResolveRelations()
{
    return m_controller->resolveRelations();
}

bool CAutomaticUpdateControllerMGR::doReadConfiguration()
{
    return m_controller->readConfiguration();
}

void CAutomaticUpdateControllerMGR::doInitialize(TokenPtr token)
{
    m_controller->initialize(token);
}

void CAutomaticUpdateControllerMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    m_controller->enterRunMode(std::int32_t(runMode), std::int32_t(subMode), token);
}

void CAutomaticUpdateControllerMGR::doPrepareModeChange(SYMI::ERunModes, SYMI::ESYMISubModes, TokenPtr token)
{
    m_controller->prepareModeChange(token);
}

void CAutomaticUpdateControllerMGR::doStart()
{
    m_controller->start();
}

void CAutomaticUpdateControllerMGR::doTerminate()
{
    // The handler leaves the bus before it is destroyed. The check lets termination run without a
    // created controller.
    if (m_controller) m_controller->MSBI::CMsgHandler::unsubscribe();
    m_controller.reset();
}

}  // namespace AUC
