/*
 * Keeps the last medium notification and runs the loop-back command.
 */
#include "interfaces/EMFI/MediumInterface.h"

namespace EMFI {

QEL_DEFINE_MESSAGE(CMsgEMFMediumNotification);

bool CMsgEMFMediumNotification::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // Stored first, so a receiver calling getLastInserted already gets the new value.
    s_inserted.set(m_inserted);
    return IMessage::deliver(receivers, addressee);
}

void CCmdEMFCheckLoopBack::execute()
{
    IEmfMGR* manager = IEmfMGR::getInstance();
    IMediumDevice* device = manager != nullptr ? manager->getMediumDevice() : nullptr;
    // A missing manager, a missing device and a failed test all end alike.
    if (device != nullptr && device->checkLoopBack()) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace EMFI
