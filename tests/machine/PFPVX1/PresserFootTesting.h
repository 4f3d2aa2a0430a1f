// Helpers of the presser-foot pressure tests: the foot's points as fakes (a stepper that ends
// every motion at once and counts them, an overlift input whose edges the test signals, a
// counter of 8 bits), the shipped configuration on a data root (or a suite's own control unit),
// a recorder of the stepper state messages, parameter 374 and condition 31, and a pressure
// manager that the test takes through its steps on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "interfaces/PFPI/PresserFootMessages.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IStepper.h"
#include "io/IOPI/RampStrategyClass.h"
#include "machine/PCS/CPCSStrategyRegistry.h"
#include "machine/PCS/FabricThicknessStrategies.h"
#include "machine/PCS/PressureControllerStrategies.h"
#include "machine/PCS/PressureSettingStrategies.h"
#include "machine/PFPVX1/CPFPStepperHandler.h"
#include "machine/PFPVX1/CPresserFootControlUnit.h"
#include "machine/PFPVX1/CPresserFootMeasure.h"
#include "machine/PFPVX1/CPresserFootPressure.h"
#include "machine/PFPVX1/CPresserFootPressureMGR.h"
#include "machine/UMS/UmsTesting.h"
#include "messaging/MSGI/CMsgValue.h"
#include "support/StepOutcome.h"

namespace pfp_testing {

// Ends every motion at once, as the emulated stepper does, and counts them.
class InstantStepper : public IOPI::IStepper {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 4800; }
    std::int32_t getRangeMin() override { return 0; }
    bool doPrepareMotion(std::int32_t, std::int32_t) override { return true; }
    using IStepper::doExecuteMotion;
    bool doExecuteMotion(IOPI::IInterruptCB* callback) override
    {
        ++motions;
        callback->onInterrupt();
        return true;
    }
    std::atomic<int> motions{0};
};

// An input whose level the test sets and whose edges it signals on the calling thread.
class EdgeInput : public ums_testing::SettableInput {
public:
    bool setInterruptCB(IOPI::IInterruptCB* callback) override
    {
        m_callback = callback;
        return true;
    }
    void removeInterruptCB(IOPI::IInterruptCB*) override { m_callback = nullptr; }
    void edge(std::int32_t level)
    {
        value = level;
        if (IOPI::IInterruptCB* callback = m_callback.load()) callback->onInterrupt();
    }

private:
    std::atomic<IOPI::IInterruptCB*> m_callback{nullptr};
};

// What the foot reported, as text: "state <position>/<next>", "374 <mm or none>", "31 <0|1>".
class FootJournal : public PFPI::CMsgPFPStepperStateChanged::CMsgPFPStepperStateChangedReceiver,
                    public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                    public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver {
public:
    FootJournal() { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(374, true); }
    void receive(const PFPI::CMsgPFPStepperStateChanged& m) override
    {
        add("state " + text(m.getPositionSteps()) + "/" + text(m.getNextPositionSteps()));
    }
    void receive(const PARI::CMsgPARParameterChanged& m) override
    {
        const PARI::CVariant* value = m.getParameter()->getValue(PARI::CParameter::Default, false);
        char mm[32];
        if (value != nullptr && value->isFloat()) std::snprintf(mm, sizeof mm, "%.3f", value->getFloat());
        add("374 " + std::string(value != nullptr && value->isFloat() ? mm : "none"));
    }
    void receive(const CCVI::CMsgCCVConditionItemStateChanged& m) override
    {
        if (m.getConditionItem() == 31) add(std::string("31 ") + (m.getFulFilled() ? "1" : "0"));
    }
    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> all;
        all.swap(m_entries);
        return all;
    }

private:
    static std::string text(const AXIS::Steps& steps) { return steps.isNull() ? "-" : std::to_string(steps.getValue()); }
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class PresserFootTest : public ums_testing::UmsTest {
protected:
    void TearDown() override
    {
        stopPfp();
        ums_testing::UmsTest::TearDown();
    }

    // The shipped configuration of the control unit unless a suite gives its own.
    virtual std::string controlUnitText()
    {
        return testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/PFP/PFP_CPresserFootControlUnit1.xml");
    }

    void addManagers() override
    {
        ums_testing::UmsTest::addManagers();
        const std::filesystem::path data = std::filesystem::path(QEL_SOURCE_DIR) / "data";
        std::filesystem::copy_file(data / "ClassCatalog.oba", root / "ClassCatalog.oba",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(data / "SRC_CALIBRATION_PFP1.xml", root / "SRC_CALIBRATION_PFP1.xml");
        std::filesystem::copy(data / "PFP", root / "PFP");
        std::filesystem::copy(data / "PCS", root / "PCS");
        testing_support::writeFile(root / "PFP" / "PFP_CPresserFootControlUnit1.xml", controlUnitText());
    }
    void registerPoints() override
    {
        registerPoint("stPresserFoot", &stepper);
        registerPoint("diPfpOverlift", static_cast<IOPI::IDigitalInput*>(&overlift));
        counter.rangeMax = 255;
        registerPoint("diPfpAbCounter", static_cast<IOPI::IDigitalInput*>(&counter));
    }

    // The manager through create, resolve, configuration and initialise on its own thread, with
    // the nine strategies registered afresh; the journal listens on the worker "TST".
    bool startPfp()
    {
        m_registryHadSets = !PCS::CPCSStrategyRegistry::instance().find("Constant").isNull();
        IOPI::registerRampStrategyClasses();
        journal = &makeOn<FootJournal>(tst);
        pfp = new PFPVX1::CPresserFootPressureMGR;
        pfp->registerWithThreadMgr();
        pfpThread = &make<thread_manager_testing::OnThread>(pfp->getThread());
        bool configured = false;
        testing_support::StepOutcome outcome;
        onPfp([&] {
            registerStrategies();
            pfp->doCreateSubSystem();
            configured = pfp->doResolveRelations() && pfp->doReadConfiguration();
            pfp->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        });
        settlePfp();
        return configured && outcome.failed == 0 && outcome.done == 1;
    }
    void stopPfp()
    {
        if (pfp == nullptr) return;
        onPfp([this] {
            pfp->doTerminate();
            PCS::CPCSStrategyRegistry::instance().clear();
        });
        delete pfp;
        pfp = nullptr;
        // The registry as the test found it: the strategies that the package registered.
        if (m_registryHadSets) registerStrategies();
    }
    static void registerStrategies()
    {
        PCS::CPCSPressureControllerStratConstant::registerStrategy();
        PCS::CPCSPressureControllerStratRegulation::registerStrategy();
        PCS::CPCSPressureControllerStratFloating::registerStrategy();
        PCS::CPCSFabricThicknessStratConstant::registerStrategy();
        PCS::CPCSFabricThicknessStratRegulation::registerStrategy();
        PCS::CPCSFabricThicknessStratFloating::registerStrategy();
        PCS::CPCSPressureSettingStratRegulation::registerStrategy();
        PCS::CPCSPressureSettingStratConstant::registerStrategy();
        PCS::CPCSPressureSettingStratFloating::registerStrategy();
    }
    void onPfp(std::function<void()> action) { ASSERT_TRUE(pfpThread->run(std::move(action))); }
    // Everything queued to the foot's thread and to the journal's taken.
    void settlePfp()
    {
        onPfp([] {});
        tst.flush();
        onPfp([] {});
        tst.flush();
    }
    // The journal's entries once it holds at least that many (the stepper's reports travel
    // through its runner's events first).
    std::vector<std::string> journalOf(std::size_t count)
    {
        EXPECT_TRUE(testing_support::eventually([&] {
            settlePfp();
            return journal->size() >= count;
        }));
        return journal->take();
    }
    // Waits until the stepper has played that many motions.
    bool motionsReach(int count)
    {
        return testing_support::eventually([&] {
            settlePfp();
            return stepper.motions >= count;
        });
    }
    // A named value as a script sends it.
    void sendValue(const std::string& name, double value)
    {
        tst.run([&] { valueSender.send(name, value); });
        settlePfp();
    }
    // The stepper taken as calibrated: the calibration script's offset 0 arrives.
    void calibrate() { sendValue("v_PFPCalibrationOffset", 0); }
    // Ticks of the control timer ("TimeMs" 20 ms).
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            step(2);
            settlePfp();
        }
    }

    PFPVX1::CPresserFootPressure& pressure() { return *pfp->getPressure(); }
    PFPVX1::CPFPStepperHandler& handler() { return pressure().getStepperHandler(); }
    PFPVX1::CPresserFootControlUnit& controlUnit() { return pressure().getControlUnit(); }
    PFPVX1::CPresserFootMeasure::CPresserFootPosition& position() { return *pressure().getMeasure().getPosition(); }

    InstantStepper stepper;
    EdgeInput overlift;
    ums_testing::SettableInput counter{0};
    PFPVX1::CPresserFootPressureMGR* pfp = nullptr;
    thread_manager_testing::OnThread* pfpThread = nullptr;
    FootJournal* journal = nullptr;
    MSGI::TMsgSender<MSGI::CMsgValue> valueSender;

private:
    bool m_registryHadSets = false;
};

}  // namespace pfp_testing
