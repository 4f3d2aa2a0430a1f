/*
 * Answers the window manager that was set, else a default one that shows the kit's presentation
 * manager as both things. A set manager is only pointed to and never deleted here.
 */
#include "ui/UUII/IUUIMGR.h"

#include "platform/peg/PegPresentationManager.h"

namespace UUII {

PegThing* IUUIMGR::CDefaultWindowManager::getDisplayThing()
{
    return PegThing::Presentation();
}

PegThing* IUUIMGR::CDefaultWindowManager::getRootThing()
{
    return PegThing::Presentation();
}

IUUIMGR::IUUIMGR() = default;

IUUIMGR::~IUUIMGR() = default;

IUUIWindowManager* IUUIMGR::getWindowManager()
{
    if (IUUIWindowManager* manager = m_windowManager.load()) return manager;
    // Callers arriving together share one default.
    std::lock_guard lock(m_defaultLock);
    if (!m_default) m_default = std::make_unique<CDefaultWindowManager>();
    return m_default.get();
}

void IUUIMGR::setWindowManager(IUUIWindowManager* manager)
{
    m_windowManager.store(manager);
}

}  // namespace UUII
