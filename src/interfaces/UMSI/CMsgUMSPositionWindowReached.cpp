#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

#include "interfaces/UMSI/CWindowManager.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionWindowReached, 288);

void CMsgUMSPositionWindowReached::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WindowName", m_windowName);
    SERI::stream(context, "InWindow", m_inWindow);
    SERI::stream(context, "Direction", m_direction);
    SERI::stream(context, "WindowTimeUs", m_windowTimeUs);
}

bool CMsgUMSPositionWindowReached::deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee)
{
    return CWindowManager::deliver(*this, addressee);
}

CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::~CMsgUMSPositionWindowReachedReceiver()
{
    unregisterWindow("");
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::registerWindow(
    const std::string& windowName, std::uint32_t minTimeUs)
{
    CWindowManager::addReceiver(windowName, *this);
    if (minTimeUs != 0) setMinWindowTime(windowName, minTimeUs);
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::setMinWindowTime(
    const std::string& windowName, std::uint32_t minTimeUs)
{
    CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeSender::send(minTimeUs, windowName, true);
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::unregisterWindow(const std::string& windowName)
{
    CWindowManager::removeReceiver(windowName, *this);
}

}  // namespace UMSI
