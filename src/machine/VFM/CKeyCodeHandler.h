// The key-code handler: turns key states into virtual functions and virtual functions into key
// states, for the package that owns it, on that package's thread. The owner registers callbacks
// (only the one registered last for a function is called) or state observers (a pair of
// functions that enter and leave a state); the handler then listens to CMsgKICKeyStateChanged
// for exactly the keys those functions use. Every CMsgVFMVirtualFunction presses or releases
// the one key of its function inside the handler's own key path, as the map's
// "ActivationOnPressed" says, so the display's buttons act like the machine's keys; the key
// input's own states stay as they are.
//
//     VFM::CKeyCodeHandler handler(thread);      // built on the owner's thread, not mainThread
//     handler.startBehavior();
//     handler.addStateObserver(32, 33, &observer);   // start/stop pressed and released
//
// One handler of the process, the one given a sink, plays the key clicks (1 press, 0 release),
// at most one per 50 ms: ROOT { HandlingKeyCode { audioIdle, audioSound }, state_1 }; the
// terminate event ends the behaviour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "interfaces/VFMI/IKeyCodeHandler.h"
#include "interfaces/VFMI/VirtualFunctionCallbacks.h"
#include "machine/VFM/CKeyStateReflector.h"

namespace VFM {

class CStateChangeTrigger;
class CStateObserverEntry;
class CVirtualFunctionDelegator;

class CKeyCodeHandler : public OXF::OMTableReactive<CKeyCodeHandler>,
                        public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver,
                        public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver,
                        public VFMI::IKeyCodeHandler {
public:
    enum State { ROOT, HandlingKeyCode, audioIdle, audioSound, state_1, stateCount };

    static constexpr std::int32_t kSoundQuietMs = 50;

    // Its events and both receivers on the thread (built on that thread).
    explicit CKeyCodeHandler(OXF::OMThread* thread);
    ~CKeyCodeHandler() override;

    // A handler on the framework main thread is a failed check.
    bool startBehavior() override;
    // Moves the events and the receivers to the thread (before the first message).
    void moveToThread(OXF::OMThread* thread) override;

    // A null callback is a failed check; a function without map entry registers nothing.
    void registerVirtualFunctionCB(std::uint16_t code, VFMI::IVirtualFunctionCB* callback) override;
    // A null callback, or one its delegator does not give back, is a failed check.
    void unregisterVirtualFunctionCB(VFMI::IVirtualFunctionCB* callback) override;
    bool addStateObserver(std::uint16_t enterCode, std::uint16_t leaveCode, VFMI::IStateObserver* observer);
    // False when the observer is not registered here; otherwise every trigger of it goes.
    bool removeStateObserver(std::uint16_t enterCode, std::uint16_t leaveCode, VFMI::IStateObserver* observer);
    // Whether the function is active by the key input's last known key states.
    bool isFunctionActive(std::uint16_t code) const;

    // A null sink is a failed check; this handler plays the key clicks from now on.
    void setAudioFeedback(VFMI::IAudioFeedback* sink) override;
    void resetAudioFeedback() override;
    // From any thread: queues the sound to the handler with a sink, unless one is still queued.
    static void playAudioFeedback(std::uint8_t sound);

    // For the registries: listen to the key (report it at once when held and asked to).
    void subscribeKey(std::uint16_t keyCode, bool notifyIfPressed);

    void receive(const KICI::CMsgKICKeyStateChanged& message) override;
    void receive(const VFMI::CMsgVFMVirtualFunction& message) override;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The statechart's actions: the click the event carries, and the quiet time after it.
    void playTakenSound();
    void startQuietTime();
    void endQuietTime();

    void keyChanged(std::uint16_t keyCode, bool pressed);
    CVirtualFunctionDelegator* delegatorOf(std::uint16_t code, VFMI::IVirtualFunctionCB* callback);
    template <class Trigger>
    void addTrigger(std::uint16_t code, CStateObserverEntry& entry);

    VFMI::IAudioFeedback* m_sink = nullptr;
    std::map<VFMI::IStateObserver*, std::unique_ptr<CStateObserverEntry>> m_observers;
    std::vector<std::unique_ptr<CVirtualFunctionDelegator>> m_delegators;
    CKeyStateRegistryMap m_registries;
    std::vector<std::unique_ptr<CStateChangeTrigger>> m_triggers;
    OXF::IOxfTimeout* m_audioTimeout = nullptr;
};

}  // namespace VFM
