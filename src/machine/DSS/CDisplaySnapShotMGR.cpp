/*
 * Owns the snapshot service through one raw pointer, which the start and stop steps hand on:
 * create checks that it is null and sets it, resolve and initialise check that it is set,
 * terminate deletes it and sets it back to null. The steps must therefore run in that order, and a
 * second create passes its check only after a terminate.
 */
#include "machine/DSS/CDisplaySnapShotMGR.h"

#include "framework/TCSI/Assertion.h"
#include "interfaces/DSSI/IDisplayWindow.h"
#include "machine/DSS/CDisplaySnapShot.h"
#include "machine/DSS/TraceChannel.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace DSS {

namespace {
constinit SYMI::CSubSystemInstance<CDisplaySnapShotMGR> s_instance;
}

CDisplaySnapShotMGR::CDisplaySnapShotMGR() = default;

CDisplaySnapShotMGR::~CDisplaySnapShotMGR()
{
    s_instance.clear(this);
    // Null after the terminate step, where the delete does nothing; otherwise this ends a service
    // that was not terminated.
    delete m_snapShot;
}

void CDisplaySnapShotMGR::setInstance(CDisplaySnapShotMGR* manager)
{
    s_instance.set(manager);
}

CDisplaySnapShotMGR* CDisplaySnapShotMGR::getInstance()
{
    return s_instance.get();
}

void CDisplaySnapShotMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_snapShot == nullptr);
    m_snapShot = new CDisplaySnapShot(getThread());
}

bool CDisplaySnapShotMGR::doResolveRelations()
{
    QEL_ASSERT(m_snapShot != nullptr);
    DSSI::IDisplayWindow* display = DSSI::IDisplayWindow::getInstance();
    const bool noUI = display == nullptr || !display->isOpen();
    SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance();
    if (noUI || protocol == nullptr) {
        // When both are missing, only the UI manager is named.
        QEL_TRACE(DSS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  noUI ? "no UI manager" : "no serial protocol", " for the display snapshot");
        return false;
    }
    // An open service is not opened again, so repeating this step keeps its port.
    return m_snapShot->isOpen() || m_snapShot->open(display, *protocol);
}

void CDisplaySnapShotMGR::doInitialize(TokenPtr token)
{
    QEL_ASSERT(m_snapShot != nullptr);
    if (!m_snapShot->startBehavior()) token->fail();
}

void CDisplaySnapShotMGR::doTerminate()
{
    delete m_snapShot;
    m_snapShot = nullptr;
}

}  // namespace DSS
