// One start-up key of the machine (the service key, virtual function 29, or the touch-screen
// calibration key, 28), watched through the start-up investigation's key-code handler while the
// machine starts: ROOT { Working { NotPressed, Pressed }, Deinitialized }. On the PC the keys
// are read as the Ctrl key of the keyboard, so isPressed is the same for both and does not
// depend on the statechart. Lives on the machine controller's thread; it may be deleted only
// once de-initialised (or never started).
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/VFMI/VirtualFunctionCallbacks.h"
#include "system/SYMI/CConfirmationToken.h"

namespace VFM {
class CKeyCodeHandler;
}

namespace MAC {

class CStartupKeyState : public OXF::OMTableReactive<CStartupKeyState, TCSI::CObservableReactive>,
                         public VFMI::CVirtualFunctionCB {
public:
    enum State { ROOT, Working, NotPressed, Pressed, Deinitialized, stateCount };

    static constexpr std::uint16_t kServiceKey = 29;
    static constexpr std::uint16_t kCalibrationKey = 28;

    // A missing thread or handler is a failed check.
    CStartupKeyState(std::uint16_t functionCode, VFM::CKeyCodeHandler* handler, OXF::OMThread* thread);
    ~CStartupKeyState() override;

    // Always true; warns when the handler has no key input.
    bool resolveRelations();
    // Starts the behaviour and registers for the key's function; a failed start fails the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // Leaves the key's function (queued); the token goes once that is done.
    void deinitialize(const SYMI::CConfirmationTokenPtr& token);
    // Whether a Ctrl key of the PC keyboard is held.
    static bool isPressed();

    std::uint16_t getFunctionCode() const { return m_functionCode; }
    bool onVirtualFunction() override;

private:
    struct CChart;

    // The statechart's action.
    void leaveFunction();

    std::uint16_t m_functionCode;
    VFM::CKeyCodeHandler* m_handler;
    bool m_started = false;
};

}  // namespace MAC
