/*
 * Ties a script command to the power-down observer. execute registers the command and leaves it
 * running; onPowerDown later starts the nested commands, whose end finishes it, or reports success
 * at once when there are none. m_registered remembers that execute registered the command, so that
 * the destructor unregisters it if doTerminate has not done so.
 */
#include "system/PDOI/CCmdPDOPowerDown.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOI/IPowerDownObserverMGR.h"

namespace PDOI {

CCmdPDOPowerDown::~CCmdPDOPowerDown()
{
    if (m_registered) {
        // Asks with false because the observer may already be gone when the command is deleted;
        // that is no failed check here, unlike in execute and doTerminate.
        if (IPowerDownObserver* powerDown = observer(false)) powerDown->unregisterPowerDown(this);
    }
    delete m_commands;
}

void CCmdPDOPowerDown::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Priority", m_priority);
    SERI::stream(context, "Commands", m_commands, CMDI::ICmdFactory::getInstance());
}

IPowerDownObserver* CCmdPDOPowerDown::observer(bool mustExist)
{
    IPowerDownObserverMGR* manager = IPowerDownObserverMGR::getInstance();
    if (manager == nullptr) return nullptr;
    IPowerDownObserver* powerDown = manager->getPowerDownObserver();
    QEL_ASSERT(powerDown != nullptr || !mustExist);
    return powerDown;
}

void CCmdPDOPowerDown::execute()
{
    if (IPowerDownObserver* powerDown = observer(true)) {
        powerDown->registerPowerDown(this);
        m_registered = true;
    }
}

void CCmdPDOPowerDown::doTerminate()
{
    CCmdContainer::doTerminate();
    if (IPowerDownObserver* powerDown = observer(true)) {
        powerDown->unregisterPowerDown(this);
        m_registered = false;
    }
}

// On the observer's thread: starting and ending only queue events to the session's thread.
void CCmdPDOPowerDown::onPowerDown()
{
    // Unregistering is only queued, so a call can still arrive after the command has ended; it is
    // ignored.
    if (!isRunning()) return;
    if (m_commands != nullptr) {
        m_commands->start(this);
    } else {
        notifySuccessful();
    }
}

}  // namespace PDOI
