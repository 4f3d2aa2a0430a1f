/*
 * Answers a script's question about a virtual function, either at once from the key states or by
 * waiting as a callback. doPrepare has to make the handler before execute runs. While waiting, the
 * command itself is registered with the handler, and firing, timing out and terminating all end
 * the wait through stopWaiting.
 */
#include "machine/VFM/CCmdVFMCheckFunction.h"

#include "commands/CMDI/CCmdSession.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "serialisation/SERI/Serialize.h"

namespace VFM {

namespace {

// A function id that is no 16-bit code names no function.
constexpr std::uint16_t kNoFunction = 0xFFFF;

std::uint16_t codeOf(std::int32_t functionId)
{
    // Checked before the cast, which would otherwise wrap: 65568 would turn into 32. Here 65568
    // and -1 both give 0xFFFF.
    return functionId >= 0 && functionId < kNoFunction ? static_cast<std::uint16_t>(functionId) : kNoFunction;
}

}  // namespace

CCmdVFMCheckFunction::CCmdVFMCheckFunction() = default;

CCmdVFMCheckFunction::~CCmdVFMCheckFunction() = default;

void CCmdVFMCheckFunction::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "FunctionId", m_functionId);
}

void CCmdVFMCheckFunction::doPrepare()
{
    if (m_handler) return;
    m_handler = std::make_unique<CKeyCodeHandler>(getSession()->getThread());
    m_handler->startBehavior();
}

void CCmdVFMCheckFunction::execute()
{
    if (!m_handler) {
        failWith("no key-code handler");
        return;
    }
    if (m_timeoutMs == 0) {
        // A function without a map entry counts as not active, so the command fails.
        m_handler->isFunctionActive(codeOf(m_functionId)) ? notifySuccessful() : notifyFailed();
        return;
    }
    m_handler->registerVirtualFunctionCB(codeOf(m_functionId), this);
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

bool CCmdVFMCheckFunction::onVirtualFunction()
{
    // Returning false tells the caller that a command no longer running did not use the call.
    if (!isRunning()) return false;
    stopWaiting();
    notifySuccessful();
    return true;
}

void CCmdVFMCheckFunction::onTimeout()
{
    stopWaiting();
    notifyFailed();
}

void CCmdVFMCheckFunction::doTerminate()
{
    stopWaiting();
}

void CCmdVFMCheckFunction::stopWaiting()
{
    if (m_handler) m_handler->unregisterVirtualFunctionCB(this);
}

}  // namespace VFM
