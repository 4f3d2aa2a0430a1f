// An application bus message: a message of one numeric kind that the bus hands to every
// subscribed handler accepting that kind, where it calls the handler's visitor operation for its
// class (accept). It is reference counted and starts with no reference: the bus holds one while
// the message waits and is dispatched, a handler that keeps it adds its own
// (MMU::CRcPtrConst), and the last release deletes it. A message that was never sent may be
// deleted by its maker.
//
// Message classes are declared in a few lines each with QEL_BUS_MESSAGE (BusMessage.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace MSBI {

class IMsgHandler;

class IMsg {
public:
    virtual ~IMsg();
    IMsg(const IMsg&) = delete;
    IMsg& operator=(const IMsg&) = delete;

    // Const, so that handlers, which see the message read-only, may keep it too.
    void addRef() const;
    // The release that brings the count to 0 deletes the message; releasing at 0 is a failed check.
    void release() const;
    std::int32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

    virtual std::int32_t getKind() const = 0;
    // The name text, such as "MsgException".
    virtual const char* getName() const = 0;
    // Calls the handler's visitor operation for the message's class.
    virtual void accept(IMsgHandler& handler) const = 0;
    // Appends the fields as trace text (nothing for a message without fields).
    virtual void writeFields(std::string& text) const;
    // The name, then the fields after a space when there are any.
    std::string getTraceText() const;

protected:
    IMsg() = default;

private:
    mutable std::atomic<std::int32_t> m_refCount{0};
};

}  // namespace MSBI
