/*
 * Keeps the receivers of a parameter message in one list per id, delivers each message to the list
 * of its parameter's id, and gives such messages their stream and trace forms. Subscribing and
 * counting take the channel's lock here; delivery takes none and relies on the dispatch holding
 * it.
 */
#include "parameters/PARI/TParameterMessage.h"

#include <string>

#include "framework/OXF/OMProtected.h"
#include "parameters/PARI/TraceChannel.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

void CParamReceiverTable::subscribe(MSGI::IMsgChannel& channel, MSGI::IMsgReceiver& receiver, std::int32_t id,
                                    bool on)
{
    QEL_ASSERT(isTableId(id));
    OXF::OMResourceGuard guard(channel.getMutex());
    if (on) {
        m_lists[id].add(&receiver);
    } else {
        m_lists[id].remove(&receiver);
    }
}

void CParamReceiverTable::subscribeAll(MSGI::IMsgChannel& channel, MSGI::IMsgReceiver& receiver, bool on)
{
    // Held across the whole loop, so a dispatch finds the receiver's change made in all lists or
    // in none.
    OXF::OMResourceGuard guard(channel.getMutex());
    for (MSGI::IMsgReceiverList& list : m_lists) {
        if (on) {
            list.add(&receiver);
        } else {
            list.remove(&receiver);
        }
    }
}

std::int32_t CParamReceiverTable::count(MSGI::IMsgChannel& channel, std::int32_t id)
{
    // The id indexes the array untested; getReceiverCount() checks it with isTableId() beforehand.
    OXF::OMResourceGuard guard(channel.getMutex());
    return m_lists[id].size();
}

bool CParamReceiverTable::deliver(const MSGI::IMessage& message, const CParameter* parameter,
                                  MSGI::IMsgReceiver* addressee)
{
    // A missing parameter becomes -1, so one range test refuses both cases.
    const std::int32_t id = parameter != nullptr ? parameter->getId() : -1;
    if (!isTableId(id)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, message.getClassName(), " ",
                  message.getSession(), " refused: ", parameter == nullptr ? "no parameter" : "parameter id out of range");
        return false;
    }
    return m_lists[id].deliver(message, addressee);
}

namespace {

// Trace lines of long string values are cut.
constexpr std::size_t kMaxTraceText = 1000;

std::string textOf(const CVariant* value)
{
    std::string text;
    CVariant::toString(value, text);
    // The text form ends numbers with a blank.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

void serializeParameter(SERI::ISerContext& context, MMU::CRcPtr<CParameter>& parameter)
{
    // Works on the address of the message's own pointer, so that reading can put a new parameter
    // there.
    CParameter::CStreamer streamer(&parameter);
    SERI::stream(context, "Parameter", streamer);
}

void writeParameterTrace(BTI::ITypedWriter& writer, const CParameter* parameter, bool withRange)
{
    if (parameter == nullptr) {
        writer.writeCString("NULL");
        return;
    }
    std::string text = parameter->getName();
    text += '=';
    const CVariant* value = parameter->getValue(CParameter::Temp, true);
    text += value != nullptr && !value->isEmpty() ? textOf(value) : std::string("NULL");
    if (withRange) {
        const struct {
            const char* label;
            const CVariant* value;
        } parts[] = {{" Default=", parameter->getValue(CParameter::Default, false)},
                     {" Min=", parameter->getMin()},
                     {" Max=", parameter->getMax()}};
        // Parts without a value are left out: a value of 5 with only a maximum of 10 gives "NAME=5
        // Max=10".
        for (const auto& [label, part] : parts) {
            if (part == nullptr || part->isEmpty()) continue;
            text += label;
            text += textOf(part);
        }
    }
    // The limit covers the whole line: a name of 4 characters and "=" leave 995 for the value and
    // the range parts.
    if (text.size() > kMaxTraceText) text.resize(kMaxTraceText);
    writer.writeString(text);
}

}  // namespace PARI
