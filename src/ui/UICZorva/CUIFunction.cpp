/*
 * Carries key presses and releases to functions chosen by parameters, and holds the wrappers that
 * decide whether a press gets through. An action reads a function code from its parameter, looks
 * the code up in one table shared by the program and calls the function's onPressed or onReleased.
 * The wrappers are functions themselves and own the one they wrap, so they can be nested. One
 * stops the run control first; the other holds a press back until the handle's state permits it. A
 * further action switches the current display before it lets its own action run.
 */
#include "ui/UICZorva/CUIFunction.h"

#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceChannel.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

namespace {

constexpr std::int32_t kRunModeSewing = 0;
constexpr std::int32_t kRunModeService = 2;
constexpr std::int32_t kRunModeStitchRegulator = 6;
constexpr std::int32_t kSubModeThreadNeedle = 146;
constexpr std::int32_t kSubModeTestStartStopUnit = 82;

// Shared by all the safety checks; while null, the system's clock is used.
CUIFunctionCheckSafetyCondition::StampFn s_stamp = nullptr;
CUIFunctionCheckSafetyCondition::ElapsedFn s_elapsed = nullptr;

}  // namespace

// The table is made on first use and stays empty until a function is set, so a lookup before that
// finds nothing.
std::vector<CUIFunction*>& programmableFunctions()
{
    static std::vector<CUIFunction*> table;
    return table;
}

// The table takes ownership: clearProgrammableFunctions deletes what each slot holds, so a
// function may stand in one slot only. The index must be below kProgrammableFunctionCount.
void setProgrammableFunction(std::size_t index, CUIFunction* function)
{
    std::vector<CUIFunction*>& table = programmableFunctions();
    if (table.empty()) table.assign(kProgrammableFunctionCount, nullptr);
    QEL_ASSERT(index < table.size());
    table[index] = function;
}

CUIFunction* getProgrammableFunction(std::int32_t code)
{
    const std::vector<CUIFunction*>& table = programmableFunctions();
    // The sign is tested before the cast, which would turn a negative code into a huge index.
    if (code < 0 || static_cast<std::size_t>(code) >= table.size()) return nullptr;
    return table[static_cast<std::size_t>(code)];
}

void clearProgrammableFunctions()
{
    std::vector<CUIFunction*>& table = programmableFunctions();
    for (CUIFunction* function : table) delete function;
    // Emptying the table keeps later lookups from returning deleted functions; the next set gives
    // it its full size again.
    table.clear();
}

// The result points into the parameter that holder keeps alive, so it may be used only as long as
// holder is neither reset nor gone. Null stands for a parameter never announced as well as for one
// without a value.
const PARI::CVariant* currentParameterValue(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder)
{
    holder = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (holder.isNull()) return nullptr;
    const PARI::CVariant* value = holder->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return nullptr;
    return value;
}

bool readLongParameter(std::int32_t id, std::int32_t& value)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* v = currentParameterValue(id, holder);
    // A bool is accepted as a number too. On false the caller's variable is left as it was.
    if (v == nullptr || !(v->isLong() || v->isBool())) return false;
    value = v->getLong();
    return true;
}

bool readBoolParameter(std::int32_t id, bool& value)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* v = currentParameterValue(id, holder);
    if (v == nullptr || !v->isScalar()) return false;
    value = v->getBool();
    return true;
}

CUIActionProgrammableFunction::CUIActionProgrammableFunction(std::int32_t parameterId, bool pressed, std::int32_t source)
    : m_source(source), m_parameterId(parameterId), m_pressed(pressed)
{
}

void CUIActionProgrammableFunction::execute(float)
{
    MMU::CRcPtrConst<PARI::CParameter> holder;
    const PARI::CVariant* value = currentParameterValue(m_parameterId, holder);
    // A parameter without a value is passed over silently, while one of the wrong type is reported
    // as an error.
    if (value == nullptr) return;
    if (!value->isLong()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CUIActionProgrammableFunction: parameter ", m_parameterId, " is not a function code");
        return;
    }
    CUIFunction* function = getProgrammableFunction(value->getLong());
    if (function == nullptr) return;
    if (m_pressed) {
        function->onPressed(m_source);
    } else {
        function->onReleased(m_source);
    }
}

CUIActionActivateDisplay::CUIActionActivateDisplay(std::int32_t display, UICI::IUIAction* action)
    : m_display(display), m_action(action)
{
}

// Run modes 0 and 6 allow every sub-mode except 146; run mode 2 allows only sub-mode 82.
bool CUIActionActivateDisplay::isModeAllowed(std::int32_t runMode, std::int32_t subMode)
{
    if (runMode == kRunModeSewing || runMode == kRunModeStitchRegulator) return subMode != kSubModeThreadNeedle;
    return runMode == kRunModeService && subMode == kSubModeTestStartStopUnit;
}

void CUIActionActivateDisplay::execute(float value)
{
    std::int32_t current = 0;
    bool rearAttached = false;
    // A key on a display that is not current only makes it current, and its action waits for the
    // next press. With the rear display attached and display 0 current, a key of display 1 sends 1
    // and returns. If either parameter cannot be read, or the rear display is not attached for a
    // key of display 1, the action is considered directly.
    if (readLongParameter(kCurrentDisplay, current) && readBoolParameter(kRearDisplayAttached, rearAttached)) {
        if (m_display == 0 && current != 0) {
            sendLong(kCurrentDisplay, 0);
            return;
        }
        if (m_display == 1 && rearAttached && current != 1) {
            sendLong(kCurrentDisplay, 1);
            return;
        }
    }
    if (m_action.isNull()) return;
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (!isModeAllowed(runMode, subMode)) return;
    m_action->execute(value);
}

CUIFunctionStopUSC::CUIFunctionStopUSC(CUIFunction* function) : m_function(function) {}

CUIFunctionStopUSC::~CUIFunctionStopUSC()
{
    delete m_function;
}

void CUIFunctionStopUSC::onPressed(std::int32_t& source)
{
    if (USSI::CMsgUSSSet::getLastActivate()) {
        send(kStopRunControl);
        // The circuit is looked at before each delay, so the wait ends as soon as a look finds it
        // free. The delay holds up the calling thread for that time.
        for (int i = 0; i < kLooks && USSI::CMsgUSSSet::getLastActivate(); ++i) OXF::delay(kLookMs);
        // A last look after the final delay; if the circuit is still held, the press is dropped.
        if (USSI::CMsgUSSSet::getLastActivate()) return;
    }
    if (m_function != nullptr) m_function->onPressed(source);
}

void CUIFunctionStopUSC::onReleased(std::int32_t& source)
{
    if (m_function != nullptr) m_function->onReleased(source);
}

// The two functions belong together, since elapsed gets the stamps that now has made. Null for
// both brings back the system's clock, and the elapsed time must be in microseconds.
void CUIFunctionCheckSafetyCondition::setClock(StampFn stamp, ElapsedFn elapsed)
{
    s_stamp = stamp;
    s_elapsed = elapsed;
}

void CUIFunctionCheckSafetyCondition::now(OSSI::TimeStamp& stamp)
{
    if (s_stamp != nullptr) {
        s_stamp(stamp);
    } else {
        OSSI::IOSServiceMGR::getTimeStamp(stamp);
    }
}

std::int32_t CUIFunctionCheckSafetyCondition::elapsed(OSSI::TimeStamp start, OSSI::TimeStamp end)
{
    return s_elapsed != nullptr ? s_elapsed(start, end) : OSSI::IOSServiceMGR::getElapsedMicroseconds(start, end);
}

CUIFunctionCheckSafetyCondition::CUIFunctionCheckSafetyCondition(CUIFunction* function) : m_function(function)
{
    subscribe(kFrontSafety, true);
    subscribe(kFrontAttached, true);
    subscribe(kRearAttached, true);
    // What was announced before this object existed counts as taken; otherwise an old announcement
    // would block presses until the next one.
    m_frontTaken = PARI::CMsgPARParameterChanged::getLastParameter(kFrontAttached);
    m_rearTaken = PARI::CMsgPARParameterChanged::getLastParameter(kRearAttached);
}

bool CUIFunctionCheckSafetyCondition::announcedNotTaken(std::int32_t id, const MMU::CRcPtrConst<PARI::CParameter>& taken)
{
    // Compares the objects, not their values: a new announcement with the same value still counts
    // as not taken.
    return PARI::CMsgPARParameterChanged::getLastParameter(id).get() != taken.get();
}

CUIFunctionCheckSafetyCondition::~CUIFunctionCheckSafetyCondition()
{
    delete m_function;
}

void CUIFunctionCheckSafetyCondition::onPressed(std::int32_t& source)
{
    // A new press replaces one still held back.
    m_pending = false;
    if (isAllowed(source)) {
        if (m_function != nullptr) m_function->onPressed(source);
        return;
    }
    // No timer looks at the held press again; onParameterChanged does when one of the three
    // parameters changes.
    m_pending = true;
    m_pendingSource = source;
}

void CUIFunctionCheckSafetyCondition::onReleased(std::int32_t& source)
{
    // The release of a press that was never passed on is swallowed, so the function does not see a
    // release alone.
    if (!m_pending && m_function != nullptr) m_function->onReleased(source);
    m_pending = false;
}

bool CUIFunctionCheckSafetyCondition::isAllowed(std::int32_t source)
{
    OSSI::TimeStamp stamp = 0;
    now(stamp);
    bool allowed = false;
    if (source == kSourceFront) {
        bool safety = false;
        bool attached = false;
        if (readBoolParameter(kFrontSafety, safety) && readBoolParameter(kFrontAttached, attached) && safety &&
            attached) {
            // An attach announced but not taken here yet lies inside its window (the last
            // announcement is stored before it reaches the receivers).
            const std::int32_t since = elapsed(m_frontAttachedTime, stamp);
            // The window includes its end: at exactly kAttachWindowUs the press is still refused.
            // A negative time, as after the clock was set back, counts as outside.
            allowed = !announcedNotTaken(kFrontAttached, m_frontTaken) && (since < 0 || since > kAttachWindowUs);
            if (!allowed) {
                QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                          "CUIFunctionCheckSafetyCondition: Front Function was eaten because it was engaged while "
                          "attaching handle!");
            }
        }
    } else if (source == kSourceRear) {
        // The rear needs only its handle attached; there is no safety parameter for it as there is
        // for the front.
        bool attached = false;
        if (readBoolParameter(kRearAttached, attached) && attached) {
            const std::int32_t since = elapsed(m_rearAttachedTime, stamp);
            allowed = !announcedNotTaken(kRearAttached, m_rearTaken) && (since < 0 || since > kAttachWindowUs);
            if (!allowed) {
                QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                          "CUIFunctionCheckSafetyCondition: Rear Function was eaten because it was engaged while "
                          "attaching handle!");
            }
        }
    } else if (source == kSourceBackKick) {
        allowed = true;
    }
    // While the circuit is held a press gets through from any source, even if its own conditions
    // fail.
    return allowed || USSI::CMsgUSSSet::getLastActivate();
}

void CUIFunctionCheckSafetyCondition::onParameterChanged(const PARI::CParameter& parameter)
{
    const std::int32_t id = parameter.getId();
    const PARI::CVariant* value = parameter.getValue(PARI::CParameter::Temp, true);
    // Only an attach starts the window, not a detach. The stamp is set before the held press is
    // tried below, so an attach that has just come in still blocks that press.
    if (value != nullptr && value->isScalar() && value->getBool()) {
        if (id == kFrontAttached) now(m_frontAttachedTime);
        if (id == kRearAttached) now(m_rearAttachedTime);
    }
    if (id != kFrontAttached && id != kRearAttached && id != kFrontSafety) return;
    if (m_pending && isAllowed(m_pendingSource)) {
        // Passed on once: the release that follows is passed on too.
        m_pending = false;
        // A copy, since the function gets the source by reference and may write to it.
        std::int32_t source = m_pendingSource;
        if (m_function != nullptr) m_function->onPressed(source);
    }
}

void CUIFunctionCheckSafetyCondition::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    // Must come before onParameterChanged: isAllowed would otherwise see this very announcement as
    // not taken and refuse the held press.
    if (parameter->getId() == kFrontAttached) m_frontTaken = parameter;
    if (parameter->getId() == kRearAttached) m_rearTaken = parameter;
    onParameterChanged(*parameter.get());
}

}  // namespace UICZorva
