// The protocol callbacks of the trace controller: CTraceCB for protocol id 80 (the trace
// port), CMonitorCB for id 81 (the monitor port). They run on the serial protocol's threads
// and only hand the news to the controller, which posts events to itself.
#pragma once

#include <atomic>

#include "messaging/SPDI/IProtokollCB.h"

namespace TCS {

class CTraceController;

class CTraceCB : public SPDI::IProtokollCB {
public:
    void setTraceController(CTraceController* controller) { m_controller.store(controller); }
    void onConnectionFailed() override;
    void onReceived() override {}
    void onSent() override {}

private:
    std::atomic<CTraceController*> m_controller{nullptr};
};

class CMonitorCB : public SPDI::IProtokollCB {
public:
    void setTraceController(CTraceController* controller) { m_controller.store(controller); }
    void onConnectionFailed() override;
    void onReceived() override;
    void onSent() override;

private:
    std::atomic<CTraceController*> m_controller{nullptr};
};

}  // namespace TCS
