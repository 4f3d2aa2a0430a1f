// The fields shared by the two message classes of the serial protocol: the bytes of one
// message of one protocol id ("ProtocolId", "Data").
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/Serialize.h"

namespace SPDS {

template <class T>
class TMsgSPDData : public MSGI::TMessage<T> {
public:
    std::uint32_t getProtocolId() const { return m_protocolId; }
    const BTI::CByteArray& getData() const { return m_data; }

    void serialize(SERI::ISerContext& context) override
    {
        SERI::stream(context, "ProtocolId", m_protocolId);
        SERI::stream(context, "Data", m_data);
    }

protected:
    TMsgSPDData() = default;
    TMsgSPDData(std::uint32_t protocolId, const BTI::CByteArray& data) : m_protocolId(protocolId), m_data(data) {}

private:
    std::uint32_t m_protocolId = 0;
    BTI::CByteArray m_data;
};

}  // namespace SPDS
