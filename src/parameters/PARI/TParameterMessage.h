// The frame of the two messages that carry a parameter (the change request and the
// announcement): the message holds a private clone of one parameter, streamed as the complex
// attribute "Parameter", and is delivered per parameter id. A receiver of such a class is on
// its channel like every receiver, but gets only the messages of the ids it subscribed to
// (subscribe(id, true)); the per-id lists are guarded by the channel's lock.
//
// A message that reaches delivery without a parameter, or with an id outside 0 to 706 (one
// built from text can be like that), is refused with an Error on "PARI" and reaches nobody.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/IMsgReceiverList.h"
#include "messaging/MSGI/MessageClass.h"
#include "parameters/PARI/CParameter.h"

namespace PARI {

// The receiver lists of one message class, one per parameter id 0 to 706.
class CParamReceiverTable {
public:
    static constexpr std::int32_t kIds = 707;

    static bool isTableId(std::int32_t id) { return id >= 0 && id < kIds; }

    // Under the channel's lock; an id outside the table is a failed check.
    void subscribe(MSGI::IMsgChannel& channel, MSGI::IMsgReceiver& receiver, std::int32_t id, bool on);
    // The same for every id, under one taking of the lock.
    void subscribeAll(MSGI::IMsgChannel& channel, MSGI::IMsgReceiver& receiver, bool on);
    std::int32_t count(MSGI::IMsgChannel& channel, std::int32_t id);
    // Offers the message to the receivers of its parameter's id (the channel's dispatch holds
    // the lock); false, with the Error, for a message the table cannot take.
    bool deliver(const MSGI::IMessage& message, const CParameter* parameter, MSGI::IMsgReceiver* addressee);

private:
    MSGI::IMsgReceiverList m_lists[kIds];
};

// The parameter as the complex attribute "Parameter" (read: a new parameter, or none).
void serializeParameter(SERI::ISerContext& context, MMU::CRcPtr<CParameter>& parameter);

// The trace text of a parameter: "NAME=value" ("NULL" for none or an empty value), with
// " Default=", " Min=" and " Max=" parts for the values it has when withRange is set.
void writeParameterTrace(BTI::ITypedWriter& writer, const CParameter* parameter, bool withRange);

// The base of a parameter-carrying message class T (declared with QEL_MESSAGE_CLASS); T
// gives its table through T::getReceiverTable().
template <class T>
class TParameterMessage : public MSGI::TMessage<T> {
public:
    // Empty only for a message built by the factory that has not read a parameter.
    MMU::CRcPtrConst<CParameter> getParameter() const { return MMU::CRcPtrConst<CParameter>(m_parameter.get()); }
    std::int32_t getParameterId() const { return CParameter::getIdOf(m_parameter); }

    void serialize(SERI::ISerContext& context) override { serializeParameter(context, m_parameter); }
    bool deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee) override
    {
        return T::getReceiverTable().deliver(*this, m_parameter.get(), addressee);
    }
    // The parameter's name, "=" and its value (TEMP with fall-back) as text, or "NULL".
    void writeTraceText(BTI::ITypedWriter& writer) override { writeParameterTrace(writer, m_parameter.get(), false); }

    using MSGI::TMessage<T>::getReceiverCount;
    // The receivers subscribed to the id (0 outside the table).
    static std::int32_t getReceiverCount(std::int32_t id)
    {
        return CParamReceiverTable::isTableId(id) ? T::getReceiverTable().count(T::getClassChannel(), id) : 0;
    }

protected:
    TParameterMessage() = default;
    // A clone of the parameter; an empty one is a failed check.
    explicit TParameterMessage(const CParameter* parameter) : m_parameter(parameter ? parameter->clone() : nullptr)
    {
        QEL_ASSERT(parameter != nullptr);
    }

    MMU::CRcPtr<CParameter> m_parameter;
};

// The receiver base of a parameter-carrying class: subscribed per id, and out of every id's
// list before it leaves the channel.
template <class T>
class TParameterReceiver : public MSGI::TMsgReceiver<T> {
public:
    ~TParameterReceiver() override { leave(); }
    void leave() override
    {
        subscribeAll(false);
        MSGI::TMsgReceiver<T>::leave();
    }

    using MSGI::IMsgReceiver::subscribe;
    // Adds the receiver to the id's list once (true) or takes it out (false); an id outside
    // 0 to 706 is a failed check.
    void subscribe(std::int32_t id, bool on) { T::getReceiverTable().subscribe(T::getClassChannel(), *this, id, on); }
    void subscribeAll(bool on) { T::getReceiverTable().subscribeAll(T::getClassChannel(), *this, on); }

protected:
    TParameterReceiver() = default;
};

}  // namespace PARI
