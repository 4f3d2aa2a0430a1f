// The presentation model of one hard-key indicator (the service screens' key test): it follows
// the key states of one key code and is selected while the key is held; every change plays the
// key's click and notifies the observers. The key is named by its code, or through a virtual
// function, whose first key in the key-code map is watched (none: the model stays disabled and
// never changes). The factory makes the models for a screen builder and is a child thing of the
// screen's owner. Window thread.
#pragma once

#include <cstdint>

#include "interfaces/KICI/KeyMessages.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace UICUtil {

class CUIModelKeyState : public UIF::CUIFPresentationModel, public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
public:
    class CUIModelKeyStateFactory : public UICI::IUIBehavior {
    public:
        // New models; the caller takes the first reference.
        CUIModelKeyState* createModelKeyState(std::uint16_t keyCode);
        CUIModelKeyState* createModelKeyState2(std::uint16_t virtualFunctionCode);

        bool connect() override { return true; }
        // True for a thread.
        bool startOnThread(OXF::OMThread* thread) override;
        void start() override {}
        // Deletes the factory.
        void terminate() override;

    private:
        OXF::OMThread* m_thread = nullptr;
    };

    struct VirtualFunction {
        std::uint16_t code;
    };

    explicit CUIModelKeyState(std::uint16_t keyCode);
    explicit CUIModelKeyState(VirtualFunction function);
    ~CUIModelKeyState() override;

    bool isEnabled() override { return m_registered; }
    bool isSelected() override { return m_pressed; }
    void receive(const KICI::CMsgKICKeyStateChanged& message) override;

    std::uint16_t getKeyCode() const { return m_keyCode; }

private:
    void watch(std::uint16_t keyCode);

    bool m_pressed = false;
    bool m_registered = false;
    std::uint16_t m_keyCode = 0;
};

}  // namespace UICUtil
