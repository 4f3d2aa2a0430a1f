#include "messaging/SPDS/SPDSEvents.h"

namespace SPDS {

// Two contexts, at most one event of a kind waiting for each, a few more while one is taken.
QEL_DEFINE_POOL(evSPDChannelConnected, 8);
QEL_DEFINE_POOL(evSPDChannelDisconnected, 8);
QEL_DEFINE_POOL(evSPDChannelReceived, 8);
QEL_DEFINE_POOL(evSPDChannelSent, 8);
QEL_DEFINE_POOL(evSPDChannelTransmissionError, 8);
QEL_DEFINE_POOL(evSPDSendQueued, 8);
QEL_DEFINE_POOL(evSPDResumeReceive, 8);
QEL_DEFINE_POOL(evSPDPeerNotReading, 8);

}  // namespace SPDS
