// The shape of every application bus message class: QEL_BUS_MESSAGE in the class body gives it
// its kind, name text and visitor dispatch from its entry in MsgKinds.h; the class adds its
// fields, a constructor, getters and, for a trace, writeFields.
//
//     class CMsgSimKeyPressed : public MSBI::IMsg {
//         QEL_BUS_MESSAGE(MsgSimKeyPressed);
//
//     public:
//         explicit CMsgSimKeyPressed(std::uint16_t key) : m_key(key) {}
//         std::uint16_t getKey() const { return m_key; }
//         void writeFields(std::string& text) const override;
//
//     private:
//         std::uint16_t m_key;
//     };
//
// Sending: IMsgBusMGR::getInstance(), its getMsgBus() (either may be null), then
// bus->send(new CMsgSimKeyPressed(key)); the bus takes the message over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "messaging/MSBI/IMsg.h"
#include "messaging/MSBI/IMsgHandler.h"
#include "messaging/MSBI/MsgKinds.h"

// In the class body; leaves the members after it public.
#define QEL_BUS_MESSAGE(Name)                                                              \
public:                                                                                    \
    static constexpr std::int32_t kind = ::MSBI::k##Name;                                  \
    std::int32_t getKind() const override { return kind; }                                 \
    const char* getName() const override { return #Name; }                                 \
    void accept(::MSBI::IMsgHandler& handler) const override { handler.on##Name(*this); }

namespace MSBI {

// Trace-text helper of the message classes: the sub-mode's name, or its number when it has none.
void appendSubMode(std::string& text, std::int32_t subMode);
// The name of the value in the table, or the fallback text when it lies outside.
template <std::size_t count>
void appendValueName(std::string& text, std::int32_t value, const char* const (&names)[count], const char* fallback)
{
    text += value >= 0 && static_cast<std::size_t>(value) < count ? names[value] : fallback;
}

}  // namespace MSBI
