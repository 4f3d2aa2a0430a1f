/*
 * Holds the message definitions once, outside the header that several tests include.
 */
#include "MessagingTesting.h"

namespace messaging_testing {

QEL_DEFINE_MESSAGE(CMsgTSTNumber);
QEL_DEFINE_MESSAGE(CMsgTSTState);

}  // namespace messaging_testing
