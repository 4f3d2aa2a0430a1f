// The sewing run control as other packages and scripts reach it: the active run control (at
// most one exists, owned by the thread that obtained it from IUpperShaftControlMGR), its
// started and stopped callbacks, and its report CMsgUSCState.
#pragma once

#include <cstdint>
#include <string>

namespace OXF {
class OMThread;
}

namespace USCI {

// Told by the run control when its run starts or stops (on the run control's thread); each
// call is followed by a CMsgUSCState.
class IUpperShaftControlCB {
public:
    virtual ~IUpperShaftControlCB() = default;
    virtual void machineStarted() = 0;
    virtual void machineStopped(bool soft) = 0;
};

class IUpperShaftControl {
public:
    virtual ~IUpperShaftControl() = default;

    // Ends fading: the requested maximum speed holds again.
    virtual void stopFading() {}
    // Disables the start of the main motor (the run control as a disabling source).
    virtual void disableStart() = 0;
    // Withdraws that disabling.
    virtual void enableStart() = 0;
    // The one started (stopped) callback, replacing any earlier one.
    virtual void setStartedCallback(IUpperShaftControlCB*) {}
    virtual void setStoppedCallback(IUpperShaftControlCB*) {}
    // Clears the callback when it is the one given.
    virtual void clearStartedCallback(IUpperShaftControlCB*) {}
    virtual void clearStoppedCallback(IUpperShaftControlCB*) {}
    // Resumes a softly stopped run.
    virtual void resume() {}
    // The requested maximum speed in rpm.
    virtual void setMaxSpeed(std::uint32_t) {}
    // The condition set checked while running, and before a start.
    virtual void setRunConditionSet(const std::string&) {}
    virtual void setStartConditionSet(const std::string&) {}
    // Bounds the speed by the fading speed; startFading also starts a stopped machine.
    virtual void startFading() {}
    virtual void fadeMaxSpeed() {}
    virtual void startKickback() {}
    virtual void stopNeedleDown(bool) {}
    // Stops at the needle position a machine parameter selects.
    virtual void stopAtNeedleStopPosition(bool) {}
    virtual void stopNeedleUp(bool) {}
};

// Control types of getControl.
enum EControlType : std::int32_t { eStitchPattern = 0, eEmbroidery = 1, eStitchRegulator = 2, ePaintAccessory = 3 };

// The run-control manager; not a subsystem manager. The program entry installs it once.
class IUpperShaftControlMGR {
public:
    virtual ~IUpperShaftControlMGR() = default;

    // A new run control of the type owned by the thread; null when one exists (for any thread)
    // or the type is unknown.
    virtual IUpperShaftControl* getControl(std::int32_t type, OXF::OMThread* thread) = 0;
    // The active run control when the thread owns it, else null.
    virtual IUpperShaftControl* findControl(OXF::OMThread* thread) = 0;
    // Not supported by the run-control manager; nothing calls it.
    virtual void reserved() {}
    // Deletes the active run control when the thread owns it; whether one was deleted.
    virtual bool releaseControl(OXF::OMThread* thread) = 0;

    // Null or a second manager is a failed check; the manager is not registered with the
    // system manager.
    static void setInstance(IUpperShaftControlMGR* manager);
    static IUpperShaftControlMGR* getInstance();
    // For tests: empties the slot when it holds the manager.
    static void clearInstance(IUpperShaftControlMGR* manager);
};

}  // namespace USCI
