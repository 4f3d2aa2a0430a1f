// The browsing models of a storage device catalogue: going to the parent folder, free space
// (also in a "MyDesign" folder), device buttons, folder-name positions, filter counts, whether
// a folder holds entries, the shown folder and the selected node, and changing a property of
// the shown folder through a value-entry box.
#include <gtest/gtest.h>

#include "ui/UICUtil/CatalogTesting.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

using namespace catalog_testing;

namespace {

// Answers every box with the result, writing the value into an entry box's parameter first.
class ScriptedBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // The result is returned for every box; the value is used only when the result is 0.
    ScriptedBoxes(std::int32_t result, std::string value) : m_result(result), m_value(std::move(value)) {}
    std::int32_t execute(std::int32_t kind, const char*, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        kinds.push_back(kind);
        // Result 0 stands for a confirmed box. With another result the parameter keeps its value,
        // as if the user had cancelled.
        if (parameter != nullptr && m_result == 0) parameter->setTemp(new PARI::CVariant(m_value));
        return m_result;
    }
    std::vector<std::int32_t> kinds;

private:
    std::int32_t m_result;
    std::string m_value;
};

// Drives the catalogue's helper models over a card whose root holds two folders: "MyDesign" with
// 99 entries, and "Second" with a help topic and the folder "Deeper". The catalogue starts at the
// root without a client. Tests move with show(), which returns once the folder is on display, and
// then read the models on the ui thread.
class CatalogModelsTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        PCC::CCatalogFolder* design = addFolder(device->tree(), "MyDesign");
        // The entries are d0 to d98, one short of the 100 at which a "MyDesign" folder counts as
        // full.
        for (int i = 0; i < 99; ++i) addEntry(*design, "d" + std::to_string(i));
        PCC::CCatalogFolder* second = addFolder(device->tree(), "Second");
        second->setProperty(textProperty(Catalog::kHelpProperty, "old.htm"));
        addFolder(*second, "Deeper");
        plug();
        startCatalog();
        openCard();
    }
    CFolderPtr child(const PCC::CCatalogFolder& folder, const char* name)
    {
        // The cast is unchecked, so the name must be that of a folder, not of an entry.
        return CFolderPtr(static_cast<PCC::CCatalogFolder*>(folder.findChild(name).get()));
    }
    void show(const CFolderPtr& folder)
    {
        onUi([&] { catalog->openFolder(folder); });
        // Opening finishes later, so wait for it. The comparison is by address: the catalogue
        // shows the device's own folder object, not a copy.
        ASSERT_TRUE(eventually([&] { return onUiValue([&] { return catalog->getCurrentFolder().get() == folder.get(); }); }));
    }
};

}  // namespace

TEST_F(CatalogModelsTest, GoingToTheParentIsOfferedBelowTheRootOnly)
{
    onUi([&] {
        EXPECT_FALSE(catalog->getGoToParentModel()->isVisible());
        EXPECT_EQ(catalog->getGoToParentModel()->getValue(), 0);
    });
    const CFolderPtr deeper = child(*child(device->tree(), "Second").get(), "Deeper");
    show(deeper);
    onUi([&] {
        EXPECT_TRUE(catalog->getGoToParentModel()->isVisible());
        // The value is the depth below the root: "Second" is 1 and "Deeper" is 2.
        EXPECT_EQ(catalog->getGoToParentModel()->getValue(), 2);
        // The 7 is not taken as a level; setting the value goes up a single step, from "Deeper" to
        // "Second".
        catalog->getGoToParentModel()->setValue(7);
    });
    ASSERT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"Deeper"}; }));
    // Going up selects the folder one came from.
    EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), 0);
}

TEST_F(CatalogModelsTest, FreeSpaceFollowsTheDeviceAndTheNodesOfAMyDesignFolder)
{
    auto freeSpace = [&] { return onUiValue([&] { return catalog->getFreeSpaceModel()->getValue(); }); };
    EXPECT_EQ(freeSpace(), 50);
    // With 0 as the second number the model gives 0, although the first is 10.
    device->setSpace(10, 0);
    onUi([&] { catalog->refresh(); });
    EXPECT_EQ(freeSpace(), 0);
    device->setSpace(50, 100);
    const CFolderPtr design = child(device->tree(), "MyDesign");
    show(design);
    // Inside "MyDesign" the entries count instead of the device's space: 100 - 99 = 1, where the
    // device alone would give 50.
    EXPECT_EQ(freeSpace(), 1);
    EXPECT_FALSE(onUiValue([&] { return catalog->getFreeSpaceModel()->isActive(); }));
    // The hundredth entry goes straight into the device's tree; after the refresh the folder is
    // full, and the model turns active and disabled.
    addEntry(*design.get(), "d99");
    onUi([&] { catalog->refresh(); });
    EXPECT_EQ(freeSpace(), 0);
    EXPECT_TRUE(onUiValue([&] { return catalog->getFreeSpaceModel()->isActive(); }));
    EXPECT_FALSE(onUiValue([&] { return catalog->getFreeSpaceModel()->isEnabled(); }));
}

TEST_F(CatalogModelsTest, DeviceButtonsAreSelectedByTheVeryNameTheyWereMadeWith)
{
    // The same text as kCard at another address. Device models are found by the pointer, so this
    // makes a second model, which is not selected although its text is equal.
    static const char other[] = "Card";
    onUi([&] {
        Catalog::CModelDeviceState* same = catalog->getDeviceStateModel(kCard);
        Catalog::CModelDeviceState* equal = catalog->getDeviceStateModel(other);
        EXPECT_EQ(catalog->getDeviceStateModel(kCard), same);
        EXPECT_NE(equal, same);
        EXPECT_TRUE(same->isSelected());
        EXPECT_FALSE(equal->isSelected());
        EXPECT_STREQ(same->getValueTextProvider()->getText(), "Card");
    });
}

TEST_F(CatalogModelsTest, FolderNamesAreLookedUpFromTheTopLevelFolder)
{
    // The names are separated by commas, and the value is the index of the one that matches. With
    // true the top-level folder above the shown one is compared, with false the shown folder
    // itself.
    Catalog::CModelFolderNameLookup* lookup = onUiValue([&] { return catalog->newFolderNameLookup("first,second", true); });
    Catalog::CModelFolderNameLookup* flat = onUiValue([&] { return catalog->newFolderNameLookup("Deeper", false); });
    onUi([&] {
        // Both models are held by the test until the releases below, across the change of folder.
        lookup->addRef();
        flat->addRef();
    });
    EXPECT_EQ(onUiValue([&] { return lookup->getValue(); }), -1);
    show(child(*child(device->tree(), "Second").get(), "Deeper"));
    onUi([&] {
        // "Deeper" is shown, but its top-level folder is "Second", which matches the second name
        // despite the capital letter.
        EXPECT_EQ(lookup->getValue(), 1);
        // Here getMax is the number of names, not the last index as in the catalogue's own list.
        EXPECT_EQ(lookup->getMax(), 2);
        EXPECT_EQ(flat->getValue(), 0);
        EXPECT_EQ(flat->getMax(), 1);
        lookup->release();
        flat->release();
    });
}

TEST_F(CatalogModelsTest, FilterCountsAndEntryFlagsFollowTheShownFolder)
{
    onUi([&] {
        Catalog::CModelFilterResult* none = catalog->getFilterResultModel(property(300, 1));
        // Two separate parameters with the same id and value lead to the same model: filters are
        // compared by content, device names by address.
        EXPECT_EQ(catalog->getFilterResultModel(property(300, 1)), none);
        EXPECT_EQ(catalog->getFilterResultModel({}), nullptr);
        EXPECT_FALSE(none->isVisible());
        EXPECT_FALSE(none->isEnabled());
        // The root holds folders only.
        EXPECT_FALSE(catalog->getHasEntriesModel()->isVisible());
    });
    show(child(device->tree(), "MyDesign"));
    onUi([&] {
        // The whole name has to match: d7 counts once, and d70 to d79 do not count.
        Catalog::CModelFilterResult* named = catalog->getFilterResultModel(textProperty(PCC::kNodeName, "d7"));
        EXPECT_EQ(named->getValue(), 1);
        EXPECT_TRUE(named->isVisible());
        EXPECT_TRUE(catalog->getHasEntriesModel()->isEnabled());
    });
}

TEST_F(CatalogModelsTest, TheShownFolderAndTheSelectedNodeArePresented)
{
    show(child(device->tree(), "MyDesign"));
    onUi([&] {
        Catalog::CSelectedFolderPresentationModel* folder = catalog->getSelectedFolderModel();
        EXPECT_STREQ(folder->getValueTextProvider()->getText(), "MyDesign");
        EXPECT_EQ(catalog->getSelectedNodeModel()->getValueTextProvider(), nullptr);
        catalog->setValue(3);
        // The selected-node model follows the selection: it had no text before setValue and now
        // gives that of row 3.
        EXPECT_STREQ(catalog->getSelectedNodeModel()->getValueTextProvider()->getText(), "d3");
    });
}

TEST_F(CatalogModelsTest, AFolderPropertyIsChangedOnTheDeviceOnlyWhenTheBoxIsConfirmed)
{
    const CFolderPtr second = child(device->tree(), "Second");
    show(second);
    auto help = [&] { return second->getProperty(Catalog::kHelpProperty)->getValue(PARI::CParameter::Temp, true)->getString(); };
    // The refused box comes first; after a confirmed one, "old.htm" could no longer show that
    // nothing was written.
    for (const auto& [result, expected] : std::vector<std::pair<std::int32_t, std::string>>{{1, "old.htm"}, {0, "new.htm"}}) {
        // A new factory for each round, so its list of kinds starts empty and must hold exactly
        // one box of kind 5, whether confirmed or not.
        auto* boxes = new ScriptedBoxes(result, "new.htm");
        UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
        onUi([&] {
            MMU::CRcPtr<UICI::IUIAction> change(
                catalog->getSelectedFolderModel()->newChangeFolderPropertyAction(Catalog::kHelpProperty));
            change->execute(0.0f);
        });
        EXPECT_EQ(boxes->kinds, std::vector<std::int32_t>{5});
        EXPECT_EQ(help(), expected);
    }
    // The device also tells its observers that the parent changed, which may show the parent after
    // the changed folder: open the changed folder again until that has come.
    EXPECT_TRUE(eventually([&] {
        return onUiValue([&] {
            if (catalog->getCurrentFolder().get() != second.get()) {
                // Returning false makes eventually try again, so the topic is read only while the
                // changed folder is the one shown.
                catalog->openFolder(second);
                return false;
            }
            const char* topic = catalog->getSelectedFolderModel()->getHelpTopic();
            return topic != nullptr && std::string(topic) == "new.htm";
        });
    }));
    // The factory is shared by the whole process; removing it keeps the scripted answers out of
    // later tests.
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
}

TEST_F(CatalogModelsTest, TheActionsOpenADeviceFilterAndDeleteAll)
{
    onUi([&] { catalog->setCatalogCB(&recorder); });
    client = &recorder;
    show(child(device->tree(), "MyDesign"));
    onUi([&] {
        // By name, "d1" leaves out d10 to d19, so a single row remains.
        MMU::CRcPtr<UICI::IUIAction> filter(catalog->newSetFilterPropertyAction(textProperty(PCC::kNodeName, "d1")));
        filter->execute(0.0f);
    });
    EXPECT_EQ(listed(), (std::vector<std::string>{"d1"}));
    onUi([&] {
        MMU::CRcPtr<UICI::IUIAction> deleteAll(catalog->newDeleteAllEntriesAction());
        deleteAll->execute(0.0f);
    });
    ASSERT_TRUE(eventually([&] { return recorder.has("success"); }));
    // Deleting all keeps to the filter: only d1 goes, and 99 - 1 = 98 entries stay.
    EXPECT_EQ(child(device->tree(), "MyDesign")->getChildCount(), 98u);
    onUi([&] {
        // The filter is taken off first, so that it does not apply to the root opened next.
        catalog->setFilterProperty({});
        // Node index 2 counts from 1, so it is row 1 of the root, "Second".
        MMU::CRcPtr<UICI::IUIAction> open(catalog->newOpenDeviceAction(kCard, property(PCC::kNodeIndex, 2)));
        open->execute(0.0f);
    });
    ASSERT_TRUE(eventually([&] { return onUiValue([&] { return catalog->getValue() == 1; }); }));
    EXPECT_EQ(onUiValue([&] { return catalog->getCurrentFolder().get(); }), &device->tree());
}
