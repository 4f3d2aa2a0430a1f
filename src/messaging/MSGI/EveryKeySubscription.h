// Class-wide receivers of classes delivered per key. A class that offers its messages only
// through per-key lists of its own (one list per parameter id) gets none of them to a receiver
// that is merely on its channel. Such a class, when it can put one receiver on every key's
// list, names how at its static start-up; a receiver that wants every message of a class it
// knows only by its channel (the message gateway's) is then put on every list, and delivery
// stays per key.
//
//     MSGI::setEveryKeySubscriber(CMsgFoo::getClassChannel(), [](MSGI::IMsgReceiver& r, bool on) {
//         CMsgFoo::getReceiverTable().subscribeAll(CMsgFoo::getClassChannel(), r, on);
//     });
#pragma once

namespace MSGI {

class IMsgChannel;
class IMsgReceiver;

using EveryKeySubscriber = void (*)(IMsgReceiver& receiver, bool on);

// Names the class's way; a second call for the channel replaces the first.
void setEveryKeySubscriber(IMsgChannel& channel, EveryKeySubscriber subscriber);
// Puts the receiver on every key's list of the channel's class (false: takes it off); false,
// doing nothing, for a class that named no way.
bool subscribeEveryKey(IMsgChannel& channel, IMsgReceiver& receiver, bool on);

}  // namespace MSGI
