// The condition manager in a running system: the system manager takes it through its steps
// with the persistence manager on a data root holding the shipped class catalogue; the
// condition sets are loaded and validated at the configuration step, and the needle and
// stitch-plate loaders find the stored sets of the mounted tools.
#include "support/BuildPaths.h"
#include "ConditionTesting.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "commands/CCV/CCCVMGR.h"
#include "commands/CCV/CCCVMsgHandler.h"
#include "commands/CCV/CConditionSetDescriptorList.h"
#include "commands/CCV/ConditionParameters.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "support/FileAccessTesting.h"
#include "system/SYM/CSystemMGR.h"

using namespace condition_testing;
namespace fs = std::filesystem;

namespace {

// The tests only read from this folder and write under root, so the source tree keeps its files as
// they are.
const fs::path kShipped = fs::path(QEL_SOURCE_DIR) / "data";

// The entries are finished set elements as conditionSet returns them, and several sets are joined
// by adding their texts.
std::string conditionSets(const std::string& entries)
{
    return "<root>\r\n<CCV_ConditionSets ID=\"1\" VERSION=\"0\">\r\n<ConditionSets>\r\n" + entries +
           "</ConditionSets>\r\n</CCV_ConditionSets>\r\n</root>\r\n";
}

// The names go into the XML as given and unescaped, so a misspelled item reaches the loader and is
// judged there.
std::string conditionSet(const std::string& name, const std::vector<std::string>& items)
{
    std::string text = "<e><Key>" + name + "</Key>\r\n<Value v=\"ConditionSet\">\r\n<Conditions>\r\n";
    for (const std::string& item : items) text += "<e>" + item + "</e>\r\n";
    return text + "</Conditions>\r\n</Value>\r\n</e>\r\n";
}

// A test calls start at most once: it assigns m_entry, and assigning to a std::thread that is
// still joinable ends the process. Tests that never start the system need no shutdown, which
// TearDown sees from m_entry not being joinable.
class CCCVMGRTest : public ConditionTest {
protected:
    void SetUp() override
    {
        ConditionTest::SetUp();
        fs::copy_file(kShipped / "ClassCatalog.oba", root / "ClassCatalog.oba");
        // Stored sets exist for the needle X and the stitch plate X alone. The last test relies on
        // there being none for needle Y.
        for (const char* set : {"QEL_NEEDLE_X1.xml", "QEL_STP_X1.xml"}) fs::copy_file(kShipped / set, root / set);
    }
    void TearDown() override
    {
        // Termination is only requested here, so time is stepped on until the entry function has
        // returned. The check is an EXPECT so that join is reached even when the wait gives up; a
        // joinable thread left to its destructor would end the process.
        if (m_entry.joinable()) {
            SYM::CSystemMGR::requestTermination();
            EXPECT_TRUE(testing_support::eventually([&] {
                step(10);
                return m_ended.load();
            }));
            m_entry.join();
        }
        // The base fixture is taken down last, when the system's thread can no longer use it.
        ConditionTest::TearDown();
    }
    // Starts the system on the stored sets given (none: no object); true when it started
    // cleanly, false when it ended in a fatal error.
    bool start(const std::string* storedSets)
    {
        // The sets must be in place before the thread below starts, because the managers load them
        // while the system starts up.
        if (storedSets != nullptr) testing_support::writeFile(root / "CCV_ConditionSets1.xml", *storedSets);
        SYM::CSystemMGR::create();
        add<PLA::CPersistenceMGR, PLAI::IPersistenceMGR>(&PLAI::IPersistenceMGR::registerSubSystem);
        manager = add<CCV::CCCVMGR, CCVI::ICCVMGR>(&CCVI::ICCVMGR::setInstance);
        OXF::start(true, 0);
        // A std::thread cannot be joined with a time limit, so the flag tells TearDown when the
        // join will not block.
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        // A start ends in one of two trace lines, and the wait accepts either so that a failing
        // start is noticed at once. If neither comes, the EXPECT fails and the method returns
        // false.
        EXPECT_TRUE(testing_support::eventually([&] {
            return lines.texts("SYM").size() > 0 &&
                   (hasLine("SYM", "!!!!! No Modemaster set !!!!!") || hasLine("SYM", "******* Fatal Error"));
        }));
        return hasLine("SYM", "!!!!! No Modemaster set !!!!!");
    }
    // Compares beginnings only, so the fatal error is found whatever details follow it.
    bool hasLine(const char* channel, const std::string& start)
    {
        for (const std::string& text : lines.texts(channel)) {
            if (text.rfind(start, 0) == 0) return true;
        }
        return false;
    }
    // Interface is the type the setter takes; the new manager is passed as a pointer to that base.
    // It is registered with the thread manager before the setter makes it known to others.
    template <class Manager, class Interface = Manager>
    Manager* add(void (*setter)(Interface*))
    {
        auto* m = new Manager;
        m->registerWithThreadMgr();
        setter(m);
        return m;
    }

    // Null until start has run; the fixture does not delete it.
    CCV::CCCVMGR* manager = nullptr;

private:
    std::thread m_entry;
    // Written by the entry thread and read by the test's thread, hence atomic.
    std::atomic<bool> m_ended{false};
};

TEST_F(CCCVMGRTest, StoredSetsOfTableItemsLoadAndAreAnswered)
{
    const std::string sets = conditionSets(conditionSet("Start", {"FeedDogRaised", "PresserFootLowered"}));
    ASSERT_TRUE(start(&sets)) << ::testing::PrintToString(lines.texts("CCV"));
    EXPECT_TRUE(lines.texts("CCV").empty());
    ASSERT_NE(manager->getConditionSets().find("Start"), nullptr);
    EXPECT_EQ(manager->getConditionSets().find("Start")->getConditions().size(), 2u);
    // The parameter servers reported their items unfulfilled at creation.
    EXPECT_TRUE(testing_support::eventually([] { return !CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(20); }));
    // The check is sent only after the wait above, so the answer 0 rests on items already reported
    // as unfulfilled.
    onPkg([](Senders& s) { s.checks.send(std::string("Start"), false); });
    EXPECT_TRUE(testing_support::eventually([&] { return !journal.take("Result Start 0").empty(); }));
}

TEST_F(CCCVMGRTest, AStringThatNamesNoItemFailsTheStartAfterNamingEveryOne)
{
    // Set B mixes a good name with a bad one. The expected lines name both bad strings in set
    // order and leave out FeedDogRaised, so validation must go on after the first unknown name.
    const std::string sets =
        conditionSets(conditionSet("A", {"FeedDogRaisd"}) + conditionSet("B", {"FeedDogRaised", "Presserfoot"}));
    EXPECT_FALSE(start(&sets));
    EXPECT_EQ(lines.texts("CCV"), (std::vector<std::string>{"Unknown Condition: FeedDogRaisd", "Unknown Condition: Presserfoot",
                                                            "ConditionSets are containing invalid Condition-Strings!",
                                                            "CCV_ConditionSets read from CCV_ConditionSets1.xml names "
                                                            "conditions that are no items"}));
}

TEST_F(CCCVMGRTest, WithoutStoredSetsTheStartFails)
{
    EXPECT_FALSE(start(nullptr));
    // The whole list is compared: this one line, without any complaint about names.
    EXPECT_EQ(lines.texts("CCV"), std::vector<std::string>{"Failed to load CCV Conditionsets"});
}

TEST_F(CCCVMGRTest, TheShippedSetsLoadAndTheMountedToolsSetsAreAnnounced)
{
    const std::string shipped = testing_support::readFile(kShipped / "CCV_ConditionSets1.xml");
    ASSERT_TRUE(start(&shipped)) << ::testing::PrintToString(lines.texts("CCV"));
    EXPECT_NE(manager->getConditionSets().find("USC_Default"), nullptr);

    announce(CCV::ParamId::NeedleName, new PARI::CVariant(std::string("X")));
    announce(CCV::ParamId::StitchPlateName, new PARI::CVariant(std::string("X")));
    // The expected range is {0, 4}: the lower end is the plate's 0, above the foot's -1, and the
    // upper end is the foot's 4, below the plate's 5.5.
    announce(CCV::ParamId::PresserFootWidthRange, new PARI::CVariant(std::vector<double>{-1, 4}));
    // The needle's (0, 0) and the stitch plate's (0, 5.5) come from their stored sets.
    EXPECT_TRUE(testing_support::eventually([] {
        const MMU::CRcPtrConst<PARI::CParameter> bar =
            PARI::CMsgPARParameterChanged::getLastParameter(CCV::ParamId::AllowedNeedleBarRange);
        // Until the range is first announced there is no parameter to ask, so null counts as not
        // yet and the wait tries again.
        const PARI::CVariant* value = bar.isNull() ? nullptr : bar->getValue(PARI::CParameter::Temp, true);
        return value != nullptr && value->isDoubleVector() && value->getDoubleVector() == std::vector<double>{0, 4};
    }));
    EXPECT_TRUE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(1));
    // Loading the sets for X leaves no line, which lets the comparison for Y below expect exactly
    // one.
    EXPECT_TRUE(lines.texts("CCV").empty()) << ::testing::PrintToString(lines.texts("CCV"));

    // The loader builds the set's name from the needle's, QEL_NEEDLE_ and Y, and the root holds no
    // file for it.
    announce(CCV::ParamId::NeedleName, new PARI::CVariant(std::string("Y")));
    EXPECT_TRUE(testing_support::eventually([&] {
        return lines.texts("CCV") == std::vector<std::string>{"Failed to load Needle-Params: QEL_NEEDLE_Y"};
    })) << ::testing::PrintToString(lines.texts("CCV"));
}

}  // namespace
