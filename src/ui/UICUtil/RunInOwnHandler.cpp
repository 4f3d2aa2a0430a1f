/*
 * Defers work to a thread by sending a new reactive object a single event, on which it runs the
 * work and then ends.
 */
#include "ui/UICUtil/RunInOwnHandler.h"

#include <utility>

#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UICUtil/UICUtilEvents.h"

namespace UICUtil {

namespace {

// Runs the work on its one event and then ends.
class CHandlerRunner : public OXF::OMReactive {
public:
    CHandlerRunner(OXF::OMThread* thread, std::function<void()> work) : OMReactive(thread), m_work(std::move(work)) {}
    int rootTakeEvent() override
    {
        // The event is only a trigger; its null show request is not read here.
        if (!getCurrentEvent()->isTypeOf(evUICUtilMessageBoxShow::eventId)) return eventNotConsumed;
        m_work();
        // Nothing here keeps the runner's pointer, so it has to end itself.
        setShouldTerminate();
        return eventConsumed;
    }

private:
    std::function<void()> m_work;
};

}  // namespace

void runInOwnHandler(OXF::OMThread* thread, std::function<void()> work)
{
    auto* runner = new CHandlerRunner(thread, std::move(work));
    QEL_ASSERT(runner->send(new evUICUtilMessageBoxShow(nullptr)));
}

}  // namespace UICUtil
