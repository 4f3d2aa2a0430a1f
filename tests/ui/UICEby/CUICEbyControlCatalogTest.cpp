// The embroidery control as the client of a real storage catalogue over a device in memory:
// new designs come from the user's designs, a picked entry is read and loaded, a number that
// matches no entry shows "???", and saving and deleting go through the user's saved designs.
#include "ControlTesting.h"

#include "persistence/SDD/CDeviceMGR.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CatalogTesting.h"

using namespace control_testing;

namespace {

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

class DesignDevice : public catalog_testing::MemoryDevice {
public:
    using MemoryDevice::MemoryDevice;

protected:
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override
    {
        return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new NameReader(entry.getName()));
    }
};

class CUICEbyControlCatalogTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        devices = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(devices);
        deviceThread = startedThread("Designs");
        for (const char* name : {"EmbroideryUserDesigns", "MyDesign"}) {
            auto* device = new DesignDevice(name, deviceThread);
            device->addRef();
            made.push_back(device);
        }
        catalog_testing::addEntry(made[0]->tree(), "Rose", {catalog_testing::property(195, 3)});
        catalog_testing::addEntry(made[0]->tree(), "Tulip", {catalog_testing::property(195, 5)});
        for (DesignDevice* device : made) devices->registerDevice(device);
    }
    void TearDown() override
    {
        if (catalog != nullptr) {
            on([&] {
                catalog->setCatalogCB(nullptr);
                catalog->terminate();
            });
            settle();
            catalog = nullptr;
        }
        end();
        for (DesignDevice* device : made) {
            devices->unregisterDevice(device);
            device->release();
        }
        SDDI::IDeviceMGR::deleteInstance();
        ControlTest::TearDown();
    }
    // The control editing one design, with the catalogue attached.
    void startWithCatalogue()
    {
        designOfStitches(10);
        startControl();
        on([&] {
            catalog = new UICUtil::CUIStorageDeviceCatalog(ui.thread);
            catalog->create();
            catalog->connect();
            catalog->initialize({});
            catalog->startOnThread(ui.thread);
            catalog->setCatalogCB(control);
        });
        settle();
    }
    // Until the catalogue shows the device's root folder.
    bool showing(const char* device)
    {
        return testing_support::eventually([&] {
            settle();
            bool shown = false;
            on([&] {
                const char* name = catalog->getDeviceName();
                shown = name != nullptr && std::string(name) == device && !catalog->getRootFolder().isNull() &&
                        catalog->isIn(UICUtil::CUIStorageDeviceCatalog::kIdleCatalog);
            });
            return shown;
        });
    }
    bool reaches(const std::string& state)
    {
        return testing_support::eventually([&] { return leaf() == state; });
    }

    SDD::CDeviceMGR* devices = nullptr;
    OXF::OMThread* deviceThread = nullptr;
    std::vector<DesignDevice*> made;
    UICUtil::CUIStorageDeviceCatalog* catalog = nullptr;
};

TEST_F(CUICEbyControlCatalogTest, APickedEntryIsReadAndLoadedAsTheNewDesign)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_EQ(leaf(), "newDesign_select");
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    engine->designs.prepareLoad(0, 0, 40, 40, "Rose");
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("editDesign"));
    on([&] {
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(catalog->getFolderPresentation(), Control::kFeatureLabelProperty);
    });
}

TEST_F(CUICEbyControlCatalogTest, ANumberThatMatchesNoEntryShowsQuestionMarks)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    call([](Control& c) { c.findDesignByNumber(); });
    ASSERT_EQ(leaf(), "newDesign_findByNumber");
    std::string shown;
    on([&] {
        control->selectDesignByNumber(4, true);
        shown = control->getNumberText()->getText();
    });
    EXPECT_EQ(shown, "???");
    // A number that is there, finished: found and the text cleared.
    on([&] {
        control->selectDesignByNumber(5, true);
        shown = control->getNumberText()->getText();
    });
    EXPECT_EQ(shown, "");
}

TEST_F(CUICEbyControlCatalogTest, ASaveAsksForAUniqueNameAndWritesTheDesignIntoANewEntry)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    call([](Control& c) { c.saveDesign(); });
    // The name, the entry and its writer come back; the design is written and editing goes on.
    EXPECT_TRUE(reaches("editDesign"));
    EXPECT_TRUE(testing_support::eventually([&] {
        bool stored = false;
        on([&] { stored = catalog->getMax() >= 0.0F; });
        return stored;
    }));
}

TEST_F(CUICEbyControlCatalogTest, TooLittleSpaceRefusesTheSave)
{
    startWithCatalogue();
    // Ten stitches need more than 20.
    made[1]->setSpace(20, 100);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    call([](Control& c) { c.saveDesign(); });
    EXPECT_TRUE(reaches("saveDesign"));
    EXPECT_EQ(mode(), 2);
}

}  // namespace
