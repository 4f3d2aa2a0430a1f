/*
 * Connects a command's runner with its executor and trigger. Calls from the runner go down to
 * these two, and their reports come back up through m_callback, being dropped when none is set.
 * Without a trigger a command counts as ready and triggers as soon as it is enabled.
 */
#include "io/UHD/IStepperCmd.h"

#include "framework/TCSI/Assertion.h"

namespace UHD {

void IStepperCmdExecutor::setMotionStrategy(IOPI::CStepperRampStrategyRef)
{
    QEL_ASSERT(false);
}

void IStepperCmdExecutor::forget(IStepperCmdExecutorCB* callback)
{
    // The comparison keeps the callback of another command that has since been given to the same
    // executor.
    if (m_callback == callback) m_callback = nullptr;
}

IStepperCmd::~IStepperCmd()
{
    if (m_executor != nullptr) m_executor->forget(this);
}

void IStepperCmd::onTriggered()
{
    if (m_callback != nullptr) m_callback->onCmdTriggered();
}

void IStepperCmd::execute()
{
    QEL_ASSERT(m_executor != nullptr);
    // The command passes itself twice: as the job and as the receiver of its result.
    m_executor->execute(this, this);
}

void IStepperCmd::finish()
{
    if (m_trigger != nullptr) m_trigger->onCmdFinished(this);
}

std::int32_t IStepperCmd::getWindowTimeUs()
{
    return m_trigger != nullptr ? m_trigger->getWindowTimeUs() : 0;
}

void IStepperCmd::prepare()
{
    QEL_ASSERT(m_executor != nullptr);
    m_executor->prepare(this, this);
}

void IStepperCmd::enableTrigger(bool enable)
{
    if (enable) {
        if (m_trigger != nullptr) {
            m_trigger->start(this, this);
        } else if (m_callback != nullptr) {
            m_callback->onCmdTriggered();
        }
    } else if (m_trigger != nullptr) {
        m_trigger->cancel();
    }
}

void IStepperCmd::onExecuted()
{
    if (m_callback != nullptr) m_callback->onCmdDone();
}

void IStepperCmd::onExecutionFailed()
{
    if (m_callback != nullptr) m_callback->onCmdFailed();
}

void IStepperCmd::onPrepared()
{
    if (m_callback != nullptr) m_callback->onCmdPrepared();
}

bool IStepperCmd::isTriggerReady() const
{
    return m_trigger == nullptr || m_trigger->canFire();
}

}  // namespace UHD
