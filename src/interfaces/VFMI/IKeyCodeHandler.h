// A key-code handler as a package outside the virtual-function package holds one: it turns the
// key states and CMsgVFMVirtualFunction into the functions it has callbacks for, on the thread
// it is started on, and may play the key clicks. The virtual-function package makes them and
// installs its services here when it is loaded.
//
//     std::unique_ptr<VFMI::IKeyCodeHandler> handler = VFMI::IKeyCodeHandler::create();
//     handler->moveToThread(thread);
//     handler->startBehavior();
//     handler->registerVirtualFunctionCB(39, &callback);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interfaces/VFMI/VirtualFunctionCallbacks.h"

namespace OXF {
class OMThread;
}

namespace VFMI {

class IKeyCodeHandler {
public:
    // What the virtual-function package gives: a new handler without a thread, a key click
    // (1 press, 0 release) for the process's sounding handler, and the keys a function is made
    // of by the key-code map.
    struct CServices {
        std::unique_ptr<IKeyCodeHandler> (*create)();
        void (*playAudioFeedback)(std::uint8_t sound);
        std::vector<std::uint16_t> (*keyCodesOf)(std::uint16_t function);
    };

    virtual ~IKeyCodeHandler() = default;

    // Moves the handler's events and receivers to the thread (before its first message).
    virtual void moveToThread(OXF::OMThread* thread) = 0;
    // A handler on the framework main thread is a failed check.
    virtual bool startBehavior() = 0;
    // A null callback is a failed check; a function without map entry registers nothing.
    virtual void registerVirtualFunctionCB(std::uint16_t code, IVirtualFunctionCB* callback) = 0;
    virtual void unregisterVirtualFunctionCB(IVirtualFunctionCB* callback) = 0;
    // This handler plays the key clicks into the sink from now on (null: a failed check).
    virtual void setAudioFeedback(IAudioFeedback* sink) = 0;
    virtual void resetAudioFeedback() = 0;

    // Installs the services once; false when some are installed already.
    static bool install(const CServices& services);
    static bool isAvailable();
    // Null while no services are installed.
    static std::unique_ptr<IKeyCodeHandler> create();
    static void playAudioFeedback(std::uint8_t sound);
    // Empty for a function without map entry.
    static std::vector<std::uint16_t> keyCodesOf(std::uint16_t function);
};

}  // namespace VFMI
