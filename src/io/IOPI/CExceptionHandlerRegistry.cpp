/*
 * Holds the handlers in atomic entries, so registering and calling need no lock.
 */
#include "io/IOPI/CExceptionHandlerRegistry.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace IOPI {

namespace {

constinit std::atomic<CExceptionHandlerRegistry::Handler> g_handlers[CExceptionHandlerRegistry::handlerCount] = {};

}  // namespace

void CExceptionHandlerRegistry::registerHandler(std::uint32_t index, Handler handler)
{
    QEL_ASSERT(index < handlerCount);
    Handler empty = nullptr;
    // The exchange succeeds only while the entry is null; a later registration is dropped
    // silently.
    g_handlers[index].compare_exchange_strong(empty, handler);
}

void CExceptionHandlerRegistry::callHandler(std::uint32_t index)
{
    QEL_ASSERT(index < handlerCount);
    if (Handler handler = g_handlers[index].load()) handler();
}

}  // namespace IOPI
