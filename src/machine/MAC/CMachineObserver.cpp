#include "machine/MAC/CMachineObserver.h"

#include "framework/TCSI/Assertion.h"
#include "machine/MAC/MACEvents.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "serialisation/SERI/Serialize.h"

namespace MAC {

void CMachineObserver::CConfiguration::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StoreCountersAtPowerdown", storeCountersAtPowerdown);
}

CMachineObserver::CMachineObserver(OXF::OMThread* thread) : OMReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
}

bool CMachineObserver::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool loaded = persistence != nullptr && persistence->loadObject(m_configuration);
    return loaded || SDDI::IEepromDevice::hasInstance();
}

void CMachineObserver::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    if (!startBehavior()) token->fail();
}

void CMachineObserver::prepareTerminate(const SYMI::CConfirmationTokenPtr& token)
{
    sendOrFail(new evMACDeInit(token));
}

// The de-initialisation lets its token go when the event is deleted.
int CMachineObserver::rootTakeEvent()
{
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace MAC
