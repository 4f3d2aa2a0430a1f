#include "messaging/MSGI/EveryKeySubscription.h"

#include <map>
#include <mutex>

namespace MSGI {

namespace {

struct CSubscribers {
    std::mutex lock;
    std::map<const IMsgChannel*, EveryKeySubscriber> byChannel;
};

// Never destroyed: classes name their way at static start-up, in any order.
CSubscribers& subscribers()
{
    static CSubscribers* const table = new CSubscribers;
    return *table;
}

}  // namespace

void setEveryKeySubscriber(IMsgChannel& channel, EveryKeySubscriber subscriber)
{
    CSubscribers& table = subscribers();
    std::lock_guard lock(table.lock);
    table.byChannel[&channel] = subscriber;
}

bool subscribeEveryKey(IMsgChannel& channel, IMsgReceiver& receiver, bool on)
{
    EveryKeySubscriber subscriber = nullptr;
    {
        CSubscribers& table = subscribers();
        std::lock_guard lock(table.lock);
        const auto found = table.byChannel.find(&channel);
        if (found != table.byChannel.end()) subscriber = found->second;
    }
    // Called outside the lock: it takes the channel's lock.
    if (subscriber == nullptr) return false;
    subscriber(receiver, on);
    return true;
}

}  // namespace MSGI
