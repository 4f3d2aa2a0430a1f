// The callback of one protocol id of the serial protocol. The protocol layer calls it on its
// own threads, so an implementation only notes or posts events: onConnectionFailed when a
// message of the id could not be sent (the link is down or was lost while the message
// waited), onReceived once per complete received message waiting in the port, onSent once per
// message of the id that has been sent, onConnected when a peer arrives and onDisconnected when
// the link goes away.
#pragma once

namespace SPDI {

class IProtokollCB {
public:
    virtual ~IProtokollCB();
    virtual void onConnectionFailed() = 0;
    virtual void onConnected() {}
    virtual void onDisconnected() {}
    virtual void onReceived() = 0;
    virtual void onSent() = 0;
};

}  // namespace SPDI
