/*
 * Defines the serial link messages and, for the two that carry bytes, writes an Info trace line:
 * traceSent passes label and data to traceBytes, which takes channel and session from the message
 * and the hex text from hexTraceOf.
 */
#include "interfaces/EBYI/DataLinkMessages.h"

#include "framework/TCSI/CTraceChannel.h"
#include "messaging/MSGI/IMsgChannel.h"

namespace EBYI {

QEL_DEFINE_MESSAGE(CMsgEBYSendData);
QEL_DEFINE_MESSAGE(CMsgEBYReceiveData);
QEL_DEFINE_MESSAGE(CMsgEBYSetUartDeviceBaudrate);

namespace {

constexpr std::size_t kTracedBytes = 34;

void traceBytes(MSGI::IMessage& message, const char* senderName, const char* className, const char* field,
                const std::string& bytes, const std::string& tail)
{
    TCSI::CTraceChannel& channel = message.getChannel().getTraceChannel();
    // Checked before the hex text is built, so a disabled level costs no formatting of the bytes.
    if (!channel.isEnabled(TCSI::Level::Info)) return;
    TCSI::writeTraceLine(channel, TCSI::Level::Info, TCSI::Category::Default, message.getSession(), " >>> ", senderName, ": ",
                         className, field, hexTraceOf(bytes), tail);
}

}  // namespace

std::string hexTraceOf(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A char may be signed; without the cast 0xF0 could shift to a negative index into digits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += "0x";
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
        text += ' ';
        // Exactly 34 bytes also get the length, " ...34 "; 33 bytes get none.
        if (i + 1 == kTracedBytes) {
            text += " ...";
            text += std::to_string(bytes.size());
            text += ' ';
            break;
        }
    }
    return text;
}

void CMsgEBYSendData::traceSent(const char* senderName)
{
    traceBytes(*this, senderName, " CMsgEBYSendData ", "DataToSend: ", m_dataToSend,
               "ResponseSize: " + std::to_string(m_responseSize));
}

void CMsgEBYReceiveData::traceSent(const char* senderName)
{
    traceBytes(*this, senderName, " CMsgEBYReceiveData ", "DataReceived: ", m_dataReceived, "");
}

}  // namespace EBYI
