/*
 * Keeps one queue of items per lock number and treats the front item as the holder. enqueue and
 * remove send the grant event when an item becomes the front; the item takes it in rootTakeEvent
 * and calls its holder. By then the item may have left the queue, so the holder checks with holds.
 */
#include "commands/CMDI/CCmdLockManager.h"

#include <algorithm>
#include <map>

#include "commands/CMDI/CMDIEvents.h"
#include "framework/TCSI/Assertion.h"

namespace CMDI {

namespace {

struct CLockTable {
    std::mutex lock;
    std::map<std::int32_t, CCmdLockManager::CLockQueue> queues;
};

CLockTable& lockTable()
{
    static CLockTable table;
    return table;
}

void grant(CCmdLockManager::CCmdLockItem& item)
{
    auto* event = new evCMDILock;
    if (item.send(event)) return;
    delete event;
    QEL_ASSERT(false);
}

}  // namespace

CCmdLockManager::ILockHolder::~ILockHolder() = default;

CCmdLockManager::CCmdLockItem::CCmdLockItem(ILockHolder& holder, OXF::OMThread* thread)
    : OMReactive(thread), m_holder(holder)
{
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CCmdLockManager::CCmdLockItem::~CCmdLockItem() = default;

int CCmdLockManager::CCmdLockItem::rootTakeEvent()
{
    if (!getCurrentEvent()->isTypeOf(evCMDILock::eventId)) return eventNotConsumed;
    m_holder.onLockGranted();
    return eventConsumed;
}

void CCmdLockManager::CLockQueue::enqueue(CCmdLockItem& item)
{
    std::lock_guard guard(m_mutex);
    if (std::find(m_items.begin(), m_items.end(), &item) != m_items.end()) return;
    m_items.push_back(&item);
    // grant only sends an event. Calling the holder from here would lock m_mutex a second time, as
    // onLockGranted asks holds.
    if (m_items.size() == 1) grant(item);
}

void CCmdLockManager::CLockQueue::remove(CCmdLockItem& item)
{
    std::lock_guard guard(m_mutex);
    const auto found = std::find(m_items.begin(), m_items.end(), &item);
    if (found == m_items.end()) return;
    // Noted before the erase: with A and B queued, removing A grants B, while removing the waiting
    // B tells nobody.
    const bool held = found == m_items.begin();
    m_items.erase(found);
    if (held && !m_items.empty()) grant(*m_items.front());
}

bool CCmdLockManager::CLockQueue::holds(const CCmdLockItem& item)
{
    std::lock_guard guard(m_mutex);
    return !m_items.empty() && m_items.front() == &item;
}

CCmdLockManager::CLockQueue& CCmdLockManager::getLockQueue(std::int32_t id)
{
    CLockTable& table = lockTable();
    std::lock_guard guard(table.lock);
    // A map node stays where it is as others are added, so the reference outlives the table lock.
    return table.queues[id];
}

}  // namespace CMDI
