// The list of a storage device catalogue: placeholders, the filter and required-property
// rules, sorting, the texts and thumbnails of the item models with the shared thumbnail cache,
// the selection through the value model, and selecting an entry by a search property.
#include <gtest/gtest.h>

#include "ui/UICUtil/CatalogTesting.h"

using namespace catalog_testing;

namespace {

// Lists the nodes of an in-memory card and reads them back as rows. Each test fills the device's
// tree through openWith, changes the catalogue on the ui thread and compares the rows, flags or
// selection it then shows. Without an attached client the catalogue opens picked folders itself.
class CatalogListTest : public CatalogTest {
protected:
    // The card with the nodes, open at its root.
    void openWith(const std::function<void(PCC::CCatalogFolder&)>& build, RecordingClient* attached = nullptr)
    {
        // The tree is filled before the device is plugged in, so the catalogue finds it complete
        // when the card opens.
        build(device->tree());
        plug();
        startCatalog(attached);
        openCard();
    }
    Catalog::CNodePresentationModel* item(int index)
    {
        // Index -1 is allowed as well: it gives a model that stands for no node.
        return static_cast<Catalog::CNodePresentationModel*>(catalog->getItemModel(float(index)));
    }
    std::string text(int index)
    {
        return onUiValue([&] {
            UIF::IUIFTextProvider* provider = item(index)->getValueTextProvider();
            // A missing provider and a missing text both become "". The text is copied while still
            // on the ui thread, so no pointer into a model leaves it.
            return std::string(provider && provider->getText() ? provider->getText() : "");
        });
    }
    std::vector<bool> enabled()
    {
        return onUiValue([&] {
            std::vector<bool> flags;
            for (int i = 0; i <= int(catalog->getMax()); ++i) flags.push_back(item(i)->isEnabled());
            return flags;
        });
    }
};

}  // namespace

TEST_F(CatalogListTest, PlaceholdersStandBeforeAndAfterTheNodes)
{
    openWith([](PCC::CCatalogFolder&) {});
    EXPECT_TRUE(listed().empty());
    // One row before the nodes and one after them: with no nodes that makes two "Empty" rows.
    onUi([&] { catalog->setPlaceholderFlags(Catalog::kPlaceholderFirst | Catalog::kPlaceholderLast, true); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"Empty", "Empty"}));
    // The placeholder is a node of its own and can be told from a real one by this flag.
    EXPECT_TRUE(onUiValue([&] { return catalog->getNodeAt(1)->hasFlags(PCC::CCatalogNode::kFlagEmptyRow); }));
    // Without a shown folder there is no row at all.
    onUi([&] { catalog->setCurrentFolder({}); });
    EXPECT_EQ(onUiValue([&] { return catalog->getMax(); }), -1);
    EXPECT_FALSE(onUiValue([&] { return catalog->isEnabled(); }));
}

TEST_F(CatalogListTest, AThumbnailFilterGoesByPresenceAndOtherFiltersByValue)
{
    openWith([](PCC::CCatalogFolder& root) {
        // The three entries differ in the thumbnail: one has a value, one has the property without
        // a value, and one lacks the property.
        addEntry(root, "with", {thumbnail(2, 2, 1, 2, 3), property(195, 1)});
        addEntry(root, "without value", {emptyProperty(Catalog::kThumbnailProperty), property(195, 2)});
        addEntry(root, "none", {property(195, 1)});
    });
    struct Case {
        CParameterPtr filter;
        std::vector<std::string> shown;
    };
    // The first filter's picture differs from the stored one in size and colour and still matches,
    // since only the presence of a value counts. The filter without a value finds the entry whose
    // thumbnail is empty, not the one that has no such property. Property 195 is compared by
    // value, and a null filter shows everything.
    const std::vector<Case> cases = {
        {thumbnail(1, 1, 9, 9, 9), {"with"}},
        {emptyProperty(Catalog::kThumbnailProperty), {"without value"}},
        {property(195, 1), {"with", "none"}},
        {{}, {"with", "without value", "none"}},
    };
    for (const Case& c : cases) {
        onUi([&] { catalog->setFilterProperty(c.filter); });
        EXPECT_EQ(listed(), c.shown);
    }
    // The last case left no filter set; the count uses only the property passed in and finds
    // "with" and "none".
    EXPECT_EQ(onUiValue([&] { return catalog->countEntriesMatching(property(195, 1)); }), 2);
}

TEST_F(CatalogListTest, ARequiredSidewayMotionOfFalseAcceptsEntriesWithoutIt)
{
    openWith([](PCC::CCatalogFolder& root) {
        addEntry(root, "sideways", {boolProperty(Catalog::kSidewayMotionProperty, true)});
        addEntry(root, "straight", {boolProperty(Catalog::kSidewayMotionProperty, false)});
        addEntry(root, "unknown");
        addFolder(root, "folder");
    });
    onUi([&] { catalog->setRequiredProperty(boolProperty(Catalog::kSidewayMotionProperty, false)); });
    // An entry that fails the requirement keeps its row and is only disabled. A missing property
    // passes as false, and the folder stays enabled under either requirement.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true}));
    onUi([&] { catalog->setRequiredProperty(boolProperty(Catalog::kSidewayMotionProperty, true)); });
    // The new requirement replaces the earlier one of the same id; if both held, "sideways" would
    // be disabled too. For true, an entry without the property does not pass.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true}));
    // A parameter without a value takes the requirement of its id away.
    onUi([&] { catalog->setRequiredProperty(emptyProperty(Catalog::kSidewayMotionProperty)); });
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(CatalogListTest, SortingByTheIndexAscendingKeepsTheCatalogueOrder)
{
    openWith([](PCC::CCatalogFolder& root) {
        addEntry(root, "x", {property(195, 3)});
        addEntry(root, "y", {property(195, 1)});
        addEntry(root, "z", {property(195, 2)});
    });
    // Ascending by 195 leaves the rows as they stand in the folder: sorting the values 3, 1, 2
    // would have given y, z, x.
    onUi([&] { catalog->setSortOrder(195, true); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"x", "y", "z"}));
    onUi([&] { catalog->setSortOrder(195, false); });
    // Descending does use the values: 3, 2, 1 belong to x, z, y.
    EXPECT_EQ(listed(), (std::vector<std::string>{"x", "z", "y"}));
    onUi([&] { catalog->setSortOrder(PCC::kNodeName, false); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"z", "y", "x"}));
}

TEST_F(CatalogListTest, TextsShowTheNameWithoutItsExtensionOrTheProperty)
{
    // The three characters after the dot are cut off, as in "abc.def". Two characters after it, as
    // in "ab.cd", are left alone, and ".txt" stays whole because nothing would remain.
    for (const auto& [name, shown] : std::vector<std::pair<std::string, std::string>>{
             {"abcd", "abcd"}, {"ab.cd", "ab.cd"}, {"abc.def", "abc"}, {"a.txt", "a"}, {".txt", ".txt"}}) {
        EXPECT_EQ(Catalog::CNodePresentationModel::nameWithoutExtension(name), shown) << name;
    }
    openWith([](PCC::CCatalogFolder& root) {
        addEntry(root, "seam.pat", {property(195, 7), textProperty(Catalog::kHelpProperty, "w1.htm")});
        addFolder(root, "box.dir");
    });
    EXPECT_EQ(text(0), "seam");
    // Folder names lose their extension as well.
    EXPECT_EQ(text(1), "box");
    EXPECT_EQ(onUiValue([&] { return std::string(item(0)->getHelpTopic()); }), "w1.htm");
    EXPECT_TRUE(onUiValue([&] { return item(1)->isActive(); }));
    // Another presented property applies to the models made after the next refresh.
    onUi([&] {
        catalog->setEntryPresentation(195);
        catalog->refresh();
    });
    EXPECT_EQ(text(0), "7");
    // Without a thumbnail the name stands in when asked for.
    onUi([&] {
        // Property 195 is still the presented one, but neither node has a thumbnail, so the name
        // takes its place.
        catalog->setNameWithoutThumbnail(true);
        catalog->refresh();
    });
    EXPECT_EQ(text(0), "seam");
    // Nothing selected: an empty row.
    onUi([&] {
        // The model itself exists even with no node behind it; its providers and help topic are
        // null, so callers have to check those.
        Catalog::CNodePresentationModel* none = item(-1);
        EXPECT_EQ(none->getValueTextProvider(), nullptr);
        EXPECT_EQ(none->getBitmapProvider(), nullptr);
        EXPECT_EQ(none->getHelpTopic(), nullptr);
        EXPECT_FALSE(none->isActive());
    });
}

TEST_F(CatalogListTest, TheNineteenthThumbnailEvictsTheFirst)
{
    openWith([](PCC::CCatalogFolder& root) {
        // Nineteen pictures, one more than the cache holds. The largest colour value is 18 * 10 =
        // 180, which fits in a byte.
        for (int i = 0; i < 19; ++i) addEntry(root, "t" + std::to_string(i), {thumbnail(3, 2, std::uint8_t(i * 10), 0, 0)});
    });
    onUi([&] {
        UIF::IUIFBitmapProvider* first = item(0)->getBitmapProvider();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->getBitmap(), nullptr);
        EXPECT_EQ(first->getBitmap()->wWidth, 3);
        // A second request returns the same provider, so the picture was not decoded again.
        EXPECT_EQ(item(0)->getBitmapProvider(), first);
        // Items 1 to 17 bring the cache to its limit of 18, with item 0 as the one used longest
        // ago.
        for (int i = 1; i < 18; ++i) item(i)->getBitmapProvider();
        EXPECT_EQ(Catalog::getThumbnailCacheCount(), 18u);
        // This reference keeps the evicted picture alive. Without it the memory could be reused,
        // and comparing the old pointer with the new one below would prove nothing.
        first->addRef();
        item(18)->getBitmapProvider();
        EXPECT_EQ(Catalog::getThumbnailCacheCount(), 18u);
        // Only the test holds the first picture now; the model decodes a new one.
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_NE(item(0)->getBitmapProvider(), first);
        first->release();
        // A refresh lets every item model go, and their pictures with them.
        catalog->refresh();
        EXPECT_EQ(Catalog::getThumbnailCacheCount(), 0u);
    });
}

TEST_F(CatalogListTest, PickingAFolderWithoutAClientOpensItAndGoingUpSelectsIt)
{
    openWith([](PCC::CCatalogFolder& root) {
        addEntry(root, "a");
        addEntry(*addFolder(root, "sub"), "b");
    });
    onUi([&] { catalog->setValue(1); });
    // The folder's contents arrive after setValue has returned, so the new rows have to be waited
    // for.
    ASSERT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"b"}; }));
    EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), -1);
    onUi([&] { catalog->openFolder(catalog->getParentFolder()); });
    ASSERT_TRUE(eventually([&] { return listed().size() == 2; }));
    // "sub" is at index 1 of the root, after "a"; the folder just left becomes the selection.
    EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), 1);
    // An index outside the list selects nothing.
    onUi([&] { catalog->setValue(5); });
    EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), -1);
}

TEST_F(CatalogListTest, ASearchPropertySelectsAnEntryWhenTheCatalogueArrives)
{
    openWith(
        [](PCC::CCatalogFolder& root) {
            // "a" is at index 0 of the root and "b" at index 0 of "sub", so the folder name is
            // needed to tell which of them a selected 0 means.
            addEntry(root, "a", {property(300, 1)});
            addEntry(*addFolder(root, "sub"), "b", {property(300, 2)});
        },
        &recorder);
    struct Case {
        CParameterPtr search;
        bool notify;
        std::string folder;
        float selected;
        bool visited;
    };
    // kNodeIndex counts from 1: 1 selects row 0, and 0 selects nothing. The value 2 of property
    // 300 exists only inside "sub", so the search goes into folders and shows the one with the
    // match. With no match, as for 9, the root is shown with nothing selected. Only the notify
    // flag makes the client hear of the visit.
    const std::vector<Case> cases = {
        {property(PCC::kNodeIndex, 1), false, kCard, 0, false},
        {property(PCC::kNodeIndex, 0), false, kCard, -1, false},
        {property(300, 2), true, "sub", 0, true},
        {property(300, 2), false, "sub", 0, false},
        {property(300, 9), true, kCard, -1, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a visit recorded by an earlier one cannot count for this one.
        recorder.clear();
        onUi([&] { catalog->acquireDevice(kCard, c.search, c.notify); });
        ASSERT_TRUE(eventually([&] { return onUiValue([&] { return recorder.lastFolder == c.folder; }); }));
        EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), c.selected);
        EXPECT_EQ(recorder.has("visit b"), c.visited);
    }
}

TEST_F(CatalogListTest, AClientCanKeepFoldersOutOfTheList)
{
    // Set before the card is opened, because the client is already asked while the first list is
    // made.
    recorder.foldersAccepted = false;
    openWith(
        [](PCC::CCatalogFolder& root) {
            addFolder(root, "f");
            addEntry(root, "e");
        },
        &recorder);
    // The refused folder leaves no gap: "e" is second in the tree but the only row.
    EXPECT_EQ(listed(), (std::vector<std::string>{"e"}));
}
