// Helpers of the storage catalogue tests: a device that keeps its catalogue in memory and
// answers on a thread of its own (it can fail the next request of a kind, keep change requests
// unanswered until told, and be held in a gate), the real device manager, a client that
// records what reaches it, and a fixture that runs a catalogue on a UI thread of its own over
// the stepped tick.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/ThreadManagerTesting.h"
#include "persistence/SDD/CCatalogDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "support/TraceLineCollector.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"
#include "ui/UICUtil/TraceChannel.h"

namespace catalog_testing {

using testing_support::eventually;
using UICUtil::CUIStorageDeviceCatalog;
using Catalog = CUIStorageDeviceCatalog;
using CNodePtr = Catalog::CNodePtr;
using CFolderPtr = Catalog::CFolderPtr;
using CEntryPtr = Catalog::CEntryPtr;
using CParameterPtr = Catalog::CParameterPtr;

// A writer that only counts what it was given.
class CountingWriter : public SDDI::CDeviceCatalogWriter {
public:
    bool write(SERI::ISerializable&) override { return true; }
};

// A device whose catalogue lives in memory; it answers on its own thread.
class MemoryDevice : public SDD::CCatalogDevice {
public:
    MemoryDevice(std::string name, OXF::OMThread* thread) : CCatalogDevice(std::move(name), thread) {}
    ~MemoryDevice() override { endRequests(); }

    // Waits for the request being served and refuses later ones: called before the last
    // reference goes, so that the device's thread is done with the device before a destructor
    // of a class made from it runs.
    void end() { endRequests(); }

    // The next request of this kind ("create", "delete", "change", "unique", "writer") fails.
    void failNext(const std::string& kind)
    {
        std::lock_guard lock(m_lock);
        m_failing.insert(kind);
    }
    // Change requests are kept unanswered until answerKept.
    void keepChanges(bool on)
    {
        std::lock_guard lock(m_lock);
        m_keepChanges = on;
    }
    // Answers the kept change requests now, with an error.
    void answerKept()
    {
        std::vector<SDDI::ILogicDeviceClientCB*> kept;
        {
            std::lock_guard lock(m_lock);
            kept.swap(m_kept);
        }
        for (SDDI::ILogicDeviceClientCB* client : kept) CCatalogDevice::changeCatalogEntry(nullptr, {}, false, client);
    }
    std::size_t keptCount()
    {
        std::lock_guard lock(m_lock);
        return m_kept.size();
    }
    void setSpace(double free, double total)
    {
        m_free = free;
        m_total = total;
    }
    // The tree, for building it before the catalogue opens it.
    PCC::CCatalogFolder& tree() { return *root().get(); }

    void makeUniqueName(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client) override
    {
        CCatalogDevice::makeUniqueName(failing("unique") ? nullptr : folder, client);
    }
    void createCatalogEntry(const std::string& name, const CPropertiesPtr& properties, const PCC::CCatalogFolder* parent,
                            SDDI::ILogicDeviceClientCB* client) override
    {
        CCatalogDevice::createCatalogEntry(name, properties, failing("create") ? nullptr : parent, client);
    }
    void deleteCatalogEntry(const std::string& name, const PCC::CCatalogFolder* parent, SDDI::ILogicDeviceClientCB* client) override
    {
        CCatalogDevice::deleteCatalogEntry(name, failing("delete") ? nullptr : parent, client);
    }
    void changeCatalogEntry(const PCC::CCatalogEntry* entry, const CPropertiesPtr& properties, bool discard,
                            SDDI::ILogicDeviceClientCB* client) override
    {
        {
            std::lock_guard lock(m_lock);
            ++changes;
            if (discard) ++discards;
            if (m_keepChanges) {
                m_kept.push_back(client);
                return;
            }
        }
        CCatalogDevice::changeCatalogEntry(failing("change") ? nullptr : entry, properties, discard, client);
    }
    void openCatalogEntryWriter(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client) override
    {
        CCatalogDevice::openCatalogEntryWriter(failing("writer") ? nullptr : entry, client);
    }
    double getFreeSpace() override { return m_free; }
    double getTotalSpace() override { return m_total; }

    std::atomic<int> changes{0};
    std::atomic<int> discards{0};

protected:
    bool storeEntry(const PCC::CCatalogFolder&, PCC::CCatalogEntry&) override { return true; }
    bool storeFolder(const PCC::CCatalogFolder&, PCC::CCatalogFolder&) override { return true; }
    bool eraseEntry(const std::string&, PCC::CCatalogEntry&) override { return true; }
    bool renameNode(const std::string&, PCC::CCatalogNode&, const std::string&) override { return true; }
    bool discardContent(PCC::CCatalogEntry&) override { return true; }
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry&) override
    {
        return MMU::CRcPtr<SDDI::CDeviceCatalogWriter>(new CountingWriter);
    }

private:
    bool failing(const std::string& kind)
    {
        std::lock_guard lock(m_lock);
        return m_failing.erase(kind) > 0;
    }

    std::mutex m_lock;
    std::set<std::string> m_failing;
    bool m_keepChanges = false;
    std::vector<SDDI::ILogicDeviceClientCB*> m_kept;
    std::atomic<double> m_free{50};
    std::atomic<double> m_total{100};
};

// Records every call as a line ("error", "success", "writer <entry>", "visit <name>", ...).
class RecordingClient : public Catalog::ICatalogCB {
public:
    void visitEntry(const CConstEntryPtr& entry) override { add("visit " + entry->getName()); }
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override { add("visit folder " + folder->getName()); }
    void onCatalogError() override { add("error"); }
    void onCatalogSuccess() override { add("success"); }
    void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&, const CConstEntryPtr& entry) override
    {
        add("reader " + (entry.isNull() ? std::string("-") : entry->getName()));
    }
    void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&, const CConstEntryPtr& entry) override
    {
        add("writer " + (entry.isNull() ? std::string("-") : entry->getName()));
    }
    bool acceptFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>&) override { return foldersAccepted; }
    void onFolderChanged(const CFolderPtr& folder) override
    {
        std::lock_guard lock(m_lock);
        ++folderChanges;
        lastFolder = folder.isNull() ? "-" : folder->getName();
    }
    void onReceiveEntryName(const std::string& name) override { add("name " + name); }

    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    bool has(const std::string& call)
    {
        const std::vector<std::string> all = calls();
        return std::find(all.begin(), all.end(), call) != all.end();
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_calls.clear();
    }

    bool foldersAccepted = true;
    int folderChanges = 0;
    std::string lastFolder;

private:
    void add(std::string call)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// A name property (76) or any property of a long value.
inline CParameterPtr property(std::int32_t id, std::int32_t value)
{
    return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(value)));
}
inline CParameterPtr textProperty(std::int32_t id, const std::string& value)
{
    return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(value)));
}
inline CParameterPtr boolProperty(std::int32_t id, bool value)
{
    return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(value)));
}
// A parameter of the id without any value.
inline CParameterPtr emptyProperty(std::int32_t id)
{
    return CParameterPtr(new PARI::CParameter(id));
}

// A thumbnail property: a picture of one colour as a raw 24-bit image stream.
inline CParameterPtr thumbnail(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    BTI::CByteArray bytes(static_cast<std::uint16_t>(13 + width * height * 3));
    std::uint8_t* out = bytes.getData();
    const std::uint8_t header[13] = {'p', 'e', 'g', 0, 24, std::uint8_t(width), std::uint8_t(width >> 8),
                                     std::uint8_t(height), std::uint8_t(height >> 8), 0, 0, 0, 0};
    std::copy(header, header + 13, out);
    for (int i = 0; i < width * height; ++i) {
        out[13 + 3 * i] = red;
        out[14 + 3 * i] = green;
        out[15 + 3 * i] = blue;
    }
    return CParameterPtr(new PARI::CParameter(Catalog::kThumbnailProperty, new PARI::CVariant(bytes)));
}

// Puts a new node into the folder (before the device is in use).
inline PCC::CCatalogEntry* addEntry(PCC::CCatalogFolder& folder, const std::string& name,
                                    std::vector<CParameterPtr> properties = {})
{
    auto* entry = new PCC::CCatalogEntry(name);
    for (const CParameterPtr& p : properties) entry->setProperty(p);
    folder.addChild(CNodePtr(entry));
    return entry;
}
inline PCC::CCatalogFolder* addFolder(PCC::CCatalogFolder& folder, const std::string& name)
{
    auto* child = new PCC::CCatalogFolder(name);
    folder.addChild(CNodePtr(child));
    return child;
}

// The framework on the stepped tick, the device manager with a memory device "Card" on a
// thread of its own, and a catalogue made, connected, initialised and started on a UI thread.
class CatalogTest : public thread_manager_testing::ThreadManagerTest {
protected:
    // One array, so that every use is the very same text.
    static constexpr char kCard[] = "Card";

    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(&lines);
        manager = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(manager);
        deviceThread = startedThread("Card");
        device = new MemoryDevice(kCard, deviceThread);
        device->addRef();
        uiThread = startedThread("UI");
        ui = &make<thread_manager_testing::OnThread>(uiThread);
    }
    void TearDown() override
    {
        if (catalog != nullptr) endCatalog();
        if (device != nullptr) {
            unplug();
            device->end();
            device->release();
        }
        SDDI::IDeviceMGR::deleteInstance();
        ThreadManagerTest::TearDown();
    }

    void plug() { manager->registerDevice(device); }
    void unplug() { manager->unregisterDevice(device); }

    // Made, connected, initialised and started; the client attached when given.
    void startCatalog(RecordingClient* attached = nullptr)
    {
        onUi([&] {
            catalog = new Catalog(uiThread);
            catalog->create();
            catalog->connect();
            catalog->initialize({});
            catalog->startOnThread(uiThread);
            if (attached != nullptr) catalog->setCatalogCB(attached);
        });
        client = attached;
        ASSERT_TRUE(inState(Catalog::kAcquireDevice));
    }
    // Acquires the card and waits until its root folder is shown.
    void openCard(const CParameterPtr& search = {}, bool notify = false)
    {
        onUi([&] { catalog->acquireDevice(kCard, search, notify); });
        ASSERT_TRUE(inState(Catalog::kIdleCatalog));
        ASSERT_TRUE(eventually([&] { return onUiValue([&] { return !catalog->getRootFolder().isNull(); }); }));
    }
    // The owner lets go: the catalogue ends when no widget holds it any more.
    void endCatalog()
    {
        if (client != nullptr) onUi([&] { catalog->setCatalogCB(nullptr); });
        onUi([&] { catalog->terminate(); });
        catalog = nullptr;
        flushUi();
    }
    // Everything queued on the UI thread so far has run, the deletion of an ended catalogue
    // included (its end goes round the queue once more).
    void flushUi()
    {
        for (int i = 0; i < 4; ++i) onUi([] {});
    }

    void onUi(std::function<void()> code) { ASSERT_TRUE(ui->run(std::move(code))); }
    template <class Code>
    auto onUiValue(Code code) -> decltype(code())
    {
        decltype(code()) result{};
        EXPECT_TRUE(ui->run([&] { result = code(); }));
        return result;
    }
    bool inState(Catalog::EState state)
    {
        return eventually([&] { return onUiValue([&] { return catalog->isIn(state); }); });
    }
    // The names of the listed nodes.
    std::vector<std::string> listed()
    {
        return onUiValue([&] {
            std::vector<std::string> names;
            for (std::int32_t i = 0; i <= std::int32_t(catalog->getMax()); ++i) names.push_back(catalog->getNodeAt(i)->getName());
            return names;
        });
    }
    // The error lines of the catalogue.
    bool tracedError(const std::string& text)
    {
        return lines.waitFor("UICUtil", "CUIStorageDeviceCatalog error: " + text);
    }

    testing_support::TraceLineCollector lines;
    SDD::CDeviceMGR* manager = nullptr;
    OXF::OMThread* deviceThread = nullptr;
    MemoryDevice* device = nullptr;
    OXF::OMThread* uiThread = nullptr;
    thread_manager_testing::OnThread* ui = nullptr;
    Catalog* catalog = nullptr;
    // The client attached, if any; it outlives the catalogue's use of it.
    RecordingClient recorder;
    RecordingClient* client = nullptr;
};

// A device whose reader requests can be held back: while withholding, they stay unanswered
// until answerReaders, which answers them and counts them.
template <class Device>
class WithheldReaders : public Device {
public:
    using Device::Device;
    void withholdReaders(bool on) { m_withholdReaders = on; }
    void openCatalogEntryReader(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client) override
    {
        if (m_withholdReaders) {
            std::lock_guard lock(m_readersLock);
            m_withheldReaders.emplace_back(entry, client);
            return;
        }
        Device::openCatalogEntryReader(entry, client);
    }
    std::size_t answerReaders()
    {
        m_withholdReaders = false;
        std::vector<std::pair<const PCC::CCatalogEntry*, SDDI::ILogicDeviceClientCB*>> withheld;
        {
            std::lock_guard lock(m_readersLock);
            withheld.swap(m_withheldReaders);
        }
        for (const auto& [entry, client] : withheld) Device::openCatalogEntryReader(entry, client);
        return withheld.size();
    }

private:
    std::atomic<bool> m_withholdReaders{false};
    std::mutex m_readersLock;
    std::vector<std::pair<const PCC::CCatalogEntry*, SDDI::ILogicDeviceClientCB*>> m_withheldReaders;
};

}  // namespace catalog_testing
