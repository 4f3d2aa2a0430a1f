// The pattern of every typed message class: a few declarative lines give the class its pool
// and channel (both named after it, built by static start-up code), its nested sender and
// receiver classes, its creator for the message factory and its class-wide queries. The fields
// are declared once, in serialize, with the SERI helpers (serialisation/SERI/Serialize.h).
//
// Header, in the package's namespace:
//
//     class CMsgUSCState : public MSGI::TMessage<CMsgUSCState> {
//         QEL_MESSAGE(CMsgUSCState);
//
//     public:
//         CMsgUSCState() = default;  // the factory's creator needs it
//         explicit CMsgUSCState(std::int32_t state) : m_state(state) {}
//         std::int32_t getState() const { return m_state; }
//         void serialize(SERI::ISerContext& c) override { SERI::stream(c, "State", m_state); }
//         bool isSticky() const override { return true; }  // only for a sticky class
//
//     private:
//         std::int32_t m_state = 0;
//     };
//
// Source, in the same namespace:
//
//     QEL_DEFINE_MESSAGE(CMsgUSCState);            // pool of 8 blocks
//     QEL_DEFINE_MESSAGE_POOL(CMsgCMDOutput, 32);  // a pool of another size
//
// The package's registration function (Registrations.cpp in its folder, which the program
// entry calls once) calls CMsgUSCState::registerClass(), so that the message factory can create
// the class by name ("CMsgUSCState").
//
// Sending: an object derives from (or holds) a CMsgUSCState::CMsgUSCStateSender, built on its
// own thread, and calls
//     send(std::int32_t(3));             // a pooled message from the constructor's arguments,
//                                        // to every receiver; returns its serial number
//     sendTo(receiver, std::int32_t(3));  // to that receiver only
//     sendMessage(*message, addressee, &taken);  // a message made before (create, factory)
// An object with senders of several classes names the one it means:
// CMsgUSCState::CMsgUSCStateSender::send(...).
//
// Receiving: an object built on a worker thread derives from CMsgUSCState::CMsgUSCStateReceiver
// and overrides
//     void receive(const CMsgUSCState& message) override;
// which runs on that thread (see IMsgReceiver.h and IMsgReceiverThread.h). A handler that keeps
// the message holds it in an MMU::CRcPtrConst<CMsgUSCState>.
//
// Class-wide: getReceiverCount(), getSenderCount(), getLastMessage() (a sticky class's last
// message with a new reference, or null), getClassChannel() (its lock also guards the class's
// own static state), getPool(), create(pooled, fields...) and className().
//
// A class may override deliver (IMessage.h) to update class-wide state under the channel lock,
// then call IMessage::deliver; and writeTraceText for its sent-trace text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "messaging/MSGI/IMsgSender.h"

namespace MSGI {

// The receiver base of message class T.
template <class T>
class TMsgReceiver : public IMsgReceiver {
public:
    // The typed handler.
    virtual void receive(const T& message) = 0;

    MMU::CRcPtrConst<T> getLastMessage() const { return T::getLastMessage(); }

protected:
    TMsgReceiver() : IMsgReceiver(T::getClassChannel()) {}
    // Subscribes only when asked: senders on other threads could otherwise offer messages to
    // a receiver whose derived parts are still being built.
    explicit TMsgReceiver(NotSubscribed) : IMsgReceiver(T::getClassChannel(), NotSubscribed{}) {}
};

// The sender of message class T.
template <class T>
class TMsgSender : public IMsgSender {
public:
    TMsgSender() : IMsgSender(T::getClassChannel()) {}

    template <class... Fields>
    std::uint32_t send(Fields&&... fields)
    {
        return IMsgSender::send(*new T(std::forward<Fields>(fields)...));
    }
    template <class... Fields>
    std::uint32_t sendTo(IMsgReceiver& addressee, Fields&&... fields)
    {
        return IMsgSender::send(*new T(std::forward<Fields>(fields)...), &addressee);
    }
    std::uint32_t sendMessage(T& message, IMsgReceiver* addressee = nullptr, bool* taken = nullptr)
    {
        return IMsgSender::send(message, addressee, taken);
    }
};

// The base of message class T (declared with QEL_MESSAGE).
template <class T>
class TMessage : public IMessage {
public:
    // From the class pool; a block of another size (a derived class) is a failed check.
    static void* operator new(std::size_t size)
    {
        QEL_ASSERT(size == sizeof(T));
        return T::getPool().allocate();
    }
    // Frees as IMessage does (the pool or the heap, as the message was made).
    static void operator delete(TMessage* message, std::destroying_delete_t tag) { IMessage::operator delete(message, tag); }
    // Only for a constructor that throws.
    static void operator delete(void* block) { T::getPool().free(block); }

    // A new message with no reference, from the class pool or from the heap.
    template <class... Fields>
    static T* create(bool pooled, Fields&&... fields)
    {
        if (pooled) return new T(std::forward<Fields>(fields)...);
        T* message = ::new (::operator new(sizeof(T))) T(std::forward<Fields>(fields)...);
        message->setPooled(false);
        return message;
    }
    // The creator registered with the message factory.
    static IMessage* creator(bool pooled) { return create(pooled); }
    static void registerClass() { IMsgFactory::getInstance().registerCreator(T::className(), &creator); }

    static std::int32_t getReceiverCount() { return T::getClassChannel().getReceiverCount(); }
    static std::int32_t getSenderCount() { return T::getClassChannel().getSenderCount(); }
    static MMU::CRcPtrConst<T> getLastMessage()
    {
        MMU::CRcPtrConst<IMessage> last = T::getClassChannel().getLastMessage();
        return MMU::CRcPtrConst<T>(static_cast<const T*>(last.get()));
    }

    const char* getClassName() const override { return T::className(); }
    IMsgChannel& getChannel() const override { return T::getClassChannel(); }
    void dispatchTo(IMsgReceiver& receiver) const override
    {
        static_cast<TMsgReceiver<T>&>(receiver).receive(static_cast<const T&>(*this));
    }
    // A class without fields keeps this.
    void serialize(SERI::ISerContext&) override {}

protected:
    TMessage() = default;

    MMU::CUntypedMemPool& getClassPool() const override { return T::getPool(); }
};

}  // namespace MSGI

// In the class body: the class name, pool and channel. Leaves the members after it public.
#define QEL_MESSAGE_CLASS(Class)                                     \
public:                                                              \
    static constexpr const char* className() { return #Class; }     \
    static ::MMU::CUntypedMemPool& getPool();                        \
    static ::MSGI::IMsgChannel& getClassChannel()

// In the class body: QEL_MESSAGE_CLASS and the nested Class##Sender and Class##Receiver.
#define QEL_MESSAGE(Class)                                 \
    QEL_MESSAGE_CLASS(Class);                              \
    using Class##Sender = ::MSGI::TMsgSender<Class>;       \
    using Class##Receiver = ::MSGI::TMsgReceiver<Class>

// In one source file of the package, in its namespace: the pool (blockCount blocks of the
// class's size) and the channel, built when the library loads; the pool is never destroyed, so
// it outlives the channel and every message still held at the end of the process.
#define QEL_DEFINE_MESSAGE_POOL(Class, blockCount)                                \
    ::MMU::CUntypedMemPool& Class::getPool()                                      \
    {                                                                             \
        static ::MMU::CUntypedMemPool* const pool =                               \
            new ::MMU::CUntypedMemPool(blockCount, sizeof(Class), #Class);        \
        return *pool;                                                             \
    }                                                                             \
    ::MSGI::IMsgChannel& Class::getClassChannel()                                 \
    {                                                                             \
        getPool();                                                                \
        static ::MSGI::IMsgChannel channel(#Class);                               \
        return channel;                                                           \
    }                                                                             \
    [[maybe_unused]] static ::MSGI::IMsgChannel& qelMessageChannelOf##Class = Class::getClassChannel()

#define QEL_DEFINE_MESSAGE(Class) QEL_DEFINE_MESSAGE_POOL(Class, 8)
