/*
 * Defines the message class and streams its two fields as "Name" and "Value".
 */
#include "messaging/MSGI/CMsgValue.h"

#include "serialisation/SERI/Serialize.h"

namespace MSGI {

QEL_DEFINE_MESSAGE(CMsgValue);

void CMsgValue::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Value", m_value);
}

}  // namespace MSGI
