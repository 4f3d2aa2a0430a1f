// The text entry model: the calculator, backspace over character references, the empty-line
// callbacks, values shown from and finished into bound parameters, and the knob that scrolls a
// page shown in a panel.
#include "ui/UICI/UICITesting.h"

#include <array>
#include <cstring>

#include "interfaces/MIEI/EncoderMessages.h"
#include "parameters/PARI/CParamInfo.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UIF/CUIFPanel.h"

using UICUtil::CUIModelText;
using uici_testing::CParameter;
using uici_testing::CVariant;

namespace {

// The first catalogue id of the type.
std::int32_t firstIdOf(std::uint32_t type)
{
    for (std::int32_t id = 1; id < 800; ++id) {
        // The thumbnail parameter is skipped because the model treats it apart from its type; it
        // has its own row in the parameter test. The type is asked for only once the id is known
        // to exist.
        if (id != CUIModelText::kThumbnailParameter && PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == type)
            return id;
    }
    ADD_FAILURE() << "no parameter of type " << type;
    // The failure is already recorded; -1 only lets the function return.
    return -1;
}

// Records what the model tells its callbacks.
class Callbacks : public CUIModelText::ITextCB {
public:
    void onTextEmpty() override { ++empties; }
    // Each finish overwrites the last parameter, with null when there is none, whereas the numbers
    // below pile up.
    void onTextFinished(const CUIModelText::ParameterPtr& value) override { finished = value; }
    void onValueFinished(float value) override { finishedNumbers.push_back(value); }
    int empties = 0;
    CUIModelText::ParameterPtr finished;
    std::vector<float> finishedNumbers;
};

class CUIModelTextTest : public uici_testing::UIFrameTest {
protected:
    // A model made and used on the UI worker.
    CUIModelText& model(std::int32_t mode)
    {
        CUIModelText& made = makeOn<CUIModelText>(ui, mode);
        return made;
    }
};

// Keys: a digit or "." is typed, + - * / C = are operators, < is backspace.
void press(CUIModelText& m, char key)
{
    // addText takes a C string, so the key is wrapped as a text of one character.
    const char text[2] = {key, '\0'};
    switch (key) {
    case '+': m.calculate(CUIModelText::kAdd); break;
    case '-': m.calculate(CUIModelText::kSubtract); break;
    case '*': m.calculate(CUIModelText::kMultiply); break;
    case '/': m.calculate(CUIModelText::kDivide); break;
    case 'C': m.calculate(CUIModelText::kClear); break;
    case '=': m.calculate(CUIModelText::kEquals); break;
    case '<': m.backSpace(); break;
    default: m.addText(text); break;
    }
}

TEST_F(CUIModelTextTest, TheCalculatorShowsEachStep)
{
    struct Case {
        const char* keys;
        // One entry per key: the display after that key was pressed.
        std::vector<std::string> shown;
    };
    // An operator leaves the display alone and the next digit starts a new number: 12, + still
    // shows 12, then 3. Whole results have no decimals, others four. After Error the calculation
    // goes on from 0, so 5/0+2= gives 2. A digit after = starts afresh, but backspace shortens the
    // result, 42 to 4. C also drops the pending operator: 3+4C2= is 2, not 5. The last two results
    // lie beyond 2147483647, the top of a signed 32-bit integer.
    const Case cases[] = {
        {"5", {"5"}},
        {"12+3=", {"1", "12", "12", "3", "15"}},
        {"7/2=", {"7", "7", "2", "3.5000"}},
        // A division by zero shows the error and starts again from 0.
        {"5/0=", {"5", "5", "0", "Error"}},
        {"5/0+2=", {"5", "5", "0", "Error", "2", "2"}},
        {"7/3=", {"7", "7", "3", "2.3333"}},
        {"9-4=8", {"9", "9", "4", "5", "8"}},
        {"6*7=<", {"6", "6", "7", "42", "4"}},
        {"3+4C2=", {"3", "3", "4", "0", "2", "2"}},
        {"100000*100000=", {"1", "10", "100", "1000", "10000", "100000", "100000", "1", "10", "100", "1000", "10000",
                            "100000", "10000000000"}},
        {"50000*50000=", {"5", "50", "500", "5000", "50000", "50000", "5", "50", "500", "5000", "50000", "2500000000"}},
    };
    for (const Case& c : cases) {
        // A new calculator per case, so that no pending operator or result is carried into the
        // next one.
        CUIModelText& calculator = model(CUIModelText::kCalculatorMode);
        std::vector<std::string> shown;
        ui.run([&] {
            EXPECT_STREQ(calculator.getText(), "0");
            for (const char* key = c.keys; *key; ++key) {
                press(calculator, *key);
                shown.push_back(calculator.getText());
            }
        });
        EXPECT_EQ(shown, c.shown) << c.keys;
    }
}

TEST_F(CUIModelTextTest, BackspaceTakesACharacterReferenceWhole)
{
    // A reference is "&#", decimal digits and ";", and goes as a whole, even with no digits at
    // all. If the "&" is missing or something other than a digit stands inside, only the ";" goes.
    // The number must fit 32 unsigned bits: 4294967295 is removed whole, 4294967296 and the longer
    // one lose just the ";". An empty line stays empty.
    const std::pair<const char*, const char*> table[] = {
        {"ab&#228;", "ab"}, {"&#228;", ""}, {"ab&#x;", "ab&#x"}, {"a&#;", "a"}, {"#12;", "#12"}, {"a;", "a"}, {"abc", "ab"}, {"", ""},
        {"a&#4294967295;", "a"}, {"a&#4294967296;", "a&#4294967296"}, {"&#123456789012345678901;", "&#123456789012345678901"},
    };
    CUIModelText& line = model(CUIModelText::kTextMode);
    for (const auto& [before, after] : table) {
        // Structured bindings cannot be captured directly in C++17, hence the copies under the
        // same names.
        ui.run([&, before = before, after = after] {
            line.setText(before);
            line.backSpace();
            EXPECT_STREQ(line.getText(), after) << before;
        });
    }
}

TEST_F(CUIModelTextTest, AtTheLimitACharacterReferenceIsAppendedWholeOrNotAtAll)
{
    struct Case {
        std::size_t before;  // bytes already in the line
        const char* added;
        std::size_t after;
    };
    // The line holds 350 bytes and the reference has 7. From 343 it just fits; from 344 it would
    // reach 351 and is left out whole. Plain characters are taken one by one as far as there is
    // room: from 345 "ab" gets in, giving 347, but the reference behind it does not, and from 348
    // only two letters of "abc" fit.
    const Case cases[] = {
        {343, "&#8364;", 350}, {344, "&#8364;", 344}, {349, "&#8364;", 349}, {345, "ab&#8364;", 347}, {348, "abc", 350}, {349, "ab", 350},
    };
    CUIModelText& line = model(CUIModelText::kTextMode);
    for (const Case& c : cases) {
        ui.run([&] {
            line.setText(std::string(c.before, 'x').c_str());
            line.addText(c.added);
            EXPECT_EQ(std::strlen(line.getText()), c.after) << c.before << " " << c.added;
        });
    }
}

TEST_F(CUIModelTextTest, ClearAndABackspaceThatEmptiesTheLineTellTheCallbacks)
{
    CUIModelText& line = model(CUIModelText::kTextMode);
    Callbacks seen;
    ui.run([&] {
        line.addTextCB(&seen);
        // Adding the same callback again has no effect; otherwise the clear below would count
        // twice.
        line.addTextCB(&seen);
        line.clear();
        line.addText("ab");
        // "ab" becomes "a", which is not empty, so only the clear has been reported so far.
        line.backSpace();
        EXPECT_EQ(seen.empties, 1);
        line.backSpace();
        EXPECT_EQ(seen.empties, 2);
        line.addText(std::string(400, 'x').c_str());
        EXPECT_EQ(std::strlen(line.getText()), CUIModelText::kMaxLength);
        // One removal is enough despite the two additions, and the following clear is no longer
        // reported.
        line.removeTextCB(&seen);
        line.clear();
        EXPECT_EQ(seen.empties, 2);
    });
}

TEST_F(CUIModelTextTest, BoundParametersAreShownAndFinishedInTheirType)
{
    const std::int32_t floatId = firstIdOf(CVariant::Float);
    const std::int32_t longId = firstIdOf(CVariant::Long);
    const std::int32_t boolId = firstIdOf(CVariant::Bool);
    const std::int32_t textId = firstIdOf(CVariant::String);
    struct Case {
        std::int32_t id;
        CVariant* value;
        const char* shown;
        const char* typed;
        std::string finished;
    };
    // Brings every variant to a text that also shows its type, so one comparison catches a wrong
    // value as well as a wrong type. Strings get quotes to keep them apart from numbers.
    const auto asText = [](const CVariant* v) -> std::string {
        if (v == nullptr) return "none";
        if (v->isBool()) return v->getBool() ? "true" : "false";
        if (v->isLong()) return std::to_string(v->getLong());
        if (v->isFloat()) return std::to_string(v->getFloat());
        if (v->isString()) return "'" + v->getString() + "'";
        return "other";
    };
    // What is typed is converted to the parameter's type: 2.5 becomes the long 2, "abc" becomes 0,
    // and for a bool any number but zero is true, even 0.1. A float is shown with five decimals.
    // The thumbnail parameter shows an empty line and finishes without a parameter.
    const Case cases[] = {
        {floatId, new CVariant(1.5f), "1.50000", "12.5", std::to_string(12.5f)},
        {longId, new CVariant(std::int32_t(7)), "7", "2.5", "2"},
        {longId, new CVariant(std::int32_t(7)), "7", "abc", "0"},
        {boolId, new CVariant(true), "true", "0", "false"},
        {boolId, new CVariant(false), "false", "0.1", "true"},
        {textId, new CVariant(std::string("linen")), "linen", "silk 2", "'silk 2'"},
        {CUIModelText::kThumbnailParameter, new CVariant(std::string("picture")), "", "x", "none"},
    };
    CUIModelText& line = model(CUIModelText::kTextMode);
    Callbacks seen;
    ui.run([&] { line.addTextCB(&seen); });
    for (const Case& c : cases) {
        ui.run([&] {
            line.setParameter(CUIModelText::ParameterPtr(new CParameter(c.id, c.value)));
            EXPECT_STREQ(line.getText(), c.shown) << c.id;
            // Clearing empties the shown text but keeps the binding, so the typed text still
            // finishes as the bound parameter.
            line.clear();
            line.addText(c.typed);
            line.finish();
            EXPECT_EQ(asText(seen.finished.isNull() ? nullptr : seen.finished->getValue(CParameter::Temp, true)), c.finished)
                << c.id << " " << c.typed;
        });
    }
    ui.run([&] {
        // Plain text finishes with a null parameter and the number it begins with; the unit behind
        // it is ignored.
        line.setText("4.5 cm");
        line.finish();
        EXPECT_TRUE(seen.finished.isNull());
        EXPECT_EQ(seen.finishedNumbers.back(), 4.5f);
        line.removeTextCB(&seen);
    });
}

TEST_F(CUIModelTextTest, TheKnobScrollsAShownPageWithinThePanel)
{
    CUIModelText& page = model(CUIModelText::kTextMode);
    UIF::CUIFPanel* panel = nullptr;
    UIF::CUIFValueModel* scroll = nullptr;
    ui.run([&] {
        panel = new UIF::CUIFPanel(0, 0, 100, 100, 0, 0);
        page.setText("htm://m2.htm");
        // The panel takes over the page, which leaves the model's text empty and lets the model
        // use the panel's scroll model.
        page.customizeWidget(panel);
        EXPECT_STREQ(page.getText(), "");
        EXPECT_EQ(panel->getStep(), 1.0f);
        scroll = panel->getScrollModel();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(page.getScrollModel(), scroll);
        // Range and start value are set by hand so that the table below can count on 0 to 300.
        scroll->setMax(300);
        scroll->setValue(0);
    });
    // {delta, ticks per rotation, value after}
    const std::array<std::int32_t, 3> turns[] = {{10, 20, 100}, {5, 20, 150}, {0, 0, 150}, {7, -1, 150}, {40, 20, 300}, {-100, 20, 0}};
    messaging_testing::Worker knob = worker("KNOB");
    // Each turn starts from the value the previous one left. A full rotation scrolls by 200: 10 of
    // 20 ticks add 100, 5 add 50. Zero or negative ticks per rotation are ignored, which also
    // avoids a division by zero. 40 of 20 would add 400 and stops at 300; -100 of 20 stops at 0.
    for (const auto& [delta, ticks, after] : turns) {
        knob.run([&, delta = delta, ticks = ticks] {
            MIEI::CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedSender sender;
            sender.send(1, delta, ticks);
        });
        // The knob sends from its own worker, so the message must have been handled on the UI
        // worker before the value is read.
        ui.flush();
        ui.run([&, delta = delta, ticks = ticks, after = after] {
            EXPECT_EQ(scroll->getValue(), float(after)) << delta << "/" << ticks;
        });
    }
    ui.run([&] {
        page.setText("htm://m3.htm");
        page.customizeWidget(panel);
        // The panel already holds a page, so the new address stays in the model as ordinary text.
        EXPECT_STREQ(page.getText(), "htm://m3.htm") << "a panel loads its page once";
        delete panel;
    });
}

}  // namespace
