// A typed message that a script spells out in full, of any class the message factory knows
// (see CommandClass.h): declared as one attribute ("Message", whose TYPE is the class name),
// created from the heap and owned by the command. Aliases on its fields belong to the
// command. It is never sent itself: every send is a copy with its values, and a received
// message matches when its fields have the same bytes in the binary object form.
//
// CAnyMessageReceiver takes every message of one channel, whatever its class, on the thread
// that builds it.
#pragma once

#include <functional>
#include <string>

#include "messaging/MSGI/IMsgReceiver.h"

namespace MSGI {
class IMessage;
}

namespace SERI {
class ISerContext;
}

namespace CMDI {

class CMessageTemplate {
public:
    CMessageTemplate() = default;
    ~CMessageTemplate();
    CMessageTemplate(const CMessageTemplate&) = delete;
    CMessageTemplate& operator=(const CMessageTemplate&) = delete;

    // Declares the attribute in the command's serialize.
    void serialize(SERI::ISerContext& context, const char* name);

    // The message, or null when the script holds none.
    MSGI::IMessage* get() const { return m_message; }
    // A new pooled message of the class with the template's values (no reference yet).
    MSGI::IMessage* makeCopy() const;
    // Whether the message's fields have the same bytes as the template's.
    bool matches(const MSGI::IMessage& message) const;
    // Takes the field values of a message of the same class.
    void assign(const MSGI::IMessage& message);

    // The fields of a message in the binary object form.
    static std::string fieldBytes(const MSGI::IMessage& message);

private:
    MSGI::IMessage* m_message = nullptr;
};

class CAnyMessageReceiver : public MSGI::IMsgReceiver {
public:
    using Handler = std::function<void(const MSGI::IMessage&)>;

    // Unsubscribed (MSGI::makeSubscribed); the handler runs on the building thread.
    CAnyMessageReceiver(MSGI::IMsgChannel& channel, Handler handler)
        : IMsgReceiver(channel, NotSubscribed{}), m_handler(std::move(handler))
    {
    }
    void receiveQueued(const MSGI::IMessage& message) override { m_handler(message); }

private:
    Handler m_handler;
};

}  // namespace CMDI
