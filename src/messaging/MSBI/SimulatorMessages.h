// The bus messages of the simulator window: a key pressed (kind 9) or released (kind 10) and an
// encoder turned (kind 11), on their way to the key input and encoder controls.
#pragma once

#include <cstdint>

#include "messaging/MSBI/BusMessage.h"

namespace MSBI {

class CMsgSimKeyPressed : public IMsg {
    QEL_BUS_MESSAGE(MsgSimKeyPressed);

public:
    explicit CMsgSimKeyPressed(std::uint16_t key) : m_key(key) {}
    std::uint16_t getKey() const { return m_key; }

private:
    std::uint16_t m_key;
};

class CMsgSimKeyReleased : public IMsg {
    QEL_BUS_MESSAGE(MsgSimKeyReleased);

public:
    explicit CMsgSimKeyReleased(std::uint16_t key) : m_key(key) {}
    std::uint16_t getKey() const { return m_key; }

private:
    std::uint16_t m_key;
};

class CMsgSimEncoderValueChanged : public IMsg {
    QEL_BUS_MESSAGE(MsgSimEncoderValueChanged);

public:
    CMsgSimEncoderValueChanged(std::uint16_t encoder, std::int32_t value) : m_encoder(encoder), m_value(value) {}
    std::uint16_t getEncoder() const { return m_encoder; }
    std::int32_t getValue() const { return m_value; }

private:
    std::uint16_t m_encoder;
    std::int32_t m_value;
};

}  // namespace MSBI
