#include <atomic>
#include <chrono>
#include <thread>

#include "framework/TCSI/ITraceControlMgr.h"
#include "framework/TCSI/ITraceController.h"

namespace TCSI {

namespace {

// Read by every tracing thread; written at start-up and shut-down.
std::atomic<ITraceController*> g_controller{nullptr};
std::atomic<ITraceControlMgr*> g_manager{nullptr};
// Uses of the controller in progress. A use counts itself before it reads the pointer, and an
// uninstall clears the pointer before it reads the count (both sequentially consistent), so a
// use that could still see the old controller is always waited for.
std::atomic<std::int32_t> g_uses{0};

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

CTraceControllerUse::CTraceControllerUse()
{
    g_uses.fetch_add(1);
    m_controller = g_controller.load();
}

CTraceControllerUse::~CTraceControllerUse()
{
    g_uses.fetch_sub(1);
}

void CTraceControllerUse::addUse()
{
    g_uses.fetch_add(1);
}

void CTraceControllerUse::releaseUse()
{
    g_uses.fetch_sub(1);
}

bool uninstallTraceController(ITraceController* controller, ITraceController* replacement,
                              std::uint32_t timeoutMs)
{
    ITraceController* expected = controller;
    g_controller.compare_exchange_strong(expected, replacement);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_uses.load() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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
