// The power-down observer as the packages see it: callbacks register and unregister from any
// thread; both only queue the request. Callbacks are not owned; the same callback may be
// registered more than once and is then called as often.
//
//     if (PDOI::IPowerDownObserverMGR* pdo = PDOI::IPowerDownObserverMGR::getInstance())
//         if (PDOI::IPowerDownObserver* observer = pdo->getPowerDownObserver())
//             observer->registerPowerDown(&m_powerDownCallback);
#pragma once

namespace PDOI {

class IPowerDownCB;

class IPowerDownObserver {
public:
    virtual ~IPowerDownObserver();
    virtual bool registerPowerDown(IPowerDownCB* callback) = 0;
    virtual bool unregisterPowerDown(IPowerDownCB* callback) = 0;
};

}  // namespace PDOI
