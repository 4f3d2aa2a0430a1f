/*
 * Implements the watched values, which enter the admin's value list on construction, leave it on
 * destruction and write themselves as four items. The template bodies are visible only here, so a
 * further value type needs its own instantiation at the end.
 */
#include "framework/TCSI/CObservableValue.h"

#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/CTraceWriter.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace TCSI {

IObservable::~IObservable() = default;

template <class T>
CObservableValue<T>::CObservableValue(const std::string& name, const CTraceChannel& channel, T initial)
    : m_hashId(channel.getHashId()), m_name(name), m_value(initial)
{
    // Done last, with all members set: a snapshot on another thread may call write as soon as the
    // entry is listed.
    CObservablesAdmin::instance().addObservable(this);
}

template <class T>
CObservableValue<T>::~CObservableValue()
{
    CObservablesAdmin::instance().removeObservable(this);
}

template <class T>
void CObservableValue<T>::write(BTI::ITypedWriter& writer)
{
    writer.writeULong(m_hashId);
    writer.writeString(m_name);
    const T value = get();
    // Tag and write call are chosen together and must stay matched; a type that is neither float
    // nor bool is written as Long.
    if constexpr (std::is_same_v<T, float>) {
        writer.writeUChar(TraceTag::Float);
        writer.writeFloat(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        writer.writeUChar(TraceTag::Bool);
        writer.writeBool(value);
    } else {
        writer.writeUChar(TraceTag::Long);
        writer.writeLong(value);
    }
}

template class CObservableValue<float>;
template class CObservableValue<std::int32_t>;
template class CObservableValue<bool>;

}  // namespace TCSI
