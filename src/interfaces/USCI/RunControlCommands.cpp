/*
 * Lets script commands drive the run control owned by their session's thread. CCmdUSCGetControl
 * has to obtain it first, since the other commands look it up through findSessionControl and fail
 * without one. CRunControlCmd::execute calls act and then acted; the waiting commands set
 * themselves as callback in act, start their time limit in acted and end through finish.
 */
#include "interfaces/USCI/RunControlCommands.h"

#include "commands/CMDI/CCmdSession.h"

namespace USCI {

namespace {

OXF::OMThread* sessionThread(const CMDI::ICmd& command)
{
    return command.getSession() != nullptr ? command.getSession()->getThread() : nullptr;
}

}  // namespace

IUpperShaftControl* findSessionControl(const CMDI::ICmd& command)
{
    IUpperShaftControlMGR* manager = IUpperShaftControlMGR::getInstance();
    OXF::OMThread* thread = sessionThread(command);
    return manager != nullptr && thread != nullptr ? manager->findControl(thread) : nullptr;
}

void CCmdUSCGetControl::execute()
{
    IUpperShaftControlMGR* manager = IUpperShaftControlMGR::getInstance();
    OXF::OMThread* thread = sessionThread(*this);
    bool done = false;
    if (manager != nullptr && thread != nullptr) {
        // A negative type releases the control; a get fails when a control already exists, even
        // one this thread owns.
        done = m_controlType < 0 ? manager->releaseControl(thread) : manager->getControl(m_controlType, thread) != nullptr;
    }
    if (done) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CRunControlCmd::execute()
{
    IUpperShaftControl* control = findSessionControl(*this);
    if (control == nullptr) {
        notifyFailed();
        return;
    }
    act(*control);
    acted();
}

CRunControlWaitCmd::~CRunControlWaitCmd()
{
    deregister();
}

void CRunControlWaitCmd::acted()
{
    if (m_timeoutMs == 0) {
        finish(false);
    } else if (m_timeoutMs > 0) {
        startTimeout(m_timeoutMs);
    }
}

void CRunControlWaitCmd::finish(bool successful)
{
    deregister();
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CRunControlWaitCmd::deregister()
{
    // Looked up again instead of kept as a pointer, since the control may have been released
    // meanwhile.
    if (IUpperShaftControl* control = findSessionControl(*this)) {
        control->clearStartedCallback(this);
        control->clearStoppedCallback(this);
    }
}

void CCmdUSCStartFading::act(IUpperShaftControl& control)
{
    // Set before the start, so a start reported during the call is not missed.
    control.setStartedCallback(this);
    control.startFading();
}

void CCmdUSCStartFading::machineStarted()
{
    if (isRunning()) finish(true);
}

void CCmdUSCStartFading::machineStopped(bool)
{
    if (isRunning()) finish(false);
}

void CCmdUSCStopResume::act(IUpperShaftControl& control)
{
    if (m_softStop < 0) {
        control.setStartedCallback(this);
        control.resume();
    } else {
        control.setStoppedCallback(this);
        control.stopNeedleUp(m_softStop == 1);
    }
}

void CCmdUSCStopResume::machineStarted()
{
    if (isRunning() && m_softStop == -1) finish(true);
}

void CCmdUSCStopResume::machineStopped(bool soft)
{
    if (!isRunning()) return;
    // A soft stop request succeeds only if the reported stop was soft, and a resume that meets a
    // stop fails. A request with 0 ignores a soft report and keeps waiting.
    if (m_softStop == 1) {
        finish(soft);
    } else if (m_softStop == -1) {
        finish(false);
    } else if (m_softStop == 0 && !soft) {
        finish(true);
    }
}

}  // namespace USCI
