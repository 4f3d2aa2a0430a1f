// The start-up scripts in a running system: the machine controller's manager starts them
// when the system is initialised; a script armed for the power down runs its commands when
// the supply fails; scripts still running at the end are deleted before the system ends. The
// machine controller is the mode master; it needs the persistence manager and the bus.
#include "CommandTesting.h"

#include <thread>

#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/MAC/CMachineControllerMGR.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "system/PDOKZ2/CPowerDownObserverMGR.h"
#include "system/PDOKZ2/TraceChannel.h"
#include "system/SYM/CSystemMGR.h"
#include "support/EmulatedInputs.h"
#include "support/StartupObjects.h"

using namespace command_testing;
using testing_support::eventually;

namespace {

// A subsystem that notes whether messaging was on at its create and initialise steps.
class MessagingProbe : public SYMI::ISubSystemMGR {
public:
    std::string getName() const override { return "TST"; }
    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override { messagingWhileCreated = MSGI::IMsgChannel::isMessagingStarted(); }
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr) override { messagingWhileInitialized = MSGI::IMsgChannel::isMessagingStarted(); }
    void doTerminate() override {}
    std::atomic<bool> messagingWhileCreated{true};
    std::atomic<bool> messagingWhileInitialized{true};
};

}  // namespace

class StartupScriptsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        testing_support::copyStartupObjects(root);
        ownsPoints = IOPI::IIOPointMGR::getInstance() == nullptr;
        if (ownsPoints) IOPMgr::CIOPointMGR::create();
        PFE::CPlatformEmulatorMGR::create();
        PDOKZ2::traceChannel().setLevel(TCSI::Level::Info);
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
    }
    void TearDown() override
    {
        if (m_entry.joinable()) endSystem();
        PDOKZ2::traceChannel().resetLevel();
        // The emulator's thread owner leaves the thread manager before that ends.
        PFE::CPlatformEmulatorMGR::destroy();
        CommandTest::TearDown();
        if (ownsPoints) IOPMgr::CIOPointMGR::destroy();
    }

    // The system with the power-down observer, the machine controller's manager and what it
    // needs; it runs once the machine controller has entered sewing.
    void startSystem()
    {
        SYM::CSystemMGR::create();
        auto* persistence = new PLA::CPersistenceMGR;
        persistence->registerWithThreadMgr();
        PLAI::IPersistenceMGR::registerSubSystem(persistence);
        auto* bus = new MSB::CMsgBusMGR;
        bus->registerWithThreadMgr();
        MSBI::IMsgBusMGR::setInstance(bus);
        auto* powerDown = new PDOKZ2::CPowerDownObserverMGR;
        powerDown->registerWithThreadMgr();
        powerDownThread = powerDown->getThread();
        PDOI::IPowerDownObserverMGR::setInstance(powerDown);
        auto* machine = new MAC::CMachineControllerMGR;
        machine->registerWithThreadMgr();
        macThread = machine->THMI::IThreadOwner::getThread();
        MACI::IMachineControllerMGR::setInstance(machine);
        messagingProbe = new MessagingProbe;
        messagingProbe->registerWithThreadMgr();
        SYM::CSystemMGR::instance().registerSubSystem(messagingProbe);
        OXF::start(true, 0);
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        ASSERT_TRUE(eventually([&] {
            tick(1);
            std::int32_t runMode = 0, subMode = 0;
            MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
            return runMode == SYMI::Sewing && subMode == SYMI::Default;
        }));
    }
    void endSystem()
    {
        SYM::CSystemMGR::requestTermination();
        EXPECT_TRUE(eventually([&] {
            tick(10);
            return m_ended.load();
        }));
        m_entry.join();
    }

    bool ownsPoints = false;
    OXF::OMThread* macThread = nullptr;
    OXF::OMThread* powerDownThread = nullptr;
    MessagingProbe* messagingProbe = nullptr;  // deleted by its runner at the end of the system

private:
    std::thread m_entry;
    std::atomic<bool> m_ended{false};
};

TEST_F(StartupScriptsTest, TheMachineControllerStartsTheStartUpScriptsAndAPowerDownScriptRunsOnTheEdge)
{
    const std::filesystem::path members = root / "members";
    std::filesystem::create_directories(members);
    testing_support::writeFile(members / "a.xml", script({probe(1)}));
    testing_support::writeFile(members / "_b.xml", script({probe(2)}));
    testing_support::writeFile(members / "powerdown.xml",
                               script({element("CCmdPDOPowerDown", "<Priority>3</Priority><Commands TYPE=\"CCmdTSTProbe\"><Value>5</Value></Commands>")}));
    // Runs until the system ends.
    testing_support::writeFile(members / "wait.xml", script({element("CCmdWait", "<TimeoutMs>100000000</TimeoutMs>")}));
    ASSERT_TRUE(testing_support::runIn(members, "zip -q -X ../startupscripts.zip a.xml _b.xml powerdown.xml wait.xml"));

    startSystem();
    ASSERT_TRUE(lines.waitFor("PDOKZ2", "registerPowerDown() with power down priority: 3"));
    // The line comes as the command asks: the request has been sent once the command has
    // returned on its thread, and taken once the observer's thread has had its turn.
    ASSERT_TRUE(make<thread_manager_testing::OnThread>(macThread).run([] {}));
    ASSERT_TRUE(make<thread_manager_testing::OnThread>(powerDownThread).run([] {}));
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{1});

    // The supply fails.
    testing_support::setEmulatedInput("PowerDownDetectionInput", 1);
    ASSERT_TRUE(eventually([] { return CCmdTSTProbe::runs().size() == 2; }));
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{1, 5}));
    for (const auto& run : CCmdTSTProbe::runs()) EXPECT_EQ(run.threadId, macThread->getOSThreadId());
    endSystem();
}

// Messages reach the receivers the subsystems make at start only once every subsystem has
// made them: the machine controller switches messaging on once the system is initialised.
TEST_F(StartupScriptsTest, MessagingStartsOnceEverySubsystemHasMadeItsReceivers)
{
    MSGI::IMsgChannel::resetMessaging();
    startSystem();
    EXPECT_FALSE(messagingProbe->messagingWhileCreated.load());
    EXPECT_FALSE(messagingProbe->messagingWhileInitialized.load());
    EXPECT_TRUE(MSGI::IMsgChannel::isMessagingStarted());
    endSystem();
}
