// The parameter services in a running system: the system manager on the stepped tick takes
// the serial protocol (on a free loopback port), the persistence manager and the parameter
// controller through their steps, as the program entry does; the EEPROM device works on its
// image file and the EEPROM parameter keeper is installed. The data root holds a class
// catalogue with the public set "TEST" and its stored definition "TEST1.xml":
//
//     14  SEW_THREAD_TENSION  float  0x1B  DEFAULT 2.5 in 0 to 9
//     259 QEL_WELCOME_TEXT    text   0x0F  DEFAULT "hello"
//     307 SEW_SPEED_LIMIT     long   0x4B  DEFAULT 800 in 0 to 1000   (EEPROM)
//     684 QEL_SOC_RT_IP       text   0x41  DEFAULT "0.0.0.0"          (EEPROM)
//
// Public sets and receivers live on worker threads; probes record the announcements they get.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "messaging/MessagingTesting.h"
#include "messaging/SPDS/CSerialProtokollMGR.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "parameters/PAC/CParameterControllerMGR.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameterEEPromArchive.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDDWin32/CFileIicDevice.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"
#include "system/SYM/CSystemMGR.h"

namespace param_system_testing {

using namespace std::chrono_literals;
using messaging_testing::Worker;
using testing_support::eventually;

inline std::string catalogueText()
{
    return "<root>\r\n<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n"
           "<Element v=\"PLA_CClassClass\">\r\n<ClassName>ParameterSet</ClassName>\r\n"
           "<ImportFileName>PAC\\ParameterSet</ImportFileName>\r\n</Element>\r\n"
           "<Element v=\"PLA_CClassClass\">\r\n<ClassName>TEST</ClassName>\r\n"
           "<ImportFileName>PAC\\TEST</ImportFileName>\r\n<Flags>1 </Flags>\r\n</Element>\r\n"
           "</CLASS_CATALOG>\r\n<nextObjIds>\r\n<e>1 </e>\r\n<e>1 </e>\r\n</nextObjIds>\r\n"
           "</PLA_CClassCatalog>\r\n</root>\r\n";
}

inline std::string storedSetText()
{
    return "<root>\r\n<TEST ID=\"1\" VERSION=\"0\">\r\n<ParameterSet ID=\"0\" VERSION=\"0\">\r\n<Content>\r\n"
           "<Element v=\"Parameter\">\r\n<ID>14 </ID>\r\n<Min>0.0</Min>\r\n<Max>9.0</Max>\r\n<Def>2.5</Def>\r\n"
           "</Element>\r\n"
           "<Element v=\"Parameter\">\r\n<ID>259 </ID>\r\n<Def>hello</Def>\r\n</Element>\r\n"
           "<Element v=\"Parameter\">\r\n<ID>307 </ID>\r\n<Min>0 </Min>\r\n<Max>1000 </Max>\r\n<Def>800 </Def>\r\n"
           "</Element>\r\n"
           "<Element v=\"Parameter\">\r\n<ID>684 </ID>\r\n<Def>0.0.0.0</Def>\r\n</Element>\r\n"
           "</Content>\r\n</ParameterSet>\r\n</TEST>\r\n</root>\r\n";
}

// The effective value of a parameter as text ("none" without one).
inline std::string valueOf(const PARI::CParameter* parameter)
{
    const PARI::CVariant* value = parameter != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
    std::string text;
    return value == nullptr ? "none" : PARI::CVariant::toString(value, text);
}

// Records "id=value" for every announcement of the ids it listens to.
class ChangedProbe : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    explicit ChangedProbe(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(std::to_string(message.getParameterId()) + "=" + valueOf(message.getParameter().get()));
        }
        m_changed.notify_all();
    }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // Waits for the count of announcements; true when they came.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_seen.size() >= count; });
    }
    std::string last()
    {
        std::lock_guard lock(m_mutex);
        return m_seen.empty() ? "" : m_seen.back();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_seen;
};

// Counts the stores a public set was about to make and can veto change requests.
class CountingCB : public PARI::CPublicParamSetPacker::CPublicParamSetPackerCB {
public:
    MMU::CRcPtr<PARI::CParameter> filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request) override
    {
        ++filtered;
        return request.isNull() || request->getId() == veto.load() ? MMU::CRcPtr<PARI::CParameter>() : request;
    }
    bool isStoreAllowed() override
    {
        ++stores;
        return true;
    }
    void notifyChanged(const MMU::CRcPtr<PARI::CParameter>&) override { ++notified; }

    std::atomic<std::int32_t> veto{-1};
    std::atomic<int> filtered{0};
    std::atomic<int> stores{0};
    std::atomic<int> notified{0};
};

class ParamSystemTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        testing_support::writeFile(root / "ClassCatalog.oba", catalogueText());
        testing_support::writeFile(root / "TEST1.xml", storedSetText());
        IOPMgr::CIOPointMGR::create();
        channel = new UCSWin32::CCommunicationChannelTcpIp("127.0.0.1", 0);
        iic = std::make_unique<SDDWin32::CFileIicDevice>("EEPROM");
        SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(*iic));
        PARI::CParameterEEPromArchive::install();
        SYM::CSystemMGR::create();
        add<SPDS::CSerialProtokollMGR, SPDI::ISerialProtokollMGR>(&SPDI::ISerialProtokollMGR::setInstance);
        add<PLA::CPersistenceMGR, PLAI::IPersistenceMGR>(&PLAI::IPersistenceMGR::registerSubSystem);
        add<PAC::CParameterControllerMGR>(&PAC::CParameterControllerMGR::setInstance);
        addManagers();
        OXF::start(true, 0);
        MSGI::IMsgChannel::startMessaging();
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        ASSERT_TRUE(lines.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
        tst = worker("TST");
    }
    void TearDown() override
    {
        SYM::CSystemMGR::requestTermination();
        // The system manager pauses after "Bye" on a timeout.
        EXPECT_TRUE(eventually([&] {
            step(10);
            return m_ended.load();
        }));
        if (m_entry.joinable()) m_entry.join();
        PARI::CParameterEEPromArchive::uninstall();
        SDDI::IEepromDevice::deleteInstance();
        iic.reset();
        delete channel;
        IOPMgr::CIOPointMGR::destroy();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        MessagingTest::TearDown();
        TCSI::setTraceController(nullptr);
    }

    // The public set "TEST" loaded on the worker "TST".
    PARI::CPublicParamSetPacker& loadedSet(const char* name = "TEST")
    {
        auto& set = makeOn<PARI::CPublicParamSetPacker>(tst, std::string(name));
        tst.run([&] { loaded = set.load(); });
        return set;
    }
    std::uint16_t port() const { return channel->getPort(); }

    // Further subsystem managers of a derived fixture, made before the system starts.
    virtual void addManagers() {}
    template <class Manager, class Interface = Manager>
    void add(void (*setter)(Interface*))
    {
        auto* manager = new Manager;
        manager->registerWithThreadMgr();
        setter(manager);
    }

    // A callback that outlives the test body: a set may still call it while the system ends.
    CountingCB& countingCB() { return m_callbacks.emplace_back(); }

    testing_support::TraceLineCollector lines;
    Worker tst;
    bool loaded = false;

private:
    UCSWin32::CCommunicationChannelTcpIp* channel = nullptr;
    std::unique_ptr<SDDWin32::CFileIicDevice> iic;
    std::thread m_entry;
    std::atomic<bool> m_ended{false};
    std::deque<CountingCB> m_callbacks;
};

}  // namespace param_system_testing
