// The message-box adapter without a screen: the entry kinds, what a confirmed entry writes
// into the caller's parameter, close requests, the message area, and the edit of one item of a
// string-vector parameter.
#include "MessageBoxTesting.h"

#include "parameters/PARI/CParamInfo.h"
#include "ui/UIF/CUIFValueModel.h"

using namespace msgbox_testing;
using uici_testing::CParameter;
using uici_testing::CVariant;

namespace {

// Scans ids 1 to 799 and returns the lowest one that exists with the given type, or -1 if there is
// none. Existence is tested first, so the type is asked only of ids the parameter table knows. The
// tests thus depend on a type being present and not on a fixed id.
std::int32_t firstIdOf(std::uint32_t type)
{
    for (std::int32_t id = 1; id < 800; ++id) {
        if (PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == type) return id;
    }
    return -1;
}

// Answers every box at once: types the text into the entry and confirms.
class TypingFactory : public IUIWinMsgBox::IFactory {
public:
    explicit TypingFactory(std::string typed) : m_typed(std::move(typed)) {}
    // The box lives only within this call, so the caller has its answer as soon as execute returns
    // and no modal loop runs. The entry is cleared first because a box can start with the
    // parameter's own text, and the typed text has to stand alone. Confirming writes the entry
    // into the caller's parameter; the last argument is left untouched.
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, IUIWinMsgBox**) override
    {
        TestBox box(kind, text, parameter);
        box.getModelInput()->clear();
        box.getModelInput()->addText(m_typed.c_str());
        box.endModal(IUIWinMsgBox::kConfirmed);
        return box.getResult();
    }

private:
    std::string m_typed;
};

class IUIWinMsgBoxTest : public uici_testing::UIFrameTest {
protected:
    // Removes the factory a test may have installed, so that the next test does not get its boxes
    // from it. This comes before the base class takes down the UI.
    void TearDown() override
    {
        IUIWinMsgBox::IFactory::deleteInstance();
        UIFrameTest::TearDown();
    }
};

TEST_F(IUIWinMsgBoxTest, OnlyKindSixStartsInReplaceMode)
{
    // The sample holds both ends of the kind range and 5, the direct neighbour of 6.
    for (std::int32_t kind : {0, 5, 6, 12}) {
        ui.run([&] {
            TestBox box(kind, "", nullptr);
            EXPECT_EQ(box.getModelInput()->isReplaceOnInput(), kind == 6) << kind;
            EXPECT_EQ(box.getModelKind()->getValue(), float(kind));
            EXPECT_EQ(box.getModelKind()->getMax(), 12.0f);
        });
    }
}

TEST_F(IUIWinMsgBoxTest, AConfirmedEntryGoesIntoTheCallersTempLayerACancelledOneDoesNot)
{
    const std::int32_t floatId = firstIdOf(CVariant::Float);
    ui.run([&] {
        for (std::int32_t code : {IUIWinMsgBox::kConfirmed, IUIWinMsgBox::kNotConfirmed}) {
            // A fresh parameter for each code: the Temp layer written by the confirmed pass would
            // otherwise still be there when the cancelled pass checks for its absence.
            MMU::CRcPtr<CParameter> parameter(new CParameter(floatId, new CVariant(1.0f)));
            TestBox box(5, nullptr, parameter.get());
            // With a null text the entry starts from the parameter's value, 1.0 written with five
            // decimals.
            EXPECT_STREQ(box.getModelInput()->getText(), "1.00000");
            box.getModelInput()->clear();
            box.getModelInput()->addText("12.5");
            box.endModal(code);
            EXPECT_EQ(box.getResult(), code);
            // The layer exists only after the confirmed pass; the cancelled one leaves the
            // parameter as it was, although 12.5 had been typed.
            EXPECT_EQ(parameter->hasLayer(CParameter::Temp), code == IUIWinMsgBox::kConfirmed) << code;
            if (code == IUIWinMsgBox::kConfirmed) {
                EXPECT_EQ(parameter->getValue(CParameter::Temp, false)->getFloat(), 12.5f);
            }
        }
    });
}

TEST_F(IUIWinMsgBoxTest, OnlyACloseForAllEndsABox)
{
    ui.run([&] {
        TestBox box(0, "x", nullptr);
        // The box is confirmed first so that a close has a result to change: the close for id 5
        // leaves it at confirmed, the close for 0 turns it into not confirmed.
        box.endModal(IUIWinMsgBox::kConfirmed);
        box.receive(UICI::CMsgUICMessageBoxClose(5));
        EXPECT_EQ(box.getResult(), IUIWinMsgBox::kConfirmed);
        box.receive(UICI::CMsgUICMessageBoxClose(0));
        EXPECT_EQ(box.getResult(), IUIWinMsgBox::kNotConfirmed);
    });
}

TEST_F(IUIWinMsgBoxTest, APageTextMakesTheInputModelTheMessageArea)
{
    ui.run([&] {
        TestBox page(1, "htm://m2.htm", nullptr);
        // Compares the objects, not their texts: for a page address one model serves as both
        // message area and input, while a plain text gets a content model of its own.
        EXPECT_EQ(page.getModelContent(), page.getModelInput());
        EXPECT_STREQ(page.getModelInput()->getText(), "htm://m2.htm");
        TestBox plain(0, "Cant Overwrite Combination - it is read only!", nullptr);
        EXPECT_NE(plain.getModelContent(), plain.getModelInput());
        EXPECT_STREQ(plain.getModelContent()->getValueTextProvider()->getText(), "Cant Overwrite Combination - it is read only!");
    });
}

// The confirmed box's text is the request's value, whether the parameter had none, a default
// or a value of its own; the layers of the last announcement do not come along.
TEST_F(IUIWinMsgBoxTest, ChangingATextParameterRequestsTheTypedText)
{
    const std::int32_t textId = firstIdOf(CVariant::String);
    ASSERT_GT(textId, 0);
    auto& probe = makeOn<uici_testing::ChangeProbe>(ui, std::initializer_list<std::int32_t>{textId});
    // The factory stays installed for all cases and is deleted in TearDown.
    IUIWinMsgBox::IFactory::setInstance(new TypingFactory("Quilt"));
    struct Case {
        const char* what;
        const char* defaultText;  // null: never announced
        const char* temp;         // null: none
    };
    const Case cases[] = {{"never announced", nullptr, nullptr}, {"a default", "Standard", nullptr}, {"a value of its own", "Standard", "Heavy"}};
    for (const Case& c : cases) {
        // Forgets the announcement of the case before, which the edit would otherwise start from.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (c.defaultText != nullptr) {
            announce(textId, new CVariant(std::string(c.defaultText)), nullptr, nullptr, c.temp ? new CVariant(std::string(c.temp)) : nullptr);
        }
        ui.run([&] {
            MMU::CRcPtr<UICI::IUIAction> edit(IUIWinMsgBox::createActionChangeParam(textId, nullptr, nullptr));
            // The box is answered inside this call; the flush afterwards lets the request reach
            // the probe on the UI worker.
            edit->execute(0.0f);
        });
        ui.flush();
        ASSERT_FALSE(probe.requests().empty()) << c.what;
        // The typed text travels in the request's Default layer. In the third case "Heavy" was
        // announced as the Temp value, yet the request's Temp layer must be empty.
        const CVariant* value = probe.requests().back()->getValue(CParameter::Default, false);
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_EQ(value->getString(), "Quilt") << c.what;
        EXPECT_TRUE(probe.requests().back()->isLayerEmpty(CParameter::Temp, false)) << c.what;
    }
}

TEST_F(IUIWinMsgBoxTest, EditingAStringVectorItemSendsTheWholeList)
{
    const std::int32_t listId = firstIdOf(CVariant::StringVector);
    ASSERT_GT(listId, 0);
    auto& probe = makeOn<uici_testing::ChangeProbe>(ui, std::initializer_list<std::int32_t>{listId});
    IUIWinMsgBox::IFactory::setInstance(new TypingFactory("new"));
    struct Case {
        std::vector<std::string> before;  // empty: never announced
        float index;
        std::vector<std::string> sent;  // empty: nothing sent
    };
    // Index -1 without a known list gives a list of one item; index 1 replaces "b" and keeps "a";
    // index 5 lies beyond the two items, so nothing is sent.
    const Case cases[] = {
        {{}, -1, {"new"}},
        {{"a", "b"}, 1, {"a", "new"}},
        {{"a", "b"}, 5, {}},
    };
    // The probe keeps the requests of all cases, so this running total tells whether a case added
    // one: it ends at 2 after three cases.
    std::size_t requests = 0;
    for (const Case& c : cases) {
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (!c.before.empty()) announce(listId, new CVariant(c.before));
        MMU::CRcPtr<UIF::CUIFDefaultValueModel> index(new UIF::CUIFDefaultValueModel(c.index));
        ui.run([&] {
            MMU::CRcPtr<UICI::IUIAction> edit(IUIWinMsgBox::createActionChangeStringVectorParam(listId, index.get()));
            edit->execute(0.0f);
        });
        ui.flush();
        if (c.sent.empty()) {
            EXPECT_EQ(probe.requests().size(), requests) << c.index;
            continue;
        }
        ASSERT_EQ(probe.requests().size(), ++requests) << c.index;
        // The complete list is sent in the Temp layer, unlike the text parameter's request, which
        // uses Default.
        EXPECT_EQ(probe.requests().back()->getValue(CParameter::Temp, true)->getStringVector(), c.sent) << c.index;
    }
}

}  // namespace
