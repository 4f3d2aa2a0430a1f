// The fixture of the thread-tension tests: the parameter services of a running system (the
// system manager on the stepped tick with the serial protocol, the persistence manager, the
// parameter controller and the message bus) on a data root that holds the stored objects of
// the thread tension, written by the test from the texts below, and the emulated stepper
// "stThreadTension" of the shipped machine (320 quarter steps a turn, ten turns). The handler
// and the dynamic tension are made on the worker "TTX"; probes live on the worker "TST".
//
// The stored mapping by default is the shipped broken line: 200 steps per tension unit up to
// 4.0 (800 steps), 400 above (10.0 is 3200).
#pragma once

#include "support/BuildPaths.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/EmulatorTesting.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CStepperOutputPoint.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "io/IOPI/IStepper.h"
#include "io/IOPI/RampStrategyClass.h"
#include "machine/TTAVX1/CDynamicThreadTension.h"
#include "machine/TTAVX1/CTTAHandler.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/ParamSystemTesting.h"
#include "platform/Registry.h"

namespace tension_testing {

using param_system_testing::ChangedProbe;
using param_system_testing::valueOf;
using testing_support::eventually;

// One parameter of a stored set: id, then Min, Max (both or neither) and Def as they are written.
struct StoredParameter {
    // The three strings go into the XML unchanged, trailing spaces included, so the test decides
    // how a value is spelled in the file.
    std::int32_t id;
    // An empty min means no range: setText then leaves out max as well, even when max is filled.
    std::string min;
    std::string max;
    // Written for each parameter, with or without a range. Its type is not stated here, so a plain
    // word such as SILK is as good as a number.
    std::string def;
};

// The set "TTA" of the tests: the shipped calibration points, no offsets, dynamic tension off.
inline std::vector<StoredParameter> defaultParameters()
{
    // The defaults of 427, 428 and 631 lie on the broken line at 2.0, 4.0 and 8.0: 2 * 200 = 400,
    // 4 * 200 = 800 and 800 + 4 * 400 = 2400. A test that changes one of them moves the stored
    // line.
    return {{257, "-200 ", "200 ", "0 "},  {300, "0.0", "10.0", "0.0"}, {375, "0 ", "3200 ", "0 "},
            {376, "0 ", "3200 ", "3200 "}, {377, "", "", "0 "},          {427, "0 ", "3200 ", "400 "},
            {428, "0 ", "3200 ", "800 "},  {429, "", "", "0 "},          {511, "0.0", "10.0", "0.0"},
            {629, "-200 ", "200 ", "0 "},  {630, "-200 ", "200 ", "0 "}, {631, "0 ", "3200 ", "2400 "},
            {632, "-200 ", "200 ", "0 "},  {670, "", "", "0 "},          {672, "0 ", "127 ", "0 "},
            {691, "", "", "0 "}};
}

inline std::string setText(const std::vector<StoredParameter>& parameters)
{
    // The text is built by plain concatenation and nothing is escaped, so a value must not contain
    // markup characters such as < or &.
    std::string text = "<root>\n<TTA ID=\"1\" VERSION=\"0\">\n<ParameterSet ID=\"0\" VERSION=\"0\">\n<Content>\n";
    for (const StoredParameter& p : parameters) {
        text += "<Element v=\"Parameter\">\n<ID>" + std::to_string(p.id) + " </ID>\n";
        // Only min is tested, which is why StoredParameter asks for both limits or neither.
        if (!p.min.empty()) text += "<Min>" + p.min + "</Min>\n<Max>" + p.max + "</Max>\n";
        text += "<Def>" + p.def + "</Def>\n</Element>\n";
    }
    return text + "</Content>\n</ParameterSet>\n</TTA>\n</root>\n";
}

// The element of the shipped ramp strategies, from the shipped handler.
inline std::string shippedStrategies()
{
    // Reads the file from the source tree on each call, so the tests follow the shipped strategies
    // without a copy of them here.
    const std::string text =
        testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/TTA/TTAVX1_CTTAHandler1.xml");
    // The opening tag is searched without its closing bracket, so attributes after the name do not
    // matter. If the element is missing, begin is npos and substr throws std::out_of_range.
    const std::size_t begin = text.find("<StepperRampStrategies");
    const std::string end = "</StepperRampStrategies>";
    // The length counts from begin through the end tag: with begin 100 and the 24-character end
    // tag found at 500, it is 500 + 24 - 100 = 424.
    return text.substr(begin, text.find(end) + end.size() - begin) + "\n";
}

// The calibration tensions 20, 40 and 80 are ten times the 2.0, 4.0 and 8.0 at which
// defaultParameters has 400, 800 and 2400 steps. The arguments are strings so that a test can also
// store a spelling no number would produce.
inline std::string threePoint(const std::string& low = "20.0", const std::string& high = "40.0",
                              const std::string& highest = "80.0", const std::string& breakPoint = "40.0",
                              const std::string& factor = "2.0", const std::string& norm = "0.0")
{
    return "<Tension2StepperPosition v=\"Tension2Stepper3Point\">\n<CalibrationTensionLow>" + low +
           "</CalibrationTensionLow>\n<CalibrationTensionHigh>" + high + "</CalibrationTensionHigh>\n"
           "<CalibrationTensionHighest>" + highest + "</CalibrationTensionHighest>\n<CalibrationBreakPoint>" +
           breakPoint + "</CalibrationBreakPoint>\n<TensionHighFactorObsolete>" + factor +
           "</TensionHighFactorObsolete>\n<NormSlopeHigh>" + norm + "</NormSlopeHigh>\n</Tension2StepperPosition>\n";
}

// The values of the stored handler configuration. TensionTest writes them in addManagers, so a
// change after SetUp no longer reaches the file.
struct HandlerConfig {
    std::int32_t hysteresis = 32;
    std::int32_t calibrationSteps = -3400;
    std::int32_t afterCalibration = 0;
    std::int32_t noTensionPosition = 100;
    std::int32_t min = 0;
    std::int32_t max = 3200;
    bool byScript = false;
    // A complete XML element, inserted as it is; a test can put in another kind of mapping as long
    // as it brings its own tags.
    std::string mapping = threePoint();
    // This initializer runs for each HandlerConfig built, so creating the TensionTest fixture
    // already reads the shipped handler file, even for a test that stores no handler.
    std::string strategies = shippedStrategies();
};

inline std::string handlerText(const HandlerConfig& c)
{
    // Wraps a number in a tag of the given name, without the trailing space that setText puts
    // after its ids.
    auto value = [](const char* name, std::int32_t v) {
        return std::string("<") + name + ">" + std::to_string(v) + "</" + name + ">\n";
    };
    // The step offset is fixed at 0 and the flag byScript becomes 1 or 0; the rest comes from the
    // config, with the mapping and the strategies as ready-made elements at the end.
    return "<root>\n<TTAVX1_CTTAHandler ID=\"1\" VERSION=\"0\">\n" + value("StepOffsetThreadTensionAdjustment", 0) +
           value("DefaultNoTensionPosition", c.noTensionPosition) + "<DeviceUnitRange v=\"TTA_DeviceUnitRange\">\n" +
           value("Min", c.min) + value("Max", c.max) + "</DeviceUnitRange>\n" + value("CalibrationSteps", c.calibrationSteps) +
           value("StepPositionAfterCalibration", c.afterCalibration) + value("CalibrateByScript", c.byScript ? 1 : 0) +
           value("HysteresisOffset", c.hysteresis) + c.mapping + c.strategies + "</TTAVX1_CTTAHandler>\n</root>\n";
}

// A curve of the dynamic tension, its four values under its own names.
inline std::string curve(const char* attribute, const char* const (&names)[4], double xStart, double yStart, double xEnd,
                         double yEnd)
{
    // The order here must match the order of the names: x start, y start, x end, y end. The
    // parameter type, a reference to an array of four, makes the compiler refuse a shorter or
    // longer list of names.
    const double values[4] = {xStart, yStart, xEnd, yEnd};
    std::string text = std::string("<") + attribute + " v=\"CTwoPointLinearEquation\">\n";
    for (int i = 0; i < 4; ++i) {
        // std::to_string writes a double with six decimals, so 1300.0 is stored as 1300.000000 and
        // anything finer than a millionth is lost.
        text += std::string("<") + names[i] + ">" + std::to_string(values[i]) + "</" + names[i] + ">\n";
    }
    return text + "</" + attribute + ">\n";
}

// One stitch arrangement as dynamicText stores it: number becomes Nr, and last, next and old
// become the three position elements.
struct Arrangement {
    std::int32_t number;
    std::int32_t last;
    std::int32_t next;
    std::int32_t old;
    double useOffset;
};

// The part of the dynamic tension that tests vary; dynamicText fixes the remaining elements. By
// default both speed curves are flat, factor 1.0 and offset 0.0, and the table is a straight line
// of 0.8 tension per mm, so 0.5 mm gives 0.4, inside the limits of -1.0 and 1.0.
struct DynamicConfig {
    bool enable = true;
    double maxOffset = 1.0;
    double minOffset = -1.0;
    // Speed factor and offset: at 0 and 1300 rpm.
    double speedFactorStart = 1.0;
    double speedFactorEnd = 1.0;
    double speedOffsetStart = 0.0;
    double speedOffsetEnd = 0.0;
    // (width difference in mm, tension offset)
    std::vector<std::pair<double, double>> table = {{-1.0, -0.8}, {-0.5, -0.4}, {0.0, 0.0}, {0.5, 0.4}, {1.0, 0.8}};
    // With aggregate initialization the order counts: number 1, last, next and old -2, then the
    // offset factor 1.0.
    std::vector<Arrangement> arrangements = {{1, -2, -2, -2, 1.0}};
};

inline std::string dynamicText(const DynamicConfig& c)
{
    // Each name list follows the order of the values in curve; swapping two names would store a
    // value under the wrong tag without any error here.
    static const char* const speedOffsetNames[4] = {"SpeedStart", "TensionOffsetStart", "SpeedEnd", "TensionOffsetEnd"};
    static const char* const speedFactorNames[4] = {"SpeedStart", "TensionFactorStart", "SpeedEnd", "TensionFactorEnd"};
    static const char* const workingPointNames[4] = {"TensionStart", "TensionSpeedFactorStart", "TensionEnd",
                                                     "TensionSpeedFactorEnd"};
    static const char* const lmrNames[4] = {"NeedlePositionLeft", "TensionOffsetLeft", "NeedlePositionRight",
                                            "TensionOffsetRight"};
    // The elements no test can change are stored as neutral: the FFX factor is 0.0, the working
    // point curve is 1.0 throughout, the LMR offset is 0.0 throughout, and NBCFFX and NBCNPX are
    // disabled.
    std::string text = "<root>\n<CDynamicThreadTension ID=\"1\" VERSION=\"0\">\n<Enable>" + std::string(c.enable ? "1" : "0") +
                       "</Enable>\n<MaxOffset>" + std::to_string(c.maxOffset) + "</MaxOffset>\n<MinOffset>" +
                       std::to_string(c.minOffset) + "</MinOffset>\n<FFX v=\"CDynamicFFX\">\n<Factor>0.0</Factor>\n</FFX>\n" +
                       curve("SpeedOffset", speedOffsetNames, 0.0, c.speedOffsetStart, 1300.0, c.speedOffsetEnd) +
                       curve("SpeedFactor", speedFactorNames, 0.0, c.speedFactorStart, 1300.0, c.speedFactorEnd) +
                       curve("WorkingPoint", workingPointNames, 0.0, 1.0, 10.0, 1.0) +
                       curve("LMROffset", lmrNames, -3.0, 0.0, 3.0, 0.0) +
                       "<NBCFFX v=\"CDynamicNBCFFX\">\n<Enable>0</Enable>\n</NBCFFX>\n"
                       "<NBCNPX v=\"CDynamicNBCNPX\">\n<Enable>0</Enable>\n</NBCNPX>\n<DynamicTensionTable>\n";
    // Rows are written in the order of the vector and are not sorted, so a test that needs
    // ascending widths must list them that way.
    for (const auto& [width, offset] : c.table) {
        text += "<Element v=\"DynamicTensionRow\">\n<StitchWidthDiff>" + std::to_string(width) +
                "</StitchWidthDiff>\n<TensionOffset>" + std::to_string(offset) + "</TensionOffset>\n</Element>\n";
    }
    text += "</DynamicTensionTable>\n<StitchArrangement>\n";
    for (const Arrangement& a : c.arrangements) {
        text += "<Element v=\"CStitchArrangementConfig\">\n<Nr>" + std::to_string(a.number) + "</Nr>\n<PositionLast>" +
                std::to_string(a.last) + "</PositionLast>\n<PositionNext>" + std::to_string(a.next) +
                "</PositionNext>\n<PositionOld>" + std::to_string(a.old) + "</PositionOld>\n<UseOffset>" +
                std::to_string(a.useOffset) + "</UseOffset>\n</Element>\n";
    }
    return text + "</StitchArrangement>\n</CDynamicThreadTension>\n</root>\n";
}

inline std::string catalogueText()
{
    // Lists the classes whose stored objects the tests use. TensionCalibration has a record
    // although the test's own objects include no such file, so the class is known while its object
    // is absent.
    std::string text = "<root>\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\n<CLASS_CATALOG>\n";
    const std::vector<std::pair<std::string, std::string>> records = {
        {"ParameterSet", "PAC\\ParameterSet"},
        {"TTA", "PAC\\TTA"},
        {"TTAVX1_CTTAHandler", "TTA\\TTAVX1_CTTAHandler"},
        {"CDynamicThreadTension", "TTA\\CDynamicThreadTension"},
        {"TensionCalibration", "TTA\\TensionCalibration"},
        {"TTA_THREAD_SILK", "PAC\\TTA_THREAD_SILK"},
        {"TTA_THREAD_COTTON", "PAC\\TTA_THREAD_COTTON"}};
    for (const auto& [name, file] : records) {
        // TTA is the only record with a Flags element; the others leave it out.
        text += "<Element v=\"PLA_CClassClass\">\n<ClassName>" + name + "</ClassName>\n<ImportFileName>" + file +
                "</ImportFileName>\n" + (name == "TTA" ? "<Flags>1 </Flags>\n" : "") + "</Element>\n";
    }
    text += "</CLASS_CATALOG>\n<nextObjIds>\n";
    // One next id for each record, in the same number as the records, so a class added above gets
    // its entry here by itself.
    for (std::size_t i = 0; i < records.size(); ++i) text += "<e>1 </e>\n";
    return text + "</nextObjIds>\n</PLA_CClassCatalog>\n</root>\n";
}

// The stepper of the shipped machine, starting at the turns given.
inline std::string machineText(double startTurns)
{
    using namespace emulator_testing;
    // The range of 3200 steps over 10 turns gives the 320 steps a turn that stepperSteps uses; a
    // start at 2.0 turns is therefore step 640. Change RangeMax or MaxValue and that factor must
    // follow.
    return document(expression(
        "ThreadTensionStepper", "StepperOutputPoint",
        attribute("PointId", "String", "stThreadTension") + attribute("Description", "String", "tension") +
            attribute("RangeMin", "UnsignedInteger", "0") + attribute("RangeMax", "UnsignedInteger", "3200") +
            attribute("SynchStep", "UnsignedInteger", "0") + attribute("Reduction", "Float", "20") +
            attribute("InitialValue", "Float", std::to_string(startTurns)) + attribute("MinValue", "Float", "0") +
            attribute("MaxValue", "Float", "10")));
}

// The texts a probe hears on another thread, taken by the test: those since the last take.
class Seen {
public:
    // Runs on the worker of the probe while the test thread may be in take, hence the lock.
    void add(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(std::move(text));
    }
    // Returns the texts and empties the list under one lock, so a text that arrives meanwhile
    // lands either in this result or in the next, never in both and never lost.
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// What the handler reported: "position/state", the position "-" while unknown.
class StateProbe : public TTAI::CMsgTTAStepperStateChanged::CMsgTTAStepperStateChangedReceiver, public Seen {
public:
    void receive(const TTAI::CMsgTTAStepperStateChanged& state) override
    {
        // The position can be null, and getValue is called only after that has been ruled out.
        const AXIS::Steps position = state.getPositionSteps();
        {
            // The range is stored before the text is added, so a test that has taken the text
            // reads a range at least as new. The block ends the lock first, so the two mutexes are
            // never held together.
            std::lock_guard lock(m_mutex);
            m_range = {state.getMinSteps(), state.getMaxSteps()};
        }
        // Position 640 with state 1 gives "640/1"; an unknown position with the same state gives
        // "-/1".
        add((position.isNull() ? std::string("-") : std::to_string(position.getValue())) + "/" +
            std::to_string(state.getTensionState()));
    }
    // Limits of the latest report, minimum first; 0 and 0 until a report has arrived.
    std::pair<std::int32_t, std::int32_t> range()
    {
        std::lock_guard lock(m_mutex);
        return m_range;
    }

private:
    // A mutex of its own: the one in Seen is private to that class and guards only the texts.
    std::mutex m_mutex;
    std::pair<std::int32_t, std::int32_t> m_range;
};

// The minimum window times asked of the drive: "<window> <us>".
class MinTimeProbe : public UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver, public Seen {
public:
    void receive(const UMSI::CMsgUMSPositionSetMinWindowTime& m) override
    {
        add(m.getWindowName() + " " + std::to_string(m.getMinTimeUs()));
    }
};

// The senders of the tests, on the worker "TST".
struct Requester : PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                   PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {};

// Messaging on the stepped tick with a worker "TST" that announces parameters, without a
// system: for the objects that only read announced parameters.
class AnnouncingTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The controller is a raw pointer to a member of the fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        TCSI::setTraceController(&lines);
        MSGI::IMsgChannel::startMessaging();
        tst = worker("TST");
        // The senders are created on the worker they send from, and TearDown destroys them there
        // too.
        tst.run([this] { requests = std::make_unique<Requester>(); });
    }
    void TearDown() override
    {
        tst.run([this] { requests.reset(); });
        MessagingTest::TearDown();
        // The last announced parameters are kept statically and would otherwise be visible to the
        // next test.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        // Cleared last, so that lines still collects what is traced during the teardown.
        TCSI::setTraceController(nullptr);
    }
    void announce(std::int32_t id, PARI::CVariant* value, PARI::CVariant* temp = nullptr)
    {
        // Capturing by reference relies on run returning only after the lambda has executed;
        // makeHandler depends on the same when it reads its result.
        tst.run([&] {
            MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
            // The temporary value is optional; without it the parameter is announced with its
            // default value only.
            if (temp != nullptr) parameter->setTemp(temp);
            // Requester inherits a send from each of its two bases, so the call must name the
            // base; a plain send would be ambiguous.
            requests->CMsgPARParameterChangedSender::send(parameter);
        });
    }
    void announceLong(std::int32_t id, std::int32_t value) { announce(id, new PARI::CVariant(value)); }
    void announceBool(std::int32_t id, bool value) { announce(id, new PARI::CVariant(value)); }
    // True if any line traced on the channel contains part; the match is by substring and
    // case-sensitive.
    bool wasTraced(const char* channel, const std::string& part)
    {
        const std::vector<std::string> texts = lines.texts(channel);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    testing_support::TraceLineCollector lines;
    messaging_testing::Worker tst{};
    std::unique_ptr<Requester> requests;
};

class TensionTest : public param_system_testing::ParamSystemTest {
protected:
    void SetUp() override
    {
        // Saved before the base SetUp, because addManagers redirects the registry to a file under
        // the test's root.
        previousRegistry = host::currentUserRegistry().file();
        IOPI::registerRampStrategyClasses();
        ParamSystemTest::SetUp();
        // A failed ASSERT in addManagers leaves only that function, so the failure has to be asked
        // for here before the workers are used.
        if (HasFatalFailure()) return;
        // The member is called tta but the worker's name is "TTX".
        tta = worker("TTX", 1);
        tst.run([this] {
            states = std::make_unique<StateProbe>();
            minTimes = std::make_unique<MinTimeProbe>();
            requests = std::make_unique<Requester>();
        });
    }
    void TearDown() override
    {
        tta.run([this] {
            // The dynamic tension was built with a reference to the handler, so it must go first.
            dynamic.reset();
            handler.reset();
        });
        tst.run([this] {
            states.reset();
            minTimes.reset();
            requests.reset();
        });
        // The namespace was created on the emulator's worker and is destroyed there. Without a
        // stepper there is no such worker.
        if (pfe) pfe->run([this] { space.reset(); });
        ParamSystemTest::TearDown();
        // The drive state, like the parameters, is remembered statically and must not carry over
        // into the next test.
        UMSI::CMsgUMSDriveState::resetLastState();
        host::setRegistryFile(previousRegistry);
    }

    // The stored objects and the emulator, before the system starts.
    void addManagers() override
    {
        host::setRegistryFile(root / "registry");
        testing_support::writeFile(root / "ClassCatalog.oba", catalogueText());
        // With the shipped objects, parameters, handlerConfig, dynamicConfig and storeHandler have
        // no effect; only the class catalogue is still the test's own.
        if (shippedObjects) {
            const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
            std::filesystem::copy_file(data / "TTA1.xml", root / "TTA1.xml");
            // Without the recursive option this copies the files directly in data/TTA but not the
            // contents of subdirectories.
            std::filesystem::copy(data / "TTA", root / "TTA");
            std::filesystem::copy_file(data / "ThreadTensionRamps.xml", root / "ThreadTensionRamps.xml");
        } else {
            testing_support::writeFile(root / "TTA1.xml", setText(parameters));
            // With storeHandler off the file is left out, for tests of a handler without a stored
            // configuration.
            if (storeHandler) testing_support::writeFile(root / "TTAVX1_CTTAHandler1.xml", handlerText(handlerConfig));
            testing_support::writeFile(root / "CDynamicThreadTension1.xml", dynamicText(dynamicConfig));
        }
        add<MSB::CMsgBusMGR>(&MSBI::IMsgBusMGR::setInstance);
        if (withStepper) {
            pfe = std::make_unique<messaging_testing::Worker>(worker("PFE", 15));
            bool loaded = false;
            pfe->run([&] {
                space = std::make_unique<PFE::CExpressionNamespace>();
                // initialize is called only if the text could be loaded; either failure leaves
                // loaded false.
                loaded = space->loadText(machineText(startTurns), "machine.xml") && space->initialize();
            });
            // A failure returns from here, so addMoreManagers is not reached.
            ASSERT_TRUE(loaded);
        }
        addMoreManagers();
    }
    // Called after the stored objects and the emulator are in place; a derived fixture writes
    // further objects and adds its managers here.
    virtual void addMoreManagers() {}

    // The handler (and the dynamic tension) on "TTA", configuration read; the result.
    bool makeHandler(bool withDynamic = false)
    {
        bool read = false;
        tta.run([&] {
            handler = std::make_unique<TTAVX1::CTTAHandler>();
            // Created before the configuration is read but activated after it. The result covers
            // only the handler's reading, and activate is called even if that failed.
            if (withDynamic) dynamic = std::make_unique<TTAVX1::CDynamicThreadTension>(*handler);
            read = handler->readConfiguration();
            if (dynamic) dynamic->activate();
        });
        settle();
        return read;
    }
    // Calibrates with a token until the step is confirmed or failed; whether it was confirmed.
    bool calibrate()
    {
        // Declared outside the block of the token, because the token keeps a pointer to it.
        CountingManager manager;
        {
            // The block drops the test's own reference to the token before the wait, leaving only
            // those the handler has taken.
            SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&manager));
            tta.run([&] { handler->startCalibration(token); });
        }
        // The wait ends on a confirmation or a failure, so a failed calibration does not have to
        // run into the timeout.
        eventually([&] {
            settle();
            return manager.done + manager.failed > 0;
        });
        settle();
        // Read after one more settle: a second confirmation or a late failure makes the result
        // false, as does no answer.
        return manager.done == 1 && manager.failed == 0;
    }
    // Lets "TTA" and "TST" take what their events lead to.
    void settle()
    {
        // A message on one worker may cause one on the other, so they are flushed in turns; the 16
        // rounds bound the length of such a chain. The emulator's worker is not flushed, which is
        // why calibrate also waits.
        for (int i = 0; i < 16; ++i) {
            tta.flush();
            tst.flush();
        }
    }
    // From the worker "TST", then settled.
    template <class Message, class... Fields>
    void send(Fields... fields)
    {
        tst.run([&] { MSGI::TMsgSender<Message>().send(fields...); });
        settle();
    }
    void request(std::int32_t id, PARI::CVariant* value)
    {
        // Asks for a change, which a receiver may refuse; announce below states the value as
        // already changed.
        tst.run([&] { requests->CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        settle();
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        tst.run([&] { requests->CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        settle();
    }
    std::string lastValue(std::int32_t id) { return valueOf(PARI::CMsgPARParameterChanged::getLastParameter(id).get()); }
    // The emulated stepper's position in quarter steps.
    std::int32_t stepperSteps()
    {
        // Yields null if the point is not an emulated stepper, and the result is then -1, which no
        // position from 0 upwards can give.
        auto* stepper = dynamic_cast<PFE::CStepperOutputPoint*>(
            IOPI::IStepper::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint("stThreadTension")));
        // Rounding matters: 1.249999 turns is 399.99968 steps, which a plain cast would cut to 399
        // instead of 400.
        return stepper == nullptr ? -1 : static_cast<std::int32_t>(std::lround(stepper->getPosition() * 320.0));
    }
    std::vector<std::string> traced(const char* channel) { return lines.texts(channel); }
    bool wasTraced(const char* channel, const std::string& part)
    {
        const std::vector<std::string> texts = traced(channel);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    // The system manager's side of a confirmation token.
    struct CountingManager : SYMI::IManagerCB {
        void stepDone() override { ++done; }
        void fatalError() override { ++failed; }
        // Atomic because the callbacks may come from a worker while the test thread polls the
        // counts.
        std::atomic<int> done{0};
        std::atomic<int> failed{0};
    };

    // What the test stores and emulates; change before SetUp.
    std::vector<StoredParameter> parameters = defaultParameters();
    HandlerConfig handlerConfig;
    DynamicConfig dynamicConfig;
    bool storeHandler = true;
    // The shipped objects (data/TTA1.xml, data/TTA/) in place of the test's.
    bool shippedObjects = false;
    bool withStepper = true;
    // In turns, not steps: 2.0 is step 640.
    double startTurns = 2.0;

    messaging_testing::Worker tta{};
    std::unique_ptr<messaging_testing::Worker> pfe;
    std::unique_ptr<PFE::CExpressionNamespace> space;
    std::unique_ptr<TTAVX1::CTTAHandler> handler;
    std::unique_ptr<TTAVX1::CDynamicThreadTension> dynamic;
    std::unique_ptr<StateProbe> states;
    std::unique_ptr<MinTimeProbe> minTimes;
    std::unique_ptr<Requester> requests;
    std::filesystem::path previousRegistry;
};

}  // namespace tension_testing
