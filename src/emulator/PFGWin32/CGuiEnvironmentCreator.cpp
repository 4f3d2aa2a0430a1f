/*
 * Makes and deletes the environment on the creator's own thread while the caller waits. startup
 * sends an event whose transition leads to createEnvironment, which signals the flag that startup
 * waits on. end queues the termination and waits for the promise that the destructor fulfils. The
 * start-up may happen only once, as createEnvironment asserts.
 */
#include "emulator/PFGWin32/CGuiEnvironmentCreator.h"

#include <chrono>

#include "emulator/PFGWin32/CGuiEnvironment.h"
#include "emulator/PFGWin32/PFGWin32Events.h"
#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"

namespace PFGWin32 {

QEL_DEFINE_POOL(evPFGWin32Startup, 8);

// The statechart as its rows: running inside the root.
struct CGuiEnvironmentCreator::CChart : OXF::OMChartOf<CGuiEnvironmentCreator, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kRunning, kRoot}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                     guard  actions                     target
        {kRunning, evPFGWin32Startup::eventId, {},    &S::createTakenEnvironment, OXF::OMStay},
    };
};

CGuiEnvironmentCreator::CGuiEnvironmentCreator(OXF::OMThread* thread)
    : OMTableReactive(thread), m_created(OXF::getOSFactory()->createEventFlag())
{
    makeChart(CChart::table());
}

CGuiEnvironmentCreator::~CGuiEnvironmentCreator()
{
    delete m_environment;
    // Comes after the delete, so a waiting end learns of it only when the environment is gone.
    m_deleted.set_value();
}

bool CGuiEnvironmentCreator::end(CGuiEnvironmentCreator* creator)
{
    OXF::OMThread* thread = creator->getThread();
    // In these cases waiting would be pointless or would block the very thread that has to do the
    // deletion.
    if (!thread || thread->hasEnded() || creator->isOnOwnThread()) {
        delete creator;
        return true;
    }
    // The thread may still be finishing the start-up event: the framework deletes the object
    // once its termination has come round the queue.
    std::future<void> deleted = creator->m_deleted.get_future();
    // The creator may be deleted at any moment after this call, so the future is taken beforehand.
    creator->terminate();
    return deleted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

void CGuiEnvironmentCreator::startup(std::uint32_t itemsThreadId)
{
    QEL_ASSERT(send(new evPFGWin32Startup(itemsThreadId)));
    // Waits without limit, so the caller must not be on the creator's own thread, which has to
    // handle the event.
    m_created->wait(OXF::OMOSEventFlag::waitForever);
}

void CGuiEnvironmentCreator::createEnvironment(std::uint32_t itemsThreadId)
{
    QEL_ASSERT(m_environment == nullptr);
    m_environment = new CGuiEnvironment(itemsThreadId);
    m_created->signal();
}

void CGuiEnvironmentCreator::createTakenEnvironment()
{
    createEnvironment(OXF::takenEvent<evPFGWin32Startup>(*this).threadId);
}

}  // namespace PFGWin32
