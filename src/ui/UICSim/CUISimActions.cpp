/*
 * Turns touches in the simulator window into item requests and bus messages. The item actions go
 * through the send() of their sender base; the key, encoder and terminate actions build a message
 * and give it to postOnSimulatorBus, which looks up the bus anew for each one. The pedal alone
 * changes its own state between calls: whether it is held and the value it last asked for.
 */
#include "ui/UICSim/CUISimActions.h"

#include <algorithm>
#include <cmath>

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/SimulatorMessages.h"
#include "platform/peg/PegThing.h"
#include "system/SYM/EndReason.h"
#include "ui/UUII/CQelPegMessageQueue.h"
#include "ui/UICSim/TraceChannel.h"

namespace UICSim {

namespace {

// Posts the message on the application bus; traced and deleted without one.
void postOnSimulatorBus(MSBI::IMsg* message)
{
    // The caller gives the message away with the call and must not touch it afterwards, since it
    // is deleted here when there is no bus.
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
    // The cast wraps an encoder number outside 0 to 65535: 65537 goes out as 1.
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

double CUISimActionPedal::positionAt(std::int32_t row, std::int32_t top, std::int32_t bottom) const
{
    // With slow 10, full 50 and rows 100 to 200, row 125 gives travel 0.25 and position 20, and
    // row 250 is clamped to 50. A widget without height gives the slow position instead of a
    // division by zero.
    const double travel = bottom > top ? std::clamp(double(row - top) / double(bottom - top), 0.0, 1.0) : 0.0;
    return std::round(m_slow + (m_full - m_slow) * travel);
}

void CUISimActionPedal::onPointer(PegThing* widget, const UIF::CUIFPointerEvent& event)
{
    // Handled before the null check, so that a release without a widget still brings the pedal
    // back to rest.
    if (!event.pressed) {
        // The release, or a move of the pointer that no longer holds the pedal.
        if (m_held) request(m_rest);
        m_held = false;
        return;
    }
    if (widget == nullptr) return;
    const double position = positionAt(event.y, widget->mReal.wTop, widget->mReal.wBottom);
    // A drag over rows that round to the same position sends nothing new. The test of m_held lets
    // a fresh press through even when it lands on the value requested last, such as the rest
    // position.
    if (m_held && position == m_requested) return;
    m_held = true;
    request(position);
}

void CUISimActionPedal::request(double value)
{
    m_requested = value;
    send(m_itemName, value);
}

void CUISimActionSavePFEItemValues::execute(PegThing*)
{
    send();
}

void CUISimActionTerminate::execute(PegThing*)
{
    // The close mark is the person's: a tool's touch there ends nothing.
    if (UUII::CQelPegMessageQueue::isHandlingToolInput()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "A tool touched the simulator's close mark: qel goes on, only the person's click there ends it; "
                  "a tool ends qel with SIGTERM or SIGINT");
        return;
    }
    requestEnd("the simulator's close mark was touched");
}

// The tool check sits in execute(), so a direct call of this method asks for the end whoever
// caused it. The reason is noted before the message is posted, so that it is in place when the
// message is handled.
void CUISimActionTerminate::requestEnd(const std::string& reason)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Terminate requested by the simulator");
    SYM::noteEndReason(reason);
    postOnSimulatorBus(new MSBI::CMsgTerminateSystem);
}

}  // namespace UICSim
