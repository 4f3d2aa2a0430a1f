// The emulator's manager loads the namespace that the class catalogue names, on a thread of
// its own, and lets its items announce themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CListenerMGR.h"
#include "emulator/PFE/CPlatformEmulator.h"
#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "emulator/PFE/CTickDemand.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "framework/TCSI/TraceLevels.h"
#include "framework/ThreadManagerTesting.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IStreamerClientCB.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "support/HandlerGate.h"
#include "support/StepOutcome.h"

using namespace emulator_testing;
using namespace std::chrono_literals;

namespace {

// Counts emulator ticks on the thread that made it; may hold that thread in its handler.
class TickCounter : public PFE::CMsgPFETick::CMsgPFETickReceiver, public HandlerGate {
public:
    void receive(const PFE::CMsgPFETick&) override
    {
        std::unique_lock lock(m_mutex);
        ++m_ticks;
        holdIfBlocked(lock);
    }
    int ticks()
    {
        std::lock_guard lock(m_mutex);
        return m_ticks;
    }

private:
    int m_ticks = 0;
};

// An emulator that says when it has been deleted.
class NotingEmulator : public PFE::CPlatformEmulator {
public:
    NotingEmulator(OXF::OMThread* thread, std::atomic<bool>& deleted) : CPlatformEmulator(thread), m_deleted(deleted) {}
    ~NotingEmulator() override { m_deleted = true; }

private:
    std::atomic<bool>& m_deleted;
};

class CPlatformEmulatorMGRTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        IOPMgr::CIOPointMGR::create();
    }
    void TearDown() override
    {
        // A test that failed half-way may leave its counter held or alive: it goes before the
        // emulator's thread does, so no tick reaches it afterwards.
        if (counter != nullptr) {
            counter->release();
            onEmulatorThread([this] { delete counter; });
        }
        if (PFE::CPlatformEmulatorMGR::getInstance() != nullptr) PFE::CPlatformEmulatorMGR::destroy();
        IOPMgr::CIOPointMGR::destroy();
        PFE::traceChannel().resetLevel();
        EmulatorTest::TearDown();
    }
    // The catalogue and a namespace file with a digital input and, when asked, an item.
    void writeMachine(bool withItem)
    {
        writeCatalogue("PFE\\Machine");
        std::ofstream(root / "Machine1.xml", std::ios::binary)
            << document(floatingInput("speed", "Speed", "1") + point("in", "DigitalInputPoint", "diIn", reference("Value", "speed")) +
                        (withItem ? floatingOutput("shown", "Speed", reference("Value", "speed")) : std::string()));
    }
    PFE::CPlatformEmulator& emulated() { return PFE::CPlatformEmulatorMGR::getInstance()->getEmulator(); }
    // Whether the emulator is in its state initialized, asked on its thread.
    bool initialized()
    {
        bool in = false;
        onEmulatorThread([&] { in = emulated().isInitialized(); });
        return in;
    }
    void onEmulatorThread(std::function<void()> action)
    {
        if (emulatorRunner == nullptr) emulatorRunner = &make<thread_manager_testing::OnThread>(emulated().getThread());
        ASSERT_TRUE(emulatorRunner->run(std::move(action)));
    }
    // The items announce themselves, as in the initialise step.
    void announceItems()
    {
        testing_support::StepOutcome step;
        SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&step));
        PFE::CPlatformEmulatorMGR::getInstance()->initializeItems(token);
    }

    // A tick counter made on the emulator's thread, deleted there by the tear-down.
    TickCounter& makeCounter()
    {
        onEmulatorThread([this] { counter = new TickCounter; });
        return *counter;
    }

    thread_manager_testing::OnThread* emulatorRunner = nullptr;
    TickCounter* counter = nullptr;

    void writeCatalogue(const std::string& importFileName)
    {
        std::ofstream(root / "ClassCatalog.oba", std::ios::binary)
            << "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n"
               "<Element v=\"PLA_CClassClass\">\r\n<ClassName>ExpressionNamespace</ClassName>\r\n<ImportFileName>"
            << importFileName << "</ImportFileName>\r\n</Element>\r\n</CLASS_CATALOG>\r\n<nextObjIds>\r\n<e>1 </e>\r\n</nextObjIds>\r\n"
               "</PLA_CClassCatalog>\r\n</root>\r\n";
    }
};

// Which completion a transfer of the IIC device called.
struct TransferResult : IOPI::IStreamerClientCB {
    void onError(std::int32_t code) override { result = "error " + std::to_string(code); }
    void onReadDone() override { result = "read"; }
    void onWriteDone() override { result = "written"; }
    std::string result;
};

}  // namespace

TEST_F(CPlatformEmulatorMGRTest, LoadsTheCataloguedNamespaceAndItsItemsConfirmTheStep)
{
    writeCatalogue("PFE\\Machine");
    std::ofstream(root / "Machine1.xml", std::ios::binary)
        << document(floatingOutput("shown", "Speed", reference("Value", "speed")) + floatingInput("speed", "Speed", "3"));
    PFE::CPlatformEmulatorMGR::create();
    PFE::CPlatformEmulatorMGR& manager = *PFE::CPlatformEmulatorMGR::getInstance();
    ASSERT_NE(manager.getNamespace(), nullptr) << testing::PrintToString(traced());
    EXPECT_EQ(manager.getNamespace()->getSourceName(), "V:\\PFE\\Machine1.xml");
    EXPECT_EQ(manager.getNamespace()->getExpressions().at("speed")->peekValue(), 3.0);
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));
    EXPECT_NE(IOPI::IIOPointMGR::getInstance()->getIOPoint("IO_IicDevice"), nullptr);

    testing_support::StepOutcome step;
    SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&step));
    manager.initializeItems(token);
    token = nullptr;
    EXPECT_EQ(step.done, 1);
    EXPECT_EQ(PFEI::CMsgPFEChangeItemValue::itemReceivers().getReceiverCount("Speed"), 1);
}

TEST_F(CPlatformEmulatorMGRTest, WithoutItsNamespaceTheEmulatorRunsOnTheBuiltInOne)
{
    PFE::CPlatformEmulatorMGR::create();
    ASSERT_NE(PFE::CPlatformEmulatorMGR::getInstance()->getNamespace(), nullptr);
    EXPECT_EQ(PFE::CPlatformEmulatorMGR::getInstance()->getNamespace()->getSourceName(), "the built-in namespace");
    EXPECT_TRUE(wasTraced("no class catalogue entry \"ExpressionNamespace\": the emulator runs on the built-in namespace"));
    PFE::CPlatformEmulatorMGR::destroy();
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));

    writeCatalogue("Missing");
    PFE::CPlatformEmulatorMGR::create();
    EXPECT_TRUE(wasTraced("V:\\Missing1.xml: the expression namespace file cannot be read"));
    EXPECT_TRUE(wasTraced("V:\\Missing1.xml: the expression namespace is refused; the emulator runs on the built-in namespace"));
    EXPECT_TRUE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));
    // The built-in namespace is the shipped one: the machine runs whole on it.
    for (const char* point : {"stPresserFoot", "stThreadTension", "uartKmt"}) {
        EXPECT_TRUE(IOPI::IIOPointMGR::getInstance()->existsIOPoint(point)) << point;
    }
    EXPECT_TRUE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("IO_IicDevice"));
}

TEST_F(CPlatformEmulatorMGRTest, CreateReturnsOnceThePointsAndTheIicDeviceAreRegistered)
{
    writeMachine(false);
    PFE::traceChannel().setLevel(TCSI::Level::Info);
    PFE::CPlatformEmulatorMGR::create();
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    EXPECT_TRUE(points->existsIOPoint("diIn"));
    EXPECT_NE(IOPI::IIicDevice::fromIOPoint(points->getIOPoint("IO_IicDevice")), nullptr);
    EXPECT_TRUE(wasTraced("V:\\PFE\\Machine1.xml: 2 expressions loaded, 1 I/O points registered"));
    // Without an item nothing ever announces itself: the emulator stays idle.
    MSGI::IMsgChannel::startMessaging();
    announceItems();
    step(3);
    EXPECT_FALSE(initialized());
    PFE::CPlatformEmulatorMGR::destroy();
    EXPECT_FALSE(points->existsIOPoint("diIn"));
    EXPECT_FALSE(points->existsIOPoint("IO_IicDevice"));
}

TEST_F(CPlatformEmulatorMGRTest, TheFirstItemStartsOneTickPerFrameworkTickOnceMessagingRuns)
{
    writeMachine(true);
    PFE::CPlatformEmulatorMGR::create();
    makeCounter();
    announceItems();
    step(3);
    EXPECT_FALSE(initialized());
    // Even in initialized, no tick comes before messaging runs.
    emulated().requestInitialized();
    EXPECT_TRUE(initialized());
    step(3);
    onEmulatorThread([] {});
    EXPECT_EQ(counter->ticks(), 0);

    // The held description reaches the emulator now, which is initialized already.
    MSGI::IMsgChannel::startMessaging();
    for (int expected = 1; expected <= 3; ++expected) {
        step(1);
        EXPECT_TRUE(testing_support::eventually([&] { return counter->ticks() >= expected; }));
        onEmulatorThread([] {});
        EXPECT_EQ(counter->ticks(), expected);
    }
    EXPECT_TRUE(initialized());
}

TEST_F(CPlatformEmulatorMGRTest, ABlockedEmulatorThreadGetsOneLateTickNotABurst)
{
    writeMachine(true);
    PFE::CPlatformEmulatorMGR::create();
    MSGI::IMsgChannel::startMessaging();
    makeCounter();
    announceItems();
    ASSERT_TRUE(testing_support::eventually([&] { return initialized(); }));
    counter->block();
    step(1);
    ASSERT_TRUE(counter->waitUntilBlocked());
    // Five framework ticks (50 ms) while the thread is held.
    step(5);
    counter->release();
    onEmulatorThread([] {});
    onEmulatorThread([] {});
    EXPECT_EQ(counter->ticks(), 2);
    step(1);
    EXPECT_TRUE(testing_support::eventually([&] { return counter->ticks() == 3; }));
}

TEST_F(CPlatformEmulatorMGRTest, TheTickRestsWhileTheShaftStandsAndComesBackAtTheNextFrameworkTick)
{
    writeCatalogue("PFE\\Machine");
    std::ofstream(root / "Machine1.xml", std::ios::binary)
        << document(floatingInput("speed", "Speed", "0") + floatingOutput("shown", "Speed", reference("Value", "speed")) +
                    expression("rotor", "Rotor", attribute("InitialValue", "Float", "0"), reference("Input", "speed")));
    PFE::CPlatformEmulatorMGR::create();
    MSGI::IMsgChannel::startMessaging();
    announceItems();
    ASSERT_TRUE(testing_support::eventually([&] { return initialized(); }));
    const PFE::CExpressionNamespace& space = *PFE::CPlatformEmulatorMGR::getInstance()->getNamespace();
    auto& speed = static_cast<PFE::CInputExpression&>(*space.getExpressions().at("speed"));
    const PFE::CExpression& rotor = *space.getExpressions().at("rotor");
    const PFE::CTickDemand& demand = PFE::CTickDemand::instance();
    const std::int32_t freeSlots = MSGI::CTimerCBMgr::instance().getFreeCount();
    const auto tick = [&] {
        step(1);
        onEmulatorThread([] {});
    };

    // The rotor takes the first tick to start; the second finds nothing needing it.
    tick();
    EXPECT_FALSE(demand.isResting());
    tick();
    EXPECT_TRUE(demand.isResting());
    EXPECT_EQ(MSGI::CTimerCBMgr::instance().getFreeCount(), freeSlots + 1);

    // Ten turns a second: a tenth of a turn on each framework tick, the first one included.
    speed.setValue(10.0);
    EXPECT_FALSE(demand.isResting());
    for (int ticks = 1; ticks <= 3; ++ticks) {
        tick();
        EXPECT_NEAR(rotor.peekValue(), 0.1 * ticks, 1e-12) << ticks;
    }
    speed.setValue(0.0);
    tick();
    tick();
    EXPECT_TRUE(demand.isResting());
    EXPECT_NEAR(rotor.peekValue(), 0.3, 1e-12);
    step(5);
    onEmulatorThread([] {});
    EXPECT_NEAR(rotor.peekValue(), 0.3, 1e-12);
    // Ended, the emulator leaves no timer running.
    PFE::CPlatformEmulatorMGR::destroy();
    EXPECT_EQ(MSGI::CTimerCBMgr::instance().getFreeCount(), freeSlots + 1);
}

TEST_F(CPlatformEmulatorMGRTest, TheIicDeviceKeepsTheEepromInAFileAndRefusesTransfersBeyondIt)
{
    PFE::CPlatformEmulatorMGR::create();
    IOPI::IIicDevice& device = *IOPI::IIicDevice::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint("IO_IicDevice"));
    EXPECT_EQ(device.getSize(), 4096u);
    TransferResult done;
    std::uint8_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 0xAB);
    // No file: the buffer stays as it was, and the read is done.
    device.read(0, buffer, 16, &done);
    EXPECT_EQ(done.result, "read");
    EXPECT_EQ(std::count(std::begin(buffer), std::end(buffer), 0xAB), 16);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    device.write(100, bytes, 4, &done);
    EXPECT_EQ(done.result, "written");
    EXPECT_EQ(std::filesystem::file_size(root / "EEPROM"), 104u);
    // A read past the end of the file keeps the bytes it cannot read.
    device.read(100, buffer, 8, &done);
    EXPECT_EQ(done.result, "read");
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xAB, 0xAB, 0xAB, 0xAB}));
    for (const auto& [address, length] : {std::pair<std::uint32_t, std::uint32_t>{4093, 4}, {4097, 0}, {0xFFFFFFFF, 2}}) {
        done.result.clear();
        device.write(address, bytes, length, &done);
        EXPECT_EQ(done.result, "error 1") << address;
        device.read(address, buffer, length, &done);
        EXPECT_EQ(done.result, "error 1") << address;
    }
    EXPECT_EQ(std::filesystem::file_size(root / "EEPROM"), 104u);
}

TEST_F(CPlatformEmulatorMGRTest, TheListenersInitialiseStepWaitsForTheItemsAndMessagingStaysOff)
{
    writeMachine(true);
    PFE::CPlatformEmulatorMGR::create();
    PFE::CListenerMGR listener;
    testing_support::StepOutcome initialised;
    SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&initialised));
    listener.doInitialize(token);
    EXPECT_EQ(initialised.done, 0);
    token = nullptr;
    EXPECT_EQ(initialised.done, 1);
    listener.onSystemInitialized();
    EXPECT_FALSE(MSGI::IMsgChannel::isMessagingStarted());
    // The held description does not reach the emulator, which stays idle.
    step(3);
    EXPECT_FALSE(initialized());
    testing_support::StepOutcome terminating;
    listener.doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&terminating)));
    EXPECT_EQ(terminating.done, 1);
}

// The manager lets the emulator's thread go right after the shut-down: an emulator that the
// framework had still to delete then would be left behind. An action queued behind the
// shut-down holds the thread between the shut-down and the deletion.
TEST_F(CPlatformEmulatorMGRTest, TheShutDownReturnsOnceTheEmulatorIsDeleted)
{
    writeMachine(false);
    std::atomic<bool> deleted{false};
    auto* noting = new NotingEmulator(emulator->thread, deleted);
    ASSERT_TRUE(noting->startBehavior());
    noting->startup();

    std::promise<void> release;
    std::thread holder([&] { emulator->run([&] { release.get_future().wait(); }); });
    std::this_thread::sleep_for(50ms);
    std::atomic<bool> deletedAtReturn{false};
    std::thread stopper([&] {
        noting->shutdown();
        deletedAtReturn = deleted.load();
    });
    std::this_thread::sleep_for(50ms);
    auto& behind = make<thread_manager_testing::OnThread>(emulator->thread);
    std::thread slow([&] { EXPECT_TRUE(behind.run([] { std::this_thread::sleep_for(200ms); })); });
    std::this_thread::sleep_for(50ms);
    release.set_value();
    holder.join();
    stopper.join();
    slow.join();
    EXPECT_TRUE(deletedAtReturn);
    EXPECT_TRUE(deleted);
}
