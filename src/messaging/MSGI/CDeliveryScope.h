// One message's delivery on the sending thread. The queue posts that a channel's deliver makes
// under the channel lock are held (in order) until the lock is let go and then made, so that
// senders of one class do not wait for each other while a receiver's queue is filled and its
// thread woken. A delivery started inside another one (a direct handler that sends) first makes
// the posts the outer one holds and then posts at once, so each receiver's thread still gets the
// messages of one sending thread in the order they were sent. The object whose receivers a held
// post is for cannot go before the post is made: its receivers leave their channels under the
// channel lock, and its target then waits for the posts still on their way (leave).
#pragma once

#include <atomic>
#include <cstdint>

namespace MSGI {

class evMSGIReceive;

class CDeliveryScope {
public:
    // Where held posts go: the message automaton of a receiving object.
    class CTarget {
    public:
        // Makes the post; false (the event let go) when the thread refused it.
        virtual bool postHeld(evMSGIReceive& event) = 0;
        // Once no post can be held for it any more (its receivers left their channels): drops
        // the calling thread's held posts for it and waits for those of other threads.
        void leave();

    protected:
        CTarget() = default;
        ~CTarget() = default;

    private:
        friend class CDeliveryScope;
        std::atomic<std::int32_t> m_held{0};
    };

    CDeliveryScope();
    // Makes what is still held (a handler that threw).
    ~CDeliveryScope();
    CDeliveryScope(const CDeliveryScope&) = delete;
    CDeliveryScope& operator=(const CDeliveryScope&) = delete;

    // After the channel lock was let go: makes the held posts and answers whether the message
    // was taken, given what deliver answered (false when it was taken only by held posts that
    // the receivers' threads refused).
    bool finish(bool taken);

    // Holds the post when the calling thread is in the outermost delivery; false when it must
    // post at once.
    static bool hold(CTarget& target, evMSGIReceive& event);
    // A receiver took the message by direct delivery.
    static void noteDirect();

private:
    static void post();
};

}  // namespace MSGI
