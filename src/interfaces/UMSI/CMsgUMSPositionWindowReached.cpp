#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CWindowManager.h"
#include "interfaces/UMSI/TraceChannel.h"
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

void CMsgUMSPositionWindowReached::dispatchTo(MSGI::IMsgReceiver& receiver) const
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    const std::int32_t delayUs = OSSI::IOSServiceMGR::getElapsedMicroseconds(getDispatchTime(), now);
    if (delayUs > 10000) {
        QEL_TRACE(UMSI::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CMsgUMSPositionWindowReached: ",
                  m_windowName, " delayed: ", delayUs / 1000, " ms");
    }
    TMessage::dispatchTo(receiver);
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
