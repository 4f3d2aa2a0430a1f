// Latest-value caches of a message class: the value (or values) of the last message sent, or
// a counted reference to that message itself, kept as class-wide state under the lock of the
// class channel. The class stores into its cache from its deliver override (which the channel
// calls under that lock, in the sender's thread, for every message sent once messaging runs)
// before or after the plain delivery; the static getter reads it under the same lock.
//
//     // CMsgFooState.h, in the class
//     static bool getLastActive() { return s_active.get(); }
//     bool deliver(MSGI::IMsgReceiverList& r, MSGI::IMsgReceiver* a) override
//     {
//         s_active.set(m_active);
//         return IMessage::deliver(r, a);
//     }
//     static inline MSGI::TValueCache<CMsgFooState, bool> s_active{false};
//
// A TLastMessageCache is reached through a function that builds it after the class pool, so
// that it gives its message back at exit while the pool still exists.
//
// Every cache that has taken a value is listed for tests, as is each class's own reset of the
// last values it keeps itself: resetLastValues puts each back to its initial value (or empty),
// so that a test leaves the class-wide state as it found it.
#pragma once

#include <atomic>
#include <mutex>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/MessageClass.h"

namespace MSGI {

// Lists a cache once (for resetLastValues), with the operation that puts it back.
void listLastValue(void* cache, void (*reset)(void*));
// Lists a message class's own reset of its class-wide last values; call it once, where the
// class first keeps a value: static const bool listed = (MSGI::listLastValues(&C::reset), true);
void listLastValues(void (*reset)());
// For tests: every listed cache back to its initial value or empty.
void resetLastValues();

// The value V of the last message of class Msg; the initial value before the first.
template <class Msg, class V>
class TValueCache {
public:
    constexpr explicit TValueCache(V initial) : m_value(initial), m_initial(initial) {}
    TValueCache(const TValueCache&) = delete;
    TValueCache& operator=(const TValueCache&) = delete;

    V get() const
    {
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        return m_value;
    }
    void set(const V& value)
    {
        if (!m_listed.exchange(true)) listLastValue(this, &resetCache);
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        m_value = value;
    }
    void reset()
    {
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        m_value = m_initial;
    }

private:
    static void resetCache(void* cache) { static_cast<TValueCache*>(cache)->reset(); }

    V m_value;
    V m_initial;
    std::atomic<bool> m_listed{false};
};

// A counted reference to the last message of class Msg; empty before the first.
template <class Msg>
class TLastMessageCache {
public:
    MMU::CRcPtrConst<Msg> get() const
    {
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        return m_last;
    }
    // The message replaces the one held; that one is released outside the lock.
    void set(const Msg& message)
    {
        if (!m_listed.exchange(true)) listLastValue(this, &clearCache);
        MMU::CRcPtrConst<Msg> previous;
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        previous = m_last;
        m_last = &message;
    }
    // Empty again (for tests); the message held is released outside the lock.
    void clear()
    {
        MMU::CRcPtrConst<Msg> previous;
        std::lock_guard lock(Msg::getClassChannel().getMutex());
        previous = m_last;
        m_last = nullptr;
    }

private:
    static void clearCache(void* cache) { static_cast<TLastMessageCache*>(cache)->clear(); }

    MMU::CRcPtrConst<Msg> m_last;
    std::atomic<bool> m_listed{false};
};

// The base of a message class T that keeps its last message sent (in deliver, before the
// receivers see it): class CMsgFoo : public MSGI::TLastKeptMessage<CMsgFoo> { QEL_MESSAGE(CMsgFoo); ... };
template <class T>
class TLastKeptMessage : public TMessage<T> {
public:
    // The last message sent; empty before the first.
    static MMU::CRcPtrConst<T> getLastMessage() { return lastCache().get(); }
    // Forgets it (for tests).
    static void clearLastMessage() { lastCache().clear(); }

    bool deliver(IMsgReceiverList& receivers, IMsgReceiver* addressee) override
    {
        lastCache().set(static_cast<const T&>(*this));
        return IMessage::deliver(receivers, addressee);
    }

private:
    // Built after the class pool, so that it gives its message back first at exit.
    static TLastMessageCache<T>& lastCache()
    {
        T::getPool();
        static TLastMessageCache<T> cache;
        return cache;
    }
};

}  // namespace MSGI

// The function that builds a class's last-message cache after its pool (at first use), so
// that the cache is destroyed first. In the class: static MSGI::TLastMessageCache<C>& lastCache();
#define QEL_DEFINE_LAST_MESSAGE_CACHE(Class)               \
    ::MSGI::TLastMessageCache<Class>& Class::lastCache()   \
    {                                                      \
        Class::getPool();                                  \
        static ::MSGI::TLastMessageCache<Class> cache;     \
        return cache;                                      \
    }
