/*
 * Guards a channel's flags and its single callback with one lock, and leaves the transport work to
 * the do... hooks. A caller registers a callback, then enables, and can transfer once
 * notifyConnected has run. An accepted transfer sets its pending flag, and a notification clears
 * it. Methods here call each other while they hold m_lock, so the code relies on that lock being
 * recursive.
 */
#include "io/IOPI/CCommunicationChannelAbstract.h"

#include "framework/TCSI/Assertion.h"

namespace IOPI {

using OSSI::CMutexGuard;

CCommunicationChannelAbstract::~CCommunicationChannelAbstract() = default;

bool CCommunicationChannelAbstract::disable()
{
    CMutexGuard guard(m_lock);
    if (!m_enabled) return false;
    // The flag drops before the hook runs, so a call to disable from inside doDisable returns
    // false instead of running the hook again.
    m_enabled = false;
    doDisable();
    return true;
}

bool CCommunicationChannelAbstract::enable()
{
    CMutexGuard guard(m_lock);
    // When doEnable fails the flag stays false, so enable may simply be tried again.
    if (m_callback && !m_enabled) m_enabled = doEnable();
    return m_enabled;
}

std::string CCommunicationChannelAbstract::getDescription()
{
    return std::string();
}

bool CCommunicationChannelAbstract::startup()
{
    return true;
}

bool CCommunicationChannelAbstract::receive(std::int32_t length, std::uint8_t* buffer)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(!(buffer && length == 0));
    if (!m_enabled || !m_connected || m_receivePending) return false;
    // The flag must be set before either branch, because notifyReceived asserts it. With a null
    // buffer the callback runs before receive returns.
    m_receivePending = true;
    if (buffer) {
        doReceive(length, buffer);
    } else {
        notifyReceived(0);
    }
    return true;
}

bool CCommunicationChannelAbstract::registerCallback(ICommunicationChannelCB* callback)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(callback);
    if (m_callback) return false;
    m_callback = callback;
    return true;
}

bool CCommunicationChannelAbstract::send(std::int32_t length, const std::uint8_t* data)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(!(data && length == 0));
    if (!m_enabled || !m_connected || m_sendPending) return false;
    m_sendPending = true;
    if (data) {
        doSend(length, data);
    } else {
        notifySent(0);
    }
    return true;
}

bool CCommunicationChannelAbstract::setup(std::int32_t first, std::int32_t second)
{
    CMutexGuard guard(m_lock);
    if (m_enabled) return false;
    return doSetup(first, second);
}

bool CCommunicationChannelAbstract::unregisterCallback(ICommunicationChannelCB* callback)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(callback);
    if (callback != m_callback) return false;
    m_callback = nullptr;
    return true;
}

void CCommunicationChannelAbstract::notifyConnected()
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(m_callback);
    m_connected = true;
    m_callback->onCommunicationChannelConnected();
}

void CCommunicationChannelAbstract::notifyDisconnected()
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(m_callback);
    m_connected = false;
    // Pending transfers end here without notifications of their own. The flags are clear before
    // the callback runs, so it already sees an idle, disabled channel.
    m_receivePending = false;
    m_sendPending = false;
    disable();
    m_callback->onCommunicationChannelDisconnected();
}

void CCommunicationChannelAbstract::notifyReceived(std::int32_t length)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(m_callback);
    QEL_ASSERT(m_receivePending);
    // Clearing the flag first lets the callback start the next receive from inside this call.
    m_receivePending = false;
    m_callback->onCommunicationChannelReceived(length);
}

void CCommunicationChannelAbstract::notifySent(std::int32_t length)
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(m_callback);
    QEL_ASSERT(m_sendPending);
    m_sendPending = false;
    m_callback->onCommunicationChannelSent(length);
}

void CCommunicationChannelAbstract::notifyTransmissionError()
{
    CMutexGuard guard(m_lock);
    QEL_ASSERT(m_callback);
    m_callback->onCommunicationChannelTransmissionError();
}

bool CCommunicationChannelAbstract::doSetup(std::int32_t, std::int32_t)
{
    return false;
}

}  // namespace IOPI
