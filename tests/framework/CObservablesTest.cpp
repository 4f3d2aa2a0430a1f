/*
 * Checks the bytes that the observables admin writes for registered values, and the readable type
 * names used for classes. An entry is the channel's hash in four bytes, a two-byte name length,
 * the name, a type tag and the value, with the low byte first. The fixture creates the admin
 * before each test and destroys it afterwards, and the observables are locals of the test body, so
 * they are gone before the admin is.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "framework/TCSI/CObservableValue.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/TypeName.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

using namespace testing_support;
using TCSI::CObservablesAdmin;

namespace {

class CObservablesTest : public testing::Test {
protected:
    void SetUp() override { CObservablesAdmin::create(); }
    void TearDown() override { CObservablesAdmin::destroy(); }

    std::string snapshotValues()
    {
        std::string out;
        {
            // The writer is destroyed at the end of the block, before its output string is
            // returned.
            SERI::CBinaryBufferWriter w(out);
            CObservablesAdmin::instance().writeObservables(w);
        }
        return out;
    }
};

}  // namespace

TEST_F(CObservablesTest, LongObservableEntry)
{
    TCSI::CTraceChannel ums("UMS", TCSI::Level::Warning);
    TCSI::CObservableLong speed("Speed", ums, 0);
    speed.set(1200);
    // "Speed" has five letters, hence the length bytes 5, 0. Tag 7 marks a long, and 1200 (0x4B0)
    // is stored as B0 04 00 00.
    const std::string expected = le32(ums.getHashId()) + bytes({5, 0}) + "Speed" + bytes({7}) + le32(1200);
    EXPECT_EQ(hex(snapshotValues()), hex(expected));
}

TEST_F(CObservablesTest, EntriesInRegistrationOrderWithTheirTags)
{
    TCSI::CTraceChannel pfp("PFP", TCSI::Level::Warning);
    TCSI::CObservableFloat pressure("P", pfp, 1.5f);
    TCSI::CObservableBool up("U", pfp, true);
    const std::string hash = le32(pfp.getHashId());
    // Tag 6 is a float: 1.5f is 0x3FC00000, stored as 00 00 C0 3F. Tag 0 is a bool, whose value
    // takes two bytes, 1 and 0 for true.
    const std::string expected = hash + bytes({1, 0}) + "P" + bytes({6, 0, 0, 0xC0, 0x3F}) +
                                 hash + bytes({1, 0}) + "U" + bytes({0, 1, 0});
    EXPECT_EQ(hex(snapshotValues()), hex(expected));
}

TEST_F(CObservablesTest, UnregisterOnDestructionAndRemovingAnAbsentEntryChangesNothing)
{
    TCSI::CTraceChannel channel("X", TCSI::Level::Warning);
    TCSI::CObservableLong kept("K", channel, 1);
    {
        TCSI::CObservableLong gone("G", channel, 2);
    }
    TCSI::CObservableLong stranger("S", channel, 3);
    CObservablesAdmin::instance().removeObservable(&stranger);
    // The second removal finds no entry and must leave "K" alone, as must the destructor of
    // stranger later on.
    CObservablesAdmin::instance().removeObservable(&stranger);
    const std::string hash = le32(channel.getHashId());
    EXPECT_EQ(hex(snapshotValues()), hex(hash + bytes({1, 0}) + "K" + bytes({7}) + le32(1)));
}

TEST_F(CObservablesTest, EmptySnapshotWritesNothing)
{
    EXPECT_EQ(snapshotValues(), "");
    std::string out;
    {
        SERI::CBinaryBufferWriter w(out);
        CObservablesAdmin::instance().writeReactives(w);
    }
    EXPECT_EQ(out, "");
}

TEST(CObservablesAdminDeathTest, MisuseIsAFailedCheck)
{
    // The statement runs in a child process, so the admin it creates does not exist in this one.
    EXPECT_DEATH(
        {
            CObservablesAdmin::create();
            CObservablesAdmin::destroy();
            CObservablesAdmin::destroy();
        },
        "Assertion failed!");
    EXPECT_DEATH(CObservablesAdmin::instance().addObservable(nullptr), "Assertion failed!");
}

namespace demo {
struct Stitcher {
    // The virtual destructor makes the type polymorphic; without it typeid(asBase) would give the
    // static type Stitcher instead of Stitcher_Idle.
    virtual ~Stitcher() = default;
};
struct Stitcher_Idle : Stitcher {};
namespace inner {
struct Stitcher_Idle : Stitcher {};
}  // namespace inner
}  // namespace demo

TEST(TypeNameTest, NamesAreReadableAndDistinct)
{
    demo::Stitcher_Idle idle;
    demo::inner::Stitcher_Idle other;
    const demo::Stitcher& asBase = idle;
    EXPECT_EQ(TCSI::getTypeName(typeid(asBase)), "demo::Stitcher_Idle");
    EXPECT_EQ(TCSI::getTypeName(typeid(other)), "demo::inner::Stitcher_Idle");
    EXPECT_NE(TCSI::getTypeName(typeid(demo::Stitcher)), TCSI::getTypeName(typeid(asBase)));
}
