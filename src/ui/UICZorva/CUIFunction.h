// The programmable functions of the handle keys and the foot-pedal back kick: the function
// interface, the process-wide table of the eight function codes, the UI actions that carry a
// key's press or release into the table, and the two guards around a function (stop the run
// control first; check the handles' safety). Window thread.
//
//     setProgrammableFunction(1, new CUIFunctionCheckSafetyCondition(new CUIFunctionStartStopMaindrive));
//     delegator->addActionDelegator(70, new CUIActionActivateDisplay(0, new CUIActionProgrammableFunction(651, true, 1)));
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIAction.h"

namespace PARI {
class CVariant;
}

namespace UICZorva {

// Source codes of an input.
enum : std::int32_t { kSourceFront = 1, kSourceRear = 2, kSourceBackKick = 3 };

class CUIFunction {
public:
    virtual ~CUIFunction() = default;
    virtual void onPressed(std::int32_t& source) = 0;
    virtual void onReleased(std::int32_t& source) = 0;
};

// The table of function codes 0 to 7; it does not own the functions.
constexpr std::size_t kProgrammableFunctionCount = 8;
std::vector<CUIFunction*>& programmableFunctions();
// Fills an empty table with 8 null slots first; an index outside the table is a failed check.
void setProgrammableFunction(std::size_t index, CUIFunction* function);
// The function of the code, null for an empty slot or a code outside the table.
CUIFunction* getProgrammableFunction(std::int32_t code);
// Deletes the functions and empties the table.
void clearProgrammableFunctions();

// The effective value (TEMP with fall-back) of the last announced parameter, or null.
const PARI::CVariant* currentParameterValue(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder);
// The value as long (bool and long parameters); false without a value or of another type.
bool readLongParameter(std::int32_t id, std::int32_t& value);
bool readBoolParameter(std::int32_t id, bool& value);

// Runs the function that the key's function parameter selects.
class CUIActionProgrammableFunction : public UICI::IUIAction {
public:
    CUIActionProgrammableFunction(std::int32_t parameterId, bool pressed, std::int32_t source);
    using IUIAction::execute;
    void execute(float value) override;

private:
    std::int32_t m_source;
    std::int32_t m_parameterId;
    bool m_pressed;
};

// A key of the inactive display only makes that display the active one; otherwise the wrapped
// action runs in the modes that allow handle keys.
class CUIActionActivateDisplay : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kRearDisplayAttached = 644;
    static constexpr std::int32_t kCurrentDisplay = 645;

    // The action may be null; it is held until the display action goes.
    CUIActionActivateDisplay(std::int32_t display, UICI::IUIAction* action);
    using IUIAction::execute;
    void execute(float value) override;
    // Run modes Sewing and StitchRegulator but the sub-mode ThreadNeedle, and Service with the
    // sub-mode TestStartStopUnit.
    static bool isModeAllowed(std::int32_t runMode, std::int32_t subMode);

private:
    std::int32_t m_display;
    MMU::CRcPtr<UICI::IUIAction> m_action;
};

// Stops the sewing run control (34) while the drive holds the safety circuit and passes the
// press on once it is free; after 1,500 ms the press is dropped. Blocks the calling thread.
class CUIFunctionStopUSC : public CUIFunction, public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender {
public:
    static constexpr std::int32_t kStopRunControl = 34;
    static constexpr std::uint32_t kLookMs = 100;
    static constexpr int kLooks = 15;

    // Owns the function (may be null).
    explicit CUIFunctionStopUSC(CUIFunction* function);
    ~CUIFunctionStopUSC() override;
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;

private:
    CUIFunction* m_function;
};

// Passes an input on only while its handles are safely on: the front handles attached with their
// safety and not within the last second, the rear handles attached and not within the last
// second, the back kick always; while the drive holds the safety circuit every input passes. A
// refused press is held back and passed on once, when the handles' parameters let it through.
// An attach already announced but not yet received here counts as one within the second.
class CUIFunctionCheckSafetyCondition : public CUIFunction,
                                        public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    static constexpr std::int32_t kFrontAttached = 650;
    static constexpr std::int32_t kRearAttached = 676;
    static constexpr std::int32_t kFrontSafety = 677;
    static constexpr std::int32_t kAttachWindowUs = 1000000;

    using StampFn = OSSI::IOSServiceMGR::TimeStampFn;
    using ElapsedFn = OSSI::IOSServiceMGR::ElapsedMicrosecondsFn;
    // The clock of the attach window (null: the OS service's time stamps).
    static void setClock(StampFn stamp, ElapsedFn elapsed);

    // Owns the function (may be null); subscribes to 677, 650 and 676.
    explicit CUIFunctionCheckSafetyCondition(CUIFunction* function);
    ~CUIFunctionCheckSafetyCondition() override;
    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
    bool isAllowed(std::int32_t source);
    void onParameterChanged(const PARI::CParameter& parameter);
    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    static void now(OSSI::TimeStamp& stamp);
    static std::int32_t elapsed(OSSI::TimeStamp start, OSSI::TimeStamp end);

    // Whether the last announcement of the parameter is one this object has not taken yet.
    static bool announcedNotTaken(std::int32_t id, const MMU::CRcPtrConst<PARI::CParameter>& taken);

    OSSI::TimeStamp m_frontAttachedTime = 0;
    OSSI::TimeStamp m_rearAttachedTime = 0;
    // The announcements of 650 and 676 this object took last (or found when it was made).
    MMU::CRcPtrConst<PARI::CParameter> m_frontTaken;
    MMU::CRcPtrConst<PARI::CParameter> m_rearTaken;
    bool m_pending = false;
    std::int32_t m_pendingSource = 0;
    CUIFunction* m_function;
};

}  // namespace UICZorva
