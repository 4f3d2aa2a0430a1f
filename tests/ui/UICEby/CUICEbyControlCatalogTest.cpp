// The embroidery control as the client of a real storage catalogue over a device in memory:
// new designs come from the user's designs, a picked entry is read and loaded, a number that
// matches no entry shows "???", and saving and deleting go through the user's saved designs.
#include "ControlTesting.h"

#include "persistence/SDD/CDeviceMGR.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CatalogTesting.h"

using namespace control_testing;
using combined_testing::ScriptedBoxes;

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
        for (const auto& [name, number] : {std::pair{"Rose", 3}, std::pair{"Tulip", 5}}) {
            catalog_testing::addEntry(made[0]->tree(), name, {catalog_testing::property(195, number), catalog_testing::boolProperty(78, false)});
        }
        catalog_testing::addEntry(made[1]->tree(), "Saved", {catalog_testing::boolProperty(78, false)});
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
    std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        on([&] {
            for (std::int32_t i = 0; i <= static_cast<std::int32_t>(catalog->getMax()); ++i) names.push_back(catalog->getNodeAt(i)->getName());
        });
        return names;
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

TEST_F(CUICEbyControlCatalogTest, AnEntryIsDeletedOnlyWhenTheUserConfirms)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    call([](Control& c) { c.deleteDesign(); });
    ASSERT_EQ(leaf(), "createDesign_deleteDesign");
    EXPECT_EQ(mode(), 4);
    ScriptedBoxes& asked = boxes();
    asked.answer = 1;
    on([&] { catalog->setValue(0.0F); });
    settle();
    EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{7}));
    EXPECT_TRUE(showing("EmbroideryUserDesigns"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Rose", "Tulip"}));
    asked.answer = 0;
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(testing_support::eventually([&] {
        settle();
        return listed() == std::vector<std::string>{"Tulip"};
    }));
    EXPECT_EQ(leaf(), "createDesign_deleteDesign");
    // Escape goes back to where the selection was.
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "newDesign_select");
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
        settle();
        return listed().size() == 2;
    })) << listed().size();
}

TEST_F(CUICEbyControlCatalogTest, ACatalogueErrorWhileSavingReturnsToTheSaveDialog)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    made[1]->failNext("unique");
    call([](Control& c) { c.saveDesign(); });
    EXPECT_TRUE(reaches("saveDesign"));
    EXPECT_TRUE(showing("MyDesign"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, OverwritingAPickedEntryAsksFirst)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    ScriptedBoxes& asked = boxes();
    // Refused: back to the save dialog.
    asked.answer = 1;
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("saveDesign"));
    EXPECT_TRUE(showing("MyDesign"));
    asked.answer = 0;
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("editDesign"));
    EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{11, 11}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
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

TEST_F(CUICEbyControlCatalogTest, AnUnansweredSaveTimesOutAfterEightySecondsAndIgnoresEscapeMeanwhile)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    made[1]->withholdNames(true);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(reaches("saving"));
    ASSERT_TRUE(testing_support::eventually([&] { return made[1]->withheldCount() == 1; }));
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "saving") << "Escape is ignored while writing";
    step(7998);
    EXPECT_EQ(leaf(), "saving");
    step(4);
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_TRUE(lines.waitFor("UICEby", "Saving an Ebmroidery-Design timed out!"));
    // A name that comes late makes no entry.
    made[1]->answerNames();
    settle();
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, TheUsersSavedDesignsHoldAtMostAHundred)
{
    // "Saved" and 98 more: one more fits; a hundred refuse the next.
    for (int i = 1; i < 99; ++i) catalog_testing::addEntry(made[1]->tree(), "d" + std::to_string(i), {catalog_testing::boolProperty(78, false)});
    startWithCatalogue();
    made[1]->setSpace(1e9, 2e9);
    for (const std::size_t before : {std::size_t(99), std::size_t(100)}) {
        SCOPED_TRACE(before);
        call([](Control& c) { c.saveDesign(); });
        ASSERT_TRUE(showing("MyDesign"));
        ASSERT_TRUE(reaches("saveDesign"));
        ASSERT_EQ(listed().size(), before);
        call([](Control& c) { c.saveDesign(); });
        if (before == 99) {
            EXPECT_TRUE(reaches("editDesign"));
            EXPECT_TRUE(testing_support::eventually([&] {
                settle();
                return listed().size() == 100;
            }));
        } else {
            EXPECT_TRUE(reaches("saveDesign"));
            settle();
            EXPECT_EQ(listed().size(), 100U);
        }
    }
}

}  // namespace
