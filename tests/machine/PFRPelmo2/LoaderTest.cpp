// The presser-foot loader and its family rows on stored foot sets: what a recognition loads
// (the stored foot or the family's defaults, completed from the default set), the possible
// names, the foot a user selects with the save of "PFR", a revoked recognition, and the
// refusal of a drive start with a foot of the wrong family.
#include <gtest/gtest.h>

#include <atomic>

#include "RecognitionTesting.h"
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItems.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "machine/PFRPelmo2/CPresserFootLoader.h"

using namespace recognition_testing;
using PFRPelmo2::CId2PresserFootFamily;
using PFRPelmo2::CPresserFootLoader;

namespace {

// The confirmation is of no interest here; the fixture judges the setup by the results of
// resolving and reading.
struct NoManager : SYMI::IManagerCB {
    void stepDone() override {}
    void fatalError() override {}
};

// The drive's answers to start requests: "ok" or "failed".
class StartAnswers : public UMSI::CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkReceiver,
                     public UMSI::CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedReceiver {
public:
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartOk&) override { last = "ok"; }
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartFailed&) override { last = "failed"; }
    // Empties the answer while handing it over, so an old answer cannot pass for a new one; an
    // empty text means that none came.
    std::string take() { return std::exchange(last, ""); }
    std::string last;
};

// Runs a real loader on pfr against the stored foot sets. The tests play the other parts of the
// machine by announcing or requesting parameters and then look at the values the loader announced.
class LoaderTest : public RecognitionTest {
protected:
    void SetUp() override
    {
        RecognitionTest::SetUp();
        if (HasFatalFailure()) return;
        item = CCVI::conditionItemFromName("SelectedPresserfootFitsToOptic");
        tst.run([this] { answers = std::make_unique<StartAnswers>(); });
        bool read = false;
        NoManager manager;
        pfr.run([&] {
            loader = std::make_unique<CPresserFootLoader>();
            read = loader->resolveRelations() && loader->readConfiguration();
            // The loader is initialized but not started; the test of the start requests calls
            // start() itself, because the answers differ before and after it.
            loader->initialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&manager)));
        });
        ASSERT_TRUE(read);
        settle();
        // Discards what the initialization announced, so a test sees only the effects of its own
        // steps.
        newlyAnnounced();
    }
    void TearDown() override
    {
        tst.run([this] { answers.reset(); });
        // The condition states are static and would otherwise carry over into the next test.
        CCVI::CMsgCCVConditionItemStateChanged::resetItemStates();
        RecognitionTest::TearDown();
    }
    void destroyOnPfr() override { loader.reset(); }

    // Announces 355, the parameter on which the detection publishes its row, so the loader can be
    // tested without a detection.
    void recognise(std::int32_t opticId) { announce(355, new PARI::CVariant(opticId)); }
    // Sends the request, lets it settle and fetches the answer on tst, where the receiver was
    // created.
    std::string askToStart()
    {
        tst.run([] { MSGI::TMsgSender<UMSI::CMsgUMSImmediatelyBeforeStart>().send(); });
        settle();
        std::string answer;
        tst.run([&] { answer = answers->take(); });
        return answer;
    }
    // Compares whole entries of the form id=value, so "160=3" would not match "160=36".
    bool has(const std::vector<std::string>& seen, const std::string& announcement)
    {
        return std::find(seen.begin(), seen.end(), announcement) != seen.end();
    }

    std::unique_ptr<CPresserFootLoader> loader;
    std::unique_ptr<StartAnswers> answers;
    std::int32_t item = 0;
};

class LoaderWithoutSavedFootTest : public LoaderTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, in which the loader reads its configuration.
        loaderConfig.saveFoot = false;
        LoaderTest::SetUp();
    }
};

}  // namespace

TEST_F(LoaderTest, TheFirstRecognitionLoadsTheStoredFootCompletedFromTheDefaultSet)
{
    // Names A2 as the current foot before anything is recognised. The value 36 for parameter 160
    // then proves that its set was loaded, since the family's defaults give 30 and A1 gives 35.
    announce(50, new PARI::CVariant("A2"));
    newlyAnnounced();
    recognise(5);
    const std::vector<std::string> seen = newlyAnnounced();
    for (const char* a : {"160=36", "248=0", "350=A2", "369=1"}) EXPECT_TRUE(has(seen, a)) << a;
    EXPECT_EQ(lastValue(356), "0") << "only in the default set";
    EXPECT_TRUE(wasTraced("PFRPelmo2", "Parameter KMT_PRESSER_FOOT_INSTALLED not in Default Parameterset"));
    EXPECT_TRUE(loader->isFootSetLoaded());
}

TEST_F(LoaderWithoutSavedFootTest, WithoutSaveFootARecognitionLoadsTheFamilysDefaultsAgainAndAgain)
{
    // The same start as in the test above, but here the named foot is not loaded: 160 takes the
    // family's 30 instead of 36.
    announce(50, new PARI::CVariant("A2"));
    recognise(5);
    EXPECT_EQ(lastValue(160), "30");
    EXPECT_EQ(lastValue(369), "0");
    EXPECT_EQ(lastValue(350), "none") << "no foot named by a family";
    // With no single foot loaded, a new optic id replaces the values at once, from 30 to 40.
    recognise(6);
    EXPECT_EQ(lastValue(160), "40") << "no foot set loaded: the new family's defaults";
}

TEST_F(LoaderTest, ThePossibleNamesPutTheRecognisedFamilyFirstOrAlone)
{
    struct Row {
        bool loadOnOpticRecognized;
        std::int32_t optic;
        std::string names;
    };
    // Optic 6 belongs to the family of B1, and 99 to no family. Without the setting, 99 leaves the
    // list in its normal order; with it, the list is empty.
    const Row rows[] = {{false, 6, "B1,A1,A2"}, {false, 99, "A1,A2,B1"}, {true, 6, "B1"}, {true, 99, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.loadOnOpticRecognized) + " " + std::to_string(row.optic));
        // Changed on the live loader; the next recognition already works with the new value.
        pfr.run([&] { loader->settings().loadOnOpticRecognized = row.loadOnOpticRecognized; });
        recognise(row.optic);
        EXPECT_EQ(lastValue(368), row.names);
    }
}

TEST_F(LoaderTest, ASelectedFootIsLoadedNamedAsCurrentAndThePfrSetIsSaved)
{
    recognise(5);
    // Parameter 350 carries the wish and 50 the confirmed foot, so a name without a set leaves 50
    // at "none".
    request(350, new PARI::CVariant("A9"));
    EXPECT_EQ(lastValue(50), "none") << "no set QEL_PFT_A9: not confirmed";
    request(350, new PARI::CVariant("A1"));
    // The confirmation may take longer than one settle, so the value is polled until it appears.
    EXPECT_TRUE(eventually([&] {
        settle();
        return lastValue(50) == "A1";
    }));
    EXPECT_EQ(lastValue(369), "1");
    EXPECT_EQ(lastValue(160), "35");
    EXPECT_TRUE(eventually([&] {
        // The file is polled too, because the save may finish after the foot has been confirmed.
        settle();
        return testing_support::readFile((root / "UserSettings.oba").string()).find("PFR") != std::string::npos;
    })) << "the current foot stored";
    EXPECT_TRUE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(item));
}

TEST_F(LoaderTest, ARevokedRecognitionRevertsToTheFamilyDefaults)
{
    recognise(5);
    request(350, new PARI::CVariant("A1"));
    ASSERT_TRUE(loader->isFootSetLoaded());
    // Requesting false for 369 drops the foot but not the family: 160 goes from the foot's value
    // back to the 30 of family A.
    request(369, new PARI::CVariant(false));
    EXPECT_FALSE(loader->isFootSetLoaded());
    EXPECT_EQ(lastValue(160), "30");
    EXPECT_EQ(lastValue(369), "0");
}

TEST_F(LoaderTest, AStartWithAFootOfTheWrongFamilyIsRefusedOnlyWhileTheConditionIsObserved)
{
    EXPECT_EQ(askToStart(), "ok") << "not started yet";
    pfr.run([&] { loader->start(); });
    EXPECT_EQ(askToStart(), "ok") << "the condition has no observer";
    // The observer count is static and is taken back at the end of the test. From here on the
    // loader's verdict on the foot decides the answer.
    CCVI::CMsgCCVConditionItemStateChanged::changeObserverCount(item, true);
    EXPECT_EQ(askToStart(), "failed") << "nothing recognised";
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(item));
    // A required length measurement lets the start pass although no foot has been recognised;
    // taking it back restores the normal check.
    announce(372, new PARI::CVariant(true));
    EXPECT_EQ(askToStart(), "ok") << "length measurement required";
    announce(372, new PARI::CVariant(false));
    recognise(6);
    request(350, new PARI::CVariant("B1"));
    EXPECT_EQ(askToStart(), "ok");
    // B1 stays the selected foot when the optic changes to 5, so foot and family no longer fit
    // together.
    recognise(5);
    EXPECT_EQ(askToStart(), "failed") << "B1 is not of the family A";
    CCVI::CMsgCCVConditionItemStateChanged::changeObserverCount(item, false);
}

TEST_F(LoaderTest, AOneFootFamilyContainsItsFootAndItsSetsReportWhetherASingleFootIsKnown)
{
    pfr.run([&] {
        // Here the name after QEL_PFT_ is the foot itself, so the family contains exactly the foot
        // "Z" and needs no list of names.
        CId2PresserFootFamily z(7, "QEL_PFT_Z");
        EXPECT_TRUE(z.containsFoot("Z"));
        // The entry already in the list shows that a failed collection leaves the caller's names
        // untouched.
        std::vector<std::string> names{"x"};
        EXPECT_FALSE(z.collectFootNames(names)) << "the set names no feet";
        EXPECT_EQ(names, std::vector<std::string>{"x"});
        z.loadFamilyDefaults();
        EXPECT_TRUE(z.reloadCurrentSet());
        CId2PresserFootFamily a(5, "QEL_PFT_FAMILY_A");
        EXPECT_FALSE(a.containsFoot("B1"));
        // A foot without a set is refused and announces nothing, which is why the list checked
        // below has three entries and not four.
        EXPECT_FALSE(a.loadFoot("A9"));
        EXPECT_TRUE(a.loadFoot("A1"));
        EXPECT_EQ(a.getCurrentSetName(), "QEL_PFT_A1");
    });
    settle();
    const std::vector<std::string> seen = newlyAnnounced();
    // Keeps the order and the repeats of the 369 announcements, as the sequence itself is what is
    // checked.
    const std::vector<std::string> recognized = [&] {
        std::vector<std::string> r;
        for (const std::string& s : seen) {
            if (s.rfind("369=", 0) == 0) r.push_back(s);
        }
        return r;
    }();
    EXPECT_EQ(recognized, (std::vector<std::string>{"369=0", "369=1", "369=1"}))
        << "family defaults: no; the set QEL_PFT_Z again: yes; foot A1: yes";
    auto& factory = PFRPelmo2::CPFRLocalFactory::getInstance();
    for (const char* name : {"CSensor2Id", "CId2PresserFootFamily"}) {
        // The test takes ownership of the created object.
        std::unique_ptr<SERI::IComplexType> made(factory.create(name));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getName(), name);
    }
    // The factory distinguishes upper and lower case, and an unknown name gives null.
    EXPECT_EQ(factory.create("csensor2id"), nullptr);
}
