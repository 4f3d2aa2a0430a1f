// The small actions through which the simulator window acts on the emulated machine: press and
// release a machine key, turn the manual encoder, set an emulator item to a fixed value (on a
// click, or on pointer-down or pointer-up), ask the emulator to store its item values, and end
// the program.
//
// A key press of a code 0 to 10 other than 8 first sets the emulator's key-sense item
// "SCKeySenseActive" to 1 (a release to 0), then posts "MsgSimKeyPressed" (or
// "MsgSimKeyReleased") on the application bus, which the key input control turns into the
// machine's key state. The encoder action posts "MsgSimEncoderValueChanged". Without a bus a
// key or encoder action is traced and does nothing else.
//
// The terminate action asks the machine controller for the orderly end of the program (bus
// message "MsgTerminateSystem"), which stores what is unsaved and ends with exit code 0; the
// controller refuses it while the main motor runs.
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

class CUISimActionSavePFEItemValues : public UIF::IUIFActionCB,
                                      public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesSender {
public:
    void execute(PegThing* source) override;
};

class CUISimActionTerminate : public UIF::IUIFActionCB {
public:
    void execute(PegThing* source) override;
};

}  // namespace UICSim
