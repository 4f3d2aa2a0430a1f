/*
 * Moves two signed screen coordinates between the caller and the current user's registry, tracing
 * failures instead of returning them.
 */
#include "ui/UUIWin32/CWindowPosition.h"

#include "platform/Registry.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

namespace {

void readValue(host::Registry& registry, const char* name, std::int32_t& value)
{
    if (const std::optional<std::uint32_t> saved = registry.readValue32(CWindowPosition::key, name)) {
        // Undoes the cast in save: -8 is stored as 0xFFFFFFF8 and comes back as -8, so negative
        // positions survive.
        value = static_cast<std::int32_t>(*saved);
        return;
    }
    // A missing value gets no warning; only one stored as a string or binary does.
    if (registry.readString(CWindowPosition::key, name) || registry.readBinary(CWindowPosition::key, name)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "The registry value ", CWindowPosition::key,
                  "\\", name, " is not a 32-bit number; it is ignored");
    }
}

}  // namespace

void CWindowPosition::load(std::int32_t& x, std::int32_t& y)
{
    host::Registry& registry = host::currentUserRegistry();
    if (!registry.createKey(key)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The registry key ", key,
                  " cannot be created in ", registry.file().string());
    }
    // Runs even when createKey failed; each coordinate is read on its own, so one can be replaced
    // while the other keeps the caller's value.
    readValue(registry, xName, x);
    readValue(registry, yName, y);
}

void CWindowPosition::save(std::int32_t x, std::int32_t y)
{
    host::Registry& registry = host::currentUserRegistry();
    // Both in one rewrite of the store: a kill never leaves x of one move with y of another.
    bool written = true;
    {
        host::Registry::Batch both(registry);
        // A failed write of x skips the write of y.
        written = registry.writeValue32(key, xName, static_cast<std::uint32_t>(x)) &&
                  registry.writeValue32(key, yName, static_cast<std::uint32_t>(y));
    }
    if (!written) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The window position cannot be written to ",
                  registry.file().string());
    }
}

}  // namespace UUIWin32
