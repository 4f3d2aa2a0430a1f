#include <atomic>

#include "framework/TCSI/ITraceControlMgr.h"
#include "framework/TCSI/ITraceController.h"

namespace TCSI {

namespace {

// Read by every tracing thread; written at start-up and shut-down.
std::atomic<ITraceController*> g_controller{nullptr};
std::atomic<ITraceControlMgr*> g_manager{nullptr};

}  // namespace

ITraceController::~ITraceController() = default;

ITraceControlMgr::~ITraceControlMgr() = default;

ITraceController* ITraceControlMgr::getTraceController()
{
    return TCSI::getTraceController();
}

ITraceController* getTraceController()
{
    return g_controller.load(std::memory_order_acquire);
}

void setTraceController(ITraceController* controller)
{
    g_controller.store(controller, std::memory_order_release);
}

ITraceControlMgr* getTraceControlMgr()
{
    return g_manager.load(std::memory_order_acquire);
}

void setTraceControlMgr(ITraceControlMgr* manager)
{
    g_manager.store(manager, std::memory_order_release);
}

}  // namespace TCSI
