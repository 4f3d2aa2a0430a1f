// The run-control manager: creates the one run control (sewing 0, embroidery 1, stitch
// regulator 2, paint accessory 3) for a thread, hands it to that thread and deletes it when
// that thread releases it. Creation is serialised by one process-wide lock; finding and
// releasing act only for the control's own thread, which is the caller's.
#pragma once

#include <cstdint>
#include <memory>

#include "interfaces/USCI/IUpperShaftControl.h"

namespace USC {

class CUpperShaftControlMGR : public USCI::IUpperShaftControlMGR {
public:
    CUpperShaftControlMGR() = default;
    ~CUpperShaftControlMGR() override;

    // Null when a control exists or the type is unknown. Called on the thread it names (the
    // control's receivers bind to the calling thread); the framework main thread is a failed check.
    USCI::IUpperShaftControl* getControl(std::int32_t type, OXF::OMThread* thread) override;
    USCI::IUpperShaftControl* findControl(OXF::OMThread* thread) override;
    bool releaseControl(OXF::OMThread* thread) override;
    // At the end of the process, after the threads have ended: the control and the run
    // control's parameter set are deleted.
    void endOfProcess();

private:
    OXF::OMThread* m_thread = nullptr;
    std::unique_ptr<USCI::IUpperShaftControl> m_control;
};

}  // namespace USC
