/*
 * Checks the point manager's name table, its traces and its enumeration. Most tests register fake
 * points under names, call the manager inside captureStdout and compare the pointer as well as the
 * complete console text. The deprecated getters turn an index or a fixed name into a look-up in
 * the same table, so a table of getters runs through the missing and the wrong-kind case alike.
 * The enumeration keeps its position inside the manager, so first and next calls belong together.
 */
#include "io/IOPMgr/CIOPointMGR.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IOTesting.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/IReservedPoints.h"
#include "io/IOPI/IStepper.h"
#include "support/ScopedOSService.h"
#include "support/TraceTestSupport.h"

using IOPMgr::CIOPointMGR;
using namespace io_testing;
using testing_support::captureStdout;

namespace {

// Expected texts are compared whole, so an additional trace line fails a test just as a missing
// one does.
const std::string warningPrefix = "IOPMgr/Warning/Default> ";
const std::string errorPrefix = "IOPMgr/Error/Default> ";

// The wording must equal the manager's text letter for letter, spelling included.
std::string unregistered(const std::string& name)
{
    return warningPrefix + "Unregistred IO-Point '" + name + "' requested!\n";
}

std::string deprecated(const std::string& method, const std::string& name)
{
    return errorPrefix + "Deprecated Method " + method + ": " + name + "\n";
}

// Gives each test an empty manager that is already installed as the instance. The reference is
// declared after points because it is bound to a member of it.
class CIOPointMGRTest : public ::testing::Test {
protected:
    ScopedOSService service;
    ConsoleTrace trace;
    ScopedPointManager points;
    CIOPointMGR& manager = points.manager;
};

using CIOPointMGRDeathTest = CIOPointMGRTest;

TEST_F(CIOPointMGRTest, CreateMakesTheInstance)
{
    EXPECT_EQ(IOPI::IIOPointMGR::getInstance(), &manager);
}

TEST_F(CIOPointMGRTest, NamesAreCaseSensitive)
{
    DigitalInOut lower, upper;
    // The two names differ in one letter, B against b, and are separate entries. The all-capitals
    // spelling below matches neither.
    manager.registerIOPoint("diSyncBad", &lower);
    manager.registerIOPoint("diSyncbad", &upper);

    EXPECT_EQ(manager.getIOPoint("diSyncBad"), &lower);
    EXPECT_EQ(manager.getIOPoint("diSyncbad"), &upper);
    EXPECT_TRUE(manager.existsIOPoint("diSyncbad"));
    IOPI::IIOPoint* other = nullptr;
    const std::string out = captureStdout([&] { other = manager.getIOPoint("DISYNCBAD"); });
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(out, unregistered("DISYNCBAD"));
}

TEST_F(CIOPointMGRTest, EmptyOrUnknownNameIsNullWithTheWarning)
{
    for (const std::string name : {"", "doNothingHere", "diSyncBad "}) {
        DigitalInOut other;
        // Starts out non-null, so the null afterwards must be the manager's answer.
        IOPI::IIOPoint* found = &other;
        const std::string out = captureStdout([&] { found = manager.getIOPoint(name); });
        EXPECT_EQ(found, nullptr) << name;
        EXPECT_EQ(out, unregistered(name)) << name;
    }
}

TEST_F(CIOPointMGRTest, ExistsNeverTraces)
{
    DigitalInOut point;
    manager.registerIOPoint("diPresent", &point);
    const std::string out = captureStdout([&] {
        EXPECT_TRUE(manager.existsIOPoint("diPresent"));
        EXPECT_FALSE(manager.existsIOPoint("diAbsent"));
        EXPECT_FALSE(manager.existsIOPoint(""));
    });
    EXPECT_EQ(out, "");
}

TEST_F(CIOPointMGRTest, LegacyPointIsAnsweredWithAnError)
{
    DigitalInOut point;
    // The last argument marks the entry as legacy. The look-up still returns the point and adds an
    // Error line; it is not treated as missing.
    manager.registerIOPointEx("eDI_KeyInput", &point, true);
    IOPI::IIOPoint* found = nullptr;
    const std::string out = captureStdout([&] { found = manager.getIOPoint("eDI_KeyInput"); });
    EXPECT_EQ(found, &point);
    EXPECT_EQ(out, errorPrefix + "Use of Legacy IO-Point 'eDI_KeyInput'\n");
}

TEST_F(CIOPointMGRTest, UnregisterAnswersWhetherTheNameWasThere)
{
    DigitalInOut point;
    manager.registerIOPoint("doBeeper", &point);
    EXPECT_TRUE(manager.unregisterIOPoint("doBeeper"));
    EXPECT_FALSE(manager.unregisterIOPoint("doBeeper"));
    EXPECT_FALSE(manager.existsIOPoint("doBeeper"));
    manager.registerIOPoint("doBeeper", &point);  // the name is free again
    EXPECT_TRUE(manager.existsIOPoint("doBeeper"));
}

TEST_F(CIOPointMGRDeathTest, SecondRegistrationOfANameIsAFailedCheck)
{
    DigitalInOut first, second;
    manager.registerIOPoint("aoMainMotor", &first);
    // Both registration methods share one set of names, so neither can take a name the other has
    // used.
    EXPECT_DEATH(manager.registerIOPoint("aoMainMotor", &second), "Assertion failed!");
    EXPECT_DEATH(manager.registerIOPointEx("aoMainMotor", &second, true), "Assertion failed!");
    EXPECT_EQ(manager.getIOPoint("aoMainMotor"), &first);
}

TEST_F(CIOPointMGRDeathTest, InstanceIsSetOnce)
{
    CIOPointMGR other;
    // While an instance is installed, neither a different one, nor null, nor a second create() may
    // replace it.
    EXPECT_DEATH(IOPI::IIOPointMGR::setInstance(&other), "Assertion failed!");
    EXPECT_DEATH(IOPI::IIOPointMGR::setInstance(nullptr), "Assertion failed!");
    EXPECT_DEATH(CIOPointMGR::create(), "Assertion failed!");
}

// Deprecated getters: which name each looks up, and whether its Error line comes before or
// after the look-up's own trace.
struct Getter {
    // The method name as it appears in the Error line.
    const char* method;
    // The name the getter is expected to look up for the index used in call.
    const char* name;
    bool traceBefore;
    // Returns void* so that getters with different result types fit into one table.
    std::function<void*(CIOPointMGR&)> call;
};

// Where the getter takes an index, the entry pins down one place of its table. For digital outputs
// these are both ends: 0 gives eDO_FfyStepper and 27 gives eDO_EFControlFEPosition. The names must
// differ from each other, since a test below registers a point under each of them.
std::vector<Getter> deprecatedGetters()
{
    return {
        {"getAnalogInput", "eAI_PresserFootPressureSensor", true, [](CIOPointMGR& m) -> void* { return m.getAnalogInput(5); }},
        {"getAnalogOutput", "eAO_LengthMeasurementSystemChannelB", true, [](CIOPointMGR& m) -> void* { return m.getAnalogOutput(5); }},
        {"getDigitalInput", "eDI_KeyInput", true, [](CIOPointMGR& m) -> void* { return m.getDigitalInput(11); }},
        {"getDigitalInput", "eDI_LowerSwivelSensor", true, [](CIOPointMGR& m) -> void* { return m.getDigitalInput(39); }},
        {"getDigitalOutput", "eDO_FfyStepper", true, [](CIOPointMGR& m) -> void* { return m.getDigitalOutput(0); }},
        {"getDigitalOutput", "eDO_EFControlFEPosition", true, [](CIOPointMGR& m) -> void* { return m.getDigitalOutput(27); }},
        {"getGraphicScreen", "IO_GraphicScreen", true, [](CIOPointMGR& m) -> void* { return m.getGraphicScreen(); }},
        {"getHardwareTimer", "eHT_NpxStepper", true, [](CIOPointMGR& m) -> void* { return m.getHardwareTimer(1); }},
        {"getIicDevice", "IO_IicDevice", false, [](CIOPointMGR& m) -> void* { return m.getIicDevice(); }},
        {"getMachinePosition", "IO_MachinePosition", false, [](CIOPointMGR& m) -> void* { return m.getMachinePosition(); }},
        {"getSpeedMeasuring", "IO_SpeedMeasuring", false, [](CIOPointMGR& m) -> void* { return m.getSpeedMeasuring(); }},
        {"getStepper", "eST_ThreadTension", true, [](CIOPointMGR& m) -> void* { return m.getStepper(2); }},
        {"getTouch", "IO_Touch", true, [](CIOPointMGR& m) -> void* { return m.getTouch(); }},
        {"getUartDevice", "eUART_HID", true, [](CIOPointMGR& m) -> void* { return m.getUartDevice(3); }},
        {"getWatchDog", "IO_WatchDog", false, [](CIOPointMGR& m) -> void* { return m.getWatchDog(); }},
    };
}

TEST_F(CIOPointMGRTest, DeprecatedGetterOfAMissingPointTracesItsErrorAroundTheWarning)
{
    for (const Getter& g : deprecatedGetters()) {
        // Any non-null address will do; it shows that the getter really answered null.
        void* found = &manager;
        const std::string out = captureStdout([&] { found = g.call(manager); });
        EXPECT_EQ(found, nullptr) << g.method;
        const std::string error = deprecated(g.method, g.name);
        const std::string warning = unregistered(g.name);
        // For example, getStepper(2) gives the Error line and then the warning, while
        // getIicDevice() gives the warning first.
        EXPECT_EQ(out, g.traceBefore ? error + warning : warning + error) << g.method;
    }
}

TEST_F(CIOPointMGRTest, DeprecatedGetterOfAPointOfAnotherKindIsNull)
{
    PointBase<IOPI::IIOPoint> wrongKind;  // a point of no kind
    // Now the look-up succeeds, so the warning disappears. The point does not have the interface
    // the getter needs, which makes the result null and leaves just the Error line.
    for (const Getter& g : deprecatedGetters()) manager.registerIOPoint(g.name, &wrongKind);
    for (const Getter& g : deprecatedGetters()) {
        void* found = &manager;
        const std::string out = captureStdout([&] { found = g.call(manager); });
        EXPECT_EQ(found, nullptr) << g.method;
        EXPECT_EQ(out, deprecated(g.method, g.name)) << g.method;
    }
}

TEST_F(CIOPointMGRTest, DeprecatedGettersAnswerPointsOfTheirKind)
{
    DigitalInOut digital;
    AnalogOutput analog;
    manager.registerIOPoint("eDI_KeyInput", &digital);
    manager.registerIOPoint("eDO_Brake", &digital);
    manager.registerIOPoint("aoBobbinWinder", &analog);
    // Both sides are converted to the common base, because the addresses of different interfaces
    // of one object need not be equal. Index 11 leads to eDI_KeyInput, 4 to eDO_Brake and 1 to
    // aoBobbinWinder.
    EXPECT_EQ(static_cast<IOPI::IIOPoint*>(manager.getDigitalInput(11)), static_cast<IOPI::IIOPoint*>(&digital));
    EXPECT_EQ(static_cast<IOPI::IIOPoint*>(manager.getDigitalOutput(4)), static_cast<IOPI::IIOPoint*>(&digital));
    EXPECT_EQ(static_cast<IOPI::IIOPoint*>(manager.getAnalogOutput(1)), static_cast<IOPI::IIOPoint*>(&analog));
}

TEST_F(CIOPointMGRTest, SpeedGetterAnswersTheDelegate)
{
    SpeedInput front, delegate;
    // The registered point refers to another one, and the getter hands out that other one.
    front.delegate = &delegate;
    manager.registerIOPoint("IO_SpeedMeasuring", &front);
    EXPECT_EQ(manager.getSpeedMeasuring(), &delegate);
}

TEST_F(CIOPointMGRTest, AsyncSerialGetterLooksUpWithoutTraceOfItsOwn)
{
    // Index 1 stands for eASIO_EmbroideryModule. The only output is the look-up's warning, with no
    // Deprecated line.
    const std::string out = captureStdout([&] { EXPECT_EQ(manager.getAsyncSerialInputOutput(1), nullptr); });
    EXPECT_EQ(out, unregistered("eASIO_EmbroideryModule"));
}

TEST_F(CIOPointMGRDeathTest, IndexOutsideTheTableIsAFailedCheck)
{
    // The indices lie just outside the allowed ranges. Digital input 39, for instance, is accepted
    // in the getter table above, and 40 fails here.
    EXPECT_DEATH(manager.getAnalogInput(8), "Assertion failed!");
    EXPECT_DEATH(manager.getAnalogInput(-1), "Assertion failed!");
    EXPECT_DEATH(manager.getAnalogOutput(6), "Assertion failed!");
    EXPECT_DEATH(manager.getAsyncSerialInputOutput(2), "Assertion failed!");
    EXPECT_DEATH(manager.getDigitalInput(40), "Assertion failed!");
    EXPECT_DEATH(manager.getDigitalOutput(28), "Assertion failed!");
    EXPECT_DEATH(manager.getHardwareTimer(2), "Assertion failed!");
    EXPECT_DEATH(manager.getStepper(3), "Assertion failed!");  // the table has six, three are reachable
    EXPECT_DEATH(manager.getUartDevice(4), "Assertion failed!");
}

// Collects the names until the empty one that marks the end. The manager holds the position, so a
// second enumeration started in between would disturb this one.
std::vector<std::string> enumerate(CIOPointMGR& manager)
{
    std::vector<std::string> names;
    for (std::string name = manager.getFirstIOPointName(); !name.empty(); name = manager.getNextIOPointName())
        names.push_back(name);
    return names;
}

TEST_F(CIOPointMGRTest, EnumerationIsInNameOrderAndSkipsLegacyEntries)
{
    EXPECT_EQ(manager.getFirstIOPointName(), "");
    DigitalInOut point;
    // In name order the table reads Zeta, aaLegacy, doA, doB, doC, eDI_Z, eDO_Z. Legacy entries
    // thus have to be skipped singly after Zeta and three in a row after doB, where the end
    // follows directly.
    manager.registerIOPointEx("aaLegacy", &point, true);
    manager.registerIOPoint("doB", &point);
    manager.registerIOPointEx("doC", &point, true);
    manager.registerIOPoint("Zeta", &point);  // upper case sorts first
    manager.registerIOPoint("doA", &point);
    manager.registerIOPointEx("eDI_Z", &point, true);
    manager.registerIOPointEx("eDO_Z", &point, true);

    EXPECT_EQ(enumerate(manager), (std::vector<std::string>{"Zeta", "doA", "doB"}));
    EXPECT_EQ(manager.getNextIOPointName(), "");  // stays at the end
}

TEST_F(CIOPointMGRTest, EnumerationOfOnlyLegacyEntriesIsEmpty)
{
    DigitalInOut point;
    // Skipping also applies to the first name: with nothing but a legacy entry the answer is the
    // end at once.
    manager.registerIOPointEx("eDI_A", &point, true);
    EXPECT_EQ(manager.getFirstIOPointName(), "");
}

TEST_F(CIOPointMGRTest, EnumerationGoesOnWhenTheNextEntryIsRemoved)
{
    DigitalInOut point;
    // One point may be registered under several names.
    for (const char* name : {"a", "b", "c"}) manager.registerIOPoint(name, &point);
    EXPECT_EQ(manager.getFirstIOPointName(), "a");
    EXPECT_TRUE(manager.unregisterIOPoint("b"));  // the cursor stood on it
    // Removing the entry moves the position on to its successor, so c is neither lost nor is the
    // enumeration restarted.
    EXPECT_EQ(manager.getNextIOPointName(), "c");
    EXPECT_EQ(manager.getNextIOPointName(), "");
}

}  // namespace
