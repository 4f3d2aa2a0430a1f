// The observer behind the simulator's fabric view, which the simulation application owns for
// the whole run and the simulator window binds through CUISimWin. This form offers only the
// fabric model, which draws nothing; the stitch history, the fabric drag and the measuring come
// with the fabric view itself. Built on the window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSim {

class CSimFabricObserver {
public:
    // The value model of the fabric widget.
    class CFabric : public UIF::CUIFValueModel {
    public:
        explicit CFabric(CSimFabricObserver* observer) : m_observer(observer) {}
        CSimFabricObserver* getObserver() const { return m_observer; }

    private:
        CSimFabricObserver* m_observer;
    };

    CSimFabricObserver() = default;
    virtual ~CSimFabricObserver() = default;
    CSimFabricObserver(const CSimFabricObserver&) = delete;
    CSimFabricObserver& operator=(const CSimFabricObserver&) = delete;

    // Made on the first call, the same one afterwards.
    CFabric* getModelFabric();

private:
    MMU::CRcPtr<CFabric> m_fabric;
};

}  // namespace UICSim
