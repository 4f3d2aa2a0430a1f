// The manager interfaces of the interface packages: installed once by their implementation,
// registered with the system manager under their package's code, and a failed check when
// installed twice or as null.
#include "system/SystemManagerTesting.h"

#include "QuietManager.h"

#include "interfaces/ADXI/IDataExchangeMGR.h"
#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"
#include "interfaces/EMFI/MediumInterface.h"
#include "interfaces/KICI/IKeyInputControlMGR.h"
#include "interfaces/LTOI/ILowerThreadObserverMGR.h"
#include "interfaces/MACI/IMachineControllerMGR.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "interfaces/PFPI/IPresserFootPressureMGR.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "interfaces/TTAI/IThreadTensionAdjustmentMGR.h"
#include "interfaces/USCI/IUpperShaftControl.h"

namespace {

// Drives the install slots of the manager interfaces with do-nothing implementations. A table of
// function pointers lets one test run the same install, lookup and registration checks over eleven
// interfaces, then start and end the system to see the slots emptied. A second test uses
// journaling managers to show how a lookup during relation resolving changes the start order. The
// last two cover the interfaces that are installed without a registration. The slots are shared by
// the whole process, so each test has to leave them empty for the next.
class CQuietMAC : public TQuietMGR<MACI::IMachineControllerMGR> {
public:
    MACI::IMachineController* getMachineController() override { return nullptr; }
};
class CQuietLTO : public TQuietMGR<LTOI::ILowerThreadObserverMGR> {
public:
    LTOI::ILowerThreadObserver* getLowerThreadObserver() override { return nullptr; }
};
class CQuietAUC : public TQuietMGR<AUCI::IAutomaticUpdateControllerMGR> {
public:
    AUCI::IAutomaticUpdateController* getAutomaticUpdateController() override { return nullptr; }
};
class CQuietADX : public TQuietMGR<ADXI::IDataExchangeMGR> {};
class CQuietKIC : public TQuietMGR<KICI::IKeyInputControlMGR> {
public:
    KICI::IKeyInputControl* getKeyInputControl() override { return nullptr; }
};
class CQuietPDC : public TQuietMGR<PDCI::IPointingDeviceControlMGR> {
public:
    PDCI::IPointingDeviceControl* getPointingDeviceControl() override { return nullptr; }
    PDCI::ITouchControl* getTouchControl() override { return nullptr; }
};
class CQuietMIE : public TQuietMGR<MIEI::IManualIncrementEncoderMGR> {
public:
    // The encoder number is ignored, so every encoder is reported as absent.
    MIEI::IManualIncrementEncoder* getEncoder(std::uint16_t) override { return nullptr; }
};
class CQuietEMF : public TQuietMGR<EMFI::IEmfMGR> {
public:
    EMFI::IMediumDevice* getMediumDevice() override { return nullptr; }
};
class CQuietSRC : public TQuietMGR<SRCI::ISRCMGR> {
public:
    SRCI::IProductionTestController* getProductionTestController() override { return nullptr; }
};
class CQuietPFP : public TQuietMGR<PFPI::IPresserFootPressureMGR> {
public:
    void* getExtension() override { return nullptr; }
};
class CQuietTTA : public TQuietMGR<TTAI::IThreadTensionAdjustmentMGR> {};

// Looks the machine controller up while it resolves its relations and notes its steps.
class CLookingLTO : public CQuietLTO {
public:
    explicit CLookingLTO(sym_testing::Journal& journal) : m_journal(journal) {}
    bool doResolveRelations() override
    {
        // The step is noted before the lookup, so LTO stands ahead of MAC in the journal even if
        // the lookup itself sets off MAC's step.
        m_journal.add("LTO", "doResolveRelations");
        return MACI::IMachineControllerMGR::getInstance() != nullptr;
    }
    // The token is not kept, so it is let go when the call returns and the initialize step does
    // not wait for this manager.
    void doInitialize(SYMI::CConfirmationTokenPtr) override { m_journal.add("LTO", "doInitialize"); }

private:
    sym_testing::Journal& m_journal;
};

class CNotedMAC : public CQuietMAC {
public:
    explicit CNotedMAC(sym_testing::Journal& journal) : m_journal(journal) {}
    bool doResolveRelations() override
    {
        m_journal.add("MAC", "doResolveRelations");
        return true;
    }
    void doInitialize(SYMI::CConfirmationTokenPtr) override { m_journal.add("MAC", "doInitialize"); }

private:
    sym_testing::Journal& m_journal;
};

// One manager interface: its code, and its setter and getter over a new implementation.
struct ManagerCase {
    // The functions are plain pointers and work on the common base, so interfaces of unrelated
    // types fit into one table.
    const char* code;
    SYMI::ISubSystemMGR* (*make)();
    void (*install)(SYMI::ISubSystemMGR*);
    SYMI::ISubSystemMGR* (*find)();
};

// Builds the table entry for one interface. The lambdas capture nothing, which is what lets them
// convert to function pointers; the types they need come from the template arguments.
// Implementation has to derive from Interface, since install casts the base pointer back down to
// it without a runtime check.
template <class Implementation, class Interface>
ManagerCase managerCase(const char* code)
{
    return {code, [] { return static_cast<SYMI::ISubSystemMGR*>(new Implementation); },
            [](SYMI::ISubSystemMGR* m) { Interface::setInstance(m == nullptr ? nullptr : static_cast<Interface*>(m)); },
            [] { return static_cast<SYMI::ISubSystemMGR*>(Interface::getInstance()); }};
}

// The table is built on the first call and then shared, so the loops before and after the system's
// run see the same entries.
const std::vector<ManagerCase>& managerCases()
{
    static const std::vector<ManagerCase> cases = {
        managerCase<CQuietMAC, MACI::IMachineControllerMGR>("MAC"),
        managerCase<CQuietLTO, LTOI::ILowerThreadObserverMGR>("LTO"),
        managerCase<CQuietAUC, AUCI::IAutomaticUpdateControllerMGR>("AUC"),
        managerCase<CQuietADX, ADXI::IDataExchangeMGR>("ADX"),
        managerCase<CQuietKIC, KICI::IKeyInputControlMGR>("KIC"),
        managerCase<CQuietPDC, PDCI::IPointingDeviceControlMGR>("PDC"),
        managerCase<CQuietMIE, MIEI::IManualIncrementEncoderMGR>("MIE"),
        managerCase<CQuietEMF, EMFI::IEmfMGR>("EMF"),
        managerCase<CQuietSRC, SRCI::ISRCMGR>("SRC"),
        managerCase<CQuietPFP, PFPI::IPresserFootPressureMGR>("PFP"),
        managerCase<CQuietTTA, TTAI::IThreadTensionAdjustmentMGR>("TTA"),
    };
    return cases;
}

using ManagerInterfacesTest = sym_testing::Harness;

}  // namespace

TEST_F(ManagerInterfacesTest, EachManagerIsInstalledOnceAndRegisteredUnderItsCode)
{
    SYM::CSystemMGR& system = SYM::CSystemMGR::instance();
    for (const ManagerCase& c : managerCases()) {
        SCOPED_TRACE(c.code);
        // An interface still installed from an earlier test would fail here, before anything new
        // is created.
        EXPECT_EQ(c.find(), nullptr);
        EXPECT_FALSE(system.isSubSystemRegistered(c.code));
        SYMI::ISubSystemMGR* manager = c.make();
        EXPECT_EQ(manager->getName(), c.code);
        manager->registerWithThreadMgr();
        // A death test runs its statement in a child process, so the slot of this process is still
        // empty for the real install that follows. The empty pattern accepts any output.
        EXPECT_DEATH(c.install(nullptr), "");
        c.install(manager);
        EXPECT_EQ(c.find(), manager);
        EXPECT_TRUE(system.isSubSystemRegistered(c.code));
        // Installing the very same manager again is refused too: the check is for an occupied
        // slot, not for a different pointer.
        EXPECT_DEATH(c.install(manager), "");
    }
    // The system starts only after all the managers are installed, and from its end on they are
    // deleted, so the test neither deletes them nor uses their pointers again.
    start();
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    // The system ended and deleted the managers: the slots are empty again.
    for (const ManagerCase& c : managerCases()) EXPECT_EQ(c.find(), nullptr) << c.code;
}

TEST_F(ManagerInterfacesTest, ALookupWhileRelationsAreResolvedPutsTheManagerFirst)
{
    // The observer is registered first and the machine controller last, with A between them, so a
    // plain registration order would give LTO, A, MAC in both steps.
    auto* observer = new CLookingLTO(journal);
    observer->registerWithThreadMgr();
    LTOI::ILowerThreadObserverMGR::setInstance(observer);
    add("A");
    auto* machine = new CNotedMAC(journal);
    machine->registerWithThreadMgr();
    MACI::IMachineControllerMGR::setInstance(machine);
    start();
    // All three have to reach doInitialize before the termination request, so that the orders
    // compared below are complete.
    ASSERT_TRUE(journal.waitFor("MAC", "doInitialize"));
    ASSERT_TRUE(journal.waitFor("LTO", "doInitialize"));
    ASSERT_TRUE(journal.waitFor("A", "doInitialize"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    using Names = std::vector<std::string>;
    // The lookup pulls MAC ahead of A while relations are resolved, and ahead of LTO itself when
    // the managers are initialized; A, which looked nothing up, comes last both times.
    EXPECT_EQ(journal.order("doResolveRelations"), (Names{"LTO", "MAC", "A"}));
    EXPECT_EQ(journal.order("doInitialize"), (Names{"MAC", "LTO", "A"}));
}

// The run-control manager is a plain registration point: installed once, registered nowhere.
TEST(RunControlManagerTest, IsInstalledOnceAndNotAsNull)
{
    class CManager : public USCI::IUpperShaftControlMGR {
    public:
        USCI::IUpperShaftControl* getControl(std::int32_t, OXF::OMThread*) override { return nullptr; }
        USCI::IUpperShaftControl* findControl(OXF::OMThread*) override { return nullptr; }
        bool releaseControl(OXF::OMThread*) override { return false; }
    } manager, other;
    // The doubled backslash reaches the pattern as an escaped parenthesis, so a literal "(" has to
    // follow the assertion text.
    EXPECT_DEATH(USCI::IUpperShaftControlMGR::setInstance(nullptr), "Assertion failed! \\(");
    USCI::IUpperShaftControlMGR::setInstance(&manager);
    EXPECT_EQ(USCI::IUpperShaftControlMGR::getInstance(), &manager);
    EXPECT_DEATH(USCI::IUpperShaftControlMGR::setInstance(&other), "IUpperShaftControl.cpp");
    // The managers live on the stack, so the slot has to be cleared before they go out of scope or
    // it would keep a dangling pointer.
    USCI::IUpperShaftControlMGR::clearInstance(&manager);
    EXPECT_EQ(USCI::IUpperShaftControlMGR::getInstance(), nullptr);
}

// The medium manager's second installer checks as setInstance does and registers nothing.
TEST_F(ManagerInterfacesTest, TheMediumManagerCanBeInstalledWithoutRegistering)
{
    SYM::CSystemMGR& system = SYM::CSystemMGR::instance();
    EXPECT_DEATH(EMFI::IEmfMGR::setInstanceUnregistered(nullptr), "");
    auto* manager = new CQuietEMF;
    EMFI::IEmfMGR::setInstanceUnregistered(manager);
    EXPECT_EQ(EMFI::IEmfMGR::getInstance(), manager);
    EXPECT_FALSE(system.isSubSystemRegistered("EMF"));
    // This one is offered only inside death tests, so in this process it never reaches the slot
    // and can simply live on the stack.
    CQuietEMF other;
    EXPECT_DEATH(EMFI::IEmfMGR::setInstanceUnregistered(&other), "");
    // Both installers guard the same slot: an unregistered manager blocks the registering one as
    // well.
    EXPECT_DEATH(EMFI::IEmfMGR::setInstance(&other), "");
    // Unregistered means that the system does not delete the manager at its end, so the test does;
    // the deletion also empties the slot.
    delete manager;
    EXPECT_EQ(EMFI::IEmfMGR::findInstance(), nullptr);
}
