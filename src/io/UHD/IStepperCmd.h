// A stepper command is one job for a stepper motor (a move, a calibration, a script, or two of
// them one after the other). It is prepared first and executed only when its trigger fires, so
// the moment a motion starts is the trigger's, not the time its computation takes. A command
// delegates the work to an executor and the moment to a trigger (none: at once); it is the
// callback of both and reports to whoever runs it (the runner, or a composite for its parts)
// through IStepperCmdCB. Callbacks may arrive on any thread; their receivers only post events.
#pragma once

#include <cstdint>

#include "io/IOPI/IStepperRampStrategy.h"

namespace UHD {

class IStepperCmd;

class IStepperCmdTriggerCB {
public:
    virtual ~IStepperCmdTriggerCB() = default;
    virtual void onTriggered() = 0;
};

class IStepperCmdExecutorCB {
public:
    virtual ~IStepperCmdExecutorCB() = default;
    virtual void onExecuted() = 0;
    virtual void onExecutionFailed() {}
    virtual void onPrepared() = 0;
};

// Does the work of commands: reports the end of a preparation with onPrepared or
// onExecutionFailed, the end of an execution with onExecuted or onExecutionFailed.
class IStepperCmdExecutor {
public:
    virtual ~IStepperCmdExecutor() = default;
    virtual void execute(IStepperCmd* command, IStepperCmdExecutorCB* callback) = 0;
    virtual void prepare(IStepperCmd* command, IStepperCmdExecutorCB* callback) = 0;
    // A failed check unless the executor plays motions.
    virtual void setMotionStrategy(IOPI::CStepperRampStrategyRef strategy);
    // The command is going away: a callback of it that is still stored is dropped, so a late
    // end of its work reports nothing.
    virtual void forget(IStepperCmdExecutorCB* callback);

protected:
    IStepperCmdExecutorCB* m_callback = nullptr;
};

// Decides when a prepared command starts: a started trigger calls onTriggered once, at once or
// later; cancel withdraws the start.
class IStepperCmdTrigger {
public:
    virtual ~IStepperCmdTrigger() = default;
    virtual void cancel() = 0;
    virtual void onCmdFinished(IStepperCmd* command) = 0;
    virtual std::int32_t getWindowTimeUs() = 0;
    virtual bool canFire() = 0;
    virtual void start(IStepperCmd* command, IStepperCmdTriggerCB* callback) = 0;

protected:
    IStepperCmdTriggerCB* m_pendingCallback = nullptr;
};

class IStepperCmd : public IStepperCmdTriggerCB, public IStepperCmdExecutorCB {
public:
    class IStepperCmdCB {
    public:
        virtual ~IStepperCmdCB() = default;
        virtual void onCmdDone() = 0;
        virtual void onCmdFailed() {}
        virtual void onCmdPrepared() = 0;
        virtual void onCmdTriggered() = 0;
    };

    IStepperCmd() = default;
    IStepperCmd(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor) : m_executor(executor), m_trigger(trigger) {}
    // Its executor forgets it.
    ~IStepperCmd() override;
    IStepperCmd(const IStepperCmd&) = delete;
    IStepperCmd& operator=(const IStepperCmd&) = delete;

    void onTriggered() override;
    // The executor's work (a failed check without one).
    virtual void execute();
    // The runner is done with the command (done, failed or aborted): tells the trigger.
    virtual void finish();
    // Whether this (older) command has taken over the other one.
    virtual bool merge(IStepperCmd* other) = 0;
    // The stepper's position after the command.
    virtual std::int32_t getPosition() = 0;
    virtual std::int32_t getCalculatedTimeUs() = 0;
    // The trigger's window time, 0 without a trigger.
    virtual std::int32_t getWindowTimeUs();
    virtual std::int32_t getStepsToGo() = 0;
    virtual IOPI::CStepperRampStrategyRef getMotionStrategy() = 0;
    // The executor's preparation (a failed check without one).
    virtual void prepare();
    // True: starts the trigger (without one, reports triggered at once); false: cancels it.
    virtual void enableTrigger(bool enable);

    // Forward to the command's callback.
    void onExecuted() override;
    void onExecutionFailed() override;
    void onPrepared() override;

    void setCB(IStepperCmdCB* callback) { m_callback = callback; }
    void setTrigger(IStepperCmdTrigger* trigger) { m_trigger = trigger; }
    void setMergeable(bool mergeable) { m_mergeable = mergeable; }
    bool isMergeable() const { return m_mergeable; }
    IStepperCmdTrigger* getTrigger() const { return m_trigger; }
    IStepperCmdExecutor* getExecutor() const { return m_executor; }
    bool isTriggerReady() const;

protected:
    bool m_mergeable = true;
    IStepperCmdCB* m_callback = nullptr;
    IStepperCmdExecutor* m_executor = nullptr;
    IStepperCmdTrigger* m_trigger = nullptr;
};

}  // namespace UHD
