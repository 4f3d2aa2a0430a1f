// The parameter adapter and the parameter set: display texts, set value with step, wrap, clamp
// and type, the flag rules that read related parameters, repeated announcements, and the life of
// adapters and sets.
#include "ui/UICI/UICITesting.h"

#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "support/ScopedOSService.h"

using namespace uici_testing;
using UICI::CUIParamAdapter;
using UICI::CUIParameters;

namespace {

// Builds a parameter whose temporary value is the one given. The value comes first here, while the
// CParameter constructor takes default, minimum and maximum. A null pointer stands for an absent
// bound or default. The result takes its own hold on the object before the local pointer lets go.
MMU::CRcPtrConst<CParameter> parameter(std::int32_t id, CVariant* value, CVariant* defaultValue = nullptr, CVariant* min = nullptr,
                                       CVariant* max = nullptr)
{
    MMU::CRcPtr<CParameter> p(new CParameter(id, defaultValue, min, max));
    p->setTemp(value);
    return MMU::CRcPtrConst<CParameter>(p.get());
}

// Returns a string and not the provider's pointer, because the adapter that provides the text is
// gone once the function returns.
std::string textOf(MMU::CRcPtrConst<CParameter> p)
{
    MMU::CRcPtr<CUIParamAdapter> adapter(new CUIParamAdapter(std::move(p)));
    return adapter->getValueTextProvider()->getText();
}

// A sent value as "true", "2" or "350.000".
std::string describe(const CVariant* value)
{
    if (value == nullptr) return "none";
    char text[32];
    // The text reveals the type along with the value: a Long of 2 gives "2" but a Float gives
    // "2.000". Tests can thus check both with one comparison.
    switch (value->getType()) {
    case CVariant::Bool: return value->getBool() ? "true" : "false";
    case CVariant::Long: return std::to_string(value->getLong());
    case CVariant::Float: std::snprintf(text, sizeof text, "%.3f", value->getFloat()); return text;
    default: return "other";
    }
}

struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

// Values are counted through the OS service.
class CUIParamAdapterTextTest : public ::testing::Test {
    ScopedOSService m_service;
};

// Two threads take part: the adapters and their set live on the display thread, and the probe
// receives change requests on the "PAR" thread. Work on either goes through run(), and requests
// are read only after par.flush().
class CUIParamAdapterTest : public UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        par = worker("PAR");
        // These are the ids on which the tests call setValue. A test that sets another one must
        // add it here, or its requests are not recorded.
        par.run([&] { probe = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{14, 22, 54, 131, 214, 334}); });
        ui.run([&] { set = std::make_unique<CUIParameters>(); });
    }
    void TearDown() override
    {
        // Adapters and set are released on the thread that made them, as is the probe afterwards,
        // and all of it before the base is torn down.
        ui.run([&] {
            adapters.clear();
            set.reset();
        });
        par.run([&] { probe.reset(); });
        UIFrameTest::TearDown();
    }
    // Fetches the adapter on the display thread and keeps a counted hold in adapters. Without that
    // hold the returned raw pointer would dangle once nobody else held the adapter. Each call adds
    // one more hold, even for the same id.
    CUIParamAdapter* adapter(std::int32_t id)
    {
        CUIParamAdapter* a = nullptr;
        ui.run([&] {
            a = set->getParamAdapter(id);
            adapters.emplace_back(a);
        });
        return a;
    }

    Worker par{};
    std::unique_ptr<ChangeProbe> probe;
    std::unique_ptr<CUIParameters> set;
    std::vector<MMU::CRcPtr<CUIParamAdapter>> adapters;
};

}  // namespace

TEST_F(CUIParamAdapterTextTest, ValuesAreShownByTheRulesOfTheirNumbers)
{
    struct Case {
        std::int32_t id;
        CVariant* value;
        CVariant* defaultValue;
        const char* text;
    };
    // Must outlive the table, whose last row keeps a pointer into this string as its expected
    // text.
    const std::string forty(40, 'w');
    // Some rows worked out: 14 shows ten times the value in quarters, so 0.4625 is 4.625 and
    // becomes "4.75", while 0.46 is 4.6 and falls to "4.5". 12 shows hundredths, with 12.5 rounded
    // away from zero to 13. 334 is turned by 180 degrees: 200 gives 380, less 360 is 20. 471
    // splits 125 into 2 times 60 and 5. 382 divides 1260 by 1000 and rounds to one decimal. 22
    // shows a zero as "x" only when its default is not zero.
    const Case cases[] = {
        {14, new CVariant(0.45f), nullptr, "4.5"},
        {14, new CVariant(0.4625f), nullptr, "4.75"},
        {14, new CVariant(0.46f), nullptr, "4.5"},
        {14, new CVariant(0.0f), nullptr, "0.0"},
        {12, new CVariant(0.125f), nullptr, "13"},
        {12, new CVariant(-0.125f), nullptr, "-13"},
        {334, new CVariant(90.0f), nullptr, "270.0"},
        {334, new CVariant(200.0f), nullptr, "20.0"},
        {337, new CVariant(std::int32_t(8)), nullptr, "<8"},
        {337, new CVariant(std::int32_t(9)), nullptr, "9"},
        {471, new CVariant(std::int32_t(125)), nullptr, "2:5"},
        {382, new CVariant(std::int32_t(1260)), nullptr, "1.3"},
        {22, new CVariant(std::int32_t(0)), new CVariant(std::int32_t(0)), ""},
        {22, new CVariant(std::int32_t(0)), new CVariant(std::int32_t(3)), "x"},
        {22, new CVariant(std::int32_t(4)), nullptr, "4"},
        {117, new CVariant(2.26f), nullptr, "2.5"},
        {175, new CVariant(3.0f), nullptr, "3"},
        {175, new CVariant(3.5f), nullptr, "3.50"},
        {300, new CVariant(0.5f), nullptr, "0.5000"},
        {5, new CVariant(1.0f), nullptr, "1.00"},
        {54, new CVariant(true), nullptr, "1"},
        {217, new CVariant("FOOT_AN"), nullptr, "FOOT_A"},
        {217, new CVariant("FOOT_AB"), nullptr, "FOOT_AB"},
        {259, new CVariant(forty), nullptr, forty.c_str()},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(parameter(c.id, c.value, c.defaultValue)), c.text) << "parameter " << c.id;
    EXPECT_EQ(textOf(MMU::CRcPtrConst<CParameter>()), "") << "no parameter";
}

TEST_F(CUIParamAdapterTextTest, RangeAndFlagsWithoutOwner)
{
    // Made from an id alone, the adapter has no parameter. It then falls back to the range 0 to 1
    // and is disabled. Visibility still depends on the id: 14 is hidden, 54 is shown.
    MMU::CRcPtr<CUIParamAdapter> none(new CUIParamAdapter(14));
    EXPECT_EQ(none->getMax(), 1.0f);
    EXPECT_EQ(none->getMin(), 0.0f);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_FALSE(none->isVisible());
    EXPECT_TRUE(MMU::CRcPtr<CUIParamAdapter>(new CUIParamAdapter(54))->isVisible());

    MMU::CRcPtr<CUIParamAdapter> angle(
        new CUIParamAdapter(parameter(334, new CVariant(5.0f), new CVariant(0.0f), new CVariant(0.0f), new CVariant(359.0f))));
    // The limits come from the id here and not from the parameter, which was given 0 to 359.
    EXPECT_EQ(angle->getMax(), 361.0f);
    EXPECT_EQ(angle->getMin(), -361.0f);
    EXPECT_TRUE(angle->isSelected());

    // Fixed at one value: active and not enabled.
    MMU::CRcPtr<CUIParamAdapter> fixed(
        new CUIParamAdapter(parameter(1, new CVariant(std::int32_t(7)), new CVariant(std::int32_t(7)), new CVariant(std::int32_t(7)),
                                      new CVariant(std::int32_t(7)))));
    // Value, default, minimum and maximum are all 7. There is nothing to choose, so it is
    // disabled, and nothing differs from the default, so it is not selected.
    EXPECT_TRUE(fixed->isActive());
    EXPECT_FALSE(fixed->isEnabled());
    EXPECT_FALSE(fixed->isSelected());

    // Thread tension: modified only beyond the 0.025 step.
    EXPECT_FALSE(MMU::CRcPtr<CUIParamAdapter>(new CUIParamAdapter(parameter(14, new CVariant(0.51f), new CVariant(0.5f))))->isSelected());
    // 0.53 is 0.03 away from the default and counts as modified; 0.51 is only 0.01 away.
    EXPECT_TRUE(MMU::CRcPtr<CUIParamAdapter>(new CUIParamAdapter(parameter(14, new CVariant(0.53f), new CVariant(0.5f))))->isSelected());
}

TEST_F(CUIParamAdapterTextTest, TheFlagRulesAtTheirBoundaries)
{
    // The bounds are pointers so that a missing one can be told from a bound of 0. Their values
    // are copied into new variants, so the locals can be reused for several adapters.
    const auto adapterOf = [](std::int32_t id, float value, float defaultValue, float* min = nullptr, float* max = nullptr) {
        return MMU::CRcPtr<CUIParamAdapter>(new CUIParamAdapter(parameter(id, new CVariant(value), new CVariant(defaultValue),
                                                                          min ? new CVariant(*min) : nullptr,
                                                                          max ? new CVariant(*max) : nullptr)));
    };
    // 313: modified from 9 to 13.
    const std::pair<float, bool> position[] = {{8.99f, false}, {9.0f, true}, {13.0f, true}, {13.01f, false}};
    // The default of 11 does not matter in the usual way: 8.99 is further from it than 9 and still
    // counts as unmodified. Both ends of the range belong to it.
    for (const auto& [value, modified] : position) {
        EXPECT_EQ(adapterOf(313, value, 11.0f)->isSelected(), modified) << "313 = " << value;
    }
    // 160 without a listener: modified only more than 5 away from the default.
    const std::pair<float, bool> pressure[] = {{15.0f, false}, {15.5f, true}, {5.0f, false}, {4.5f, true}};
    // With a default of 10, the values 15 and 5 are exactly 5 away and still unmodified. Half a
    // unit further on either side they are modified.
    for (const auto& [value, modified] : pressure) {
        EXPECT_EQ(adapterOf(160, value, 10.0f)->isSelected(), modified) << "160 = " << value;
    }
    // 215 and 216 are enabled unless active: at their default, minimum and maximum at once.
    float zero = 0.0f;
    // Small enough to vanish when compared to four decimals: 0.00001 then equals the default 0,
    // the minimum 0 and this maximum all at once.
    float tiny = 0.00002f;
    float one = 1.0f;
    EXPECT_FALSE(adapterOf(215, 0.00001f, 0.0f, &zero, &tiny)->isEnabled()) << "active within four decimals";
    // Only the maximum has changed. The value is no longer at both ends, so the parameter is not
    // active and becomes enabled.
    EXPECT_TRUE(adapterOf(215, 0.00001f, 0.0f, &zero, &one)->isEnabled());
    EXPECT_TRUE(adapterOf(216, 0.0f, 0.0f, &zero, &zero)->isEnabled()) << "216's maximum is 1";
    // Another parameter is disabled only when exactly at both ends.
    EXPECT_TRUE(adapterOf(5, 0.00001f, 0.0f, &zero, &tiny)->isActive());
    // The same numbers that disable 215 leave 5 enabled, because 0.00001 is not exactly 0.
    EXPECT_TRUE(adapterOf(5, 0.00001f, 0.0f, &zero, &tiny)->isEnabled());
}

TEST_F(CUIParamAdapterTest, TheThreadTensionsAndTheOffsetAreSetInTheirSteps)
{
    // Announced before any adapter exists: an adapter made later starts from the last
    // announcement.
    announce(14, new CVariant(0.5f));
    announce(131, new CVariant(0.5f));
    announce(214, new CVariant(0.0f), new CVariant(-10.0f), new CVariant(10.0f));
    // 14 and 131 go to the nearest 0.025: 0.4637 is 18.55 steps, rounded to 19, which is 0.475,
    // and 0.4612 is 18.45 steps, rounded to 18, which is 0.450. 214 goes to the nearest 0.2, also
    // below zero: 1.15 is 5.75 steps and gives 1.2, and -0.35 is -1.75 steps and gives -0.4.
    const struct {
        std::int32_t id;
        float set;
        const char* sent;
    } cases[] = {
        {14, 0.4637f, "0.475"},  {131, 0.4637f, "0.475"}, {131, 0.4612f, "0.450"}, {214, 1.15f, "1.200"},
        {214, 1.05f, "1.000"},   {214, -0.35f, "-0.400"}, {214, 0.29f, "0.200"},
    };
    for (const auto& c : cases) {
        CUIParamAdapter* a = adapter(c.id);
        ui.run([&] { a->setValue(c.set); });
        // The request travels to the other thread, so it has to be processed before the probe is
        // read.
        par.flush();
        // Fatal on purpose, since back() on an empty list is undefined.
        ASSERT_FALSE(probe->requests().empty());
        EXPECT_EQ(describe(probe->requests().back()->getValue(CParameter::Temp, true)), c.sent) << "parameter " << c.id << " set to " << c.set;
    }
}

TEST_F(CUIParamAdapterTest, SetValueStepsWrapsClampsAndSendsTheCatalogueType)
{
    announce(334, new CVariant(0.0f), new CVariant(0.0f), new CVariant(400.0f));
    announce(22, new CVariant(std::int32_t(1)));
    announce(54, new CVariant(false));
    announce(14, new CVariant(0.5f));
    struct Case {
        std::int32_t id;
        float set;
        const char* sent;
    };
    // 334 is wrapped by one turn and then clamped: -10 becomes 350 and 370 becomes 10, while 800
    // becomes 440 and stops at 361 although 400 was announced. 54 is true only above zero, so -1
    // gives false. 22 is cut towards zero, 2.9 to 2 and -2.9 to -2.
    const Case cases[] = {
        {334, -10.0f, "350.000"}, {334, 370.0f, "10.000"}, {334, 800.0f, "361.000"},
        {54, 0.5f, "true"},       {54, 0.0f, "false"},     {54, -1.0f, "false"},
        {22, 2.9f, "2"},          {22, -2.9f, "-2"},       {14, 0.4637f, "0.475"},
    };
    for (const Case& c : cases) {
        CUIParamAdapter* a = adapter(c.id);
        ui.run([&] { a->setValue(c.set); });
        par.flush();
        ASSERT_FALSE(probe->requests().empty());
        EXPECT_EQ(describe(probe->requests().back()->getValue(CParameter::Temp, true)), c.sent) << "parameter " << c.id << " set to " << c.set;
    }
    // One request for each case: neither wrapping nor clamping may send an extra one.
    EXPECT_EQ(probe->requests().size(), std::size(cases));
    // The adapter's own value waits for the announcement.
    EXPECT_EQ(adapter(22)->getValue(), 1.0f);
}

TEST_F(CUIParamAdapterTest, RelatedParametersDecideModifiedAndVisible)
{
    CUIParamAdapter* fill = adapter(337);
    CUIParamAdapter* cutting = adapter(167);
    CUIParamAdapter* trim = adapter(393);
    announce(337, new CVariant(std::int32_t(100)), nullptr, nullptr, new CVariant(std::int32_t(20)));
    announce(167, new CVariant(1.0f), new CVariant(1.0f));
    announce(393, new CVariant(true));
    EXPECT_TRUE(fill->isSelected());
    EXPECT_FALSE(cutting->isSelected());
    EXPECT_TRUE(trim->isVisible());
    // None of the three adapters' own parameters is announced again. The changed answers below
    // come solely from these related ones: 89 for 337, 122 for 167 and 512 for 393.
    announce(89, new CVariant(false));
    announce(122, new CVariant(false));
    announce(512, new CVariant(false));
    EXPECT_FALSE(fill->isSelected()) << "lower-thread monitor off";
    EXPECT_TRUE(cutting->isSelected()) << "length measurement off";
    EXPECT_FALSE(trim->isVisible()) << "auto tie off";
    // Switched back on so that 440 alone can account for the next result.
    announce(89, new CVariant(true));
    announce(440, new CVariant(true));
    EXPECT_FALSE(fill->isSelected()) << "threadless stitching";

    // 160: within 5 of the default is not modified unless someone listens to its changes.
    CUIParamAdapter* pressure = adapter(160);
    // The two values are 3 apart, inside the margin of 5, so only a listener can make the
    // parameter count as modified.
    announce(160, new CVariant(std::int32_t(10)), nullptr, nullptr, new CVariant(std::int32_t(13)));
    EXPECT_FALSE(pressure->isSelected());
    std::unique_ptr<ChangeProbe> listener;
    // The probe registers for 160 on its own thread, and its mere existence changes the answer. It
    // is also destroyed there.
    par.run([&] { listener = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{160}); });
    EXPECT_TRUE(pressure->isSelected());
    par.run([&] { listener.reset(); });
}

TEST_F(CUIParamAdapterTest, ARepeatedAnnouncementDoesNotReachTheAdapter)
{
    CUIParamAdapter* a = adapter(22);
    EXPECT_TRUE(a->getParameter().isNull()) << "never announced";
    Counter counter;
    ui.run([&] { a->attach(&counter); });
    announce(22, new CVariant(std::int32_t(2)), new CVariant(std::int32_t(0)), new CVariant(std::int32_t(9)));
    announce(22, new CVariant(std::int32_t(2)), new CVariant(std::int32_t(0)), new CVariant(std::int32_t(9)));
    // The second announcement equals the first in value and limits, so the attached counter is not
    // called again. A change in one limit alone is enough to call it, as the next step shows.
    EXPECT_EQ(counter.count, 1);
    announce(22, new CVariant(std::int32_t(2)), new CVariant(std::int32_t(0)), new CVariant(std::int32_t(8)));
    EXPECT_EQ(counter.count, 2) << "another maximum";
    EXPECT_STREQ(a->getValueTextProvider()->getText(), "2");
    // The counter is a local, while the fixture holds the adapter until tear-down. It has to be
    // detached before it goes out of scope.
    ui.run([&] { a->detach(&counter); });
    EXPECT_EQ(adapter(22), a) << "the same adapter while it is held";
}

TEST_F(CUIParamAdapterTest, AdaptersLeaveTheSetAndOutliveIt)
{
    CUIParamAdapter* a = adapter(22);
    EXPECT_EQ(PARI::CMsgPARParameterChanged::getReceiverCount(22), 1);
    // Drops the only hold and so destroys the adapter. The pointer a is dangling from here until
    // it is assigned again below.
    ui.run([&] { adapters.clear(); });
    EXPECT_EQ(PARI::CMsgPARParameterChanged::getReceiverCount(22), 0) << "a destroyed adapter stops listening";
    EXPECT_EQ(set->getAdapterCount(), 0u);

    // No adapter for 22 exists at this moment, yet the value is not lost to the one made next.
    announce(22, new CVariant(std::int32_t(6)));
    a = adapter(22);
    EXPECT_EQ(a->getValue(), 6.0f) << "a new adapter starts from the last announcement";
    // The set goes first while the fixture still holds the adapter, which must keep its value and
    // text without it.
    ui.run([&] { set.reset(); });
    EXPECT_EQ(a->getValue(), 6.0f);
    EXPECT_STREQ(a->getValueTextProvider()->getText(), "6");
    // The probe does listen for 22, so an empty list after the flush means that no request was
    // sent, not that it was missed or is still on its way.
    ui.run([&] { a->setValue(3.0f); });
    par.flush();
    EXPECT_TRUE(probe->requests().empty()) << "without owner nothing is sent";
}
