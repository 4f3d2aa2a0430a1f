#include "ui/UICSim/CSimFabricObserver.h"

namespace UICSim {

CSimFabricObserver::CFabric* CSimFabricObserver::getModelFabric()
{
    if (m_fabric.isNull()) m_fabric = new CFabric(this);
    return m_fabric.get();
}

}  // namespace UICSim
