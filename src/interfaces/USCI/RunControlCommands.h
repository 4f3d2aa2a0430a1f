// Script commands on the run control of the session's thread (IUpperShaftControlMGR's
// findControl): obtain or release it (CCmdUSCGetControl), set its condition sets, start a
// fading or a kickback, and stop or resume a run and wait until it stopped or started. Without
// a manager or a run control of the session's thread they fail.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "serialisation/SERI/Serialize.h"

namespace USCI {

// The run control of the command's session thread, or null.
IUpperShaftControl* findSessionControl(const CMDI::ICmd& command);

class CCmdUSCGetControl : public CMDI::TCmd<CCmdUSCGetControl> {
    QEL_COMMAND(CCmdUSCGetControl);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "ControlType", m_controlType); }
    // A negative type releases the thread's control.
    void execute() override;

private:
    std::int32_t m_controlType = 1;
};

// The shape of the commands that act on the session's run control: failed without one, else
// act and then acted (successful by default).
class CRunControlCmd : public CMDI::ICmd {
protected:
    virtual void act(IUpperShaftControl& control) = 0;
    virtual void acted() { notifySuccessful(); }
    void execute() override;
};

class CCmdUSCSetStartRunConditions : public CMDI::TCmd<CCmdUSCSetStartRunConditions, CRunControlCmd> {
    QEL_COMMAND(CCmdUSCSetStartRunConditions);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "StartCondition", m_startCondition);
        SERI::stream(c, "RunCondition", m_runCondition);
    }

protected:
    void act(IUpperShaftControl& control) override
    {
        control.setStartConditionSet(m_startCondition);
        control.setRunConditionSet(m_runCondition);
    }

private:
    std::string m_startCondition;
    std::string m_runCondition;
};

class CCmdUSCStartKickback : public CMDI::TCmd<CCmdUSCStartKickback, CRunControlCmd> {
    QEL_COMMAND(CCmdUSCStartKickback);

    void serialize(SERI::ISerContext&) override {}

protected:
    void act(IUpperShaftControl& control) override { control.startKickback(); }
};

// The shape of the commands that act and then wait for the run control's callback by the
// TimeoutMs rule (0 fails at once after the action). They are registered only while they run.
class CRunControlWaitCmd : public CRunControlCmd, public IUpperShaftControlCB {
public:
    ~CRunControlWaitCmd() override;

protected:
    // Ends the run: deregistered, then successful or failed.
    void finish(bool successful);

    void acted() override;
    void onTimeout() override { finish(false); }
    void doTerminate() override { deregister(); }

    std::int32_t m_timeoutMs = 1;

private:
    void deregister();
};

class CCmdUSCStartFading : public CMDI::TCmd<CCmdUSCStartFading, CRunControlWaitCmd> {
    QEL_COMMAND(CCmdUSCStartFading);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "TimeoutMs", m_timeoutMs); }
    void machineStarted() override;
    void machineStopped(bool soft) override;

protected:
    void act(IUpperShaftControl& control) override;
};

// SoftStop -1 resumes (successful when the run starts), 0 stops hard (successful on a hard
// stop), 1 stops softly (successful on a soft stop, failed on a hard one); any other value
// stops hard and leaves the command to its time-out.
class CCmdUSCStopResume : public CMDI::TCmd<CCmdUSCStopResume, CRunControlWaitCmd> {
    QEL_COMMAND(CCmdUSCStopResume);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "SoftStop", m_softStop);
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
    }
    void machineStarted() override;
    void machineStopped(bool soft) override;

protected:
    void act(IUpperShaftControl& control) override;

private:
    std::int32_t m_softStop = 1;
};

}  // namespace USCI
