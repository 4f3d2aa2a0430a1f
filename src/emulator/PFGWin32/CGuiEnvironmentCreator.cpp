#include "emulator/PFGWin32/CGuiEnvironmentCreator.h"

#include <chrono>

#include "emulator/PFGWin32/CGuiEnvironment.h"
#include "emulator/PFGWin32/PFGWin32Events.h"
#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"

namespace PFGWin32 {

QEL_DEFINE_POOL(evPFGWin32Startup, 8);

namespace {

enum : int { kRoot, kRunning };

}  // namespace

class CGuiEnvironmentCreator_ROOT final : public OXF::OMComponentStateOf<CGuiEnvironmentCreator> {
    using OMComponentStateOf::OMComponentStateOf;
};

class CGuiEnvironmentCreator_running final : public OXF::OMLeafStateOf<CGuiEnvironmentCreator> {
    using OMLeafStateOf::OMLeafStateOf;
};

struct CGuiEnvironmentCreator::CStates {
    explicit CStates(CGuiEnvironmentCreator& owner) : root(owner, kRoot), running(owner, kRunning, &root, &root) {}
    CGuiEnvironmentCreator_ROOT root;
    CGuiEnvironmentCreator_running running;
};

CGuiEnvironmentCreator::CGuiEnvironmentCreator(OXF::OMThread* thread)
    : OMReactive(thread), m_states(std::make_unique<CStates>(*this)), m_created(OXF::getOSFactory()->createEventFlag())
{
    setRootState(&m_states->root);
}

CGuiEnvironmentCreator::~CGuiEnvironmentCreator()
{
    delete m_environment;
    m_deleted.set_value();
}

bool CGuiEnvironmentCreator::end(CGuiEnvironmentCreator* creator)
{
    OXF::OMThread* thread = creator->getThread();
    if (!thread || thread->hasEnded() || creator->isOnOwnThread()) {
        delete creator;
        return true;
    }
    // The thread may still be finishing the start-up event: the framework deletes the object
    // once its termination has come round the queue.
    std::future<void> deleted = creator->m_deleted.get_future();
    creator->terminate();
    return deleted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

void CGuiEnvironmentCreator::startup(std::uint32_t itemsThreadId)
{
    QEL_ASSERT(send(new evPFGWin32Startup(itemsThreadId)));
    m_created->wait(OXF::OMOSEventFlag::waitForever);
}

void CGuiEnvironmentCreator::createEnvironment(std::uint32_t itemsThreadId)
{
    QEL_ASSERT(m_environment == nullptr);
    m_environment = new CGuiEnvironment(itemsThreadId);
    m_created->signal();
}

int CGuiEnvironmentCreator::defaultTransition(int)
{
    return m_states->running.enterDefault();
}

int CGuiEnvironmentCreator::takeEventIn(int state)
{
    if (state != kRunning) return eventNotConsumed;
    OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evPFGWin32Startup::eventId)) return eventNotConsumed;
    createEnvironment(static_cast<evPFGWin32Startup*>(event)->threadId);
    return eventConsumed;
}

}  // namespace PFGWin32
