/*
 * Checks that the device manager answers requests through a callback on its own thread. A test
 * registers devices, asks by name or for the whole list, and waits in CAnswers until the expected
 * number of answers has arrived. The manager thread adds the answers and the test thread reads
 * them, so both go through one mutex and a condition variable. Devices and callbacks are locals of
 * the test, so they must be unregistered, or have had their answers, before they go out of scope.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "framework/FrameworkTesting.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace {

using namespace std::chrono_literals;

// A device with an empty catalogue that keeps nothing.
class CNamedDevice : public SDD::CCatalogDevice {
public:
    explicit CNamedDevice(std::string name) : CCatalogDevice(std::move(name), nullptr) {}
};

// Records every answer with the thread it came on.
class CAnswers : public SDDI::IDeviceNotificationCB {
public:
    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices) override
    {
        std::string names;
        while (devices->hasNext()) names += devices->next()->getName() + ";";
        // An enumerator that has run out answers null, also when asked again.
        EXPECT_EQ(devices->next(), nullptr);
        // The receiver owns the enumerator it is handed and has to delete it.
        delete devices;
        add("list " + names);
    }
    void deviceNotificationOnActivated(SDDI::ILogicDevice* device) override { add("on " + device->getName()); }
    void deviceNotificationOnPassivated(SDDI::ILogicDevice* device) override { add("off " + device->getName()); }
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device) override
    {
        add("device " + (device ? device->getName() : std::string("null")));
    }

    // The answers, once there are at least count of them.
    std::vector<std::string> await(std::size_t count)
    {
        // Returns a copy taken under the lock. If the answers do not come within 10 seconds it
        // returns what there is, so the caller's comparison fails instead of the test hanging. A
        // count of 0 is met at once and gives a snapshot.
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, 10s, [&] { return m_answers.size() >= count; });
        return m_answers;
    }
    std::vector<OXF::OMOSThreadId> threads()
    {
        std::lock_guard lock(m_lock);
        return m_threads;
    }

private:
    void add(const std::string& answer)
    {
        {
            // Answer and thread are added under one lock, so the two lists keep the same length
            // and order.
            std::lock_guard lock(m_lock);
            m_answers.push_back(answer);
            m_threads.push_back(OXF::getOSFactory()->getCurrentThreadId());
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_answers;
    std::vector<OXF::OMOSThreadId> m_threads;
};

class CDeviceMGRTest : public framework_testing::FrameworkTest {};

}  // namespace

TEST_F(CDeviceMGRTest, AnswersByNameAndListOnItsOwnThread)
{
    SDD::CDeviceMGR manager;
    // Declared after the manager and so destroyed before it, which is why both devices are
    // unregistered at the end of the test.
    CNamedDevice card("PC_CARD");
    CNamedDevice backup("PC_CARD/Backup");
    manager.registerDevice(&card);
    manager.registerDevice(&backup);

    CAnswers answers;
    manager.getDeviceByName("PC_CARD/Backup", &answers);
    manager.getDeviceByName("pc_card", &answers);
    manager.getKnownDevices(&answers);
    // Waiting for all three also keeps answers alive until the manager has finished with it. The
    // lookup respects case, so pc_card yields null.
    EXPECT_EQ(answers.await(3),
              (std::vector<std::string>{"device PC_CARD/Backup", "device null", "list PC_CARD;PC_CARD/Backup;"}));
    for (OXF::OMOSThreadId thread : answers.threads()) EXPECT_EQ(thread, manager.getManagerThread()->getOSThreadId());
    manager.unregisterDevice(&card);
    manager.unregisterDevice(&backup);
}

TEST_F(CDeviceMGRTest, ObserversHearOfDevicesComingAndGoing)
{
    SDD::CDeviceMGR manager;
    CAnswers observer;
    manager.registerNotificationCB(&observer);
    CNamedDevice personal("Personal");
    manager.registerDevice(&personal);
    EXPECT_EQ(observer.await(1), std::vector<std::string>{"on Personal"});
    manager.unregisterDevice(&personal);
    // Heard before unregisterDevice returns, so the device may be deleted at once.
    EXPECT_EQ(observer.await(0), (std::vector<std::string>{"on Personal", "off Personal"}));
    manager.unregisterNotificationCB(&observer);
    CNamedDevice combination("MyCombination");
    manager.registerDevice(&combination);
    CAnswers asker;
    manager.getKnownDevices(&asker);
    // The list already names MyCombination, so the manager had taken the registration in by then;
    // the observer, unregistered before it, must still hold its two old entries.
    EXPECT_EQ(asker.await(1), std::vector<std::string>{"list MyCombination;"});
    EXPECT_EQ(observer.await(0).size(), 2u);
    manager.unregisterDevice(&combination);
}

TEST_F(CDeviceMGRTest, InstanceIsInstalledOnceAndNullNamesAreFailedChecks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the manager runs a thread
    EXPECT_EQ(SDDI::IDeviceMGR::getInstance(), nullptr);
    SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
    ASSERT_NE(SDDI::IDeviceMGR::getInstance(), nullptr);
    CAnswers answers;
    // The statement runs in a child process, so the instance here survives it. The empty pattern
    // accepts whatever the child prints.
    EXPECT_DEATH(SDDI::IDeviceMGR::getInstance()->getDeviceByName(nullptr, &answers), "");
    EXPECT_DEATH(SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR), "");
    SDDI::IDeviceMGR::deleteInstance();
    EXPECT_EQ(SDDI::IDeviceMGR::getInstance(), nullptr);
    // Deleting when no instance is left must do nothing.
    SDDI::IDeviceMGR::deleteInstance();
}
