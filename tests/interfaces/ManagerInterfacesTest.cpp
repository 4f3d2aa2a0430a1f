// The manager interfaces of the interface packages: installed once by their implementation,
// registered with the system manager under their package's code, and a failed check when
// installed twice or as null.
#include "system/SystemManagerTesting.h"

#include "interfaces/ADXI/IDataExchangeMGR.h"
#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"
#include "interfaces/LTOI/ILowerThreadObserverMGR.h"
#include "interfaces/MACI/IMachineControllerMGR.h"

namespace {

// An implementation that does nothing in its steps.
template <class Interface>
class TQuietMGR : public Interface {
public:
    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(SYMI::CConfirmationTokenPtr) override {}
    void doTerminate() override {}
};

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

// One manager interface: its code, and its setter and getter over a new implementation.
struct ManagerCase {
    const char* code;
    SYMI::ISubSystemMGR* (*make)();
    void (*install)(SYMI::ISubSystemMGR*);
    SYMI::ISubSystemMGR* (*find)();
};

template <class Implementation, class Interface>
ManagerCase managerCase(const char* code)
{
    return {code, [] { return static_cast<SYMI::ISubSystemMGR*>(new Implementation); },
            [](SYMI::ISubSystemMGR* m) { Interface::setInstance(m == nullptr ? nullptr : static_cast<Interface*>(m)); },
            [] { return static_cast<SYMI::ISubSystemMGR*>(Interface::getInstance()); }};
}

const std::vector<ManagerCase>& managerCases()
{
    static const std::vector<ManagerCase> cases = {
        managerCase<CQuietMAC, MACI::IMachineControllerMGR>("MAC"),
        managerCase<CQuietLTO, LTOI::ILowerThreadObserverMGR>("LTO"),
        managerCase<CQuietAUC, AUCI::IAutomaticUpdateControllerMGR>("AUC"),
        managerCase<CQuietADX, ADXI::IDataExchangeMGR>("ADX"),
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
        EXPECT_EQ(c.find(), nullptr);
        EXPECT_FALSE(system.isSubSystemRegistered(c.code));
        SYMI::ISubSystemMGR* manager = c.make();
        EXPECT_EQ(manager->getName(), c.code);
        manager->registerWithThreadMgr();
        EXPECT_DEATH(c.install(nullptr), "");
        c.install(manager);
        EXPECT_EQ(c.find(), manager);
        EXPECT_TRUE(system.isSubSystemRegistered(c.code));
        EXPECT_DEATH(c.install(manager), "");
    }
    start();
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    // The system ended and deleted the managers: the slots are empty again.
    for (const ManagerCase& c : managerCases()) EXPECT_EQ(c.find(), nullptr) << c.code;
}
