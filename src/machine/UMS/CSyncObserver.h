// The two observers that tie the encoder windows to the shaft's synchronisation mark. The
// sync observer starts the windows at the first synchronisation (a later one is traced as
// "Second Sync Event!" and starts them again), either from the machine position's sync
// callback or, with an input "diSyncState", from polling it every 20 ms. The sync-lost
// observer turns a loss of synchronisation into the drive's sync error. Both run on the
// encoder-window manager's thread, so the windows are only ever evaluated there; the
// callbacks, which may come on any thread, only queue the observer's event.
#pragma once

#include <cstdint>

#include "framework/OXF/OMReactive.h"
#include "io/IOPI/IInterruptCB.h"
#include "machine/UMS/UMSEvents.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace IOPI {
class IDigitalInput;
}

namespace UMS {

class CWindowEncoderManager;

// The part the two share: a reusable event that the callbacks fill and queue.
class CSyncEventObserver : public OXF::OMReactive, public IOPI::IInterruptCB {
public:
    CSyncEventObserver(CWindowEncoderManager& manager, OXF::OMThread* thread);
    ~CSyncEventObserver() override;

    void onPositionReached(std::int32_t position, bool forward) override;
    void onInterrupt() override;
    int processEvent(OXF::IOxfEvent* event) override;

protected:
    virtual void onSyncEvent(std::int32_t position, bool forward) = 0;

    CWindowEncoderManager& m_manager;

private:
    evUMSEncoder m_event;
};

class CSyncObserver : public CSyncEventObserver, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kPollMs = 20;

    CSyncObserver(CWindowEncoderManager& manager, OXF::OMThread* thread);
    ~CSyncObserver() override;

    bool isSynced() const { return m_synced; }
    void receive(const MSGI::CMsgTimer& tick) override;
    using OXF::OMReactive::getThread;

private:
    void onSyncEvent(std::int32_t position, bool forward) override;

    bool m_synced = false;
    IOPI::IDigitalInput* m_syncState = nullptr;
};

class CSyncLostObserver : public CSyncEventObserver {
public:
    using CSyncEventObserver::CSyncEventObserver;

private:
    void onSyncEvent(std::int32_t position, bool forward) override;
};

}  // namespace UMS
