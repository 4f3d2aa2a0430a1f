// Helpers of the data-exchange tests: requests and replies of protocol id 4 built and taken
// apart, storage devices for the tests (one holding stored objects, one that answers only
// when the test lets it), and a running system with the data exchange, reached by a tool
// over a real loopback socket.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/CDataExchangeMGR.h"
#include "machine/ADX/CService.h"
#include "machine/ADX/TraceChannel.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/SpdTesting.h"
#include "parameters/ParamSystemTesting.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"

namespace adx_testing {

using namespace std::chrono_literals;
using Items = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint8_t kId = 4;

inline std::string u32(std::uint32_t value)
{
    std::string bytes;
    ADX::appendUInt32(bytes, value);
    return bytes;
}

// The frame of a request.
inline std::string request(const std::string& name, const ADX::CBody& body = ADX::CBody())
{
    const std::string content = ADX::makeContent(name, body);
    return ADX::frameHeader(content.size()) + content;
}
// An acknowledgement.
inline std::string acknowledge(bool ok)
{
    return request("Status", ADX::CBody().boolean("Result", ok));
}

// The items of a body; false when they do not fill it exactly.
inline bool parseItems(const std::string& body, Items& items)
{
    std::size_t at = 0;
    while (at < body.size()) {
        if (body.size() - at < 4) return false;
        const std::uint32_t tagLength = ADX::uint32At(body.data() + at);
        at += 4;
        if (body.size() - at < tagLength + 4ull) return false;
        std::string tag = body.substr(at, tagLength);
        at += tagLength;
        const std::uint32_t valueLength = ADX::uint32At(body.data() + at);
        at += 4;
        if (body.size() - at < valueLength) return false;
        items.emplace_back(std::move(tag), body.substr(at, valueLength));
        at += valueLength;
    }
    return true;
}

// A frame taken apart: its content's name, its items and the bytes that follow the body.
struct Reply {
    bool wellFormed = false;
    std::string name;
    Items items;
    std::string payload;

    // The value of the first item of the tag ("<none>" without one).
    std::string value(const std::string& tag) const
    {
        for (const auto& [t, v] : items) {
            if (t == tag) return v;
        }
        return "<none>";
    }
    std::int32_t integer(const std::string& tag) const
    {
        const std::string v = value(tag);
        return v.size() == 4 ? static_cast<std::int32_t>(ADX::uint32At(v.data())) : -999;
    }
    std::vector<Items> nested(const std::string& tag) const
    {
        std::vector<Items> all;
        for (const auto& [t, v] : items) {
            if (t != tag) continue;
            Items inner;
            EXPECT_TRUE(parseItems(v, inner)) << tag;
            all.push_back(inner);
        }
        return all;
    }
};

inline Reply parseFrame(const std::string& frame)
{
    Reply reply;
    if (frame.size() < 16 || frame.compare(0, 4, "\xAA\x77\x23\x55") != 0) return reply;
    if (ADX::uint32At(frame.data() + 4) != frame.size() - 8) return reply;
    const std::uint32_t nameLength = ADX::uint32At(frame.data() + 8);
    if (frame.size() < 16ull + nameLength) return reply;
    reply.name = frame.substr(12, nameLength);
    const std::size_t bodyAt = 16 + nameLength;
    const std::uint32_t bodyLength = ADX::uint32At(frame.data() + bodyAt - 4);
    if (frame.size() - bodyAt < bodyLength) return reply;
    reply.wellFormed = parseItems(frame.substr(bodyAt, bodyLength), reply.items);
    reply.payload = frame.substr(bodyAt + bodyLength);
    return reply;
}

inline std::string statusFrame(bool ok, std::int32_t code)
{
    return request("Status", ADX::CBody().boolean("Result", ok).integer("Message", code));
}

// A device of stored objects in memory: folders of the root with entries holding properties.
class CObjectDevice : public SDD::CCatalogDevice {
public:
    CObjectDevice(const std::string& name, OXF::OMThread* thread) : CCatalogDevice(name, thread) {}
    ~CObjectDevice() override { endRequests(); }

    PCC::CCatalogFolder* rootFolder() const { return root().get(); }

    // A folder of the root.
    MMU::CRcPtr<PCC::CCatalogFolder> addObject(const std::string& name, std::uint16_t id)
    {
        MMU::CRcPtr<PCC::CCatalogFolder> folder(new PCC::CCatalogFolder(name));
        folder->setObjectId(id);
        root()->addChild(PCC::CCatalogFolder::CNodePtr(folder.get()));
        return folder;
    }
    // An entry of the folder with one long property.
    static void addItem(PCC::CCatalogFolder& folder, const std::string& name, std::int32_t property, std::int32_t value)
    {
        PCC::CCatalogFolder::CNodePtr entry(new PCC::CCatalogEntry(name));
        entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(property, new PARI::CVariant(value))));
        folder.addChild(entry);
    }
};

// A device whose catalogue comes only when the test hands it out.
class CLateDevice : public SDDI::ILogicDevice {
public:
    explicit CLateDevice(std::string name) : m_name(std::move(name)), m_root(new PCC::CCatalogFolder(m_name)) {}

    std::string getName() const override { return m_name; }
    bool isOnDeviceThread() const override { return false; }
    void openCatalog(SDDI::ILogicDeviceClientCB* client) override
    {
        std::lock_guard lock(m_lock);
        m_waiting.push_back(client);
        m_changed.notify_all();
    }
    // Waits for a request, then answers it with the root folder; false when none came.
    bool answerOne()
    {
        SDDI::ILogicDeviceClientCB* client = nullptr;
        {
            std::unique_lock lock(m_lock);
            if (!m_changed.wait_for(lock, 10s, [&] { return !m_waiting.empty(); })) return false;
            client = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
        }
        client->logicDeviceReceiveFolder(m_root);
        return true;
    }
    bool hasRequest()
    {
        std::lock_guard lock(m_lock);
        return !m_waiting.empty();
    }

    void registerObserver(SDDI::ILogicDeviceClientCB*) override {}
    void unregisterObserver(SDDI::ILogicDeviceClientCB*) override {}
    void makeUniqueName(const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB* client) override { client->logicDeviceError(); }
    void createCatalogEntry(const std::string&, const CPropertiesPtr&, const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB* client) override
    {
        client->logicDeviceError();
    }
    void createFolder(const std::string&, const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB* client) override { client->logicDeviceError(); }
    void deleteCatalogEntry(const std::string&, const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB* client) override
    {
        client->logicDeviceError();
    }
    void deleteFolder(const std::string&, const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB* client) override { client->logicDeviceError(); }
    void changeCatalogEntry(const PCC::CCatalogEntry*, const CPropertiesPtr&, bool, SDDI::ILogicDeviceClientCB* client) override
    {
        client->logicDeviceError();
    }
    void changeCatalogFolder(const PCC::CCatalogFolder*, const CPropertiesPtr&, SDDI::ILogicDeviceClientCB* client) override
    {
        client->logicDeviceError();
    }
    void openCatalogEntryReader(const PCC::CCatalogEntry*, SDDI::ILogicDeviceClientCB* client) override { client->logicDeviceError(); }
    void openCatalogEntryWriter(const PCC::CCatalogEntry*, SDDI::ILogicDeviceClientCB* client) override { client->logicDeviceError(); }
    double getFreeSpace() override { return -1; }
    double getTotalSpace() override { return 1000; }

private:
    std::string m_name;
    MMU::CRcPtr<PCC::CCatalogFolder> m_root;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SDDI::ILogicDeviceClientCB*> m_waiting;
};

// The parameter system of the parameter tests with the bus, the device manager with the
// folder devices of the data root (and the test's own devices), and the data exchange; a tool
// is connected and the service waits for requests.
class AdxSystemTest : public param_system_testing::ParamSystemTest {
protected:
    void SetUp() override
    {
        ADX::traceChannel().setLevel(TCSI::Level::Info);
        ParamSystemTest::SetUp();
        ASSERT_TRUE(tool.connectWithin(port()));
        ASSERT_TRUE(tool.awaitAnnounced({kId}));
        // The start's notification is not sent while no tool is connected; one that reached the
        // tool goes unanswered: the service goes offline and comes back.
        ASSERT_TRUE(testing_support::eventually([&] {
            return service().isInState(ADX::CService::kSendNotification) || traced("No PC connected: notification not sent.");
        }));
        if (service().isInState(ADX::CService::kSendNotification)) {
            ASSERT_TRUE(stepUntil(ADX::CService::kOffline));
        }
        ASSERT_TRUE(stepUntil(ADX::CService::kAcceptCommand));
        while (tool.readMessageOf(kId, 50ms)) {
        }
        lines.clear();
    }
    void TearDown() override
    {
        tool.close();
        SDDWin32::CWin32FsDevice::destroyDevices();
        for (auto& device : devices) SDDI::IDeviceMGR::getInstance()->unregisterDevice(device.get());
        devices.clear();
        SDDI::IDeviceMGR::deleteInstance();
        ParamSystemTest::TearDown();
        ADX::traceChannel().resetLevel();
    }
    void addManagers() override
    {
        auto* manager = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(manager);
        SDDWin32::CWin32FsDevice::createDevices(*manager, root);
        addDevices(*manager);
        add<MSB::CMsgBusMGR, MSBI::IMsgBusMGR>(&MSBI::IMsgBusMGR::setInstance);
        add<ADX::CDataExchangeMGR, ADXI::IDataExchangeMGR>(&ADXI::IDataExchangeMGR::setInstance);
    }
    // The test's own devices, registered after the folder devices.
    virtual void addDevices(SDDI::IDeviceMGR&) {}
    void keep(SDDI::IDeviceMGR& manager, SDDI::ILogicDevice* device)
    {
        devices.emplace_back(device);
        manager.registerDevice(device);
    }

    ADX::CService& service() { return *static_cast<ADX::CDataExchangeMGR*>(ADXI::IDataExchangeMGR::findInstance())->getService(); }
    // Waits until the service's thread has handled what was queued to it so far.
    void settle()
    {
        if (m_onService == nullptr) m_onService = &make<thread_manager_testing::OnThread>(service().getThread());
        ASSERT_TRUE(m_onService->run([] {}));
    }
    // Steps the tick, one at a time, until the state is active (at most a minute of ticks).
    // Whether the channel "ADX" has traced a line of the text.
    bool traced(const std::string& text)
    {
        const std::vector<std::string> texts = lines.texts("ADX");
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool stepUntil(ADX::CService::EState state)
    {
        for (int tick = 0; tick < 6000; ++tick) {
            for (int look = 0; look < 5; ++look) {
                if (service().isInState(state)) return true;
                std::this_thread::sleep_for(1ms);
            }
            step(1);
        }
        return false;
    }
    void awaitAccepting()
    {
        ASSERT_TRUE(testing_support::eventually([&] { return service().isInState(ADX::CService::kAcceptCommand); }));
    }

    bool send(const std::string& frame) { return tool.sendMessage(kId, frame); }
    // The next message of id 4, "" when none came.
    std::string next(std::chrono::milliseconds limit = 10s) { return tool.readMessageOf(kId, limit).value_or(""); }
    // The reply to the request.
    std::string ask(const std::string& frame)
    {
        if (!send(frame)) return "";
        return next();
    }
    Reply askParsed(const std::string& frame) { return parseFrame(ask(frame)); }

    spd_testing::SpdClient tool;
    std::vector<MMU::CRcPtr<SDDI::ILogicDevice>> devices;

private:
    thread_manager_testing::OnThread* m_onService = nullptr;
};

// The device asked from the manager (null when none has the name).
inline MMU::CRcPtr<SDDI::ILogicDevice> findDevice(const std::string& name)
{
    auto* lookup = new SDDI::CDeviceLookup;
    SDDI::IDeviceMGR::getInstance()->getDeviceByName(name.c_str(), lookup);
    EXPECT_TRUE(lookup->await(10s));
    MMU::CRcPtr<SDDI::ILogicDevice> found(lookup->getDevice());
    lookup->done();
    return found;
}

// Runs one request on a device and waits for its answer.
inline SDDI::CDeviceAnswer::EKind askDevice(const std::function<void(SDDI::ILogicDeviceClientCB*)>& request,
                                            MMU::CRcPtr<PCC::CCatalogFolder>* folder = nullptr,
                                            MMU::CRcPtr<PCC::CCatalogEntry>* entry = nullptr)
{
    auto* answer = new SDDI::CDeviceAnswer;
    request(answer);
    EXPECT_TRUE(answer->await(10s));
    const SDDI::CDeviceAnswer::EKind kind = answer->getKind();
    if (folder != nullptr) *folder = answer->getFolder();
    if (entry != nullptr) *entry = answer->getEntry();
    answer->done();
    return kind;
}

}  // namespace adx_testing
