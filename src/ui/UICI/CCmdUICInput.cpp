/*
 * Compares input text with the expected text, across the receiver's and the runner's threads.
 * Input reaches onInput through the receiver and either completes a waiting command or is stored
 * for a later execute.
 */
#include "ui/UICI/CCmdUICInput.h"

#include "messaging/MSGI/ThreadLookup.h"
#include "serialisation/SERI/Serialize.h"

namespace UICI {

class CCmdUICInput::CReceiver : public CMsgUICInput::CMsgUICInputReceiver {
public:
    explicit CReceiver(CCmdUICInput& command) : MSGI::TMsgReceiver<CMsgUICInput>(NotSubscribed{}), m_command(command) {}
    void receive(const CMsgUICInput& message) override { m_command.onInput(message.getText()); }

private:
    CCmdUICInput& m_command;
};

CCmdUICInput::CCmdUICInput()
{
    if (MSGI::findCallingWorkerThread() != nullptr) listen();
}

CCmdUICInput::~CCmdUICInput()
{
    // Dropped first, since the receiver calls back into this command.
    m_receiver.reset();
}

void CCmdUICInput::listen()
{
    // Subscribes at most once, so the constructor, doPrepare and execute can all call it.
    if (m_receiver == nullptr) m_receiver = MSGI::makeSubscribed<CReceiver>(*this);
}

void CCmdUICInput::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Text", m_expected);
    SERI::stream(c, "WaitForInput", m_waitForInput);
}

void CCmdUICInput::doPrepare()
{
    if (MSGI::findCallingWorkerThread() != nullptr) listen();
}

void CCmdUICInput::execute()
{
    listen();
    std::unique_lock lock(m_lock);
    if (m_waitForInput) {
        m_waiting = true;
        return;
    }
    const bool matches = m_lastInput == m_expected;
    // Unlocked before notifying, because a notification that led to doTerminate would need the
    // same non-recursive lock.
    lock.unlock();
    if (matches) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdUICInput::doTerminate()
{
    std::lock_guard lock(m_lock);
    m_waiting = false;
}

void CCmdUICInput::onInput(const std::string& text)
{
    std::unique_lock lock(m_lock);
    if (!(m_waiting && isRunning())) {
        m_lastInput = text;
        return;
    }
    // Cleared under the lock, so a second input cannot complete the same wait.
    m_waiting = false;
    lock.unlock();
    if (text == m_expected) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

std::string CCmdUICInput::getLastInput() const
{
    std::lock_guard lock(m_lock);
    return m_lastInput;
}

}  // namespace UICI
