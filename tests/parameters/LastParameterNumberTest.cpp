// The last delivered value of a parameter read as a number, for each kind of value.
#include <gtest/gtest.h>

#include <optional>

#include "ParamSystemTesting.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/LastParameterNumber.h"

using PARI::CMsgPARParameterChanged;
using PARI::CParameter;
using PARI::CVariant;

namespace {

struct LastValueSender : CMsgPARParameterChanged::CMsgPARParameterChangedSender {};

// Values are sent from the worker SND and then read back on the test's own thread through
// functions that need no object.
class LastParameterNumberTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        snd = worker("SND");
        announcer = &makeOn<LastValueSender>(snd);
    }
    void TearDown() override
    {
        MessagingTest::TearDown();
        // The last values are kept outside the fixture, so without this reset they would still be
        // there for the next test.
        CMsgPARParameterChanged::resetLastParameters();
    }
    // Takes ownership of the parameter. The caller reads the last value straight afterwards, so it
    // must be recorded by the time run returns.
    void announce(CParameter* parameter)
    {
        snd.run([&] { announcer->send(MMU::CRcPtr<CParameter>(parameter)); });
    }

    messaging_testing::Worker snd;
    LastValueSender* announcer = nullptr;
};

}  // namespace

TEST_F(LastParameterNumberTest, EachKindOfValueReadsAsItsNumberAndTheTemporaryOneComesFirst)
{
    struct Case {
        const char* what;
        CParameter* parameter;
        std::optional<double> number;
        std::optional<std::int32_t> truncated;
    };
    // Holds 3 as permanent and 9 as temporary value; the table expects 9 from both readers.
    CParameter* withTemp = new CParameter(15, new CVariant(3));
    withTemp->setTempLong(9);
    // Every case has its own id, so a value left by an earlier one cannot satisfy a later one. The
    // text "7" is not parsed and gives no number, just like a parameter without a value. 2.75 is
    // exact in binary, which allows comparing the doubles with ==.
    const Case cases[] = {
        {"switch on", new CParameter(10, new CVariant(true)), 1.0, 1},
        {"switch off", new CParameter(11, new CVariant(false)), 0.0, 0},
        {"long", new CParameter(12, new CVariant(-7)), -7.0, -7},
        {"float", new CParameter(13, new CVariant(2.75F)), 2.75, 2},
        {"negative float", new CParameter(14, new CVariant(-2.75F)), -2.75, -2},
        {"temporary over permanent", withTemp, 9.0, 9},
        {"text", new CParameter(16, new CVariant("7")), std::nullopt, std::nullopt},
        {"no value", new CParameter(17), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Read before announce, which gives the parameter away; the pointer may no longer be valid
        // afterwards.
        const std::int32_t id = c.parameter->getId();
        announce(c.parameter);
        EXPECT_EQ(PARI::lastParameterNumber(id), c.number) << c.what;
        EXPECT_EQ(PARI::lastParameterLong(id), c.truncated) << c.what;
    }
    // Never delivered, and outside the ids.
    for (const std::int32_t id : {18, 707}) {
        EXPECT_FALSE(PARI::lastParameterNumber(id).has_value()) << id;
        EXPECT_FALSE(PARI::lastParameterLong(id).has_value()) << id;
    }
}
