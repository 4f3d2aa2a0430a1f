/*
 * Decides which sound the display makes and sends the play requests. A sound event leads to a
 * beep-type parameter, whose number names the sound; playSound then sends it, drops it or uses it
 * to start or stop the repeating test sound. Key presses, key code feedback, the fabric message
 * and parameter change requests all end in the static play functions, which reach the single
 * device through s_instance and do nothing without one. create must run before startOnThread and
 * onInitialize, which use the objects it makes.
 */
#include "ui/UICUtil/CUIAudioOutputDevice.h"

#include <atomic>
#include <cmath>
#include <optional>

#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgReceiverThread.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICUtil/TraceChannel.h"
#include "ui/UICUtil/UICUtilEvents.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICUtil {

namespace {

// Set by the constructor and cleared by the destructor, so it is null whenever no device exists.
std::atomic<CUIAudioOutputDevice*> s_instance{nullptr};

// The UI drops a terminate request that comes while the device cannot take it (a shut-down in the
// middle of the start-up): such a device is never deleted. Its parameter set goes at the exit of
// the process, before the pools it came from.
struct CExitReaper {
    ~CExitReaper()
    {
        if (CUIAudioOutputDevice* device = s_instance.load()) device->dropBeepTypesAtExit();
    }
};

// The beep-type parameter of each sound event.
constexpr std::int32_t kEventParameters[] = {86, 85, 94, 110, 88, 93, 96, 87, 95, 101};

// The whole-number part of a long or float value; none for other types and for floats outside
// the 32-bit range.
std::optional<std::int32_t> numberOf(const PARI::CVariant* value)
{
    if (value == nullptr) return std::nullopt;
    if (value->getType() == PARI::CVariant::Long) return value->getLong();
    if (value->getType() != PARI::CVariant::Float) return std::nullopt;
    // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
    const float number = std::trunc(value->getFloat());
    // The negated form also refuses NaN, which fails both comparisons. The upper limit is
    // exclusive because 2147483647 has no exact float and would round up to 2147483648, too large
    // for the cast.
    if (!(number >= -2147483648.0f && number < 2147483648.0f)) return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// The effective number of the parameter, none without a numeric value.
std::optional<std::int32_t> numberOf(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return std::nullopt;
    return numberOf(parameter->getValue(PARI::CParameter::Temp, true));
}

// The sound a beep-type value of the parameter stands for.
std::uint32_t soundOf(std::int32_t parameterId, std::int32_t value)
{
    // This parameter is a switch, not a sound number: any value but 0 gives kSwitchSound, and 0
    // gives no sound.
    if (parameterId == CUIAudioOutputDevice::kFabricMovedTooFast) return value != 0 ? CUIAudioOutputDevice::kSwitchSound : 0;
    // A negative value wraps to a huge number, -1 to 4294967295, which the upper limit in
    // playSound drops.
    return static_cast<std::uint32_t>(value);
}

}  // namespace

CUIAudioOutputDevice::CKeyStrokeAction::CKeyStrokeAction(CUIAudioOutputDevice* device) : m_device(device)
{
    QEL_ASSERT(device != nullptr);
}

// The step of the pressed widget selects the sound event: 2.7 is cut to event 2, which reads
// parameter 94. A source that is null or not a CUIFWidget counts as event 0.
void CUIAudioOutputDevice::CKeyStrokeAction::execute(PegThing* source)
{
    auto* widget = dynamic_cast<UIF::CUIFWidget*>(source);
    if (widget == nullptr) {
        playSoundForEvent(0);
        return;
    }
    const float step = std::trunc(widget->getStep());
    // A step outside 0..9 (say -1) names no sound event.
    if (!(step >= 0.0f && step <= 9.0f)) return;
    playSoundForEvent(static_cast<std::uint32_t>(step));
}

void CUIAudioOutputDevice::CKeyStrokeAction::execute(float)
{
    playSoundForEvent(0);
}

CUIAudioOutputDevice::CActionPlaySound::CActionPlaySound(CUIAudioOutputDevice* device, std::int32_t sound)
    : m_device(device), m_sound(sound)
{
    QEL_ASSERT(device != nullptr);
}

void CUIAudioOutputDevice::CActionPlaySound::execute(float)
{
    playSound(static_cast<std::uint32_t>(m_sound));
}

CUIAudioOutputDevice::CVFMAudioFeedBack::CVFMAudioFeedBack(CUIAudioOutputDevice* device) : m_device(device)
{
    QEL_ASSERT(device != nullptr);
}

void CUIAudioOutputDevice::CVFMAudioFeedBack::playFeedback(std::uint8_t sound)
{
    // The given number only decides whether there is feedback; which sound is heard comes from the
    // parameter of event 0.
    if (sound != 0) playSoundForEvent(0);
}

// Started holds idle and playTestSound, which plays sound 1 every 200 ms: each timeout leaves
// playTestSound, plays and enters it again with a new timeout.
const UICI::CUIReactiveRows& CUIAudioOutputDevice::chartRows()
{
    using UICI::rowAction;
    using Self = CUIAudioOutputDevice;
    // Static, so the table handed to the base by the constructor outlives that call and is built
    // only once.
    static const UICI::CUIReactiveRows rows(
        {
            {kIdle,          kStarted},
            {kPlayTestSound, kStarted},
        },
        {
            // source       trigger                                      guard  actions                          target
            {kStarted,       UICI::evUICIStart::eventId,                  {},    &IUIReactive::onStart,           OXF::OMStay},
            {kIdle,          evUICUtilTestSoundOn::eventId,               {},    {},                              kPlayTestSound},
            {kPlayTestSound, UICI::rowTimeout(&Self::m_testSoundTimeout), {},    rowAction(&Self::playTestSound), kPlayTestSound},
            {kPlayTestSound, evUICUtilTestSoundOff::eventId,              {},    {},                              kIdle},
        },
        IUIReactiveAndMsgHandler::chartRows().rows(),
        {
            // state        entry                                exit
            {kPlayTestSound, rowAction(&Self::scheduleTestSound), rowAction(&Self::cancelTestSound)},
        });
    return rows;
}

CUIAudioOutputDevice::CUIAudioOutputDevice(OXF::OMThread* thread)
    : IUIReactiveAndMsgHandler(nullptr, chartRows().table()), m_beepTypes(std::make_unique<PARI::CPublicParamSetPacker>(kBeepTypes))
{
    if (thread != nullptr) OXF::OMReactive::setThread(thread, false);
    CUIAudioOutputDevice* none = nullptr;
    // The exchange succeeds only from null, so a second device fails the check instead of
    // replacing the first.
    QEL_ASSERT(s_instance.compare_exchange_strong(none, this));
    m_beepTypes->addCallback(this);
    // Comes after the parameter set was made: statics are destroyed in reverse order of
    // construction, so pools already built by then outlive the reaper.
    static CExitReaper reaper;
}

CUIAudioOutputDevice::~CUIAudioOutputDevice()
{
    CUIAudioOutputDevice* self = this;
    QEL_ASSERT(s_instance.compare_exchange_strong(self, nullptr));
    // The set may be gone already through dropBeepTypesAtExit. Otherwise the callback is withdrawn
    // first, so the set cannot call a device that is being destroyed.
    if (m_beepTypes != nullptr) m_beepTypes->removeCallback(this);
    m_beepTypes.reset();
    cancelTimeout(m_testSoundTimeout);
    leaveAll();
}

// Afterwards the null tests elsewhere take over: the output counts as on, but sound events find no
// parameter and play nothing.
void CUIAudioOutputDevice::dropBeepTypesAtExit()
{
    m_beepTypes.reset();
}

CUIAudioOutputDevice* CUIAudioOutputDevice::getInstance()
{
    return s_instance.load();
}

// Only a Bool value of false turns the output off. A missing device, set, parameter or value, or
// one of another type, counts as on.
bool CUIAudioOutputDevice::isAudioOutputOn()
{
    CUIAudioOutputDevice* device = getInstance();
    if (device == nullptr) return true;
    if (device->m_beepTypes == nullptr) return true;
    const MMU::CRcPtr<PARI::CParameter> on = device->m_beepTypes->getParameter(kOutputIsOn);
    if (on.isNull()) return true;
    const PARI::CVariant* value = on->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->getType() != PARI::CVariant::Bool) return true;
    return value->getBool();
}

// Events 0 to 9 index the table, so 3 gives 110 and 9 gives 101; from 10 on the result is -1,
// which playSoundForEvent drops.
std::int32_t CUIAudioOutputDevice::parameterOfEvent(std::uint32_t soundEvent)
{
    return soundEvent < std::size(kEventParameters) ? kEventParameters[soundEvent] : -1;
}

void CUIAudioOutputDevice::playSoundForEvent(std::uint32_t soundEvent)
{
    CUIAudioOutputDevice* device = getInstance();
    // The switch must be tested here, because playSound lets some sounds pass without asking it.
    if (device == nullptr || !isAudioOutputOn()) return;
    const std::int32_t id = parameterOfEvent(soundEvent);
    if (id < 0 || device->m_beepTypes == nullptr) return;
    const std::optional<std::int32_t> value = numberOf(device->m_beepTypes->getParameter(id));
    if (!value) return;
    playSound(soundOf(id, *value));
}

void CUIAudioOutputDevice::playSound(std::uint32_t sound)
{
    CUIAudioOutputDevice* device = getInstance();
    // Zero stands for no sound; the upper limit also catches negative numbers that callers cast to
    // unsigned.
    if (device == nullptr || sound == 0 || sound > kSwitchSound) return;
    switch (sound) {
    // This sound and the two test cases ignore the output switch; the numbers in the default case
    // obey it.
    case kAlwaysSound: device->sendPlayRequest(sound); break;
    // A refused event (the device is ending) is dropped: no sound is due then.
    case kTestSoundOn: device->OXF::OMReactive::send(new evUICUtilTestSoundOn); break;
    case kTestSoundOff: device->OXF::OMReactive::send(new evUICUtilTestSoundOff); break;
    default:
        if (isAudioOutputOn()) device->sendPlayRequest(sound);
        break;
    }
}

// Returns null without a device, so test the result. No reference is taken here, and the action
// keeps a plain pointer to the device.
CUIAudioOutputDevice::CActionPlaySound* CUIAudioOutputDevice::createActionPlaySound(std::int32_t sound)
{
    CUIAudioOutputDevice* device = getInstance();
    return device != nullptr ? new CActionPlaySound(device, sound) : nullptr;
}

void CUIAudioOutputDevice::sendPlayRequest(std::uint32_t sound)
{
    sendSound(static_cast<std::int32_t>(sound), 1);
}

bool CUIAudioOutputDevice::create()
{
    m_keyStrokeAction = new CKeyStrokeAction(this);
    // The device's own reference, held until onTerminate gives it back.
    m_keyStrokeAction->addRef();
    m_keyCodeHandler = VFMI::IKeyCodeHandler::create();
    m_audioFeedback = std::make_unique<CVFMAudioFeedBack>(this);
    return true;
}

bool CUIAudioOutputDevice::startOnThread(OXF::OMThread* thread)
{
    // The message receiver gets its thread before the base starts, so it is in place by then.
    if (thread != nullptr) MSGI::IMsgReceiverThread::setThread(thread);
    if (!IUIReactiveAndMsgHandler::startOnThread(thread)) return false;
    // A null thread is accepted by the steps above but fails here, as does a start without an
    // earlier create.
    if (m_keyCodeHandler == nullptr || thread == nullptr) return false;
    // Moved before its behaviour starts, so that it begins on the given thread.
    m_keyCodeHandler->moveToThread(thread);
    return m_keyCodeHandler->startBehavior();
}

// The table costs only the sounds: without it every sound event plays nothing.
bool CUIAudioOutputDevice::loadParameters()
{
    if (!m_beepTypes->load()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUIAudioOutputDevice: no ", kBeepTypes,
                  " set could be loaded; the display plays no sounds");
    }
    return true;
}

void CUIAudioOutputDevice::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    if (m_keyStrokeAction != nullptr) UIF::CUIFWidget::addPressObserver(m_keyStrokeAction);
    if (m_keyCodeHandler != nullptr) m_keyCodeHandler->setAudioFeedback(m_audioFeedback.get());
    // The token is given up last, once both hooks are in place.
    token = nullptr;
}

// Mirrors onInitialize and must run before onTerminate, so that neither the widgets nor the key
// code handler still refer to objects about to be released.
void CUIAudioOutputDevice::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    if (m_keyStrokeAction != nullptr) UIF::CUIFWidget::removePressObserver(m_keyStrokeAction);
    if (m_keyCodeHandler != nullptr) m_keyCodeHandler->resetAudioFeedback();
    token = nullptr;
}

void CUIAudioOutputDevice::onTerminate()
{
    // The member is null before the release runs, so the old pointer cannot be found through the
    // device.
    if (m_keyStrokeAction != nullptr) std::exchange(m_keyStrokeAction, nullptr)->release();
    // The handler goes before the feedback object, to which it was given a plain pointer.
    m_keyCodeHandler.reset();
    m_audioFeedback.reset();
}

void CUIAudioOutputDevice::scheduleTestSound()
{
    // The handle is kept because the chart recognises the timeout by it and cancelTestSound needs
    // it.
    m_testSoundTimeout = scheduleTimeout(kTestSoundPeriodMs, nullptr);
}

void CUIAudioOutputDevice::cancelTestSound()
{
    cancelTimeout(m_testSoundTimeout);
}

// Whatever the output switch says.
void CUIAudioOutputDevice::playTestSound()
{
    sendPlayRequest(kTestSound);
}

// Forgets the handle once the timeout is destroyed, so that a later cancel does not use a dead
// object. Other timeouts are left to the base.
bool CUIAudioOutputDevice::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_testSoundTimeout) return IUIReactiveAndMsgHandler::onTimeoutDestroyed(timeout);
    m_testSoundTimeout = nullptr;
    return true;
}

void CUIAudioOutputDevice::receive(const ASLI::CMsgASLFabricMovedTooFast&)
{
    playSoundForEvent(9);
}

// Lets the user hear the sound being chosen and returns the request unchanged. The number is read
// from the request, not from the device's set; a Bool value, such as that of the output switch,
// yields no number and stays silent.
MMU::CRcPtr<PARI::CParameter> CUIAudioOutputDevice::filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request)
{
    if (const std::optional<std::int32_t> value = numberOf(request)) playSound(soundOf(request->getId(), *value));
    return request;
}

}  // namespace UICUtil
