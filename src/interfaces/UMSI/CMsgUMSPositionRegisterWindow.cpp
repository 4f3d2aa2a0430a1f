/*
 * Gives the registration notice its message pool and streams its two named fields, the name before
 * the flag.
 */
#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"

#include "serialisation/SERI/Serialize.h"

namespace UMSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionRegisterWindow, 120);

void CMsgUMSPositionRegisterWindow::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WindowName", m_windowName);
    SERI::stream(context, "Add", m_add);
}

}  // namespace UMSI
