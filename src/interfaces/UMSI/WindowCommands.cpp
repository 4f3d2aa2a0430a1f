/*
 * Runs the script commands that wait for a shaft window or copy its state into a session variable.
 * Execute registers the window by name, and the receiver then hands each notification to onWindow,
 * which writes the variable or ends the command. Commands that go on following a window after they
 * succeed keep their receiver until doTerminate. The context commands split the work: one
 * registers windows in the session's context, the other waits for what that context passes on.
 */
#include "interfaces/UMSI/WindowCommands.h"

#include "serialisation/SERI/Serialize.h"

namespace UMSI {

namespace {

void setVariable(CMDI::CCmdSession* session, const std::string& name, bool inWindow)
{
    // Stored as a number, 1.0 inside the window and 0.0 outside; without a session the write is
    // dropped.
    if (session != nullptr) session->getVariableContext(true)->setVariable(name, inWindow ? 1.0 : 0.0);
}

}  // namespace

void CCmdUMSPositionWindowReached::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "InWindow", m_inWindow);
    SERI::stream(c, "Direction", m_direction);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

void CCmdUMSPositionWindowReached::execute()
{
    if (m_watch == nullptr) m_watch = std::make_unique<CPositionWindowReachedReceiver>(*this, &CCmdUMSPositionWindowReached::onWindow);
    m_watch->registerWindow(m_windowName, 0);
    // A negative limit starts no timer, so the wait lasts until a notification matches.
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdUMSPositionWindowReached::onWindow(const CMsgUMSPositionWindowReached& message)
{
    if (!isRunning()) return;
    // Direction 0 accepts either direction; with Direction 1, a notification carrying another
    // value fails to match even if its flag agrees.
    const bool matches = message.getInWindow() == m_inWindow && (m_direction == 0 || message.getDirection() == m_direction);
    // With TimeoutMs 0 the first notification decides.
    if (matches || m_timeoutMs == 0) finish(matches);
}

void CCmdUMSPositionWindowReached::onTimeout()
{
    finish(false);
}

void CCmdUMSPositionWindowReached::finish(bool successful)
{
    m_watch->unregisterWindow(m_windowName);
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdUMSWindowStateToVariable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "UpdatePermanently", m_updatePermanently);
}

void CCmdUMSWindowStateToVariable::execute()
{
    if (m_watch == nullptr) m_watch = std::make_unique<CPositionWindowReachedReceiver>(*this, &CCmdUMSWindowStateToVariable::onWindow);
    m_watch->registerWindow(m_windowName, 0);
}

void CCmdUMSWindowStateToVariable::onWindow(const CMsgUMSPositionWindowReached& message)
{
    // Written before the running check, because a permanent update goes on after the command has
    // already succeeded.
    setVariable(getSession(), m_variable, message.getInWindow());
    if (!isRunning()) return;
    if (!m_updatePermanently) m_watch->unregisterWindow(m_windowName);
    notifySuccessful();
}

void CCmdUMSWindowStateToVariable::doTerminate()
{
    if (m_watch == nullptr) return;
    if (m_updatePermanently) m_watch->unregisterWindow(m_windowName);
    m_watch.reset();
}

void CCmdUMSWindowStateInModeToVariable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "RunMode", m_runMode);
    SERI::stream(c, "SubMode", m_subMode);
}

void CCmdUMSWindowStateInModeToVariable::doReset()
{
    m_filter = SYMI::CRunModeFilter();
    m_filter.setRunModes(m_runMode);
    m_filter.setSubModes(m_subMode);
}

void CCmdUMSWindowStateInModeToVariable::execute()
{
    if (m_watch == nullptr) {
        m_watch = std::make_unique<CPositionWindowReachedReceiver>(*this, &CCmdUMSWindowStateInModeToVariable::onWindow);
    }
    // This receiver stays after the command succeeds, so that later mode changes can still switch
    // the window registration.
    if (m_modes == nullptr) m_modes = MSGI::makeSubscribed<CModeReceiver>(*this);
    // Registered whatever the mode, so the variable gets a first value; onWindow then drops the
    // window if the mode is not listed.
    m_watch->registerWindow(m_windowName, 0);
    m_registered = true;
}

bool CCmdUMSWindowStateInModeToVariable::inListedMode(std::int32_t runMode, std::int32_t subMode) const
{
    return m_filter.containsRunMode(runMode) && m_filter.containsSubMode(subMode);
}

void CCmdUMSWindowStateInModeToVariable::onWindow(const CMsgUMSPositionWindowReached& message)
{
    setVariable(getSession(), m_variable, message.getInWindow());
    if (!isRunning()) return;
    // Reached only until the command succeeds; afterwards onMode alone decides whether the window
    // is followed.
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (!inListedMode(runMode, subMode)) follow(false);
    notifySuccessful();
}

void CCmdUMSWindowStateInModeToVariable::onMode(const MACI::CMsgMACSystemModeChanged& message)
{
    if (m_watch != nullptr) follow(inListedMode(message.getRunMode(), message.getSubMode()));
}

// m_registered makes this act on changes only: going from one listed mode to another does nothing,
// leaving them unregisters once, and returning registers again.
void CCmdUMSWindowStateInModeToVariable::follow(bool follow)
{
    if (follow == m_registered) return;
    m_registered = follow;
    if (follow) {
        m_watch->registerWindow(m_windowName, 0);
    } else {
        m_watch->unregisterWindow(m_windowName);
    }
}

void CCmdUMSWindowStateInModeToVariable::doTerminate()
{
    if (m_watch != nullptr) {
        if (m_registered) m_watch->unregisterWindow(m_windowName);
        m_registered = false;
        m_watch.reset();
    }
    m_modes.reset();
}

IUMSCmdWindowContextCB::~IUMSCmdWindowContextCB() = default;

void CUMSCmdWindowContext::registerWindow(const std::string& windowName, bool add)
{
    if (add) {
        // The base class must be named: an unqualified call would find this class's own overload,
        // turn 0 into false and unregister the window.
        CMsgUMSPositionWindowReachedReceiver::registerWindow(windowName, 0);
    } else {
        unregisterWindow(windowName);
    }
}

void CUMSCmdWindowContext::receive(const CMsgUMSPositionWindowReached& message)
{
    // Without a callback the notification is dropped, not stored for a later waiter.
    if (IUMSCmdWindowContextCB* callback = getCallback()) callback->onWindowReached(message.getInWindow());
}

void CCmdUMSContextWindowRegister::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "Register", m_register);
}

void CCmdUMSContextWindowRegister::execute()
{
    // The session's context holds the registration, so it outlasts this command.
    getSession()->getContext<CUMSCmdWindowContext>().registerWindow(m_windowName, m_register);
    notifySuccessful();
}

void CCmdUMSContextWindowReached::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "InWindow", m_inWindow);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

void CCmdUMSContextWindowReached::execute()
{
    listen();
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdUMSContextWindowReached::onWindowReached(bool inWindow)
{
    if (isRunning() && inWindow == m_inWindow) finish(true);
}

}  // namespace UMSI
