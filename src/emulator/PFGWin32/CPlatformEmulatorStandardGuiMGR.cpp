/*
 * Builds and tears down the operating-items window as a whole, behind a registry switch. create()
 * makes the single instance, whose constructor registers a thread owner, starts the items thread
 * and then starts the environment with that thread's id; the destructor undoes this in an order
 * that keeps shared controls alive until both users have ended.
 */
#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"

#include "emulator/PFGWin32/CGuiEnvironmentCreator.h"
#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/COperatingItemsThread.h"
#include "emulator/PFGWin32/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "platform/Registry.h"

namespace PFGWin32 {

namespace {

// Stays null while the switch is off, so callers of getInstance() must expect null.
CPlatformEmulatorStandardGuiMGR* s_instance = nullptr;

}  // namespace

void CPlatformEmulatorStandardGuiMGR::create()
{
    if (!isDisplayItemsEnabled()) return;
    QEL_ASSERT(s_instance == nullptr);
    s_instance = new CPlatformEmulatorStandardGuiMGR;
}

void CPlatformEmulatorStandardGuiMGR::destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

CPlatformEmulatorStandardGuiMGR* CPlatformEmulatorStandardGuiMGR::getInstance()
{
    return s_instance;
}

bool CPlatformEmulatorStandardGuiMGR::isDisplayItemsEnabled()
{
    host::Registry& registry = host::currentUserRegistry();
    if (!registry.createKey(registryKey)) return false;
    const std::optional<std::uint32_t> value = registry.readValue32(registryKey, displayItemsName);
    if (!value) {
        // Stores the default, so the next call finds a value to read.
        registry.writeValue32(registryKey, displayItemsName, 0);
        return false;
    }
    return *value != 0;
}

CPlatformEmulatorStandardGuiMGR::CPlatformEmulatorStandardGuiMGR()
{
    m_configuration = std::make_unique<CPFGWin32ThreadOwnerConfiguration>();
    // Must come before the creator, which is given the thread obtained from this configuration.
    THM::CThreadMgr::instance().registerThreadOwner(m_configuration.get());
    m_itemsThread = std::make_unique<COperatingItemsThread>();
    QEL_ASSERT(!m_creator);
    m_creator = std::make_unique<CGuiEnvironmentCreator>(m_configuration->getThread());
    QEL_ASSERT(m_creator->startBehavior());
    // Needs the items thread to exist already, since its id goes along.
    m_creator->startup(m_itemsThread->getThreadId());
}

CPlatformEmulatorStandardGuiMGR::~CPlatformEmulatorStandardGuiMGR()
{
    // The thread with the windows first, so that no control asks through a sender that is
    // gone; then the environment on the window thread; then the controls both used.
    m_itemsThread.reset();
    // release() gives the creator away, so m_creator does not delete it, even when end() reports
    // false.
    if (!CGuiEnvironmentCreator::end(m_creator.release())) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "the window thread did not end the operating-items environment within ten seconds");
    }
    COperatingItemControl::destroyAll();
    // Unregistered while m_configuration still exists; the member itself is destroyed after this
    // body.
    THM::CThreadMgr::instance().unregisterThreadOwner(m_configuration.get());
}

CGuiEnvironment* CPlatformEmulatorStandardGuiMGR::getEnvironment() const
{
    return m_creator->getEnvironment();
}

}  // namespace PFGWin32
