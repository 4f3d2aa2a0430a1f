/*
 * Defines the mode request messages: the four requests with pools of their own, the refusal answer
 * with the plain macro.
 */
#include "interfaces/MACI/ModeRequestMessages.h"

namespace MACI {

QEL_DEFINE_MESSAGE(CMsgMACRequestedSystemModeNotSet);
QEL_DEFINE_MESSAGE_POOL(CMsgMACChangeSystemMode, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgMACChangeToPreviousSystemMode, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgMACUnlockAndChangeToPreviousSystemMode, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgMACLockSystemMode, 64);

}  // namespace MACI
