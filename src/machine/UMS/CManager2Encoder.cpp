/*
 * Turns crossings of single encoder positions into notifications for windows and triggers, and
 * converts between a window's passage time and shaft speed. init() checks the configured positions
 * and fetches the nodes; the first registerCB() attaches the definition to them and the last
 * unregisterCB() detaches it. In between, onEdge() works out the new state and passes it on
 * through notify(). A minimum time set on an active window is stored together with the speed that
 * follows from it.
 */
#include "machine/UMS/CManager2Encoder.h"

#include <algorithm>

#include "machine/UMS/CEncoder2Window.h"
#include "machine/UMS/CMinTimeCB.h"
#include "machine/UMS/CWindowCB.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

constexpr std::uint32_t kMinutePerUs = 6000000;

template <class... Items>
void encoderTrace(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

// In 64 bits, so that a speed or time from a message cannot wrap the divisor; held to the range.
std::int32_t limitedTime(std::uint64_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, CManager2Encoder::kUnlimited));
}

}  // namespace

// With kMinutePerUs as a minute in steps of 10 us, 36 of 144 positions at 100 rpm give 216,000,000
// / 14,400 = 15,000, so 150,000 us: a quarter of a 600 ms revolution.
std::int32_t CManager2Encoder::windowTimeUs(std::uint32_t size, std::uint32_t encoderSize, std::uint32_t speed)
{
    if (speed == 0) return kUnlimited;
    return limitedTime(std::uint64_t(size) * kMinutePerUs / (std::uint64_t(speed) * encoderSize) * 10u);
}

// Truncation can only lower the limit, so the minimum time is still kept: 36 of 144 positions with
// 200,000 us give 7.5, cut to 7, so 70 rpm instead of 75. A time of 0 means no minimum.
std::int32_t CManager2Encoder::maxSpeedFor(std::uint32_t size, std::uint32_t encoderSize, std::uint32_t minTimeUs)
{
    if (minTimeUs < 10) return kUnlimited;
    return limitedTime(std::uint64_t(size) * kMinutePerUs / (std::uint64_t(encoderSize) * minTimeUs) * 10u);
}

std::uint32_t CManager2Encoder::encoderSize() const
{
    return m_manager != nullptr ? m_manager->getEncoderSize() : kDefaultEncoderSize;
}

std::int32_t CManager2Encoder::getWindowTimeUs(std::uint32_t) const
{
    return 0;
}

void CManager2Encoder::setMaxSpeed(std::uint32_t, bool) {}

void CManager2Encoder::setMinWindowTime(std::uint32_t, bool, bool) {}

bool CManager2Encoder::contains(std::uint32_t position) const
{
    if (m_start <= m_stop) return position >= m_start && position <= m_stop;
    return position >= m_start || position <= m_stop;
}

bool CManager2Encoder::initDefinition(CWindowEncoderManager* manager, const std::string& name)
{
    m_manager = manager;
    m_name = name;
    m_inWindow = false;
    const std::uint32_t size = encoderSize();
    if (m_start >= size || m_stop >= size) {
        encoderTrace(TCSI::Level::Error, "The window ", name, " (", m_start, " to ", m_stop, ") lies outside the encoder's ", size,
              " positions");
        return false;
    }
    // The unsigned wrap cancels out: 140 to 3 on 144 positions gives 3 - 140 + 1 + 144 = 8. Start
    // 10 with Stop 9 gives 144, a whole revolution.
    m_size = m_stop - m_start + 1 + (m_stop < m_start ? size : 0);
    return true;
}

std::int32_t CManager2Encoder::getCallbackCount() const
{
    return static_cast<std::int32_t>(std::count_if(m_callbacks.begin(), m_callbacks.end(), [](CWindowCB* cb) { return cb != nullptr; }));
}

// The count is fixed before the loop and entries are reached by index, because a callback may
// append to the vector and move its storage. Only the outermost of nested calls drops the null
// entries; erasing earlier would shift entries under a loop still running.
void CManager2Encoder::notify(bool inWindow, std::int32_t direction)
{
    ++m_notifying;
    const std::size_t count = m_callbacks.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (CWindowCB* callback = m_callbacks[i]) callback->onWindow(m_name, inWindow, direction, m_windowTimeUs, m_targets);
    }
    if (--m_notifying == 0) std::erase(m_callbacks, nullptr);
}

bool CManager2Encoder::unregisterCB(CWindowCB* callback)
{
    const auto found = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
    // Null is refused because it would match an entry already removed during a notification.
    if (callback == nullptr || found == m_callbacks.end()) return false;
    if (m_notifying > 0) {
        *found = nullptr;
    } else {
        m_callbacks.erase(found);
    }
    return true;
}

void CManager2Encoder::unregisterAll(CWindowCB* callback)
{
    while (unregisterCB(callback)) {
    }
}

// For 140 to 3 on 144 positions the nodes are 140 and 4. The modulo matters for Stop 143, whose
// leaving edge is 0.
bool CWindow2Encoder::init(CWindowEncoderManager* manager, const std::string& name)
{
    if (!initDefinition(manager, name)) return false;
    if (!coversRevolution()) {
        m_enterNode = manager->getPositionNode(m_start);
        m_leaveNode = manager->getPositionNode((m_stop + 1) % encoderSize());
    }
    return true;
}

void CWindow2Encoder::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Start", m_start);
    SERI::stream(context, "Stop", m_stop);
}

std::int32_t CWindow2Encoder::getWindowTimeUs(std::uint32_t speed) const
{
    return windowTimeUs(m_size, encoderSize(), speed);
}

void CWindow2Encoder::holdEdges(bool hold)
{
    for (CEncoder2Window* node : {m_enterNode, m_leaveNode}) {
        if (node != nullptr) node->registerWindow(this, hold);
    }
}

bool CWindow2Encoder::registerCB(CWindowCB* callback, bool notifyNow)
{
    const std::int32_t direction = m_manager != nullptr ? m_manager->getDirection() : 0;
    const bool started = m_manager != nullptr && m_manager->isStarted();
    // Before the manager has started, m_inWindow may not match the shaft, so the first edge is let
    // off the check for a repeated state in onEdge().
    m_checkTwice = started;
    // Only the first callback attaches the window. The edges are held before the position is read
    // below, so that a crossing after the reading already finds the window at its nodes.
    if (!hasCallbacks() && !coversRevolution()) {
        holdEdges(true);
        if (m_minTimeCB != nullptr) m_minTimeCB->addWindow(this);
    }
    m_active = true;
    if (coversRevolution()) {
        m_inWindow = true;
    } else if (!started) {
        notifyNow = false;
    } else {
        std::int32_t position = 0;
        if (m_manager->getPosition(position)) {
            m_inWindow = contains(static_cast<std::uint32_t>(position));
            OSSI::IOSServiceMGR::getTimeStamp(m_readAt);
        } else {
            notifyNow = false;
        }
    }
    encoderTrace(TCSI::Level::Info, "Register Window ", m_name);
    addCallback(callback);
    if (notifyNow) notify(m_inWindow, direction);
    return true;
}

bool CWindow2Encoder::unregisterCB(CWindowCB* callback)
{
    if (!CManager2Encoder::unregisterCB(callback)) return false;
    if (!hasCallbacks() && m_active) {
        m_active = false;
        if (!coversRevolution()) {
            holdEdges(false);
            if (m_minTimeCB != nullptr) m_minTimeCB->removeWindow(this);
        }
    }
    return true;
}

void CWindow2Encoder::onEdge(std::int32_t edge, bool forward, OSSI::TimeStamp stamped)
{
    const bool previous = m_inWindow;
    const std::uint32_t size = encoderSize();
    const auto at = static_cast<std::uint32_t>(edge);
    // Crossed backwards, an edge leaves the shaft on the position before it: edge 4 gives 3, and
    // edge 0 gives 143 on 144 positions.
    const std::uint32_t position = forward ? at : (at == 0 ? size - 1 : at - 1);
    m_inWindow = contains(position);
    if (m_checkTwice && stamped > m_readAt && traceChannel().isEnabled(TCSI::Level::Error) && m_inWindow == previous) {
        encoderTrace(TCSI::Level::Error, "zweimal Inwindow! ", m_inWindow, " ", m_name, " ", position, " ", m_start, " ", m_stop);
    }
    m_checkTwice = true;
    const std::int32_t direction = forward ? 1 : -1;
    m_windowTimeUs = m_minTimeUs != 0 ? getWindowTimeUs(m_manager != nullptr ? m_manager->getSpeed() : 0) : 0;
    encoderTrace(TCSI::Level::Info, "Window reached ", m_inWindow, " ", m_name, " ", position);
    notify(m_inWindow, direction);
    if (m_manager != nullptr) m_manager->noteDeviation(static_cast<std::int32_t>(position));
}

// A relative time is lengthened by the manager's reaction time and held to the 32-bit maximum; 0
// stays 0 and lifts the limit. An inactive window takes over only the brake flag. onNewTimeSet()
// comes last because it reads the time and speed stored just before.
void CWindow2Encoder::setMinWindowTime(std::uint32_t timeUs, bool useBrake, bool absolute)
{
    if (!absolute && timeUs != 0) {
        const std::uint64_t sum = std::uint64_t(timeUs) + (m_manager != nullptr ? m_manager->getReactionTimeUs() : 0);
        timeUs = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
    }
    m_useBrake = useBrake;
    if (!m_active) return;
    m_minTimeUs = timeUs;
    m_maxSpeed = maxSpeedFor(m_size, encoderSize(), timeUs);
    if (m_minTimeCB != nullptr) m_minTimeCB->onNewTimeSet(this);
}

// The speed is kept as a time, so the one read back can be lower: 75 rpm with 36 of 144 positions
// becomes 200,000 us and then 70 rpm. Speed 0 becomes the longest time and so a limit of 0.
void CWindow2Encoder::setMaxSpeed(std::uint32_t speed, bool useBrake)
{
    setMinWindowTime(static_cast<std::uint32_t>(windowTimeUs(m_size, encoderSize(), speed)), useBrake, true);
}

bool CTrigger2Encoder::init(CWindowEncoderManager* manager, const std::string& name)
{
    m_start = m_stop = m_trigger;
    if (!initDefinition(manager, name)) return false;
    m_node = manager->getPositionNode(m_trigger);
    return true;
}

void CTrigger2Encoder::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Trigger", m_trigger);
    m_start = m_stop = m_trigger;
}

// An immediate notification reports false, since a trigger has no lasting state inside a window.
bool CTrigger2Encoder::registerCB(CWindowCB* callback, bool notifyNow)
{
    const std::int32_t direction = m_manager != nullptr ? m_manager->getDirection() : 0;
    if (!hasCallbacks() && m_node != nullptr) m_node->registerWindow(this, true);
    addCallback(callback);
    if (notifyNow) notify(false, direction);
    return true;
}

bool CTrigger2Encoder::unregisterCB(CWindowCB* callback)
{
    if (!CManager2Encoder::unregisterCB(callback)) return false;
    if (!hasCallbacks() && m_node != nullptr) m_node->registerWindow(this, false);
    return true;
}

void CTrigger2Encoder::onEdge(std::int32_t, bool forward, OSSI::TimeStamp)
{
    notify(true, forward ? 1 : -1);
}

}  // namespace UMS
