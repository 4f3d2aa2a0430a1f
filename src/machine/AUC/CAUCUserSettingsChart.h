// What the save and the restore statechart share: one run at a time started with the
// starter's result callback, the reports of their storage-device tasks turned into events,
// and the memory stick's removal, heard while a run is under way, as failure 1.
//
// A run that ends early (the stick was removed) leaves the device task that was running to
// finish on its own: its late report is dropped, and a start that arrives before it is held
// until then, so a task object is never started again while it still works.
#pragma once

#include <cstdint>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "interfaces/EMFI/MediumInterface.h"
#include "machine/AUC/IAUCTaskResult.h"

namespace AUC {

class CAUCDevice;

class CAUCUserSettingsChart : public OXF::OMReactive,
                              public IAUCTaskResult,
                              public EMFI::CMsgEMFMediumNotification::CMsgEMFMediumNotificationReceiver {
public:
    // Built on the thread it runs on (null is a failed check).
    explicit CAUCUserSettingsChart(OXF::OMThread* thread);
    ~CAUCUserSettingsChart() override;

    // Starts a run; the report goes to the owner (null is a failed check).
    void start(IAUCTaskResult* owner);

    // The device tasks' reports.
    void taskFailed(std::int32_t reason) override;
    void taskSucceededWithValue(float value) override;
    void taskSucceeded() override;

    void receive(const EMFI::CMsgEMFMediumNotification& message) override;
    virtual void onMediumInserted() {}
    virtual void onMediumRemoved();

    float getLastReportedValue() const { return m_lastValue; }
    // Whether the given device task's report is still awaited.
    bool isTaskRunning() const { return m_taskRunning; }

protected:
    int processEvent(OXF::IOxfEvent* event) override;

    void runTask(CAUCDevice& task, const std::string& deviceName);
    // The run ends: the medium is no longer watched, and a task still running is given up.
    void endRun();
    void beginRun();
    void reportToOwner(bool succeeded, std::int32_t reason);
    // The actions of the rows that end a run, and of a start during one (a broken contract).
    void reportSuccess() { reportToOwner(true, 0); }
    void reportFailure();
    void refuseSecondStart();
    void postSucceeded();
    void postFailed(std::int32_t reason);

private:
    IAUCTaskResult* m_owner = nullptr;
    bool m_started = false;
    float m_lastValue = 0.0f;
    bool m_taskRunning = false;
    bool m_abandoned = false;
    bool m_startHeld = false;
};

}  // namespace AUC
