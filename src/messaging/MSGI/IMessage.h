// The base of every typed message: a serialisable object that packages exchange over the
// channel of its class. A message gets its serial number from one process-wide counter when it
// is built; it carries the sender that sent it, the time of its dispatch and an atomic reference
// count. It starts with no reference: send takes it over, and whoever keeps it (a receiver's
// queue, a sticky channel, a handler) holds a reference. The last release frees it into its
// class pool, or to the heap when it was made unpooled. `delete` of a message with no reference
// does the same.
//
// Message classes are not derived from IMessage directly but declared with the pattern of
// MessageClass.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "messaging/MSGI/evMSGIReceive.h"
#include "serialisation/SERI/IComplexType.h"

namespace BTI {
class ITypedWriter;
}

namespace MMU {
class CUntypedMemPool;
}

namespace OXF {
class OMThread;
}

namespace MSGI {

class IMsgChannel;
class IMsgReceiver;
class IMsgReceiverList;
class IMsgSender;

class IMessage : public SERI::IComplexType {
public:
    // Destroys the message and gives its block back to the class pool or the heap.
    static void operator delete(IMessage* message, std::destroying_delete_t);

    ~IMessage() override;
    IMessage(const IMessage&) = delete;
    IMessage& operator=(const IMessage&) = delete;

    // Const, so that receivers, which see the message read-only, may keep it too.
    void addRef() const;
    // The release that brings the count to 0 frees the message; releasing at 0 is a failed check.
    void release() const;
    std::int32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

    // The serial number: send returns it, answers carry it to pair themselves with a request.
    std::uint32_t getSession() const { return m_session; }
    // The sender stamped by the last send; null before.
    const IMsgSender* getSender() const { return m_sender; }
    void setSender(const IMsgSender* sender) { m_sender = sender; }
    // The thread the last send came from, stamped with the sender: a receiver may use it after
    // the sender is gone, where the sender itself may no longer be read.
    OXF::OMThread* getSenderThread() const { return m_senderThread; }
    void setSenderThread(OXF::OMThread* thread) { m_senderThread = thread; }
    bool isPooled() const { return m_pooled; }
    void setPooled(bool pooled) { m_pooled = pooled; }
    // Whether the message came from outside the process: the message gateway marks the
    // messages it builds from a peer's text, so that receivers can refuse what a peer may not do.
    bool isFromOutside() const { return m_fromOutside; }
    void setFromOutside(bool fromOutside) { m_fromOutside = fromOutside; }
    // The OS time stamp of the last dispatch (0 before), for measuring delivery delays.
    std::int64_t getDispatchTime() const { return m_dispatchTime; }
    void setDispatchTime(std::int64_t stamp) { m_dispatchTime = stamp; }

    // The 16-bit tag of the message.
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // The serialised type name is the class name.
    const char* getName() const override { return getClassName(); }
    virtual const char* getClassName() const = 0;
    // The channel of the message's class.
    virtual IMsgChannel& getChannel() const = 0;
    // Calls the receiver's typed handler; the receiver is one of the class's receivers.
    virtual void dispatchTo(IMsgReceiver& receiver) const = 0;
    // Called by the channel under its lock for every dispatch, the replay of held messages
    // included: offers the message to the receivers of the list, or only to the addressee,
    // and answers whether any took it. A class may override it to update class-wide state
    // and then call this.
    virtual bool deliver(IMsgReceiverList& receivers, IMsgReceiver* addressee);
    // Writes the level-4 line "<serial> >>> <sender>: <text>" on the channel's trace when
    // that level is enabled there.
    virtual void traceSent(const char* senderName);
    // The text after ": " of the sent line: by default the message in the text object form,
    // on one line.
    virtual void writeTraceText(BTI::ITypedWriter& writer);
    // A sticky class's channel keeps the last sent message.
    virtual bool isSticky() const { return false; }

    // The message's own receive event when no queue holds it now, else null.
    evMSGIReceive* claimReceiveEvent() const;
    // Called by the embedded receive event once it is done with the message.
    void giveBackReceiveEvent() const;

protected:
    IMessage();

    // The pool of the message's class.
    virtual MMU::CUntypedMemPool& getClassPool() const = 0;

private:
    mutable std::atomic<std::int32_t> m_refCount{0};
    const std::uint32_t m_session;
    std::uint16_t m_objectId = 0;
    bool m_pooled = true;
    bool m_fromOutside = false;
    const IMsgSender* m_sender = nullptr;
    OXF::OMThread* m_senderThread = nullptr;
    std::int64_t m_dispatchTime = 0;
    mutable std::atomic<bool> m_receiveEventClaimed{false};
    mutable evMSGIReceive m_receiveEvent{evMSGIReceive::Embedded{}};
};

}  // namespace MSGI
