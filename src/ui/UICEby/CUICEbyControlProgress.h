// The embroidery control's view of the engine's recalculation: it keeps the running job and,
// when the engine finishes, ends the waiting state with OK (done) or Escape (failed).
#pragma once

#include "interfaces/UEPI/Designs.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "ui/UICEby/CUICEbyControl.h"

namespace UICEby {

class CRecalculateProgress : public UEPI::IUepProgressCB {
public:
    explicit CRecalculateProgress(CUICEbyControl& owner) : m_owner(owner) {}
    void finished(bool success) override
    {
        m_job = nullptr;
        if (success) {
            m_owner.confirm();
        } else {
            m_owner.escape();
        }
    }
    void setJob(UEPI::IRecalculation* job) { m_job = job; }
    void cancelJob()
    {
        if (m_job != nullptr) m_job->cancel();
        m_job = nullptr;
    }

private:
    CUICEbyControl& m_owner;
    UEPI::IRecalculation* m_job = nullptr;
};

}  // namespace UICEby
