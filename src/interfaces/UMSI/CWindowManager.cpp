#include "interfaces/UMSI/CWindowManager.h"

#include <atomic>
#include <vector>

#include "framework/OXF/OMProtected.h"
#include "interfaces/UMSI/TraceChannel.h"

namespace UMSI {

namespace {

OXF::OMProtected& registryLock()
{
    return CMsgUMSPositionWindowReached::getClassChannel().getMutex();
}

}  // namespace

void CWindow2ReceiverList::keepState(const CMsgUMSPositionWindowReached& message)
{
    m_inWindow = message.getInWindow();
    m_direction = message.getDirection();
    m_windowTimeUs = message.getWindowTimeUs();
    m_stateValid = true;
}

namespace {
std::atomic<CWindowManager*> s_manager{nullptr};
}

CWindowManager& CWindowManager::instance()
{
    // Never destroyed: receivers may leave their windows up to the end of the process.
    static CWindowManager* const manager = [] {
        auto* made = new CWindowManager;
        s_manager.store(made);
        return made;
    }();
    return *manager;
}

CWindowManager* CWindowManager::existing()
{
    return s_manager.load();
}

// The registration and the replay go out under the channel lock, so that announcements reach
// the drive in the order of the registry's changes and no replay overtakes a newer edge.
void CWindowManager::addReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver)
{
    CWindowManager& manager = instance();
    OXF::OMResourceGuard guard(registryLock());
    std::unique_ptr<CWindow2ReceiverList>& entry = manager.m_lists[windowName];
    if (entry == nullptr) entry = std::make_unique<CWindow2ReceiverList>(windowName);
    CWindow2ReceiverList* list = entry.get();
    const std::int32_t before = list->getReceivers().size();
    list->getReceivers().add(&receiver);
    if (before == 0 && list->getReceivers().size() == 1) {
        manager.send(windowName, true, list);
    } else if (list->isStateValid()) {
        list->sendTo(receiver, list->getWindowName(), list->getInWindow(), list->getDirection(), list->getWindowTimeUs());
    }
}

void CWindowManager::removeReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver)
{
    // Before the first registration no window has receivers.
    CWindowManager* existing = CWindowManager::existing();
    if (existing == nullptr) return;
    CWindowManager& manager = *existing;
    OXF::OMResourceGuard guard(registryLock());
    std::vector<CWindow2ReceiverList*> idle;
    const auto found = manager.m_lists.find(windowName);
    if (found != manager.m_lists.end()) {
        found->second->getReceivers().remove(&receiver);
        if (found->second->getReceivers().size() == 0) idle.push_back(found->second.get());
    } else if (windowName.empty()) {
        for (auto& [name, list] : manager.m_lists) {
            list->getReceivers().remove(&receiver);
            if (list->getReceivers().size() == 0) idle.push_back(list.get());
        }
    }
    for (CWindow2ReceiverList* list : idle) manager.send(list->getWindowName(), false, list);
}

bool CWindowManager::deliver(const CMsgUMSPositionWindowReached& message, MSGI::IMsgReceiver* addressee)
{
    CWindowManager& manager = instance();
    OXF::OMResourceGuard guard(registryLock());
    CWindow2ReceiverList* list = message.getReceiverList();
    if (list == nullptr) {
        const auto found = manager.m_lists.find(message.getWindowName());
        if (found == manager.m_lists.end()) return false;
        list = found->second.get();
    }
    manager.checkBacklog(*list);
    list->keepState(message);
    return list->getReceivers().deliver(message, addressee);
}

// More messages in use than window receivers: a receiver does not take its messages. Traced
// once until the backlog has cleared; the notifications still go out.
void CWindowManager::checkBacklog(const CWindow2ReceiverList& list)
{
    const std::int32_t pending = static_cast<std::int32_t>(CMsgUMSPositionWindowReached::getPool().getUsedCount());
    const bool backlog = pending > CMsgUMSPositionWindowReached::getClassChannel().getReceiverCount();
    if (backlog && !m_backlogReported) {
        TCSI::CTraceChannel& channel = UMSI::traceChannel();
        QEL_TRACE(channel, TCSI::Level::Error, TCSI::Category::Default,
                  "There are more Messages Pending than Receivers registered on ", list.getWindowName());
        channel.setLevel(TCSI::Level::Error);
        CMsgUMSPositionWindowReached::tracePendingMessages(channel);
    }
    m_backlogReported = backlog;
}

}  // namespace UMSI
