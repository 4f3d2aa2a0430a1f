// Helpers of the embroidery control's tests as the client of a real storage catalogue: the
// user's designs, saved designs, test designs and the card as devices in memory whose entries
// read as their names and whose unique names and readers can be held back, and the control
// editing one design with the catalogue attached, on the control's thread or on its own.
#pragma once

#include "ControlTesting.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "persistence/SDD/CDeviceMGR.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CatalogTesting.h"

namespace catalog_control_testing {


// An entry's content is its name.
class NameReader : public SDDI::CDeviceCatalogReader {
public:
    explicit NameReader(std::string name) : m_name(std::move(name)) {}
    bool read(SERI::ISerializable& target) override
    {
        auto* bytes = dynamic_cast<UICSew::CSewEntryBytes*>(&target);
        if (bytes == nullptr) return false;
        *bytes = UICSew::CSewEntryBytes(m_name);
        return true;
    }

private:
    std::string m_name;
};

class DesignDevice : public catalog_testing::WithheldReaders<catalog_testing::MemoryDevice> {
public:
    using WithheldReaders::WithheldReaders;
    // While on, a unique-name request stays unanswered until answerNames.
    void withholdNames(bool on) { m_withhold = on; }
    void makeUniqueName(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client) override
    {
        if (m_withhold) {
            m_withheld.emplace_back(folder, client);
            return;
        }
        MemoryDevice::makeUniqueName(folder, client);
    }
    void answerNames()
    {
        m_withhold = false;
        for (const auto& [folder, client] : m_withheld) MemoryDevice::makeUniqueName(folder, client);
        m_withheld.clear();
    }
    std::size_t withheldCount() const { return m_withheld.size(); }

protected:
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override
    {
        return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new NameReader(entry.getName()));
    }

private:
    std::atomic<bool> m_withhold{false};
    std::vector<std::pair<const PCC::CCatalogFolder*, SDDI::ILogicDeviceClientCB*>> m_withheld;
};

class CatalogControlTest : public control_testing::ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        devices = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(devices);
        deviceThread = startedThread("Designs");
        // made[0] to made[3]; nothing opens the last two unless a test asks.
        for (const char* name : {"EmbroideryUserDesigns", "MyDesign", "EmbroideryTestDesigns", "EBY_PC_CARD"}) {
            auto* device = new DesignDevice(name, deviceThread);
            device->addRef();
            made.push_back(device);
        }
        for (const auto& [name, number] : {std::pair{"Rose", 3}, std::pair{"Tulip", 5}}) {
            catalog_testing::addEntry(made[0]->tree(), name, {catalog_testing::property(195, number), catalog_testing::boolProperty(78, false)});
        }
        catalog_testing::addEntry(made[1]->tree(), "Saved", {catalog_testing::boolProperty(78, false)});
        catalog_testing::addEntry(made[2]->tree(), "Test", {catalog_testing::property(195, 1)});
        catalog_testing::addEntry(made[3]->tree(), "Card", {catalog_testing::property(195, 1)});
        for (DesignDevice* device : made) devices->registerDevice(device);
    }
    void TearDown() override
    {
        endCatalogueAndControl();
        for (DesignDevice* device : made) {
            devices->unregisterDevice(device);
            device->end();
            device->release();
        }
        SDDI::IDeviceMGR::deleteInstance();
        ControlTest::TearDown();
    }
    // The catalogue detached and ended, then the control; again: nothing.
    void endCatalogueAndControl()
    {
        if (catalog != nullptr) {
            onCatalogue([&] {
                catalog->setCatalogCB(nullptr);
                catalog->terminate();
            });
            settle();
            if (catalogueSide.runner != nullptr) catalogueSide.flush();
            catalog = nullptr;
        }
        end();
    }
    // The control editing one design, with the catalogue attached; the catalogue runs on the
    // control's thread or, asked, on a thread of its own.
    void startWithCatalogue(bool ownThread = false)
    {
        designOfStitches(10);
        startControl();
        if (ownThread && catalogueSide.runner == nullptr) catalogueSide = worker("CAT");
        onCatalogue([&] {
            OXF::OMThread* thread = ownThread ? catalogueSide.thread : ui.thread;
            catalog = new UICUtil::CUIStorageDeviceCatalog(thread);
            catalog->create();
            catalog->connect();
            catalog->initialize({});
            catalog->startOnThread(thread);
            catalog->setCatalogCB(control);
        });
        settle();
    }
    // On the catalogue's thread.
    void onCatalogue(std::function<void()> action)
    {
        if (catalogueSide.runner != nullptr) {
            catalogueSide.run(std::move(action));
        } else {
            on(std::move(action));
        }
    }
    // Until the catalogue shows the device's root folder.
    bool showing(const char* device)
    {
        return testing_support::eventually([&] {
            settle();
            bool shown = false;
            onCatalogue([&] {
                const char* name = catalog->getDeviceName();
                shown = name != nullptr && std::string(name) == device && !catalog->getRootFolder().isNull() &&
                        catalog->isIn(UICUtil::CUIStorageDeviceCatalog::kIdleCatalog);
            });
            return shown;
        });
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        onCatalogue([&] {
            for (std::int32_t i = 0; i <= static_cast<std::int32_t>(catalog->getMax()); ++i) names.push_back(catalog->getNodeAt(i)->getName());
        });
        return names;
    }
    bool reaches(const std::string& state)
    {
        return testing_support::eventually([&] { return leaf() == state; });
    }
    // The save dialog asked for: the user designs' catalogue shown and the chart in saveDesign.
    ::testing::AssertionResult opensSaveDialog()
    {
        call([](Control& c) { c.saveDesign(); });
        if (!showing("MyDesign")) return ::testing::AssertionFailure() << "the catalogue shows no \"MyDesign\"";
        if (!reaches("saveDesign")) return ::testing::AssertionFailure() << "the chart is in " << leaf();
        return ::testing::AssertionSuccess();
    }

    SDD::CDeviceMGR* devices = nullptr;
    OXF::OMThread* deviceThread = nullptr;
    std::vector<DesignDevice*> made;
    UICUtil::CUIStorageDeviceCatalog* catalog = nullptr;
    messaging_testing::Worker catalogueSide{nullptr, nullptr};
};

}  // namespace catalog_control_testing
