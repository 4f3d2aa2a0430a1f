#include "interfaces/UMSI/CWindowManager.h"

#include <atomic>
#include <vector>

#include "framework/OXF/OMProtected.h"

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

void CWindowManager::addReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver)
{
    CWindowManager& manager = instance();
    CWindow2ReceiverList* list = nullptr;
    bool first = false;
    bool replay = false;
    {
        OXF::OMResourceGuard guard(registryLock());
        std::unique_ptr<CWindow2ReceiverList>& entry = manager.m_lists[windowName];
        if (entry == nullptr) entry = std::make_unique<CWindow2ReceiverList>(windowName);
        list = entry.get();
        const std::int32_t before = list->getReceivers().size();
        list->getReceivers().add(&receiver);
        first = before == 0 && list->getReceivers().size() == 1;
        replay = !first && list->isStateValid();
    }
    if (first) {
        manager.send(windowName, true, list);
    } else if (replay) {
        list->sendTo(receiver, list->getWindowName(), list->getInWindow(), list->getDirection(),
                     list->getWindowTimeUs());
    }
}

void CWindowManager::removeReceiver(const std::string& windowName, MSGI::IMsgReceiver& receiver)
{
    // Before the first registration no window has receivers.
    CWindowManager* existing = CWindowManager::existing();
    if (existing == nullptr) return;
    CWindowManager& manager = *existing;
    std::vector<CWindow2ReceiverList*> idle;
    {
        OXF::OMResourceGuard guard(registryLock());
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
    list->keepState(message);
    return list->getReceivers().deliver(message, addressee);
}

}  // namespace UMSI
