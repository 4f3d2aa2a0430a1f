/*
 * Keeps the single emulator together with the owner of its thread. Creation registers the owner,
 * takes its thread, builds the emulator on it, starts the statechart and then waits for the
 * namespace. Destruction goes the other way round, because the emulator needs its thread until it
 * has ended.
 */
#include "emulator/PFE/CPlatformEmulatorMGR.h"

#include <string>

#include "emulator/PFE/CPlatformEmulator.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"

namespace PFE {

namespace {

CPlatformEmulatorMGR* s_instance = nullptr;

}  // namespace

class CPlatformEmulatorMGR::CPFEThreadOwnerConfiguration : public THMI::IThreadOwner {
public:
    // Unregisters itself, so that the thread manager keeps no pointer to a deleted owner.
    ~CPFEThreadOwnerConfiguration() override { THM::CThreadMgr::instance().unregisterThreadOwner(this); }
    std::string getName() const override { return "PFE"; }
    std::uint32_t getPriority() const override { return defaultPriority; }
};

void CPlatformEmulatorMGR::create()
{
    QEL_ASSERT(s_instance == nullptr);
    // The pointer is set only when the constructor returns, so getInstance still gives null while
    // the namespace is loading.
    s_instance = new CPlatformEmulatorMGR;
}

void CPlatformEmulatorMGR::destroy()
{
    QEL_ASSERT(s_instance != nullptr);
    delete s_instance;
    s_instance = nullptr;
}

CPlatformEmulatorMGR* CPlatformEmulatorMGR::getInstance()
{
    return s_instance;
}

CPlatformEmulatorMGR::CPlatformEmulatorMGR()
{
    createEmulator();
}

CPlatformEmulatorMGR::~CPlatformEmulatorMGR()
{
    m_emulator->shutdown();
    // Only forgotten, not deleted: the framework has the ownership.
    m_emulator = nullptr;
    m_owner.reset();
}

void CPlatformEmulatorMGR::createEmulator()
{
    m_owner = std::make_unique<CPFEThreadOwnerConfiguration>();
    THM::CThreadMgr::instance().registerThreadOwner(m_owner.get());
    QEL_ASSERT(m_emulator == nullptr);
    m_emulator = new CPlatformEmulator(m_owner->getThread());
    const bool started = m_emulator->startBehavior();
    QEL_ASSERT(started);
    m_emulator->startup();
}

CExpressionNamespace* CPlatformEmulatorMGR::getNamespace() const
{
    return m_emulator->getNamespace();
}

void CPlatformEmulatorMGR::initializeItems(SYMI::CConfirmationTokenPtr token)
{
    m_emulator->initializeItems(token);
}

}  // namespace PFE
