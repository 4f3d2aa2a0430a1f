/*
 * Defines the four request messages and streams the one integer that the reset and clear requests
 * each carry; save and load add no data of their own. The save request is also bound to its class
 * pool: its creator and its sender both look at the free count first and make nothing when it is
 * zero.
 */
#include "parameters/PARI/ParameterRequestMessages.h"

#include "messaging/MSGI/IMsgFactory.h"
#include "parameters/PARI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

QEL_DEFINE_MESSAGE(CMsgPARResetParameterToFactory);
QEL_DEFINE_MESSAGE(CMsgPARClearParameterLayer);
QEL_DEFINE_MESSAGE(CMsgPARSaveParameterSettings);
QEL_DEFINE_MESSAGE(CMsgPARLoadParameterSettings);

void CMsgPARResetParameterToFactory::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "AppScope", m_scope);
}

void CMsgPARClearParameterLayer::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Layer", m_layer);
}

void CMsgPARSaveParameterSettings::registerClass()
{
    MSGI::IMsgFactory::getInstance().registerCreator(className(), &CMsgPARSaveParameterSettings::creator);
}

MSGI::IMessage* CMsgPARSaveParameterSettings::creator(bool pooled)
{
    // An unpooled message skips this test, so an empty pool does not stop it.
    if (pooled && getPool().getFreeCount() == 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, className(),
                  ": the class pool is empty, no message made");
        return nullptr;
    }
    return create(pooled);
}

std::int64_t CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send()
{
    if (CMsgPARSaveParameterSettings::getPool().getFreeCount() == 0) return -1;
    return TMsgSender::send();
}

}  // namespace PARI
