/*
 * Copies, compares and refills messages through their serialized fields, so no message class needs
 * code of its own here. fieldBytes writes a message into a string and readFields loads such a
 * string into another message. makeCopy and assign chain the two, while matches compares two
 * strings.
 */
#include "commands/CMDI/CMessageTemplate.h"

#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

namespace {

// The bytes must come from a message of the same class, because the target's own readFrom decides
// how they are read.
void readFields(MSGI::IMessage& message, const std::string& bytes)
{
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj in(&reader);
    message.readFrom(in);
}

}  // namespace

CMessageTemplate::~CMessageTemplate()
{
    delete m_message;
}

void CMessageTemplate::serialize(SERI::ISerContext& context, const char* name)
{
    SERI::stream(context, name, m_message, MSGI::IMsgFactory::IMsgFactoryNotPooled::getInstance());
}

std::string CMessageTemplate::fieldBytes(const MSGI::IMessage& message)
{
    std::string bytes;
    {
        SERI::CBinaryBufferWriter writer(bytes);
        SERI::CObj2ByteStream out(&writer);
        // Writing leaves the message as it is; serialize is not const only because it also reads.
        const_cast<MSGI::IMessage&>(message).writeTo(out);
        writer.flush();
    }
    return bytes;
}

MSGI::IMessage* CMessageTemplate::makeCopy() const
{
    if (m_message == nullptr) return nullptr;
    MSGI::IMessage* copy = MSGI::IMsgFactory::getInstance().create(m_message->getClassName());
    // A null from the factory is passed on, so callers must expect null even when the template
    // holds a message.
    if (copy != nullptr) readFields(*copy, fieldBytes(*m_message));
    return copy;
}

bool CMessageTemplate::matches(const MSGI::IMessage& message) const
{
    // An empty template matches no message.
    return m_message != nullptr && fieldBytes(*m_message) == fieldBytes(message);
}

void CMessageTemplate::assign(const MSGI::IMessage& message)
{
    if (m_message != nullptr) readFields(*m_message, fieldBytes(message));
}

}  // namespace CMDI
