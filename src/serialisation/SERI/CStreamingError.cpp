/*
 * Sends a streaming error either to an installed handler or, without one, to the trace. The two
 * kinds of error share `report` and `install` and differ in their slot and their texts. The slots
 * are atomic, so one thread may report while another installs.
 */
#include "serialisation/SERI/CStreamingError.h"

#include <atomic>
#include <cstdint>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

std::atomic<CStreamingError::Handler> g_badFormatHandler{nullptr};
std::atomic<CStreamingError::Handler> g_readWriteHandler{nullptr};

void report(const std::atomic<CStreamingError::Handler>& slot, int position, const char* name,
            const char* withName, const char* withoutName)
{
    // Loaded once, so that the test and the call see the same pointer. The handler gets the name
    // as it came and must accept null.
    if (CStreamingError::Handler handler = slot.load(std::memory_order_acquire)) {
        handler(position, name);
        return;
    }
    if (name != nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, name, withName,
                  std::int32_t(position));
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, withoutName,
                  std::int32_t(position));
    }
}

void install(std::atomic<CStreamingError::Handler>& slot, CStreamingError::Handler handler)
{
    QEL_ASSERT(handler != nullptr);
    CStreamingError::Handler expected = nullptr;
    // The exchange succeeds only on an empty slot: of two racing callers one installs its handler,
    // and the other fails the check without replacing it.
    const bool installed = slot.compare_exchange_strong(expected, handler);
    QEL_ASSERT(installed);
}

}  // namespace

void CStreamingError::badFormat(int position, const char* name)
{
    report(g_badFormatHandler, position, name, " : BadFormat Error during streaming at position ",
           "BadFormat Error during streaming at position ");
}

void CStreamingError::readWriteError(int position, const char* name)
{
    report(g_readWriteHandler, position, name, " : ReadWrite Error during streaming at position ",
           "ReadWrite Error during streaming at position ");
}

void CStreamingError::setBadFormatHandler(Handler handler)
{
    install(g_badFormatHandler, handler);
}

void CStreamingError::setReadWriteHandler(Handler handler)
{
    install(g_readWriteHandler, handler);
}

}  // namespace SERI
