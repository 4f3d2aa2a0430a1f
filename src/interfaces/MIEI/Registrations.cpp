/*
 * Registers the encoder message, the single class on this list.
 */
#include "interfaces/MIEI/Registrations.h"

#include "interfaces/MIEI/EncoderMessages.h"

namespace MIEI {

void registerMIEIClasses()
{
    CMsgMIEEncoderValueChanged::registerClass();
}

}  // namespace MIEI
