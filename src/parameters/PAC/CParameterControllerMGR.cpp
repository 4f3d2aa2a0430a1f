/*
 * Takes the parameter controller through the steps of its subsystem, with m_controller as the
 * state they share. Creation has to come first: resolving and initialising check for a controller.
 * Termination deletes it.
 */
#include "parameters/PAC/CParameterControllerMGR.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "parameters/PAC/CParameterController.h"
#include "parameters/PAC/TraceChannel.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace PAC {

namespace {
constinit SYMI::CSubSystemInstance<CParameterControllerMGR> s_instance;
}

CParameterControllerMGR::CParameterControllerMGR() = default;

CParameterControllerMGR::~CParameterControllerMGR()
{
    // Gives up the instance slot before the controller is deleted.
    s_instance.clear(this);
    delete m_controller;
}

void CParameterControllerMGR::setInstance(CParameterControllerMGR* manager)
{
    s_instance.set(manager);
}

CParameterControllerMGR* CParameterControllerMGR::getInstance()
{
    return s_instance.get();
}

void CParameterControllerMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_controller == nullptr);
    // Leaves its channels before it is taken apart.
    m_controller = MSGI::makeWhole<CParameterController>(getThread()).release();
}

bool CParameterControllerMGR::doResolveRelations()
{
    QEL_ASSERT(m_controller != nullptr);
    SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance();
    if (protocol == nullptr) {
        QEL_TRACE(PAC::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "no serial protocol for the parameter controller");
        return false;
    }
    // An open controller is left as it is, so repeating this step does not register the protocol
    // id twice.
    return m_controller->isOpen() || m_controller->open(*protocol);
}

void CParameterControllerMGR::doInitialize(TokenPtr token)
{
    QEL_ASSERT(m_controller != nullptr);
    // A behaviour that does not start is reported through the token, as this step has no result of
    // its own.
    if (!m_controller->startBehavior()) token->fail();
}

void CParameterControllerMGR::doTerminate()
{
    delete m_controller;
    // With null here the destructor's delete does nothing, and a new create step passes its check.
    m_controller = nullptr;
}

}  // namespace PAC
