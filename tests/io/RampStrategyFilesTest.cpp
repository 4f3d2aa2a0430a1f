// Strategy trees in files: the class names and attributes of every strategy class against the
// table of the stored format, loading from "V:" and from archive members, what loading
// refuses (paths leaving the data root, unreadable files, trees that cannot run as
// configured), and trees that read back as they were written.
#include "RampTesting.h"

#include <functional>

#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "support/FileAccessTesting.h"
#include "support/XmlenvTesting.h"

using namespace ramp_testing;
using testing_support::runIn;
using testing_support::writeFile;

namespace {

// Collects the names of the attributes an object declares, in order.
class AttributeNames : public SERI::ISerContext {
public:
    void reserved() override {}
    // Only the name is taken. The elements are not visited, so the attributes of children do not
    // mix into the list of the object itself.
    void streamCollection(SERI::ICollectionAttribute& collection) override { names.push_back(collection.getName()); }
    void streamComplexAttribute(SERI::CComplexAttribute& attribute) override
    {
        names.push_back(attribute.getName());
    }
    void streamSimpleAttribute(SERI::ISimpleAttribute& attribute) override { names.push_back(attribute.getName()); }
    std::vector<std::string> names;
};

}  // namespace

// Works on the directories of its base class and takes the trace output into lines, so that a test
// can check what was reported as well as what was loaded.
class RampStrategyFilesTest : public testing_support::FileAccessTest {
protected:
    RampStrategyFilesTest()
    {
        // The classes and the archive type have to be registered before a load, because a file
        // names its strategy classes and a path may name an archive member.
        registerStrategiesOnce();
        FSAWin32::CZipFileContainer::registerContainerType();
        TCSI::setTraceController(&lines);
    }
    ~RampStrategyFilesTest() override
    {
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        // The collector is a member and goes away right after this body, so the trace must not
        // keep a pointer to it.
        TCSI::setTraceController(nullptr);
    }

    // A tree as its file text.
    static std::string fileText(IStepperRampStrategy* tree)
    {
        // Takes the tree over: the reference deletes it on return, so the caller must not use the
        // pointer again.
        CStepperRampStrategyRef held(tree);
        return testing_support::toXmlenvDocument(*tree);
    }
    // Loads a root from the path; the root when it loaded, else none.
    CStepperRampStrategyRef load(const std::string& path)
    {
        auto* root = new CStepperRampStrategyRoot;
        // Held before the load, so that a root whose load fails is deleted on the way out.
        CStepperRampStrategyRef held(root);
        return root->loadFromFile(path) ? held : CStepperRampStrategyRef();
    }
    // The test tree: the motor set-up, a choice between a calculated ramp (which names two
    // settings of the root) and a proxy of it, a repeatable ramp with nothing to repeat, and
    // the two settings.
    static IStepperRampStrategy* sampleTree()
    {
        // The ramp names two settings that are appended to the root only after it. That works
        // because names are resolved over the whole finished tree, not in the order of the
        // children.
        auto* ramp = calculatedRamp(300, 1000, "ramp");
        ramp->setNamedStrategies("fast", "slow");
        auto* fast = new CStepperRampStrategyUseStepDivisor;
        fast->setStrategyName("fast");
        fast->setValue(2);
        auto* slow = new CStepperRampStrategyUseStepDivisor;
        slow->setStrategyName("slow");
        slow->setValue(4);
        auto* p = new CStepperRampStrategyProxy;
        p->setRealStrategyName("ramp");
        auto* root = withChildren<CStepperRampStrategyRoot>({}, "ThreadTension");
        for (IStepperRampStrategy* s : motorSetUp(4)) root->appendChild(s);
        root->appendChild(withChildren<CStepperRampStrategyBestSpeed>({ramp, p}, "choice"));
        // The repeated ramp has no entries, so repeating it can never use up a step. It must end
        // all the same and hand nothing on.
        root->appendChild(withChildren<CStepperRampStrategyRepeatableRamp>({simpleRamp({})}, "tail"));
        root->appendChild(fast);
        root->appendChild(slow);
        return root;
    }

    testing_support::TraceLineCollector lines;
};

TEST_F(RampStrategyFilesTest, EveryStrategyClassIsRegisteredWithItsAttributesInOrder)
{
    // The stored format, class by class.
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"CStepperRampStrategyRoot", {"StrategyName", "Strategies"}},
        {"CStepperRampStrategyProxy", {"StrategyName", "RealStrategyName"}},
        {"CStepperRampStrategySimpleRamp", {"StrategyName", "Ramp"}},
        {"CStepperRampStrategySimpleRampInvertedDirection", {"StrategyName", "Ramp"}},
        {"CStepperRampStrategyDynamicSymetric", {"StrategyName", "Ramp"}},
        {"CStepperRampStrategyCalculatedRamp",
         {"StrategyName", "MinStepUs", "MaxStepUs", "StrategyNameAfterAcceleration", "StrategyNameBeforeDecceleration"}},
        {"CStepperRampStrategyDelay", {"StrategyName", "DelayUs"}},
        {"CStepperRampStrategyRepeatableRamp", {"StrategyName", "Strategies"}},
        {"CStepperRampStrategyAsLateAsPossible", {"StrategyName", "Strategies"}},
        {"CStepperRampStrategyBestSpeed", {"StrategyName", "Strategies", "Fastest"}},
        {"CStepperRampStrategyStepRange",
         {"StrategyName", "StepRange", "StrategyLowerEqualStepRange", "StrategyUpperStepRange"}},
        {"CStepperRampStrategySetCurrentTable", {"StrategyName", "TableIdx", "Table"}},
        {"CStepperRampStrategySetCalculatedCurrentTable", {"StrategyName", "TableIdx", "CurrentFactor", "ReverseOrder"}},
        {"CStepperRampStrategySetCurrentTableKZ2", {"StrategyName", "TableIdx", "CoilA", "CoilB"}},
        {"CStepperRampStrategySetPatternTableDral", {"StrategyName", "TableIdx", "Pattern"}},
        {"CStepperRampStrategyUseCurrentTable", {"StrategyName", "TableIdx"}},
        {"CStepperRampStrategyUseCurrentTableItemIndex", {"StrategyName", "ItemIdx"}},
        {"CStepperRampStrategyUseStepDivisor", {"StrategyName", "StepDivisor"}},
    };
    for (const auto& [className, attributes] : table) {
        // Created by its stored name, so a class that is missing from the factory or is no
        // strategy ends the test at the assert, before the pointer is used.
        SERI::IComplexType* created = SERI::CGlobalFactory::getInstance().create(className);
        auto* strategy = dynamic_cast<IStepperRampStrategy*>(created);
        ASSERT_NE(strategy, nullptr) << className;
        CStepperRampStrategyRef held(strategy);
        EXPECT_EQ(strategy->getClassName(), className);
        AttributeNames names;
        strategy->serialize(names);
        // Names and order are both compared, letter for letter. Stored spellings, such as the
        // double c in StrategyNameBeforeDecceleration, have to stay as they are, or files written
        // with them no longer match.
        EXPECT_EQ(names.names, attributes) << className;
    }
}

TEST_F(RampStrategyFilesTest, ATreeLoadsFromTheDataRootAndFromAnArchiveMember)
{
    const std::string text = fileText(sampleTree());
    writeFile(root / "ThreadTension.xml", text);
    std::filesystem::create_directories(base / "members");
    writeFile(base / "members" / "PresserFoot.xml", text);
    // zip runs inside the members directory so that the member is stored as plain PresserFoot.xml,
    // with no directory in front. The archive itself goes into the data root. The test needs a zip
    // program on the machine.
    ASSERT_TRUE(runIn(base / "members", "zip -q -X ../root/ramps.zip PresserFoot.xml"));

    // The same tree by three ways: relative to the data root, through the drive V: that stands for
    // it, and as a member named after the bar.
    for (const std::string path : {"ThreadTension.xml", "V:\\ThreadTension.xml", "ramps.zip|PresserFoot.xml"}) {
        CStepperRampStrategyRef tree = load(path);
        ASSERT_FALSE(tree.isNull()) << path << "\n" << text;
        EXPECT_EQ(tree->getStrategyName(), "ThreadTension");
        // The proxy found the calculated ramp, which found its two named settings.
        Recorder recorder;
        const Outcome out = run(*tree.get(), 20, 0, &recorder);
        EXPECT_EQ(out.steps, 0) << path;
        // Inside the ramp, "/2" is the setting fast after the acceleration and "/4" is slow before
        // the deceleration. Both are also children of the root, which runs its children in order,
        // so they come once more at the end. The repeated ramp before them adds nothing.
        EXPECT_EQ(recorder.calls, texts({"T0/16", "[1", "U0", "]", "/4", "[1", "1000", "600", "467", "395", "348",
                                         "315", "]", "/2", "[10", "300", "]", "/4", "[1", "300", "343", "441", "734",
                                         "]", "/2", "/4"}))
            << path;
    }
    EXPECT_TRUE(lines.texts("IOPI").empty());
}

TEST_F(RampStrategyFilesTest, ATreeReadsBackAsItWasWritten)
{
    const std::string text = fileText(sampleTree());
    writeFile(root / "a.xml", text);
    CStepperRampStrategyRef tree = load("a.xml");
    ASSERT_FALSE(tree.isNull());
    // Equal text means that loading and resolving left the stored attributes as they were. The
    // proxy in particular has to write the name it was given, not the strategy it found.
    EXPECT_EQ(testing_support::toXmlenvDocument(*tree.get()), text);
}

TEST_F(RampStrategyFilesTest, PathsOutsideTheDataRootAndUnreadableFilesAreRefused)
{
    // This file exists and holds a good tree, so the refusal of the path with two dots comes from
    // the path and not from the content.
    writeFile(base / "outside.xml", fileText(sampleTree()));
    // Cut off inside a tag, so reading stops partway through the tree.
    writeFile(root / "broken.xml", "<root><CStepperRampStrategyRoot ID=\"1\" VERSION=\"0\"><Strategies");
    for (const std::string path : {"..\\outside.xml", "C:\\outside.xml", "missing.xml", "broken.xml"}) {
        // Cleared for each path, or the line of an earlier refusal would satisfy the check below.
        lines.clear();
        auto* rootStrategy = new CStepperRampStrategyRoot;
        CStepperRampStrategyRef held(rootStrategy);
        EXPECT_FALSE(rootStrategy->loadFromFile(path)) << path;
        // A refused load must leave the root without half-read children.
        EXPECT_TRUE(rootStrategy->getChildren().empty()) << path;
        EXPECT_FALSE(lines.texts("IOPI").empty()) << path;
    }
}

TEST_F(RampStrategyFilesTest, TreesThatCannotRunAsConfiguredAreRefusedWithTheReason)
{
    auto unresolved = [] {
        auto* p = new CStepperRampStrategyProxy;
        p->setStrategyName("p");
        p->setRealStrategyName("nowhere");
        return withChildren<CStepperRampStrategyRoot>({p});
    };
    auto calculatedInRepeat = [] {
        return withChildren<CStepperRampStrategyRoot>({withChildren<CStepperRampStrategyRepeatableRamp>(
            {calculatedRamp(300, 1000, "fast")}, "again")});
    };
    // The setting sits one level deeper, inside an AsLateAsPossible, so the check has to look
    // through nested strategies and not only at direct children.
    auto settingInRepeat = [] {
        auto* use = new CStepperRampStrategyUseCurrentTable;
        use->setStrategyName("use");
        return withChildren<CStepperRampStrategyRoot>(
            {withChildren<CStepperRampStrategyRepeatableRamp>({withChildren<CStepperRampStrategyAsLateAsPossible>({use})},
                                                              "again")});
    };
    auto badDivisor = [] {
        auto* divide = new CStepperRampStrategyUseStepDivisor;
        divide->setStrategyName("d3");
        divide->setValue(3);
        return withChildren<CStepperRampStrategyRoot>({divide});
    };
    // The proxy names the root that contains it. Running it would run the root again without end,
    // so the name counts as unresolved although a strategy of that name exists.
    auto selfNaming = [] {
        auto* p = new CStepperRampStrategyProxy;
        p->setStrategyName("loop");
        p->setRealStrategyName("top");
        return withChildren<CStepperRampStrategyRoot>({p}, "top");
    };
    // Functions and not trees, because fileText deletes the tree it is given; a fresh one is built
    // when its case comes up.
    const std::vector<std::pair<std::function<IStepperRampStrategy*()>, std::string>> cases = {
        {unresolved, "Ramp strategy file bad.xml refused: 'p' (CStepperRampStrategyProxy): its RealStrategyName names "
                     "no strategy of the tree that it may run"},
        {calculatedInRepeat, "Ramp strategy file bad.xml refused: 'fast' (CStepperRampStrategyCalculatedRamp) cannot "
                             "run inside the repeated blocks of 'again' (CStepperRampStrategyRepeatableRamp)"},
        {settingInRepeat, "Ramp strategy file bad.xml refused: 'use' (CStepperRampStrategyUseCurrentTable) cannot run "
                          "inside the repeated blocks of 'again' (CStepperRampStrategyRepeatableRamp)"},
        {badDivisor, "Ramp strategy file bad.xml refused: 'd3' (CStepperRampStrategyUseStepDivisor): its StepDivisor "
                     "is none of 1, 2, 4 and 8"},
        {selfNaming, "Ramp strategy file bad.xml refused: 'loop' (CStepperRampStrategyProxy): its RealStrategyName "
                     "names no strategy of the tree that it may run"},
    };
    for (const auto& [make, message] : cases) {
        writeFile(root / "bad.xml", fileText(make()));
        lines.clear();
        auto* rootStrategy = new CStepperRampStrategyRoot;
        CStepperRampStrategyRef held(rootStrategy);
        EXPECT_FALSE(rootStrategy->loadFromFile("bad.xml")) << message;
        EXPECT_TRUE(rootStrategy->getChildren().empty());
        const std::vector<std::string> traced = lines.texts("IOPI");
        ASSERT_FALSE(traced.empty()) << message;
        // Only the last line is compared, so other lines may come before the reason. The assert
        // above keeps back() from being called on an empty list.
        EXPECT_EQ(traced.back(), message);
    }
}
