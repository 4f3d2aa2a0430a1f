// The handle test cards of the service window: each handle button lights its own field while
// it is held, the connected and safety fields follow their flags, and a rebuilt tree watches
// the keys again while a released one watches none.
#include "ui/UICZorva/ServiceWindowTesting.h"

#include "interfaces/KICI/KeyMessages.h"

namespace {

using service_testing::ServiceWindowTest;

constexpr std::int32_t kFrontHandles = 168;
constexpr std::int32_t kRearHandles = 169;

class ServiceHandleKeyTest : public ServiceWindowTest {
protected:
    // The fields of the page lit (2) or not (0), left to right.
    std::vector<int> fields(const char* prefix)
    {
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) states.push_back(aspectOf((std::string(prefix) + "Key" + std::to_string(i)).c_str()));
        return states;
    }
    void announceFlag(std::int32_t id, bool value)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, new PARI::CVariant(value), nullptr, nullptr));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
};

TEST_F(ServiceHandleKeyTest, EachHandleButtonLightsTheFieldAtItsPlace)
{
    const struct {
        std::int32_t subMode;
        const char* prefix;
        std::uint16_t codes[4];  // of the fields, left to right
    } pages[] = {
        {kFrontHandles, "frontHandles", {2, 3, 1, 4}},
        {kRearHandles, "rearHandles", {7, 5, 0, 6}},
    };
    for (const auto& page : pages) {
        show(page.subMode);
        ASSERT_EQ(card("rootDeck"), 1);
        EXPECT_EQ(fields(page.prefix), (std::vector<int>{0, 0, 0, 0})) << page.prefix;
        for (int field = 0; field < 4; ++field) {
            key(page.codes[field], true);
            settle();
            std::vector<int> lit(4, 0);
            lit[std::size_t(field)] = 2;
            EXPECT_EQ(fields(page.prefix), lit) << page.prefix << " key " << page.codes[field];
            key(page.codes[field], false);
            settle();
            EXPECT_EQ(fields(page.prefix), (std::vector<int>{0, 0, 0, 0})) << page.prefix << " key " << page.codes[field];
        }
        // Both "I" fields light together only while both buttons are held.
        key(page.codes[0], true);
        key(page.codes[3], true);
        settle();
        EXPECT_EQ(fields(page.prefix), (std::vector<int>{2, 0, 0, 2})) << page.prefix;
        key(page.codes[0], false);
        settle();
        EXPECT_EQ(fields(page.prefix), (std::vector<int>{0, 0, 0, 2})) << page.prefix;
        key(page.codes[3], false);
        settle();
    }
}

TEST_F(ServiceHandleKeyTest, TheStateFieldsFollowTheirFlags)
{
    const struct {
        std::int32_t subMode;
        const char* field;
        std::int32_t parameter;
    } cases[] = {
        {kFrontHandles, "frontHandlesConnected", 650},
        {kFrontHandles, "frontHandlesSafety", 677},
        {kRearHandles, "rearHandlesConnected", 676},
    };
    for (const auto& c : cases) {
        show(c.subMode);
        announceFlag(c.parameter, false);
        EXPECT_EQ(aspectOf(c.field), 0) << c.field;
        announceFlag(c.parameter, true);
        EXPECT_EQ(aspectOf(c.field), 2) << c.field;
        announceFlag(c.parameter, false);
    }
    // The rear page has no safety field.
    EXPECT_EQ(find("rearHandlesSafety"), nullptr);
}

// A built tree watches each handle key (its handle pages are built with it, whichever shows); a
// release gives the watches back, and a new build watches the keys as often again.
TEST_F(ServiceHandleKeyTest, ARebuiltTreeWatchesTheKeysAgain)
{
    const auto watches = [] {
        std::vector<std::int32_t> counts;
        for (std::int32_t code = 0; code <= 7; ++code) counts.push_back(KICI::CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(code));
        return counts;
    };
    ui.run([&] { window->release(); });
    settle();
    const std::vector<std::int32_t> baseline = watches();
    show(kFrontHandles);
    const std::vector<std::int32_t> built = watches();
    for (std::size_t code = 0; code < built.size(); ++code) EXPECT_GT(built[code], baseline[code]) << "key " << code;
    ui.run([&] { window->release(); });
    settle();
    EXPECT_EQ(watches(), baseline);
    show(kFrontHandles);
    EXPECT_EQ(watches(), built);
    key(1, true);
    settle();
    EXPECT_EQ(fields("frontHandles"), (std::vector<int>{0, 0, 2, 0}));
    key(1, false);
}

TEST_F(ServiceHandleKeyTest, TheFrontPageDrawsAsItsGolden)
{
    show(kFrontHandles);
    announceFlag(650, true);
    key(3, true);
    settle();
    EXPECT_TRUE(matchesGolden("service-front-handles"));
    key(3, false);
}

}  // namespace
