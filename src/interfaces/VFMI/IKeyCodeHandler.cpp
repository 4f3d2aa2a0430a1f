/*
 * Forwards the interface's static calls to one installed table of functions. Until it is
 * installed, create gives null, key clicks are dropped and key lists are empty.
 */
#include "interfaces/VFMI/IKeyCodeHandler.h"

#include <atomic>

namespace VFMI {

namespace {

// Constant-initialised, so that a package may install its services from its start-up code.
constinit std::atomic<const IKeyCodeHandler::CServices*> s_services{nullptr};

}  // namespace

bool IKeyCodeHandler::install(const CServices& services)
{
    const CServices* none = nullptr;
    // Only the first caller swaps null for its table; later ones get false. Just the address is
    // kept, so the table must outlive every later call.
    return s_services.compare_exchange_strong(none, &services);
}

bool IKeyCodeHandler::isAvailable()
{
    return s_services.load() != nullptr;
}

std::unique_ptr<IKeyCodeHandler> IKeyCodeHandler::create()
{
    const CServices* services = s_services.load();
    return services != nullptr ? services->create() : nullptr;
}

void IKeyCodeHandler::playAudioFeedback(std::uint8_t sound)
{
    if (const CServices* services = s_services.load()) services->playAudioFeedback(sound);
}

std::vector<std::uint16_t> IKeyCodeHandler::keyCodesOf(std::uint16_t function)
{
    const CServices* services = s_services.load();
    return services != nullptr ? services->keyCodesOf(function) : std::vector<std::uint16_t>();
}

}  // namespace VFMI
