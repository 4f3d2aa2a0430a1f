/*
 * Serves a changing set of owners with one framework thread. The owners and the names they gave
 * sit in two parallel lists, and each change ends in rename, which rebuilds the joined name and
 * hands it to the OS. Stack size and queue capacity stay as the first owner's item set them.
 */
#include "framework/THM/CWorkingThread.h"

#include <algorithm>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CConfigurationItem.h"
#include "framework/THMI/IThreadOwner.h"

namespace THM {

CWorkingThread::CWorkingThread(THMI::IThreadOwner* owner, const CConfigurationItem& item)
    : m_shareable(item.isShareable()), m_osPriority(item.getOSPriority())
{
    m_thread = new OXF::OMThread(owner->getName().c_str(), m_osPriority, item.getStackSize(),
                                 static_cast<std::int32_t>(item.getEventQueueSize()), true);
    m_threadId = m_thread->getOSThreadId();
    m_thread->start();
    owner->setThread(m_thread);
    m_owners.push_back(owner);
    m_ownerNames.push_back(owner->getName());
    rename();
}

CWorkingThread::~CWorkingThread() = default;

void CWorkingThread::addOwner(THMI::IThreadOwner* owner, const CConfigurationItem& item)
{
    QEL_ASSERT(m_shareable);
    m_shareable = item.isShareable();
    // A thread that still has owners keeps its priority; only an owner joining an empty one brings
    // its own.
    if (m_owners.empty()) {
        m_osPriority = item.getOSPriority();
        m_thread->setPriority(m_osPriority);
    }
    owner->setThread(m_thread);
    m_owners.push_back(owner);
    m_ownerNames.push_back(owner->getName());
    rename();
}

void CWorkingThread::removeOwner(THMI::IThreadOwner* owner)
{
    auto found = std::find(m_owners.begin(), m_owners.end(), owner);
    QEL_ASSERT(found != m_owners.end());
    // The index comes from found, which erasing from m_owners invalidates, so the name goes first.
    // With owners A, B, C, removing B erases index 1 and leaves "A_C".
    m_ownerNames.erase(m_ownerNames.begin() + (found - m_owners.begin()));
    m_owners.erase(found);
    owner->setThread(nullptr);
    if (m_owners.empty()) m_shareable = true;
    rename();
}

void CWorkingThread::rename()
{
    if (m_ownerNames.empty()) {
        m_name = "No Owner";
    } else {
        m_name = m_ownerNames.front();
        for (std::size_t i = 1; i < m_ownerNames.size(); ++i) m_name += "_" + m_ownerNames[i];
    }
    OSSI::IOSServiceMGR::getInstance().setThreadName(m_threadId, m_name.c_str());
}

}  // namespace THM
