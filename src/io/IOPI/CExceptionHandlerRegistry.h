// A process-wide table of two handler functions (indices 0 and 1), empty at first use. A
// handler is set only into an empty entry; the exception manager puts its serial-buffer-overflow
// handler under index 1 during static initialisation. The table is constant-initialised, so it
// may be used from any start-up code.
#pragma once

#include <cstdint>

namespace IOPI {

class CExceptionHandlerRegistry {
public:
    using Handler = void (*)();
    static constexpr std::uint32_t handlerCount = 2;

    // Sets the entry when it is still empty; an index above 1 is a failed check.
    static void registerHandler(std::uint32_t index, Handler handler);
    // Calls the entry when one is set; an index above 1 is a failed check.
    static void callHandler(std::uint32_t index);
};

}  // namespace IOPI
