// Catalogue nodes: sorted snapshots, look-up, the properties a node answers itself, walks,
// visitors and the links between folders and children.
#include <gtest/gtest.h>

#include "DeviceTesting.h"
#include "persistence/PCC/CCatalogWalker.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "support/ScopedOSService.h"

using namespace device_testing;

namespace {

constexpr std::int32_t kCombination = 43;  // SEW_COMBINATION_NUMBER, a long

// "b", "A/" (combination 3), "c" (combination 1), "a2" (no combination), under "root".
FolderPtr sample()
{
    // The order of the array further down, b, A, c, a2, is the catalogue order the snapshot test
    // expects. It differs from both the name order and the value order, so no sort can pass by
    // accident.
    FolderPtr root(new PCC::CCatalogFolder("root"));
    EntryPtr b(new PCC::CCatalogEntry("b"));
    FolderPtr a(new PCC::CCatalogFolder("A"));
    EntryPtr c(new PCC::CCatalogEntry("c"));
    EntryPtr a2(new PCC::CCatalogEntry("a2"));
    b->setProperty(property(kCombination, new PARI::CVariant(std::int32_t(2))));
    a->setProperty(property(kCombination, new PARI::CVariant(std::int32_t(3))));
    c->setProperty(property(kCombination, new PARI::CVariant(std::int32_t(1))));
    // Each node is held by its local pointer and again by the one made here from its raw address;
    // when the locals end, the folder keeps the nodes alive.
    for (PCC::CCatalogNode* node : std::initializer_list<PCC::CCatalogNode*>{b.get(), a.get(), c.get(), a2.get()}) {
        root->addChild(PCC::CCatalogFolder::CNodePtr(node));
    }
    return root;
}

// Implements both visitor interfaces at once and writes down each call. The word const in the text
// shows which of the two a node called.
class Visits : public PCC::ICatalogVisitor, public PCC::IConstCatalogVisitor {
public:
    void visitEntry(const EntryPtr& entry) override { seen += "entry " + entry->getName() + ";"; }
    void visitFolder(const FolderPtr& folder) override { seen += "folder " + folder->getName() + ";"; }
    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override { seen += "const entry " + entry->getName() + ";"; }
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override
    {
        seen += "const folder " + folder->getName() + ";";
    }
    std::string seen;
};

// The service lives as long as the fixture, so it is there before a test makes its first node.
class CatalogNodeTest : public ::testing::Test {
    ScopedOSService service;
};

}  // namespace

TEST_F(CatalogNodeTest, SnapshotsKeepCatalogueOrderOrSortByNameOrValue)
{
    const FolderPtr root = sample();
    // With -1 the direction has no effect and the order of adding is kept. The slash in A/ is put
    // there by the listing; the folder's own name is A.
    const struct {
        std::int32_t id;
        bool ascending;
        std::vector<std::string> names;
    } cases[] = {
        {-1, true, {"b", "A/", "c", "a2"}},
        {-1, false, {"b", "A/", "c", "a2"}},
        {PCC::kNodeIndex, true, {"b", "A/", "c", "a2"}},
        {PCC::kNodeName, true, {"A/", "a2", "b", "c"}},
        {PCC::kNodeName, false, {"c", "b", "a2", "A/"}},
        // By value; a node without the property comes last either way.
        {kCombination, true, {"c", "b", "A/", "a2"}},
        {kCombination, false, {"A/", "b", "c", "a2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(childNames(root, c.id, c.ascending), c.names) << c.id << " " << c.ascending;
    }
    // A snapshot does not see later changes.
    PCC::CCatalogFolder::CIterator it = root->getIterator();
    // The iterator was taken before the removal and still gives b first, so the snapshot keeps its
    // own hold on the nodes.
    root->removeChild(root->findChild("b").get());
    EXPECT_EQ(root->nextChild(it)->getName(), "b");
}

TEST_F(CatalogNodeTest, LookUpIsExactAndPathsFollowFolders)
{
    const FolderPtr root = sample();
    EXPECT_EQ(root->findChild("A")->getName(), "A");
    EXPECT_TRUE(root->findChild("a").isNull());
    // The cast is unchecked and relies on sample() having made A a folder.
    FolderPtr a(static_cast<PCC::CCatalogFolder*>(root->findChild("A").get()));
    FolderPtr deep(new PCC::CCatalogFolder("Deep"));
    a->addChild(PCC::CCatalogFolder::CNodePtr(deep.get()));
    PCC::CCatalogEntryFinder finder;
    EXPECT_EQ(finder.findFolder(root.get(), "").get(), root.get());
    // Either slash parts the path and one at the end is ignored, but each step compares names with
    // their case.
    EXPECT_EQ(finder.findFolder(root.get(), "A\\Deep").get(), deep.get());
    EXPECT_EQ(finder.findFolder(root.get(), "A/Deep/").get(), deep.get());
    EXPECT_TRUE(finder.findFolder(root.get(), "a/Deep").isNull());
    EXPECT_TRUE(finder.findFolder(root.get(), "b").isNull()) << "an entry is no folder";
    EXPECT_TRUE(root->hasSubFolders());
    EXPECT_FALSE(a->findChild("Deep").isNull());

    PCC::CCatalogWalker walker;
    // The walker looks for an entry with an equal property. Value 1 belongs to the entry c; value
    // 3 belongs only to the folder A, so the second walk ends with nothing.
    const MMU::CRcPtr<PARI::CParameter> one = property(kCombination, new PARI::CVariant(std::int32_t(1)));
    const MMU::CRcPtr<PARI::CParameter> three = property(kCombination, new PARI::CVariant(std::int32_t(3)));
    EXPECT_EQ(walker.walk(root.get(), one.get())->getName(), "c");
    EXPECT_TRUE(walker.walk(root.get(), three.get()).isNull()) << "only entries are found";
    EXPECT_TRUE(walker.walk(nullptr, one.get()).isNull());
}

TEST_F(CatalogNodeTest, NameSizeAndReadOnlyAreAnsweredByTheNode)
{
    EntryPtr entry(new PCC::CCatalogEntry("design.exp"));
    entry->setSize(1234);
    EXPECT_EQ(valueOf(entry, PCC::kNodeName), "design.exp");
    EXPECT_EQ(valueOf(entry, PCC::kNodeSize), "1234");
    EXPECT_EQ(valueOf(entry, PCC::kNodeReadOnly), "0");
    EXPECT_FALSE(entry->isReadOnly());
    entry->setProperty(property(PCC::kNodeReadOnly, new PARI::CVariant(true)));
    EXPECT_TRUE(entry->isReadOnly());
    // Setting the name property renames the node itself and is not kept among its properties,
    // which is why the count further down stays at 1.
    entry->setProperty(property(PCC::kNodeName, new PARI::CVariant("renamed.exp")));
    EXPECT_EQ(entry->getName(), "renamed.exp");
    // A null property is ignored: nothing is added and the node is unchanged.
    entry->setProperty({});
    EXPECT_FALSE(entry->hasProperty(18));
    EXPECT_TRUE(entry->getProperty(18).isNull());
    EXPECT_EQ(entry->getProperties().size(), 1) << "only 78 is stored";
    entry->setFlags(PCC::CCatalogNode::kFlagEmptyRow);
    EXPECT_TRUE(entry->hasFlags(PCC::CCatalogNode::kFlagEmptyRow));
}

TEST_F(CatalogNodeTest, VisitorsHearTheKindAndLinksEndWithTheFolder)
{
    const FolderPtr root = sample();
    Visits visits;
    // accept on a folder calls the visitor for that folder alone; the children are not walked, so
    // seen holds a single folder. The cast picks the overload, since Visits is both kinds of
    // visitor.
    root->accept(static_cast<PCC::ICatalogVisitor*>(&visits));
    root->findChild("b")->accept(static_cast<PCC::IConstCatalogVisitor*>(&visits));
    EXPECT_EQ(visits.seen, "folder root;const entry b;");

    // Holding the node here keeps it alive after the folder lets go, so its parent link can still
    // be asked for.
    PCC::CCatalogFolder::CNodePtr b = root->findChild("b");
    EXPECT_EQ(b->getParent().get(), root.get());
    root->removeChild(b.get());
    EXPECT_TRUE(b->getParent().isNull());
    PCC::CCatalogFolder::CNodePtr c = root->findChild("c");
    root->clear();
    EXPECT_TRUE(c->getParent().isNull());

    // An entry made outside a folder names it until it is put into one.
    FolderPtr other(new PCC::CCatalogFolder("other"));
    EntryPtr loose(new PCC::CCatalogEntry("loose", other));
    // The link goes one way only: the entry names the folder, but the folder does not list it.
    EXPECT_EQ(loose->getParent().get(), other.get());
    EXPECT_EQ(other->getChildCount(), 0u);
    // The statement runs in a process of its own, so its end does not take the test run with it. A
    // bare nullptr would fit both overloads, hence the cast.
    EXPECT_DEATH(root->accept(static_cast<PCC::ICatalogVisitor*>(nullptr)), "");
}
