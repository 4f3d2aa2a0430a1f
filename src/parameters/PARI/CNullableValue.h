// A number that may be unset ("null"), for messages and configuration objects where a value
// can be absent: instances over double, long (32 bit), unsigned long (32 bit) and float.
// Serialised as the object "NullableValue" with "IsNull" and, only when set, "Value".
#pragma once

#include <cstdint>
#include <type_traits>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

template <class T>
    requires(std::is_same_v<T, double> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
             std::is_same_v<T, float>)
class CNullableValue : public SERI::IComplexType {
public:
    CNullableValue() = default;
    CNullableValue(T value) : m_null(false), m_value(value) {}
    CNullableValue(const CNullableValue& other) : m_null(other.m_null), m_value(other.m_value) {}
    // Copies value and null flag; the object id stays.
    CNullableValue& operator=(const CNullableValue& other)
    {
        m_null = other.m_null;
        m_value = other.m_value;
        return *this;
    }

    bool isNull() const { return m_null; }
    // Reading a null value is a failed check.
    T getValue() const
    {
        QEL_ASSERT(!m_null);
        return m_value;
    }
    // The value stays but can no longer be read.
    void setNull() { m_null = true; }

    const char* getName() const override { return "NullableValue"; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // The attributes are streamed by readFrom and writeTo themselves.
    void serialize(SERI::ISerContext&) override {}

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        streamFields(streamer);
        return streamer;
    }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        streamFields(streamer);
        return streamer;
    }

private:
    void streamFields(SERI::IStreamer& streamer)
    {
        SERI::ISerContext& context = streamer.beginObject();
        SERI::stream(context, "IsNull", m_null);
        if (!m_null) SERI::stream(context, "Value", m_value);
        streamer.endObject();
    }

    bool m_null = true;
    T m_value{};
    std::uint16_t m_objectId = 0;
};

}  // namespace PARI
