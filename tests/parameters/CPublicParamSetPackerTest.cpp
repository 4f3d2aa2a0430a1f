// Public parameter sets in a running system: change, clear, reset and save requests from other
// threads reach the set that holds the id, which applies them on its own thread and announces
// the result only to the receivers of that id; saved USER values come back in a new process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ParamSystemTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CRwParamSet.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "persistence/PLA/CObjectArchive.h"
#include "support/QelProcess.h"

using namespace param_system_testing;
using PARI::CMsgPARChangeParameter;
using PARI::CMsgPARClearParameterLayer;
using PARI::CMsgPARLoadParameterSettings;
using PARI::CMsgPARParameterChanged;
using PARI::CMsgPARResetParameterToFactory;
using PARI::CMsgPARSaveParameterSettings;
using PARI::CParameter;
using PARI::CVariant;

namespace {

constexpr const char* kParentRoot = "QEL_PARAM_PARENT_ROOT";

// The requests of the tests, sent from a thread of their own.
struct Requester : CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                   CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender,
                   CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactorySender,
                   CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                   CMsgPARLoadParameterSettings::CMsgPARLoadParameterSettingsSender {
    bool sendText(std::int32_t id, const std::string& text)
    {
        return CMsgPARChangeParameterSender::send(MMU::CRcPtr<CParameter>(new CParameter(id, new CVariant(text))));
    }
    void clear(std::int32_t layer) { CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender::send(layer); }
    void reset(std::int32_t scope) { CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactorySender::send(scope); }
    void save() { CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send(); }
    void load() { CMsgPARLoadParameterSettings::CMsgPARLoadParameterSettingsSender::send(); }
};

class CPublicParamSetPackerTest : public ParamSystemTest {
protected:
    void SetUp() override
    {
        ParamSystemTest::SetUp();
        snd = worker("SND");
        rcv = worker("RCV");
        requester = &makeOn<Requester>(snd);
    }
    // Sends from the requester's thread.
    template <class Action>
    void request(Action action)
    {
        snd.run([&] { action(*requester); });
    }
    // A probe on the receivers' thread.
    ChangedProbe& probe(std::vector<std::int32_t> ids) { return makeOn<ChangedProbe>(rcv, ids); }

    Worker snd;
    Worker rcv;
    Requester* requester = nullptr;
};

}  // namespace

TEST_F(CPublicParamSetPackerTest, AChangeIsClampedAndAnnouncedOnlyToTheReceiversOfItsId)
{
    ChangedProbe& speed = probe({307});
    ChangedProbe& tension = probe({14});
    PARI::CPublicParamSetPacker& set = loadedSet();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(speed.waitFor(1));
    ASSERT_TRUE(tension.waitFor(1));
    EXPECT_EQ(speed.seen(), std::vector<std::string>{"307=800 "});

    bool taken = false;
    request([&](Requester& r) { taken = r.sendLong(307, 1200); });
    EXPECT_TRUE(taken);
    ASSERT_TRUE(speed.waitFor(2));
    EXPECT_EQ(speed.last(), "307=1000 ") << "clamped to the range";
    EXPECT_EQ(valueOf(CMsgPARParameterChanged::getLastParameter(307).get()), "1000 ");
    // A request equal to the value is announced again.
    request([](Requester& r) { r.sendLong(307, 1000); });
    ASSERT_TRUE(speed.waitFor(3));
    // The float parameter takes a long as a float; a text cannot stand for it.
    request([](Requester& r) {
        r.sendLong(14, 3);
        r.sendText(14, "high");
        r.sendFloat(14, 4.5f);
    });
    ASSERT_TRUE(tension.waitFor(3));
    EXPECT_EQ(tension.seen(), (std::vector<std::string>{"14=2.50000000e+00 ", "14=3.00000000e+00 ", "14=4.50000000e+00 "}));
    EXPECT_TRUE(lines.waitFor("PARI", "CPublicParamSetPacker TEST: change of SEW_THREAD_TENSION refused"));
    EXPECT_EQ(speed.seen().size(), 3u) << "nothing for other ids";

    // A veto suppresses the change and its announcement; later callbacks are still asked.
    CountingCB& veto = countingCB();
    CountingCB& after = countingCB();
    veto.veto = 307;
    tst.run([&] {
        set.addCallback(&veto);
        set.addCallback(&after);
    });
    request([](Requester& r) {
        r.sendLong(307, 5);
        r.sendLong(14, 1);
    });
    ASSERT_TRUE(tension.waitFor(4));
    EXPECT_EQ(speed.seen().size(), 3u);
    // The set tells its callbacks after the announcement has gone out.
    EXPECT_TRUE(eventually([&] { return after.notified.load() == 1; }));
    EXPECT_EQ(after.filtered.load(), 2);
    EXPECT_EQ(after.notified.load(), 1);
    EXPECT_EQ(valueOf(set.getParameter(307).get()), "1000 ");

    // An id no public set holds is taken by nobody.
    request([&](Requester& r) { taken = r.sendLong(157, 1); });
    EXPECT_FALSE(taken);
    EXPECT_TRUE(CMsgPARParameterChanged::getLastParameter(157).isNull());
}

TEST_F(CPublicParamSetPackerTest, ClearAndResetRequestsReachEverySetAndAreAnnounced)
{
    ChangedProbe& probed = probe({307, 684});
    PARI::CPublicParamSetPacker& set = loadedSet();
    ASSERT_TRUE(probed.waitFor(2));
    tst.run([&] {
        set.getParameter(684)->setUser(new CVariant("10.0.0.1"));
        set.getParameter(307)->setTemp(new CVariant(900));
    });
    // A reset without scope bits and clears of layers that cannot be cleared change nothing.
    request([](Requester& r) {
        r.reset(0);
        r.clear(0);
        r.clear(3);
    });
    EXPECT_TRUE(lines.waitFor("PARI", "CPublicParamSetPacker TEST: clear of layer 0 refused"));
    EXPECT_TRUE(lines.waitFor("PARI", "CPublicParamSetPacker TEST: clear of layer 3 refused"));
    tst.flush();
    rcv.flush();
    EXPECT_EQ(probed.seen().size(), 2u);

    // QEL_SOC_RT_IP (0x41) may not lose its USER value, and is announced all the same.
    request([](Requester& r) { r.clear(1); });
    ASSERT_TRUE(probed.waitFor(3));
    EXPECT_EQ(probed.last(), "684=\"10.0.0.1\"");
    // The scope 0x08 holds SEW_SPEED_LIMIT (0x4B) but not QEL_SOC_RT_IP; the reset is stored.
    CountingCB& counting = countingCB();
    tst.run([&] { set.addCallback(&counting); });
    request([](Requester& r) { r.reset(8); });
    ASSERT_TRUE(probed.waitFor(4));
    EXPECT_EQ(probed.last(), "307=800 ");
    EXPECT_EQ(counting.stores.load(), 1);
    PLA::CObjectArchive stored;
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.getRecords().count({"TEST", 1}), 1u);
}

// One TEMP clear takes the TEMP value of every member of every set, whatever its type, and
// leaves the USER values under them; a second clear finds nothing to announce.
TEST_F(CPublicParamSetPackerTest, ATempClearTakesEveryTempValueOfEverySetAndLeavesTheUserValues)
{
    ChangedProbe& probed = probe({14, 259, 307, 684, 42});
    PARI::CPublicParamSetPacker& set = loadedSet();
    PARI::CRwParamSet given;
    given.addParameter(new CParameter(42, new CVariant(false)));
    PARI::CPublicParamSetPacker& other = makeOn<PARI::CPublicParamSetPacker>(tst, given);
    ASSERT_TRUE(probed.waitFor(5));
    tst.run([&] {
        set.getParameter(14)->setTempFloat(7.5f);
        set.getParameter(259)->setTemp(new CVariant("temporary"));
        set.getParameter(307)->setUserLong(600);
        set.getParameter(307)->setTempLong(900);
        set.getParameter(684)->setUser(new CVariant("10.0.0.1"));
        other.getParameter(42)->setTempBool(true);
    });

    request([](Requester& r) { r.clear(CParameter::Temp); });
    ASSERT_TRUE(probed.waitFor(9));
    tst.run([&] {
        for (std::int32_t id : {14, 259, 307, 684}) EXPECT_FALSE(set.getParameter(id)->hasLayer(CParameter::Temp)) << id;
        EXPECT_FALSE(other.getParameter(42)->hasLayer(CParameter::Temp));
        EXPECT_EQ(valueOf(set.getParameter(259).get()), "\"hello\"");
        EXPECT_EQ(valueOf(set.getParameter(307).get()), "600 ");
        EXPECT_EQ(valueOf(set.getParameter(684).get()), "\"10.0.0.1\"");
        EXPECT_EQ(valueOf(other.getParameter(42).get()), "0 ");
    });
    const std::vector<std::string> seen = probed.seen();
    std::vector<std::string> announced(seen.begin() + 5, seen.end());
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"14=2.50000000e+00 ", "259=\"hello\"", "307=600 ", "42=0 "}));

    request([](Requester& r) { r.clear(CParameter::Temp); });
    tst.flush();
    rcv.flush();
    EXPECT_EQ(probed.seen().size(), 9u);
}

TEST_F(CPublicParamSetPackerTest, SavingTwiceStoresOnceAndTheArchiveHoldsThePackerAndItsSet)
{
    PARI::CPublicParamSetPacker& set = loadedSet();
    CountingCB& counting = countingCB();
    tst.run([&] { set.addCallback(&counting); });
    request([](Requester& r) {
        r.sendLong(307, 900);
        r.sendText(259, "welcome");
        r.save();
        r.save();
    });
    tst.flush();
    EXPECT_EQ(counting.stores.load(), 1);
    tst.run([&] {
        EXPECT_FALSE(set.getPacker().isChanged());
        EXPECT_FALSE(set.getParameter(307)->hasLayer(CParameter::Temp));
        EXPECT_EQ(valueOf(set.getParameter(259).get()), "\"welcome\"");
    });

    PLA::CObjectArchive archive;
    ASSERT_TRUE(archive.load());
    const auto& records = archive.getRecords();
    ASSERT_EQ(records.count({"TEST", 1}), 1u);
    std::uint16_t setId = 0;
    for (const auto& [key, record] : records) {
        if (key.first == "ParameterSet") setId = key.second;
    }
    ASSERT_NE(setId, 0) << "the set is an object of its own";
    const std::string reference = std::string("\x0C\x00ParameterRef\x0C\x00ParameterSet", 28) +
                                  static_cast<char>(setId & 0xFF) + static_cast<char>(setId >> 8);
    EXPECT_NE(records.at({"TEST", 1}).body.find(reference), std::string::npos) << "the reference carries the set's id";

    // A new process on these files finds the USER values.
    testing_support::QelProcess child({"--gtest_filter=ParamSystemChildProcess.FindsTheSavedValues"},
                                      {{kParentRoot, root.string()}},
                                      {std::filesystem::read_symlink("/proc/self/exe").string()});
    EXPECT_EQ(child.waitForExit(20s), 0) << child.output() << child.errors();
    EXPECT_NE(child.output().find("[  PASSED  ] 1 test"), std::string::npos) << child.output();
}

// A restore puts the settings files of an earlier save back; the EEPROM keeper takes its backup
// file and every set its stored state: saved values come back, later ones and TEMP values go.
TEST_F(CPublicParamSetPackerTest, ALoadRequestAfterARestoreOfTheFilesBringsTheSavedValuesBack)
{
    ChangedProbe& probed = probe({259, 307});
    PARI::CPublicParamSetPacker& set = loadedSet();
    ASSERT_TRUE(probed.waitFor(2));
    request([](Requester& r) {
        r.sendLong(307, 900);
        r.save();
    });
    tst.flush();
    const std::filesystem::path settings = root / "UserSettings.oba";
    const std::filesystem::path eeprom = root / PARI::CParameterEEPromArchive::kBackupFileName;
    const std::string savedSettings = testing_support::readFile(settings);
    const std::string savedEeprom = testing_support::readFile(eeprom);
    request([](Requester& r) {
        r.sendLong(307, 950);
        r.sendText(259, "later");
        r.save();
        r.sendText(259, "unsaved");
    });
    ASSERT_TRUE(probed.waitFor(6));
    tst.run([&] { EXPECT_EQ(valueOf(set.getParameter(307).get()), "950 "); });

    testing_support::writeFile(settings, savedSettings);
    testing_support::writeFile(eeprom, savedEeprom);
    EXPECT_TRUE(PARI::CParameterEEPromArchive::getInstance().takeBackup());
    request([](Requester& r) { r.load(); });
    ASSERT_TRUE(probed.waitFor(8));
    tst.run([&] {
        EXPECT_EQ(valueOf(set.getParameter(307).get()), "900 ");
        EXPECT_EQ(valueOf(set.getParameter(259).get()), "\"hello\"");
        EXPECT_FALSE(set.getParameter(259)->hasLayer(CParameter::Temp));
        EXPECT_FALSE(set.getPacker().isChanged()) << "nothing new to store";
    });
    const MMU::CRcPtrConst<CVariant> kept = PARI::CParameterEEPromArchive::getInstance().getValue(307);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->getLong(), 900) << "the EEPROM keeper took its backup";
    // Loaded again, nothing changes and nothing is announced.
    request([](Requester& r) { r.load(); });
    tst.flush();
    rcv.flush();
    EXPECT_EQ(probed.seen().size(), 8u);
}

TEST_F(CPublicParamSetPackerTest, AFailedStoreIsReportedAndTheSetStaysChanged)
{
    // No class of this name in the catalogue: nothing loads, nothing can be stored.
    PARI::CPublicParamSetPacker& set = makeOn<PARI::CPublicParamSetPacker>(tst, std::string("NOTSTORED"));
    tst.run([&] {
        EXPECT_FALSE(set.load());
        set.getParamSet().addParameter(new CParameter(307, new CVariant(800)));
        set.applyRequest(MMU::CRcPtr<CParameter>(new CParameter(307, new CVariant(900))));
        EXPECT_FALSE(set.save());
        EXPECT_TRUE(set.getPacker().isChanged());
        EXPECT_TRUE(set.getParameter(307)->hasLayer(CParameter::User)) << "committed all the same";
    });
    EXPECT_TRUE(lines.waitFor("PARI", "CPublicParamSetPacker NOTSTORED: store failed"));
}

TEST_F(CPublicParamSetPackerTest, AStoreThatFailsAfterTheSetWasWrittenLeavesItChangedForTheNextSave)
{
    PARI::CPublicParamSetPacker& set = loadedSet();
    // The archive cannot be replaced while a folder stands in its place.
    const std::filesystem::path archive = root / PLA::CObjectArchive::kFileName;
    std::filesystem::remove(archive);
    std::filesystem::create_directory(archive);
    tst.run([&] {
        set.applyRequest(MMU::CRcPtr<CParameter>(new CParameter(307, new CVariant(900))));
        EXPECT_FALSE(set.save());
        EXPECT_TRUE(set.getPacker().isChanged());
    });
    std::filesystem::remove(archive);
    tst.run([&] {
        EXPECT_TRUE(set.save());
        EXPECT_FALSE(set.getPacker().isChanged());
    });
    PLA::CObjectArchive stored;
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.getRecords().count({"TEST", 1}), 1u);
}

TEST_F(CPublicParamSetPackerTest, ASetBuiltFromASetIsServedAtOnceAndNeverStored)
{
    ChangedProbe& probed = probe({42});
    PARI::CRwParamSet given;
    given.addParameter(new CParameter(42, new CVariant(false)));
    PARI::CPublicParamSetPacker& set = makeOn<PARI::CPublicParamSetPacker>(tst, given);
    ASSERT_TRUE(probed.waitFor(1));
    CountingCB& counting = countingCB();
    tst.run([&] {
        set.addCallback(&counting);
        set.setAutoSave(1);
    });
    request([](Requester& r) { r.sendBool(42, true); });
    ASSERT_TRUE(probed.waitFor(2));
    EXPECT_EQ(probed.last(), "42=1 ");
    tst.flush();
    EXPECT_EQ(counting.stores.load(), 0);
}

// The child's part: a new process on the files the parent saved.
using ParamSystemChildProcess = ParamSystemTest;

TEST_F(ParamSystemChildProcess, FindsTheSavedValues)
{
    const char* parent = std::getenv(kParentRoot);
    if (parent == nullptr) GTEST_SKIP() << "run by SavingTwiceStoresOnceAndTheArchiveHoldsThePackerAndItsSet";
    for (const char* file : {"UserSettings.oba", "EEPROM", PARI::CParameterEEPromArchive::kBackupFileName}) {
        std::filesystem::copy_file(std::filesystem::path(parent) / file, root / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    PARI::CPublicParamSetPacker& set = loadedSet();
    EXPECT_TRUE(loaded);
    tst.run([&] {
        EXPECT_EQ(valueOf(set.getParameter(307).get()), "900 ");
        EXPECT_EQ(valueOf(set.getParameter(259).get()), "\"welcome\"");
        EXPECT_EQ(valueOf(set.getParameter(14).get()), "2.50000000e+00 ");
    });
}
