/*
 * Turns a dispatched message into an exception for the manager, then delivers it normally. Without
 * a manager only the delivery happens.
 */
#include "system/EXMI/CMsgEXMThrowException.h"

#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"
#include "system/EXMI/TraceChannel.h"

namespace EXMI {

QEL_DEFINE_MESSAGE(CMsgEXMThrowException);

bool CMsgEXMThrowException::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    if (IExmMGR* exm = IExmMGR::getInstance()) {
        // The severity is lowered in a local copy, so receivers still see the original Fatal in
        // the message. Other severities from outside pass unchanged.
        std::int32_t severity = m_severity;
        if (isFromOutside() && severity == Fatal) {
            QEL_TRACE(EXMI::traceChannel(), TCSI::Level::Error, TCSI::Category::In,
                      "CMsgEXMThrowException from outside the process: fatal severity raised as error, ID ", m_id);
            severity = Error;
        }
        exm->throwException(new CQEL_Info(m_id, severity, m_info.c_str()));
    }
    return IMessage::deliver(receivers, addressee);
}

}  // namespace EXMI
