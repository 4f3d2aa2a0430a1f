/*
 * Queues an item for the numbered lock and runs the nested command when the grant arrives. The
 * place is given up when the nested command ends, on timeout, on terminate and on destruction. The
 * item is made at the first execute and reused by later runs.
 */
#include "commands/CMDI/CCmdLock.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdLock::~CCmdLock()
{
    // The queue keeps a raw pointer to the item, so it comes out before the delete.
    release();
    delete m_item;
    delete m_nested;
}

void CCmdLock::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Id", m_id);
    SERI::streamNotMandatory(context, "LockTimeoutMs", m_lockTimeoutMs);
    SERI::stream(context, "NestedCommands", m_nested, ICmdFactory::getInstance());
}

bool CCmdLock::insideOwnLock() const
{
    for (ICmd* outer = getParent(); outer != nullptr; outer = outer->getParent()) {
        const auto* lock = dynamic_cast<const CCmdLock*>(outer);
        if (lock != nullptr && lock->m_id == m_id) return true;
    }
    return false;
}

void CCmdLock::execute()
{
    if (insideOwnLock()) {
        return failWith("Lock " + std::to_string(m_id) + " is held by a command that runs this one");
    }
    if (m_item == nullptr) m_item = new CCmdLockManager::CCmdLockItem(*this, getThread());
    m_queue = &CCmdLockManager::getLockQueue(m_id);
    m_granted = false;
    if (m_lockTimeoutMs > 0) startTimeout(m_lockTimeoutMs);
    m_queue->enqueue(*m_item);
}

// A grant that comes after this run gave up its place (or before it holds the lock again)
// changes nothing.
void CCmdLock::onLockGranted()
{
    // A grant event may still be waiting when a timeout gives up the place. If the command then
    // runs again and queues behind another, the old event finds holds false.
    if (!isRunning() || m_granted || m_queue == nullptr || !m_queue->holds(*m_item)) return;
    cancelTimeout();
    m_granted = true;
    if (m_nested != nullptr) return m_nested->start(this);
    release();
    notifySuccessful();
}

void CCmdLock::nestedEnded(bool successful)
{
    // Released before the outcome is passed on: an outer repeat may start this command again, and
    // enqueue ignores an item that is still queued.
    release();
    notify(successful);
}

void CCmdLock::onTimeout()
{
    release();
    notifyFailed();
}

void CCmdLock::doTerminate()
{
    CCmdContainer::doTerminate();
    release();
}

void CCmdLock::release()
{
    if (m_queue != nullptr && m_item != nullptr) m_queue->remove(*m_item);
    m_granted = false;
}

}  // namespace CMDI
