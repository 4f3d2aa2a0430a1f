/*
 * Keeps the registered I/O points in a map by name and serves look-ups, an enumeration and the
 * older getters. A getter with an index turns it into a name through a table below and hands that
 * to lookUpDeprecated, which traces the use, asks getIOPoint and casts the result to the wanted
 * kind; getAsyncSerialInputOutput does the same without the deprecation line. getFirstIOPointName
 * and getNextIOPointName share one cursor, which unregisterIOPoint moves on when the entry under
 * it goes.
 */
#include "io/IOPMgr/CIOPointMGR.h"

#include <cstddef>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/IReservedPoints.h"
#include "io/IOPI/ISpeedMeasuring.h"
#include "io/IOPI/IStepper.h"
#include "io/IOPI/IUartDevice.h"
#include "io/IOPMgr/TraceChannel.h"

namespace IOPMgr {

using namespace IOPI;

namespace {

// Names of the old enumeration scheme, by index, for the deprecated getters.
constexpr const char* analogInputs[] = {
    "aiFootControl", "aiSsuSlider", "aiMainMotorSpeed", "aiMainMotorCurrent",
    "aiTemperature", "eAI_PresserFootPressureSensor", "aiTouchX", "aiTouchY",
};
constexpr const char* analogOutputs[] = {
    "eAO_MainMotorSpeed", "aoBobbinWinder", "eAO_BacklightBrightness", "eAO_DisplayContrast",
    "eAO_LengthMeasurementSystemChannelA", "eAO_LengthMeasurementSystemChannelB",
};
constexpr const char* asyncSerialPorts[] = {"eASIO_Monitor", "eASIO_EmbroideryModule"};
constexpr const char* digitalInputs[] = {
    "eDI_AbsoluteMaschinePosition", "eDI_MaschinePositionABSignals", "eDI_SecurityCircuit",
    "eDI_PresserFootLowering", "eDI_FeedDogLowering", "eDI_FootControlSensorConnected",
    "eDI_UpperThreadObserver", "eDI_ManualIncrementEncoderStitchWidth",
    "eDI_ManualIncrementEncoderStitchLength", "eDI_StartStopBotton", "eDI_BobbinWinderSwitch",
    "eDI_KeyInput", "eDI_TouchPressed", "eDI_LengthMeasurementSystem", "eDI_PcCardDetect",
    "eDI_LengthMeasurementSignalAB", "eDI_NeedleThreaderSensor", "eDI_SCMotorStopCtrl",
    "eDI_SCFootControlActive", "eDI_SCKeySenseActive", "eDI_KZ3Detect", "eDI_MainDriveSpeed",
    "eDI_MainDriveDirection", "eDI_PowerDownDetection", "eDI_DriveSpeedTimeout",
    "eDI_LowerThreadObserverCounter", "eDI_LowerThreadObserverSignal", "eDI_KeyInput2",
    "eDI_PresserFootPositionEncoder", "eDI_PresserFoot10_5mm", "eDI_CalibrationPosTTS",
    "eDI_ThreadTakingSignal", "eDI_CalibrationPosCNS", "eDI_HookSwingPosition",
    "eDI_BobbinCaseSwivel", "eDI_UpperThreadObserverCounter",
    "eDI_UpperThreadObserverCounterMin", "eDI_UpperThreadObserverCounterMax",
    "eDI_PresserFootPositionCounter", "eDI_LowerSwivelSensor",
};
constexpr const char* digitalOutputs[] = {
    "eDO_FfyStepper", "eDO_NpxStepper", "eDO_TTAStepper", "eDO_FlipFlop", "eDO_Brake",
    "eDO_LcdOn", "eDO_TouchControls", "eDO_SewingLightOn", "eDO_BeeperOn", "eDO_SCFlipFlop",
    "eDO_SCMonoFlop", "eDO_NpxCurrent", "eDO_MainMachineDirection", "eDO_UpperThreadClamp",
    "eDO_TestPoint9", "eDO_TestPoint14", "eDO_TestPoint15", "eDO_NbcPower",
    "eDO_NbcDirection", "eDO_NbcCurrent", "eDO_LengthMeasurementFilter", "eDO_USBSlaveDetect",
    "eDO_RotaryHookSelect", "eDO_SecurityCircuitActivate",
    "eDO_UpperThreadObserverEncoderReset", "eDO_EFControlEnable", "eDO_EFControlREPosition",
    "eDO_EFControlFEPosition",
};
constexpr const char* hardwareTimers[] = {"eHT_FfyStepper", "eHT_NpxStepper"};
// Only the first three are reachable through getStepper.
constexpr const char* steppers[] = {
    "eST_FabricFeedY", "eST_NeedlePositionX", "eST_ThreadTension",
    "eST_PresserFoot", "eST_Console", "eST_FabricFeedX",
};
constexpr std::int32_t stepperIndexCount = 3;
constexpr const char* uartDevices[] = {
    "eUART_Embroidery", "eUART_StitchRegulator", "eUART_Monitor", "eUART_HID",
};

// The accepted count is passed apart from the table because it can be smaller: getStepper accepts
// 3 of the six stepper names, so index 2 gives "eST_ThreadTension" while index 3 fails the check
// although a name stands there.
const char* nameAt(const char* const* table, std::int32_t index, std::int32_t accepted)
{
    QEL_ASSERT(index >= 0 && index < accepted);
    return table[index];
}

// Takes the count from the array type, so a name added at the end of a table becomes reachable
// with no other change. A name's position is the index that callers pass, so inserting or
// reordering names would hand them other points; index 2 of digitalInputs gives
// "eDI_SecurityCircuit".
template <std::size_t N>
const char* nameAt(const char* const (&table)[N], std::int32_t index)
{
    return nameAt(table, index, static_cast<std::int32_t>(N));
}

void traceDeprecated(const char* method, const char* name)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Deprecated Method ", method,
              ": ", name);
}

// Whether a deprecated getter writes its Error line before or after the look-up's own trace.
constexpr bool traceBefore = true;
constexpr bool traceAfter = false;

// Remembers what create made, so destroy deletes that manager and not one constructed in another
// way.
CIOPointMGR* g_created = nullptr;

}  // namespace

CIOPointMGR::~CIOPointMGR()
{
    clearInstance(this);
}

CIOPointMGR* CIOPointMGR::create()
{
    // Checked before the new manager is made, since overwriting the pointer would lose the only
    // handle destroy has on the first one.
    QEL_ASSERT(g_created == nullptr);
    g_created = new CIOPointMGR;
    setInstance(g_created);
    return g_created;
}

void CIOPointMGR::destroy()
{
    delete g_created;
    // Back to null, so a later create passes its check and a second destroy deletes nothing.
    g_created = nullptr;
}

IAnalogInput* CIOPointMGR::getAnalogInput(std::int32_t index)
{
    return lookUpDeprecated<IAnalogInput>("getAnalogInput", nameAt(analogInputs, index), traceBefore);
}

IAnalogOutput* CIOPointMGR::getAnalogOutput(std::int32_t index)
{
    return lookUpDeprecated<IAnalogOutput>("getAnalogOutput", nameAt(analogOutputs, index), traceBefore);
}

IAsyncSerialInputOutput* CIOPointMGR::getAsyncSerialInputOutput(std::int32_t index)
{
    // Writes no deprecation line, unlike the other getters by index; the Warning or legacy Error
    // of getIOPoint still appears.
    return IAsyncSerialInputOutput::fromIOPoint(getIOPoint(nameAt(asyncSerialPorts, index)));
}

IDigitalInput* CIOPointMGR::getDigitalInput(std::int32_t index)
{
    return lookUpDeprecated<IDigitalInput>("getDigitalInput", nameAt(digitalInputs, index), traceBefore);
}

IDigitalOutput* CIOPointMGR::getDigitalOutput(std::int32_t index)
{
    return lookUpDeprecated<IDigitalOutput>("getDigitalOutput", nameAt(digitalOutputs, index), traceBefore);
}

IGraphicScreen* CIOPointMGR::getGraphicScreen()
{
    return lookUpDeprecated<IGraphicScreen>("getGraphicScreen", "IO_GraphicScreen", traceBefore);
}

IHardwareTimer* CIOPointMGR::getHardwareTimer(std::int32_t index)
{
    return lookUpDeprecated<IHardwareTimer>("getHardwareTimer", nameAt(hardwareTimers, index), traceBefore);
}

IIicDevice* CIOPointMGR::getIicDevice()
{
    return lookUpDeprecated<IIicDevice>("getIicDevice", "IO_IicDevice", traceAfter);
}

IMachinePosition* CIOPointMGR::getMachinePosition()
{
    return lookUpDeprecated<IMachinePosition>("getMachinePosition", "IO_MachinePosition", traceAfter);
}

ISpeedMeasuring* CIOPointMGR::getSpeedMeasuring()
{
    return lookUpDeprecated<ISpeedMeasuring>("getSpeedMeasuring", "IO_SpeedMeasuring", traceAfter);
}

IStepper* CIOPointMGR::getStepper(std::int32_t index)
{
    return lookUpDeprecated<IStepper>("getStepper", nameAt(steppers, index, stepperIndexCount), traceBefore);
}

ITouch* CIOPointMGR::getTouch()
{
    return lookUpDeprecated<ITouch>("getTouch", "IO_Touch", traceBefore);
}

IUartDevice* CIOPointMGR::getUartDevice(std::int32_t index)
{
    return lookUpDeprecated<IUartDevice>("getUartDevice", nameAt(uartDevices, index), traceBefore);
}

IWatchDog* CIOPointMGR::getWatchDog()
{
    return lookUpDeprecated<IWatchDog>("getWatchDog", "IO_WatchDog", traceAfter);
}

// The flag changes nothing but the order of the trace lines. For an unregistered "IO_Touch",
// getTouch writes the deprecation Error and then the Warning of getIOPoint; getWatchDog, with the
// flag false, writes its Warning first. The cast gets whatever getIOPoint returned, so fromIOPoint
// is also called with null when the name is unknown.
template <class Kind>
Kind* CIOPointMGR::lookUpDeprecated(const char* method, const char* name, bool errorFirst)
{
    if (errorFirst) traceDeprecated(method, name);
    IIOPoint* point = getIOPoint(name);
    if (!errorFirst) traceDeprecated(method, name);
    return Kind::fromIOPoint(point);
}

// Legacy points are traced but still handed out. A point registered as null comes back as null
// without the Warning, so a null result alone does not show that the name is missing;
// existsIOPoint does.
IIOPoint* CIOPointMGR::getIOPoint(const std::string& name)
{
    const auto found = m_points.find(name);
    if (found == m_points.end()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Unregistred IO-Point '",
                  name, "' requested!");
        return nullptr;
    }
    if (found->second.isLegacy()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Use of Legacy IO-Point '",
                  name, "'");
    }
    return found->second.getPoint();
}

bool CIOPointMGR::existsIOPoint(const std::string& name)
{
    // Leaves no trace line, so a caller can probe for a name without causing the Warning of
    // getIOPoint.
    return m_points.find(name) != m_points.end();
}

// Restarts the shared cursor, which also ends an enumeration another caller has under way. Names
// come in byte order, capitals before small letters, so "IO_Touch" comes before "aiTouchX".
std::string CIOPointMGR::getFirstIOPointName()
{
    m_cursor = m_points.begin();
    return getNextIOPointName();
}

std::string CIOPointMGR::getNextIOPointName()
{
    while (m_cursor != m_points.end() && m_cursor->second.isLegacy()) ++m_cursor;
    // The empty string marks the end. The cursor then stays at the end, so further calls return
    // empty strings until getFirstIOPointName restarts it.
    if (m_cursor == m_points.end()) return std::string();
    // The cursor steps on before the name is returned, so it rests on the next candidate and the
    // caller may unregister the point just named without disturbing the enumeration.
    return (m_cursor++)->second.getName();
}

void CIOPointMGR::registerIOPointEx(const std::string& name, IIOPoint* point, bool legacy)
{
    // try_emplace leaves an existing entry untouched and reports false, which is how the first
    // registration survives a duplicate. The insertion stands outside the check, so it does not
    // depend on how the macro treats its argument.
    const bool inserted = m_points.try_emplace(name, legacy, name, point).second;
    QEL_ASSERT(inserted);
}

void CIOPointMGR::registerIOPoint(const std::string& name, IIOPoint* point)
{
    registerIOPointEx(name, point, false);
}

bool CIOPointMGR::unregisterIOPoint(const std::string& name)
{
    const auto found = m_points.find(name);
    if (found == m_points.end()) return false;
    // An enumeration standing on the removed entry goes on behind it.
    const bool atCursor = m_cursor == found;
    // Erasing invalidates the iterator to the removed entry, so the comparison with the cursor has
    // to come first. With A, B and C registered and the cursor on B, removing B puts the cursor on
    // C; a cursor on another entry stays valid, as a map keeps its other iterators.
    const auto next = m_points.erase(found);
    if (atCursor) m_cursor = next;
    return true;
}

}  // namespace IOPMgr
