// Helpers of the accessory-link tests: the accessory's UART played by the test (an emulated
// UART whose writes the test reads as the wire and to whose reader it supplies bytes), the
// accessory's supply output, a parameter service for the writes, journals of what the link
// tells the rest of the machine, and a fixture with the framework on the stepped tick,
// messaging, a data root for scripts and logs, and the accessory-link manager taken through
// its steps on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/ClassRegistrations.h"
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "emulator/PFE/CUartOutputPoint.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/BCP/CBCPMGR.h"
#include "machine/BCP/CBCPUART.h"
#include "machine/BCP/TraceChannel.h"
#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/StepOutcome.h"
#include "support/TraceLineCollector.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace bcp_testing {

using Bytes = std::vector<std::uint8_t>;
using messaging_testing::Worker;

inline const Bytes kPing = {0xAA, 0x00, 0x00, 0x01, 0x00};

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A short-header package as the accessory sends it.
inline Bytes package(std::uint8_t protocol, const Bytes& payload)
{
    return Bytes{0xAA, protocol, static_cast<std::uint8_t>(payload.size() / 128),
                 static_cast<std::uint8_t>(payload.size() % 128)} +
           payload;
}

// An SP request: session id, command, data.
inline Bytes spRequest(std::int32_t session, std::uint8_t command, const Bytes& data)
{
    return package(0x01, Bytes{static_cast<std::uint8_t>(session / 128), static_cast<std::uint8_t>(session % 128),
                               command} +
                             data);
}
inline Bytes idBytes(std::int32_t id)
{
    return Bytes{static_cast<std::uint8_t>(id / 128), static_cast<std::uint8_t>(id % 128)};
}
// The SP reply on the wire, as the accessory gets it.
inline Bytes spReply(std::int32_t session, std::uint8_t command, std::uint8_t status, const Bytes& more = {})
{
    return package(0x01, Bytes{static_cast<std::uint8_t>(session / 128), static_cast<std::uint8_t>(session % 128),
                               static_cast<std::uint8_t>(command | 0x40), status} +
                             more);
}

// A script that waits that long and succeeds.
inline std::string waitScript(std::int32_t ms)
{
    return "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdWait\"><TimeoutMs>" +
           std::to_string(ms) + "</TimeoutMs></Element></Commands></CCmdComposite></OBJECT>";
}

// "AA 00 00 01 00".
inline std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The accessory's UART: every write the machine makes is kept with the stepped time it was
// made at; the test supplies what the accessory sends.
class PlayedAccessory : public PFE::CUartOutputPoint {
public:
    struct Write {
        std::int64_t atMs;
        Bytes bytes;
    };
    using Clock = std::function<std::int64_t()>;

    explicit PlayedAccessory(Clock clock) : m_clock(std::move(clock)) {}

    void send(const Bytes& bytes) { reader().supply(bytes); }
    std::vector<Write> writes()
    {
        std::lock_guard guard(m_mutex);
        return m_writes;
    }
    // The writes from the mark on, pings left out when asked.
    std::vector<Bytes> wire(std::size_t from = 0, bool withPings = false)
    {
        std::vector<Bytes> kept;
        const std::vector<Write> all = writes();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (withPings || all[i].bytes != kPing) kept.push_back(all[i].bytes);
        }
        return kept;
    }
    std::size_t mark() { return writes().size(); }
    // The times of the pings written from the mark on.
    std::vector<std::int64_t> pingTimes(std::size_t from = 0)
    {
        std::vector<std::int64_t> times;
        const std::vector<Write> all = writes();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].bytes == kPing) times.push_back(all[i].atMs);
        }
        return times;
    }
    // Called after each write with its bytes; may answer through send.
    std::function<void(const Bytes&)> onWrite;

protected:
    void onWritten(std::int32_t length) override
    {
        const Bytes bytes = fetchCommand(length);
        {
            std::lock_guard guard(m_mutex);
            m_writes.push_back({m_clock(), bytes});
        }
        if (onWrite) onWrite(bytes);
    }

private:
    Clock m_clock;
    std::mutex m_mutex;
    std::vector<Write> m_writes;
};

// The accessory's supply output.
class SupplyOutput : public IOPI::IDigitalOutput {
public:
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool disable() override { return restarts; }
    bool enable() override { return restarts; }
    bool startup() override { return true; }
    bool setValue(std::uint32_t v) override
    {
        value = static_cast<std::int32_t>(v);
        return true;
    }
    std::atomic<std::int32_t> value{-1};
    bool restarts = true;
};

// The parameter service of the ids it is given: it keeps every change request and, unless
// silent, announces the requested parameter.
class ParameterService : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    explicit ParameterService(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        {
            std::lock_guard guard(m_mutex);
            const PARI::CVariant* value = message.getParameter()->getValue(PARI::CParameter::Temp, true);
            std::string text;
            PARI::CVariant::toString(value, text);
            m_requests.push_back(std::to_string(message.getParameterId()) + "=" + text);
        }
        if (!silent) CMsgPARParameterChangedSender::send(message.getParameter());
    }
    std::vector<std::string> requests()
    {
        std::lock_guard guard(m_mutex);
        return m_requests;
    }
    std::atomic<bool> silent{false};

private:
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// What the link tells the machine: the packages read from the accessory (their bytes),
// connections ("lmv 1"), message boxes ("1 text") and the condition items reported ("36 1").
class Journal : public BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver,
                public BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver,
                public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowReceiver,
                public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver {
public:
    void receive(const BCPI::CMsgBCPPackage& m) override
    {
        const MMU::CRcPtr<BCPI::CBCPPackage> package = m.getPackage();
        if (!package.isNull() && package->getValue67() == 0) add(m_packages, hex(package->getBytes()));
    }
    void receive(const BCPI::CMsgBCPAppConnected& m) override
    {
        add(m_connections, m.getApp() + (m.getConnected() ? " 1" : " 0"));
    }
    void receive(const UICI::CMsgUICMessageBoxShow& m) override
    {
        add(m_boxes, std::to_string(m.getBoxType()) + " " + m.getText());
    }
    void receive(const CCVI::CMsgCCVConditionItemStateChanged& m) override
    {
        add(m_items, std::to_string(m.getConditionItem()) + (m.getFulFilled() ? " 1" : " 0"));
    }
    std::vector<std::string> packages() { return get(m_packages); }
    std::vector<std::string> connections() { return get(m_connections); }
    std::vector<std::string> boxes() { return get(m_boxes); }
    std::vector<std::string> items() { return get(m_items); }

private:
    void add(std::vector<std::string>& list, std::string entry)
    {
        std::lock_guard guard(m_mutex);
        list.push_back(std::move(entry));
    }
    std::vector<std::string> get(const std::vector<std::string>& list)
    {
        std::lock_guard guard(m_mutex);
        return list;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_packages;
    std::vector<std::string> m_connections;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_items;
};

// The manager on a thread of its own, with the accessory's UART and supply registered, taken
// through its steps by start; the time moves only when the test advances it.
class BcpTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        BCP::traceChannel().setLevel(TCSI::Level::Info);
        FSAWin32::CZipFileContainer::registerContainerType();
        MAIN::registerClasses();
        resetClassState();
        std::filesystem::create_directories(root / "PC_CARD");
        IOPMgr::CIOPointMGR::create();
        if (withUart()) IOPI::IIOPointMGR::getInstance()->registerIOPoint("uartPS2", &uart);
        if (withSupply()) {
            IOPI::IIOPointMGR::getInstance()->registerIOPoint("doLomvaraUsbSupplyOn",
                                                              static_cast<IOPI::IDigitalOutput*>(&supply));
        }
        tst = worker("TST");
        journal = &makeOn<Journal>(tst);
        MSGI::IMsgChannel::startMessaging();
    }
    void TearDown() override
    {
        stopManager();
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        MessagingTest::TearDown();
        IOPMgr::CIOPointMGR::destroy();
        resetClassState();
        BCP::traceChannel().resetLevel();
        TCSI::setTraceController(nullptr);
    }
    static void resetClassState()
    {
        PARI::CMsgPARParameterChanged::resetLastParameters();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
    }
    virtual bool withUart() const { return true; }
    virtual bool withSupply() const { return true; }

    // The manager through create, resolve, configuration, initialise, the run mode and start.
    void start(SYMI::ERunModes runMode = SYMI::Sewing)
    {
        manager = new BCP::CBCPMGR;
        manager->registerWithThreadMgr();
        bcp = Worker{manager->THMI::IThreadOwner::getThread(),
                     &make<thread_manager_testing::OnThread>(manager->THMI::IThreadOwner::getThread())};
        onBcp([&] {
            manager->doCreateSubSystem();
            resolved = manager->doResolveRelations();
            configured = manager->doReadConfiguration();
            manager->doInitialize(token());
            manager->doEnterRunMode(runMode, SYMI::Default, token());
            manager->doStart();
        });
        settle();
    }
    void stopManager()
    {
        if (manager == nullptr) return;
        onBcp([this] {
            manager->doPrepareTerminate(token());
            manager->doTerminate();
        });
        // Off its thread, which leaves the thread manager with it.
        delete manager;
        manager = nullptr;
    }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)); }
    void onBcp(std::function<void()> action) { bcp.run(std::move(action)); }
    BCP::CBCPUART& link() { return *manager->getUART(); }
    bool linkIs(BCP::CBCPUART::State state)
    {
        bool in = false;
        onBcp([&] { in = link().isIn(state); });
        return in;
    }

    // Lets the link's thread take what its events lead to, until several rounds through its
    // queue (and the test worker's) change nothing more.
    void settle()
    {
        std::size_t seen = progress();
        for (int quiet = 0, rounds = 0; quiet < 10 && rounds < 1000; ++rounds) {
            bcp.flush();
            tst.flush();
            const std::size_t now = progress();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }
    // Moves the stepped time on, 10 ms at a time, settling after each.
    void advance(std::int64_t ms)
    {
        for (std::int64_t done = 0; done < ms; done += 10) {
            tick();
            settle();
        }
    }
    std::int64_t nowMs() const { return ticks.now().count(); }
    // The accessory sends the bytes; the link takes them.
    void send(const Bytes& bytes)
    {
        uart.send(bytes);
        settle();
    }
    // Connects the accessory: it answers the next ping of the disconnected link at once.
    void connect()
    {
        uart.onWrite = [this](const Bytes& bytes) {
            if (bytes == kPing) uart.send(kPing);
        };
        for (int i = 0; i < 300 && !linkIs(BCP::CBCPUART::connected); ++i) advance(10);
        uart.onWrite = nullptr;
        ASSERT_TRUE(linkIs(BCP::CBCPUART::connected)) << traceText();
    }
    // Every line of the channel, as "level text".
    std::vector<std::string> linesOf(const char* channel)
    {
        std::vector<std::string> kept;
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId(channel);
        for (const auto& line : lines.lines()) {
            if (line.channel == hash) kept.push_back(std::to_string(line.level) + " " + line.text);
        }
        return kept;
    }
    bool hasLine(const char* channel, const std::string& levelAndText)
    {
        for (const std::string& line : linesOf(channel)) {
            if (line.rfind(levelAndText, 0) == 0) return true;
        }
        return false;
    }
    long countLines(const char* channel, const std::string& levelAndText)
    {
        const std::vector<std::string> all = linesOf(channel);
        return std::count(all.begin(), all.end(), levelAndText);
    }
    std::string traceText()
    {
        std::string text;
        for (const std::string& line : linesOf("BCP")) text += line + "\n";
        return text;
    }
    // Announces the parameter with that value (from the test worker).
    template <class T>
    void announce(std::int32_t id, T value)
    {
        tst.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
        });
        settle();
    }
    // A zip archive in the data root, made by the zip tool from the members given.
    void archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members)
    {
        const std::filesystem::path folder = root / (name + ".members");
        std::filesystem::create_directories(folder);
        std::string list;
        for (const auto& [member, text] : members) {
            testing_support::writeFile(folder / member, text);
            list += " '" + member + "'";
        }
        ASSERT_TRUE(testing_support::runIn(folder, "zip -q -X ../" + name + list));
    }

    testing_support::TraceLineCollector lines;
    testing_support::StepOutcome outcome;
    PlayedAccessory uart{[this] { return nowMs(); }};
    SupplyOutput supply;
    Worker tst{};
    Worker bcp{};
    Journal* journal = nullptr;
    BCP::CBCPMGR* manager = nullptr;
    bool resolved = false;
    bool configured = false;

private:
    std::size_t progress() { return lines.lines().size() + uart.writes().size(); }
};

}  // namespace bcp_testing
