/*
 * Connects keys to callbacks through two layers: a delegator for each map entry in use and a
 * registry for each key. Registering a callback finds or makes its delegator; from then on key
 * messages and virtual-function messages both pass through keyChanged to the key's registry. State
 * observers are built on the same path, with triggers registered as callbacks. Key clicks take a
 * separate route: playAudioFeedback queues an event, and the statechart plays it through the sink.
 * A handler made without a thread needs moveToThread before startBehavior.
 */
#include "machine/VFM/CKeyCodeHandler.h"

#include <algorithm>
#include <mutex>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/VFM/CKeyCodeMap.h"
#include "machine/VFM/CStateObserverEntry.h"
#include "machine/VFM/CVirtualFunctionDelegator.h"
#include "machine/VFM/TraceChannel.h"
#include "machine/VFM/VFMEvents.h"

namespace VFM {

namespace {

using TCSI::Category::Default;

// The handler that plays the key clicks; shared by the threads that ask for a click.
std::mutex& audioMutex()
{
    // A function-local static is built at its first use, with thread-safe initialisation, so the
    // mutex does not depend on the order in which files are initialised.
    static std::mutex mutex;
    return mutex;
}

// Read and written only with audioMutex held. It does not own the handler, so the destructor has
// to take the handler out.
CKeyCodeHandler* s_audioHandler = nullptr;

// Also applied to function ids. It comes before each narrowing cast, which would wrap a larger
// value: 65544 would become key 8.
bool isKeyCode(std::int32_t value)
{
    return value >= 0 && value <= 0xFFFF;
}

void note(const char* text)
{
    QEL_TRACE(VFM::traceChannel(), TCSI::Level::Info, Default, text);
}

}  // namespace

// The statechart as its rows: "ROOT.state_1" is the final state, in which nothing is taken; a
// click while the last one sounds is not taken (and so dropped).
struct CKeyCodeHandler::CChart : OXF::OMChartOf<CKeyCodeHandler, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {HandlingKeyCode, ROOT},
        {audioIdle,       HandlingKeyCode},
        {audioSound,      HandlingKeyCode},
        {state_1,         ROOT},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry                 exit
        {audioSound, &S::startQuietTime,   &S::endQuietTime},
    };
    // The terminate row belongs to the parent state, so it is taken from audioIdle and audioSound
    // alike. Leaving audioSound by either row runs endQuietTime.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source        trigger                        guard  actions              target
        {HandlingKeyCode, VFMevTerminate::eventId,      {},    {},                  state_1},
        {audioIdle,       VFMevAudioFeedback::eventId,  {},    &S::playTakenSound,  audioSound},
        {audioSound,      &S::m_audioTimeout,           {},    {},                  audioIdle},
    };
};

CKeyCodeHandler::CKeyCodeHandler(OXF::OMThread* thread)
    : OMTableReactive(thread),
      VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver(MSGI::IMsgReceiver::NotSubscribed{})
{
    makeChart(CChart::table());
    if (thread != nullptr) MSGI::IMsgReceiverThread::setThread(thread);
    // The receiver base is built unsubscribed and joins only here, once the chart and the thread
    // are set, so no message can arrive at a half-built handler.
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver::subscribe();
}

// The triggers leave their delegators before the delegators and registries go.
CKeyCodeHandler::~CKeyCodeHandler()
{
    // Comes first so that no other thread can queue a click to a handler that is being destroyed.
    resetAudioFeedback();
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver::unsubscribe();
    for (const auto& trigger : m_triggers) unregisterVirtualFunctionCB(trigger.get());
    m_triggers.clear();
    m_observers.clear();
    // The map holds plain owning pointers, so clearing it alone would leak the registries.
    for (auto& [keyCode, registry] : m_registries) delete registry;
    m_registries.clear();
    m_delegators.clear();
    cancelTimeout(m_audioTimeout);
}

bool CKeyCodeHandler::startBehavior()
{
    OXF::OMThread* thread = OMReactive::getThread();
    QEL_ASSERT(thread != nullptr && thread != OXF::OMMainThread::instance(false));
    return OMReactive::startBehavior();
}

void CKeyCodeHandler::moveToThread(OXF::OMThread* thread)
{
    // The event side and the receiver side each keep a thread of their own, and both must name the
    // same one, or events and messages would run concurrently on this handler's unlocked members.
    OMReactive::setThread(thread, false);
    MSGI::IMsgReceiverThread::setThread(thread);
}

// Registration.

CVirtualFunctionDelegator* CKeyCodeHandler::delegatorOf(std::uint16_t code, VFMI::IVirtualFunctionCB* callback)
{
    // The callback carries its delegator's position plus one, so 0 can mean that it has none: the
    // first delegator, at position 0, is stored as 1. With an index set, the code is not looked up
    // again. The indexes stay valid because delegators are only appended until the destructor
    // clears them.
    const std::int32_t index = callback->getDelegatorIndex();
    if (index != 0) {
        QEL_ASSERT(index > 0 && static_cast<std::size_t>(index) <= m_delegators.size());
        return m_delegators[index - 1].get();
    }
    const CKeyCodeMapEntry* entry = CKeyCodeMap::getInstance().findEntry(code);
    if (entry == nullptr) {
        note("no KeyCode Map entry for this functionId");
        return nullptr;
    }
    // Entries are compared by address, so callbacks whose codes lead to the same map entry share
    // one delegator.
    auto found = std::find_if(m_delegators.begin(), m_delegators.end(),
                              [&](const auto& delegator) { return &delegator->getEntry() == entry; });
    if (found == m_delegators.end()) {
        m_delegators.push_back(std::make_unique<CVirtualFunctionDelegator>(*entry, m_registries, *this));
        found = std::prev(m_delegators.end());
    }
    callback->setDelegatorIndex(static_cast<std::int32_t>(found - m_delegators.begin()) + 1);
    return found->get();
}

void CKeyCodeHandler::registerVirtualFunctionCB(std::uint16_t code, VFMI::IVirtualFunctionCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    if (CVirtualFunctionDelegator* delegator = delegatorOf(code, callback)) delegator->addCallback(callback);
}

void CKeyCodeHandler::unregisterVirtualFunctionCB(VFMI::IVirtualFunctionCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    const std::int32_t index = callback->getDelegatorIndex();
    // Index 0 is the normal case of a callback whose function had no map entry, so there is
    // nothing to undo.
    if (index == 0) return;
    QEL_ASSERT(index > 0 && static_cast<std::size_t>(index) <= m_delegators.size());
    const bool removed = m_delegators[index - 1]->removeCallback(callback);
    QEL_ASSERT(removed);
}

template <class Trigger>
void CKeyCodeHandler::addTrigger(std::uint16_t code, CStateObserverEntry& entry)
{
    // The trigger is stored before it is registered. Its address lives on the heap, so the
    // registered pointer stays good when the vector grows.
    m_triggers.push_back(std::make_unique<Trigger>(code, entry));
    registerVirtualFunctionCB(code, m_triggers.back().get());
}

bool CKeyCodeHandler::addStateObserver(std::uint16_t enterCode, std::uint16_t leaveCode, VFMI::IStateObserver* observer)
{
    QEL_ASSERT(observer != nullptr);
    // The lookup inserts an empty slot for a new observer, filled on the next line. A further pair
    // of codes for the same observer reuses its entry.
    std::unique_ptr<CStateObserverEntry>& entry = m_observers[observer];
    if (!entry) entry = std::make_unique<CStateObserverEntry>(*observer);
    if (entry->addEnterCode(enterCode)) addTrigger<CStateEnterTrigger>(enterCode, *entry);
    if (entry->addLeaveCode(leaveCode)) addTrigger<CStateExitTrigger>(leaveCode, *entry);
    return true;
}

// The two codes are ignored: the observer goes with all its pairs, not just the one named. Its
// triggers are unregistered and erased before the entry, because they refer to it.
bool CKeyCodeHandler::removeStateObserver(std::uint16_t, std::uint16_t, VFMI::IStateObserver* observer)
{
    const auto found = m_observers.find(observer);
    if (found == m_observers.end()) return false;
    CStateObserverEntry* entry = found->second.get();
    for (auto it = m_triggers.begin(); it != m_triggers.end();) {
        if (&(*it)->getEntry() != entry) {
            ++it;
            continue;
        }
        unregisterVirtualFunctionCB(it->get());
        it = m_triggers.erase(it);
    }
    m_observers.erase(found);
    return true;
}

bool CKeyCodeHandler::isFunctionActive(std::uint16_t code) const
{
    const CKeyCodeMapEntry* entry = CKeyCodeMap::getInstance().findEntry(code);
    if (entry == nullptr) return false;
    const std::vector<std::uint16_t>& keys = entry->getKeyCodes();
    // With keys 8 and 9 and activation on press, both must be down. With activation on release,
    // the function is active as soon as one of them is up. An empty key list counts as all
    // pressed.
    const bool allPressed = std::all_of(keys.begin(), keys.end(), [](std::uint16_t key) {
        return KICI::CMsgKICKeyStateChanged::getKeyState(key);
    });
    return allPressed == entry->isActivationOnPressed();
}

// Audio feedback.

void CKeyCodeHandler::setAudioFeedback(VFMI::IAudioFeedback* sink)
{
    QEL_ASSERT(sink != nullptr);
    std::lock_guard lock(audioMutex());
    m_sink = sink;
    // The handler set last takes over the clicks. An earlier one keeps its sink and can still play
    // a click already queued to it.
    s_audioHandler = this;
}

void CKeyCodeHandler::resetAudioFeedback()
{
    // playTakenSound calls the sink under this same lock, so once this returns the handler no
    // longer uses the sink and its owner may delete it.
    std::lock_guard lock(audioMutex());
    m_sink = nullptr;
    if (s_audioHandler == this) s_audioHandler = nullptr;
}

void CKeyCodeHandler::playAudioFeedback(std::uint8_t sound)
{
    std::lock_guard lock(audioMutex());
    // Clicks are dropped rather than piled up while an event of the pool is in use. Holding the
    // lock from this check through the send keeps two callers from both passing it, and keeps the
    // handler from being destroyed in between.
    if (s_audioHandler == nullptr || VFMevAudioFeedback::getPool().getUsedCount() > 0) return;
    const bool sent = s_audioHandler->send(new VFMevAudioFeedback(sound));
    QEL_ASSERT(sent);
}

// Keys.

void CKeyCodeHandler::subscribeKey(std::uint16_t keyCode, bool notifyIfPressed)
{
    registerKeyCode(keyCode, true, notifyIfPressed);
}

void CKeyCodeHandler::keyChanged(std::uint16_t keyCode, bool pressed)
{
    const auto found = m_registries.find(keyCode);
    // A key without a registry is used by no registered function here, so its change is ignored.
    if (found == m_registries.end()) return;
    pressed ? found->second->keyPressed(keyCode) : found->second->keyReleased(keyCode);
}

void CKeyCodeHandler::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    if (!isKeyCode(message.getKeyCode())) return;
    keyChanged(static_cast<std::uint16_t>(message.getKeyCode()), message.getKeyPressed());
}

void CKeyCodeHandler::receive(const VFMI::CMsgVFMVirtualFunction& message)
{
    const CKeyCodeMapEntry* entry =
        isKeyCode(message.getFunctionId())
            ? CKeyCodeMap::getInstance().findEntry(static_cast<std::uint16_t>(message.getFunctionId()))
            : nullptr;
    if (entry == nullptr) {
        note("no KeyCode Map entry for this functionId. For using CMsgVFMVirtualFunction you need to define a keycode "
             "for your VF_*");
        return;
    }
    // With several keys the message could not say which of them to move, so such a function is
    // refused.
    if (entry->getKeyCodes().size() != 1) {
        note("Only one Keycode have to exist for the VF_*");
        return;
    }
    // Moves the key in the direction that activates the function: for function 32 on key 8 with
    // activation on press, key 8 is reported pressed; with the flag off it would be reported
    // released.
    keyChanged(entry->getKeyCodes().front(), entry->isActivationOnPressed());
}

// The statechart.

void CKeyCodeHandler::playTakenSound()
{
    const std::uint8_t sound = OXF::takenEvent<VFMevAudioFeedback>(*this).sound;
    std::lock_guard lock(audioMutex());
    // The sink may have been reset while the event was queued, hence the check. It is called with
    // the mutex held, which is not recursive, so playFeedback must not call back into the audio
    // functions.
    if (m_sink != nullptr) m_sink->playFeedback(sound);
}

void CKeyCodeHandler::startQuietTime()
{
    m_audioTimeout = scheduleTimeout(kSoundQuietMs, nullptr);
}

void CKeyCodeHandler::endQuietTime()
{
    cancelTimeout(m_audioTimeout);
}

bool CKeyCodeHandler::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Forgets the timeout once the framework has destroyed it, so that no later cancel uses a
    // dangling pointer. Other timeouts go to the base class.
    if (timeout != m_audioTimeout) return OMTableReactive::onTimeoutDestroyed(timeout);
    m_audioTimeout = nullptr;
    return true;
}

namespace {

std::unique_ptr<VFMI::IKeyCodeHandler> createHandler()
{
    // Built without a thread, so the owner has to call moveToThread before startBehavior, which
    // asserts that there is one.
    return std::make_unique<CKeyCodeHandler>(nullptr);
}

std::vector<std::uint16_t> keyCodesOf(std::uint16_t function)
{
    const CKeyCodeMapEntry* entry = CKeyCodeMap::getInstance().findEntry(function);
    // Returns a copy, so the caller's list does not depend on the map's lifetime. An unknown
    // function gives an empty list.
    return entry != nullptr ? entry->getKeyCodes() : std::vector<std::uint16_t>();
}

constexpr VFMI::IKeyCodeHandler::CServices s_services{&createHandler, &CKeyCodeHandler::playAudioFeedback, &keyCodesOf};

// Installed before the program entry runs.
[[maybe_unused]] const bool installedAtLoad = VFMI::IKeyCodeHandler::install(s_services);

}  // namespace

}  // namespace VFM
