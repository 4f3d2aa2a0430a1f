#include "ui/UICSim/CUISimActions.h"

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/SimulatorMessages.h"
#include "ui/UICSim/TraceChannel.h"

namespace UICSim {

namespace {

// Posts the message on the application bus; traced and deleted without one.
void postOnSimulatorBus(MSBI::IMsg* message)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr;
    if (bus == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "No message bus: ", message->getTraceText(),
                  " not sent");
        delete message;
        return;
    }
    bus->send(message);
}

}  // namespace

void CUISimActionKey::onPosition(PegThing*, std::int32_t, std::int32_t)
{
    if (sensesKey(m_keyCode)) send(std::string(kKeySenseItem), m_pressed ? 1.0 : 0.0);
    if (m_pressed) {
        postOnSimulatorBus(new MSBI::CMsgSimKeyPressed(m_keyCode));
    } else {
        postOnSimulatorBus(new MSBI::CMsgSimKeyReleased(m_keyCode));
    }
}

void CUISimActionEncoder::execute(PegThing*)
{
    postOnSimulatorBus(new MSBI::CMsgSimEncoderValueChanged(static_cast<std::uint16_t>(m_encoder), m_value));
}

void CUISimActionChangePFEItemValue::execute(PegThing*)
{
    send(m_itemName, m_value);
}

void CUISimActionPressedChangePFEItemValue::onPosition(PegThing*, std::int32_t, std::int32_t)
{
    send(m_itemName, m_value);
}

void CUISimActionSavePFEItemValues::execute(PegThing*)
{
    send();
}

void CUISimActionTerminate::execute(PegThing*)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Terminate requested by the simulator");
    postOnSimulatorBus(new MSBI::CMsgTerminateSystem);
}

}  // namespace UICSim
