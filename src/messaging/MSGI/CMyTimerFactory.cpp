/*
 * Wraps the OS timer so that one tick drives both the framework and the message timer table.
 * createRealTimeTimer stores the framework's callback and hands the OS timer the static tick,
 * which runs that callback and then advances the table. The wrapper ties the table's clock to the
 * timer's life and forwards the other calls.
 */
#include "messaging/MSGI/CMyTimerFactory.h"

#include <memory>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "platform/Thread.h"

namespace MSGI {

// The OS timer, made to rest and followed by the message timer table for as long as it lives.
class CMyTimerFactory::Timer final : public OXF::OMOSTimer {
public:
    explicit Timer(OXF::OMOSTimer* timer) : m_timer(timer)
    {
        // Rest comes before follow, which asks a timer that keeps a clock to call back at its next
        // tick.
        m_timer->rest();
        CTimerCBMgr::instance().follow(m_timer.get());
    }
    ~Timer() override
    {
        // The table holds a bare pointer to the timer and reads it under its lock; follow takes
        // the same lock, so no reader still uses the timer when it is deleted.
        CTimerCBMgr::instance().follow(nullptr);
        m_timer.reset();
    }

    void getThreadHandle(OXF::OMOSThreadHandle& handle) override { m_timer->getThreadHandle(handle); }
    void setAffinity(std::uint32_t mask) override { m_timer->setAffinity(mask); }
    bool keepsClock() const override { return m_timer->keepsClock(); }
    std::uint64_t getElapsedTicks() const override { return m_timer->getElapsedTicks(); }
    std::uint64_t getServedTick() const override { return m_timer->getServedTick(); }
    bool rest() override { return m_timer->rest(); }
    void callBackAt(std::uint64_t tick) override { m_timer->callBackAt(tick); }
    std::int64_t getTickTimeNs(std::uint64_t tick) const override { return m_timer->getTickTimeNs(tick); }

private:
    std::unique_ptr<OXF::OMOSTimer> m_timer;
};

CMyTimerFactory& CMyTimerFactory::instance()
{
    // Built on first use, so the installation at load finds it whatever the order of static
    // initialisation.
    static CMyTimerFactory factory;
    return factory;
}

OXF::OMOSTimer* CMyTimerFactory::createRealTimeTimer(std::uint32_t tickMs, OXF::OMOSTimerCallback callback,
                                                     void* argument)
{
    // Stored before the timer exists, as its first tick may come on another thread before
    // createTimer returns. One pair is kept: a later call replaces it.
    m_callback.store(callback);
    m_argument.store(argument);
    OXF::OMOSTimer* timer = OXF::getOSFactory()->createTimer(tickMs, &CMyTimerFactory::tick, this);
    if (timer == nullptr) return nullptr;
    OXF::OMOSThreadHandle handle;
    timer->getThreadHandle(handle);
    if (handle) handle.setPriority(tickThreadPriority);  // the periodic timer has no thread of its own
    return new Timer(timer);
}

OXF::OMOSTimer* CMyTimerFactory::createSimulatedTimer(OXF::OMOSTimerCallback, void*)
{
    QEL_ASSERT(false);
    return nullptr;
}

void CMyTimerFactory::tick(void* factory)
{
    auto* self = static_cast<CMyTimerFactory*>(factory);
    // Without a callback the table still advances.
    if (OXF::OMOSTimerCallback callback = self->m_callback.load()) callback(self->m_argument.load());
    CTimerCBMgr::instance().advance();
}

namespace {

// Installed before the program entry runs; the first installation wins.
[[maybe_unused]] const bool installedAtLoad = OXF::setTickTimerFactory(&CMyTimerFactory::instance());

}  // namespace

}  // namespace MSGI
