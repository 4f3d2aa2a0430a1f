// The sewing-tool handler's ranges from the mounted tools' width ranges, and the threadless
// handler's requests from the tools, the embroidery settings and the run mode.
#include "ConditionTesting.h"

#include <sstream>

#include "commands/CCV/CCCVSewingToolHandler.h"
#include "commands/CCV/CCVThreadlessHandler.h"
#include "commands/CCV/ConditionParameters.h"

using namespace condition_testing;
using Ranges = std::vector<double>;
namespace ParamId = CCV::ParamId;

namespace {

// The last announced value of a range parameter: "none" (never announced), "empty" (no
// value) or the values separated by blanks ("" for a list without ranges).
std::string lastRanges(std::int32_t id)
{
    // The parameter's last announcement is read back from the message class rather than from the
    // handler, so this also shows results left by an earlier announcement. An expectation of
    // "none" therefore holds only while nothing has announced that id yet.
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (last.isNull()) return "none";
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    // A parameter that was announced without a usable value is kept apart from one holding an
    // empty list: the first gives "empty", the second runs through the loop below without a turn
    // and gives "".
    if (value == nullptr || value->isEmpty()) return "empty";
    std::ostringstream text;
    // A new stream stands at position 0, so the first value gets no blank before it and the list
    // {0, 4} becomes "0 4".
    for (const double v : value->getDoubleVector()) text << (text.tellp() > 0 ? " " : "") << v;
    return text.str();
}

class SewingToolsTest : public ConditionTest {
protected:
    void announceRanges(std::int32_t id, Ranges ranges) { announce(id, new PARI::CVariant(std::move(ranges))); }
    void announceText(std::int32_t id, const char* text) { announce(id, new PARI::CVariant(std::string(text))); }
    // Tells whether condition item 1 was last reported as fulfilled; the tests read it as the
    // handler's verdict on whether the mounted tools fit together.
    bool adequate() { return CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(1); }
};

TEST(SewingRangesTest, IntersectionsOfRangeLists)
{
    // The lists are flat, each pair of values being the lower and upper bound of one range. For
    // {0, 5.5} and {-1, 4} the larger lower bound 0 and the smaller upper bound 4 give {0, 4}.
    // Ranges that only touch, such as {0, 5} and {5, 10}, leave the zero-width range {5, 5}, while
    // disjoint ranges leave nothing.
    const struct {
        Ranges a, b, result;
    } cases[] = {{{0, 5.5}, {-1, 4}, {0, 4}},       {{0, 5}, {5, 10}, {5, 5}},     {{0, 1}, {2, 3}, {}},
                 {{0, 2, 3, 6}, {-1, 10}, {0, 2, 3, 6}}, {{-3, 3}, {0, 4}, {0, 3}}, {{}, {0, 4}, {}}};
    for (const auto& c : cases) EXPECT_EQ(CCV::CCCVSewingToolHandler::intersect(c.a, c.b), c.result);
}

TEST_F(SewingToolsTest, TheNeedleBarRangeFollowsStitchPlateFootAndNeedle)
{
    makeOn<CCV::CCCVSewingToolHandler>(ccv);
    // The penetration range is the intersection of plate and foot. The bar range is what remains
    // when the needle's own extent is taken off each end: with a penetration of 0 to 4 and a
    // needle of -2 to 2, the bar may go from 0 + 2 to 4 - 2, which is "2 2". A needle of -3 to 3
    // would need 3 to 1, so no range is left and the tools are not adequate. The name "PUNCH" pins
    // the bar to "0 0" although the same ranges give "0 4" for "N".
    const struct {
        const char* needleName;
        Ranges plate, foot, needle;
        const char* penetration;
        const char* bar;
        bool adequate;
    } cases[] = {
        {"N", {0, 5.5}, {-1, 4}, {0, 0}, "0 4", "0 4", true},
        {"N", {0, 5.5}, {-1, 4}, {-2, 2}, "0 4", "2 2", true},
        {"N", {0, 5.5}, {-1, 4}, {-3, 3}, "0 4", "", false},
        {"N", {0, 5}, {5, 10}, {0, 0}, "5 5", "5 5", true},
        {"PUNCH", {0, 5.5}, {-1, 4}, {0, 0}, "0 4", "0 0", true},
        {"N", {0, 2, 3, 6}, {-1, 10}, {-0.5, 0.5}, "0 2 3 6", "0.5 1.5 3.5 5.5", true},
        // Too wide for every range alone, but lying inside them as a whole.
        {"N", {0, 1, 3, 4}, {-1, 10}, {0, 1, 3, 4}, "0 1 3 4", "0 0", true},
    };
    for (const auto& c : cases) {
        // The trace is taken before the case announces anything, so a failure message shows the
        // bar range left by the previous case.
        SCOPED_TRACE(lastRanges(ParamId::AllowedNeedleBarRange));
        // One handler serves all cases and keeps its inputs, so each case has to announce all
        // four. In between, the handler sees a mix of old and new values; the results are those of
        // the case only after the last announcement.
        announceText(ParamId::NeedleName, c.needleName);
        announceRanges(ParamId::StitchPlateWidthRange, c.plate);
        announceRanges(ParamId::PresserFootWidthRange, c.foot);
        announceRanges(ParamId::NeedleWidthRange, c.needle);
        EXPECT_EQ(lastRanges(ParamId::AllowedNeedlePenetrationRange), c.penetration);
        EXPECT_EQ(lastRanges(ParamId::AllowedNeedleBarRange), c.bar);
        EXPECT_EQ(adequate(), c.adequate);
        // No presser-foot barrier is announced in this test, so the needle-bar barrier is
        // published without a value whatever the ranges are.
        EXPECT_EQ(lastRanges(ParamId::NeedleBarBarrier), "empty");
    }
}

TEST_F(SewingToolsTest, MissingRangesSuspendOrEmptyTheResults)
{
    makeOn<CCV::CCCVSewingToolHandler>(ccv);
    // The foot range comes first on purpose: it must be remembered, because the plate range
    // announced after it gives "0 4" at once without the foot being announced again.
    announceRanges(ParamId::PresserFootWidthRange, {-1, 4});
    EXPECT_EQ(lastRanges(ParamId::AllowedNeedlePenetrationRange), "none") << "no stitch-plate range: nothing at all";
    announceRanges(ParamId::StitchPlateWidthRange, {0, 5.5});
    EXPECT_EQ(lastRanges(ParamId::AllowedNeedlePenetrationRange), "0 4");
    EXPECT_EQ(lastRanges(ParamId::AllowedNeedleBarRange), "empty") << "no needle range";
    EXPECT_FALSE(adequate());

    // A needle range of one value, or a range of another type, is a missing range.
    announceRanges(ParamId::NeedleWidthRange, {0, 0});
    EXPECT_TRUE(adequate());
    // A range needs a lower and an upper bound, so a single value withdraws the bar range that {0,
    // 0} had just made possible.
    announceRanges(ParamId::NeedleWidthRange, {1.5});
    EXPECT_EQ(lastRanges(ParamId::AllowedNeedleBarRange), "empty");
    EXPECT_FALSE(adequate());
    // After the integer is announced for the needle, a further plate announcement gives the
    // handler another input while that value stands; the tools must still not count as adequate.
    announce(ParamId::NeedleWidthRange, new PARI::CVariant(std::int32_t(3)));
    announceRanges(ParamId::StitchPlateWidthRange, {0, 5.5});
    EXPECT_FALSE(adequate());

    announceRanges(ParamId::NeedleWidthRange, {0, 0});
    // With a needle of zero width the barrier of the foot passes to the needle bar unchanged.
    announceRanges(ParamId::PresserFootWidthBarrier, {-2, 2});
    EXPECT_EQ(lastRanges(ParamId::NeedleBarBarrier), "-2 2");
}

class ThreadlessTest : public ConditionTest {
protected:
    void SetUp() override
    {
        ConditionTest::SetUp();
        // The owner of the threadless parameter has to exist before the handler does its work,
        // because it is the owner that writes the requests into the journal the tests read.
        makeOn<ParameterOwner>(pkg, &journal, ParamId::ThreadlessStitching);
        handler = &makeOn<CCV::CCVThreadlessHandler>(ccv);
    }
    void announceLong(std::int32_t id, std::int32_t value) { announce(id, new PARI::CVariant(value)); }
    // Taking the lines also removes them from the journal, so each call returns only the requests
    // made since the call before.
    std::vector<std::string> requests() { return journal.take("Request"); }

    CCV::CCVThreadlessHandler* handler = nullptr;
};

TEST_F(ThreadlessTest, InEmbroideryTheLayerModeAndTheCuttingToolDecide)
{
    using V = std::vector<std::string>;
    enterMode(1);
    EXPECT_EQ(requests(), V{"Request 440 0"}) << "a new mode group that needs thread";
    // The handler asks again on each setting it hears, even when the answer stays the same; the
    // second identical request is expected here.
    announceLong(ParamId::UseCuttingTool, 0);
    EXPECT_EQ(requests(), V{"Request 440 0"});
    // Of the layer modes tried, 0 and 20 need thread and ask for 0, while 5, 21 and 9 ask for 1.
    // The order alternates the answers, so a request left over from the previous mode would be
    // noticed.
    const struct {
        std::int32_t layerMode;
        const char* request;
    } modes[] = {{5, "Request 440 1"}, {20, "Request 440 0"}, {21, "Request 440 1"}, {0, "Request 440 0"}, {9, "Request 440 1"}};
    for (const auto& m : modes) {
        announceLong(ParamId::LayerMode, m.layerMode);
        EXPECT_EQ(requests(), V{m.request}) << m.layerMode;
    }
    // Layer mode 0 alone asks for thread; the cutting tool then turns the answer to 1 although the
    // layer mode is unchanged. Both requests are taken together, which also checks their order.
    announceLong(ParamId::LayerMode, 0);
    announceLong(ParamId::UseCuttingTool, 1);
    EXPECT_EQ(requests(), (V{"Request 440 0", "Request 440 1"}));

    // The cutting tool is still set from the embroidery part, and layer mode 5 follows; either
    // would ask for 1 in embroidery, yet both requests here are for 0.
    enterMode(0);
    EXPECT_EQ(requests(), V{"Request 440 0"}) << "Sewing needs thread whatever the embroidery settings";
    announceLong(ParamId::LayerMode, 5);
    EXPECT_EQ(requests(), V{"Request 440 0"});
    EXPECT_EQ(handler->getLastModeGroup(), 0);
}

TEST_F(ThreadlessTest, APunchToolSetsThreadlessStitchingOnlyWithinTheSameModeGroup)
{
    using V = std::vector<std::string>;
    // No mode has been entered yet, so the tool name alone leads to the request.
    announce(ParamId::StitchPlateName, new PARI::CVariant(std::string("PUNCH")));
    EXPECT_EQ(requests(), V{"Request 440 1"});
    enterMode(0);
    EXPECT_TRUE(requests().empty()) << "from no group to Sewing: only a clear could be asked";
    // Entering the same group a second time is no change of group, so the punch tool may now set
    // threadless stitching.
    enterMode(0);
    EXPECT_EQ(requests(), V{"Request 440 1"});
    // Mode 3 leaves the remembered group at 0 as well as making no request, so a later return to
    // Sewing is not a change of group.
    enterMode(3);
    EXPECT_TRUE(requests().empty()) << "Setup is no group";
    EXPECT_EQ(handler->getLastModeGroup(), 0);
    announce(ParamId::StitchPlateName, new PARI::CVariant(std::int32_t(7)));
    EXPECT_EQ(requests(), V{"Request 440 0"}) << "a number is no tool name";
}

}  // namespace
