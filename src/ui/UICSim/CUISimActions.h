// The small actions through which the simulator window acts on the emulated machine: press and
// release a machine key, turn the manual encoder, set an emulator item to a fixed value (on a
// click, or on pointer-down or pointer-up), work the foot control's pedal with the pointer, ask
// the emulator to store its item values, and end the program.
//
// A key press of a code 0 to 10 other than 8 first sets the emulator's key-sense item
// "SCKeySenseActive" to 1 (a release to 0), then posts "MsgSimKeyPressed" (or
// "MsgSimKeyReleased") on the application bus, which the key input control turns into the
// machine's key state. The encoder action posts "MsgSimEncoderValueChanged". Without a bus a
// key or encoder action is traced and does nothing else.
//
// The terminate action asks the machine controller for the orderly end of the program (bus
// message "MsgTerminateSystem"), which stores what is unsaved and ends with exit code 0; the
// controller refuses it while the main motor runs. Only the person's click runs it.
//
// Window thread; reference counted like every action.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "ui/UIF/IUIFActionCB.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UICSim {

class CUISimActionKey : public UIF::IUIFActionPosCB, public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    static constexpr const char* kKeySenseItem = "SCKeySenseActive";

    CUISimActionKey(std::uint16_t keyCode, bool pressed) : m_pressed(pressed), m_keyCode(keyCode) {}
    // The widget and the position are ignored.
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

    // Whether a key of the code moves the key-sense item.
    static bool sensesKey(std::uint16_t keyCode) { return keyCode <= 10 && keyCode != 8; }
    std::uint16_t getKeyCode() const { return m_keyCode; }
    bool isPressed() const { return m_pressed; }

private:
    bool m_pressed;
    std::uint16_t m_keyCode;
};

class CUISimActionEncoder : public UIF::IUIFActionCB {
public:
    CUISimActionEncoder(std::int32_t encoder, std::int32_t value) : m_encoder(encoder), m_value(value) {}
    void execute(PegThing* source) override;

private:
    std::int32_t m_encoder;
    std::int32_t m_value;
};

class CUISimActionChangePFEItemValue : public UIF::IUIFActionCB,
                                       public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    CUISimActionChangePFEItemValue(const std::string& itemName, double value) : m_itemName(itemName), m_value(value) {}
    void execute(PegThing* source) override;

private:
    std::string m_itemName;
    double m_value;
};

// The same request, for the pointer-down or pointer-up list of a widget.
class CUISimActionPressedChangePFEItemValue : public UIF::IUIFActionPosCB,
                                              public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    CUISimActionPressedChangePFEItemValue(const std::string& itemName, double value) : m_itemName(itemName), m_value(value) {}
    void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

private:
    std::string m_itemName;
    double m_value;
};

// The pedal of the foot control under the pointer, one action in the pointer-down, -move and -up
// lists of one widget: a press asks for the pedal position of the pointer's row, from the slow
// position at the widget's top row to the full one at its bottom row in a straight line, in
// whole steps of the item (a row outside the widget takes the nearer end); each move of the
// held pointer asks again when the position changes; the release asks for the rest position.
class CUISimActionPedal : public UIF::IUIFActionPosCB, public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    CUISimActionPedal(const std::string& itemName, double slow, double full, double rest)
        : m_itemName(itemName), m_slow(slow), m_full(full), m_rest(rest)
    {
    }
    void onPointer(PegThing* widget, const UIF::CUIFPointerEvent& event) override;

    // The position of a row on a widget whose rows run from top to bottom.
    double positionAt(std::int32_t row, std::int32_t top, std::int32_t bottom) const;
    bool isHeld() const { return m_held; }

private:
    void request(double value);

    std::string m_itemName;
    double m_slow;
    double m_full;
    double m_rest;
    bool m_held = false;
    double m_requested = 0.0;
};

class CUISimActionSavePFEItemValues : public UIF::IUIFActionCB,
                                      public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesSender {
public:
    void execute(PegThing* source) override;
};

// The close mark's action. The close mark is the person's: a touch that a tool sent (a click
// or pointing messages of the PC link, a script's) ends nothing, and a Warning says so.
class CUISimActionTerminate : public UIF::IUIFActionCB {
public:
    void execute(PegThing* source) override;
    // Asks for the orderly end, noting the reason that the end line names.
    static void requestEnd(const std::string& reason);
};

}  // namespace UICSim
