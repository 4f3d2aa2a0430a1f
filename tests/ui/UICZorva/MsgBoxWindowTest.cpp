// The message box on the window thread with the kit's presentation loop and the shipped fonts
// and pictures: its tree, the answers its pages give to touches and close requests, number
// entry into a parameter, the pictures of its pages, nested boxes and the handed-out address.
#include "MsgBoxTesting.h"

#include <fstream>
#include <sstream>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICZorva/screens/ScreenDump.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

using namespace msgbox_window_testing;

namespace {

// Tries the ids 1 to 799 in ascending order and returns the lowest one of the wanted type. The
// existence check stands first, so the type is asked only of an id that exists. Without a match
// the answer is -1, which is why callers assert that the id is above 0 before they build a
// parameter from it.
std::int32_t firstParameterOf(std::uint32_t type)
{
    for (std::int32_t id = 1; id < 800; ++id) {
        if (PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == type) return id;
    }
    return -1;
}


}  // namespace

// Builds the box's content without running the box, then checks what was copied out of it.
TEST_F(MsgBoxWindowTest, TheTreeOfABoxHoldsEveryPageInCardOrderUnderADeckOfTenCards)
{
    std::string dump;
    std::vector<std::int32_t> cards;
    float minimum = -1, maximum = -1;
    // An ASSERT inside the lambda leaves only the lambda, so the checks below still run after a
    // failure. The starting values make them fail too: cards stays empty, and with both limits at
    // -1 the maximum is not the minimum plus 9.
    onWindowThread([&] {
        CUIWinMsgBox box(11, "Tree", nullptr);
        // Declared after the box, so the content is destroyed before the box, and both go while
        // still on the window thread.
        std::unique_ptr<PegThing> root(box.createContent());
        ASSERT_NE(root, nullptr);
        dump = UICZorva::screens::dumpScreen(box.getBuilt());
        auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(box.getBuilt().find("topDeck"));
        ASSERT_NE(deck, nullptr);
        // The step of a card's widget is the box type its page serves. Position and type differ:
        // type 5 sits on the second card and type 11 on the tenth.
        for (std::size_t i = 0; i < deck->getCardCount(); ++i) cards.push_back(std::int32_t(deck->getCard(i)->getWidget()->getStep()));
        minimum = deck->getModel()->getMin();
        maximum = deck->getModel()->getMax();
        EXPECT_EQ(deck->getModel()->getValue(), 11.0f) << "the model is not clipped to the deck";
    });
    EXPECT_EQ(cards, (std::vector<std::int32_t>{0, 5, 2, 7, 8, 1, 6, 9, 10, 11}));
    // Ten cards take ten consecutive values, so type 11 has to be found by its step and not by its
    // position.
    EXPECT_EQ(maximum, minimum + 9);
    EXPECT_TRUE(testing_support::matchesGoldenText(dump, "ui/UICZorva", "msgbox-tree.txt"));
    // The help topics of its buttons are shipped pages.
    for (const char* topic : {"w0315", "w0266"}) {
        EXPECT_NE(dump.find(topic), std::string::npos) << topic;
        // The name ending in .zip is one directory of the path here, so the page must lie as a
        // file of its own below it.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QEL_SOURCE_DIR) / "data/ui_language_english.zip" /
                                            (std::string(topic) + ".htm")))
            << topic;
    }
}

// Each row opens a fresh box, sends it one event and compares the result: 0 stands for confirmed,
// 1 for cancelled or closed from outside.
TEST_F(MsgBoxWindowTest, ThePagesAnswerTouchesKeysAndCloseRequestsAsTheirButtonsSay)
{
    enum class Event { Touch, Point, Close, Key };
    constexpr int kReturn = 13;
    constexpr int kEscape = 27;
    struct Case {
        std::int32_t type;
        Event event;
        const char* button;  // the widget touched (Touch)
        int x, y;            // the point touched (Point), the PC key in x (Key)
        // A request with 0 reaches whichever box is open, while one with a number the box does not
        // have, 5 in the table, leaves it open.
        std::int32_t boxId;  // the close request (Close)
        std::int32_t result; // -1: stays open
    };
    // The close button and Escape give what the page's buttons allow. On type 0, which can only be
    // confirmed, both give 0; on type 2, which has a cancel button, both give 1.
    const Case cases[] = {
        {0, Event::Touch, "messageConfirm", 0, 0, 0, 0},
        {0, Event::Touch, "messageClose", 0, 0, 0, 0},
        {2, Event::Touch, "questionClose", 0, 0, 0, 1},
        {2, Event::Touch, "questionConfirm", 0, 0, 0, 0},
        {1, Event::Touch, "cancelOnlyCancel", 0, 0, 0, 1},
        {9, Event::Point, nullptr, 5, 5, 0, 0},
        {8, Event::Close, nullptr, 0, 0, 0, 1},
        {8, Event::Close, nullptr, 0, 0, 5, -1},
        {2, Event::Touch, "questionCancel", 0, 0, 0, 1},
        {1, Event::Touch, "cancelOnlyClose", 0, 0, 0, 1},
        {7, Event::Touch, "firstPictureConfirm", 0, 0, 0, 0},
        {7, Event::Touch, "firstPictureCancel", 0, 0, 0, 1},
        {7, Event::Touch, "firstPictureClose", 0, 0, 0, 1},
        {11, Event::Touch, "secondPictureCancel", 0, 0, 0, 1},
        {11, Event::Touch, "secondPictureClose", 0, 0, 0, 1},
        // A key ends a box only where it has the button the key stands for.
        {0, Event::Key, nullptr, kReturn, 0, 0, 0},
        {0, Event::Key, nullptr, kEscape, 0, 0, 0},
        {2, Event::Key, nullptr, kReturn, 0, 0, 0},
        {2, Event::Key, nullptr, kEscape, 0, 0, 1},
        {1, Event::Key, nullptr, kReturn, 0, 0, -1},
        {1, Event::Key, nullptr, kEscape, 0, 0, 1},
        {7, Event::Key, nullptr, kEscape, 0, 0, 1},
        {8, Event::Key, nullptr, kReturn, 0, 0, -1},
        {8, Event::Key, nullptr, kEscape, 0, 0, -1},
        {9, Event::Key, nullptr, kReturn, 0, 0, -1},
        {10, Event::Key, nullptr, kReturn, 0, 0, -1},
        {10, Event::Key, nullptr, kEscape, 0, 0, 1},
    };
    for (const Case& c : cases) {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, c.type, "Answer?"));
        switch (c.event) {
        case Event::Touch: touchCentre(box, c.button); break;
        case Event::Point: touch(c.x, c.y); break;
        case Event::Close: sendClose(c.boxId); break;
        case Event::Key: push(PM_KEY, 0, 0, c.x); break;
        }
        // A negative result means that the event must not end the box.
        if (c.result < 0) {
            // Empty work for the window thread, waited for so that the pushed event is handled
            // first. Without it the box could pass as still open merely because the event had not
            // arrived yet.
            onWindowThread([] {});
            EXPECT_FALSE(box.done.load()) << c.type << " key " << c.x;
            EXPECT_TRUE(shown(box)) << c.type;
            // Ends the box that rightly stayed open, so that the next row does not start on top of
            // it. A close request gives 1 whatever the page.
            sendClose(0);
            EXPECT_TRUE(ends(box, 1)) << c.type;
        } else {
            EXPECT_TRUE(ends(box, c.result)) << c.type << " " << (c.button ? c.button : "") << " key " << c.x;
        }
    }
}

TEST_F(MsgBoxWindowTest, ACloseButtonShowsItsPressedPictureWhileItIsHeld)
{
    struct Case {
        std::int32_t type;
        const char* button;
        std::int32_t result;
    };
    // The results match the close rows of the touch table: 0 on the message page, 1 on the pages
    // that can be cancelled.
    for (const Case& c : {Case{0, "messageClose", 0}, Case{2, "questionClose", 1}, Case{1, "cancelOnlyClose", 1},
                          Case{7, "firstPictureClose", 1}, Case{11, "secondPictureClose", 1}}) {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, c.type, "Close?"));
        UIF::CUIFWidget* close = widget(box, c.button);
        ASSERT_NE(close, nullptr);
        // Reads the picture's name on the window thread from the aspect the button has at that
        // moment. A bitmap from another kind of provider gives "(none)", so the comparison fails
        // with a readable name instead of a null access.
        const auto picture = [&] {
            std::string name;
            onWindowThread([&] {
                auto* shown = dynamic_cast<UIF::CUIFLoadableBitmapProvider*>(close->getCurrentAspect()->backBitmap()->getBitmap());
                name = shown != nullptr ? shown->getName() : "(none)";
            });
            return name;
        };
        EXPECT_EQ(picture(), "BUTTONPANELCLOSENORMAL") << c.button;
        int x = 0, y = 0;
        // The centre is taken once and used for both press and release, so the release lands on
        // the button that was pressed.
        onWindowThread([&] {
            x = (close->mReal.wLeft + close->mReal.wRight) / 2;
            y = (close->mReal.wTop + close->mReal.wBottom) / 2;
        });
        push(PM_LBUTTONDOWN, x, y, 1);
        // Lets the press be handled before the picture is read; the release is held back until
        // then because it ends the box.
        onWindowThread([] {});
        EXPECT_EQ(picture(), "BUTTONPANELCLOSEPRESSED") << c.button;
        push(PM_LBUTTONUP, x, y);
        EXPECT_TRUE(ends(box, c.result)) << c.button;
    }
}

TEST_F(MsgBoxWindowTest, ATypeAboveTheDecksMaximumShowsItsPageAndATypeWithoutOneTheMessagePage)
{
    RunningBox& second = newBox();
    ASSERT_NO_FATAL_FAILURE(open(second, 11, "Thread the needle"));
    EXPECT_EQ(shownPage(second), widget(second, "secondPicturePage"));
    touchCentre(second, "secondPictureConfirm");
    EXPECT_TRUE(ends(second, 0));

    // None of these types is the step of a card in the deck, so each must fall back to the message
    // page, leave a trace with its number and be confirmed with 0 like type 0.
    for (std::int32_t type : {3, 4, 12, 13, -1}) {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, type, "Lost?"));
        EXPECT_EQ(shownPage(box), widget(box, "messagePage")) << type;
        touchCentre(box, "messageConfirm");
        EXPECT_TRUE(ends(box, 0)) << type;
        EXPECT_TRUE(traced("box type " + std::to_string(type) + " has no page")) << type;
    }
}

TEST_F(MsgBoxWindowTest, NumberEntryReplacesTheValueOnTheFirstDigitAndConfirmWritesIt)
{
    const std::int32_t id = firstParameterOf(PARI::CVariant::Long);
    ASSERT_GT(id, 0);
    const auto display = [&](RunningBox& box) {
        std::string text;
        onWindowThread([&] { text = box.open->getModelInput()->getText(); });
        return text;
    };
    // One parameter serves all the blocks below, so their order counts: the cancel block must come
    // first, since it expects no Temp layer and the later confirmations create one. The boxes get
    // the bare pointer, and this reference keeps the parameter alive.
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, new PARI::CVariant(std::int32_t(123))));
    {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 6, "Stitches", parameter.get()));
        EXPECT_EQ(display(box), "123");
        // The first digit replaces the opening value: 123 becomes 4, not 1234.
        touchCentre(box, "key4");
        EXPECT_EQ(display(box), "4");
        touchCentre(box, "numberCancel");
        EXPECT_TRUE(ends(box, 1));
        EXPECT_FALSE(parameter->hasLayer(PARI::CParameter::Temp)) << "cancel writes nothing";
    }
    {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 6, "Stitches", parameter.get()));
        // Backspace edits the opening value, 123 to 12, but does not count as the first digit: the
        // 4 after it still replaces the whole text.
        touchCentre(box, "backspaceKey");
        EXPECT_EQ(display(box), "12");
        touchCentre(box, "key4");
        EXPECT_EQ(display(box), "4");
        // A touch on the display empties the entry, after which digits append: 4, then 5, gives
        // 45.
        touchCentre(box, "numberDisplay");
        EXPECT_EQ(display(box), "");
        touchCentre(box, "key4");
        touchCentre(box, "key5");
        EXPECT_EQ(display(box), "45");
        touchCentre(box, "numberConfirm");
        EXPECT_TRUE(ends(box, 0));
        ASSERT_TRUE(parameter->hasLayer(PARI::CParameter::Temp));
        EXPECT_EQ(parameter->getValue(PARI::CParameter::Temp, false)->getLong(), 45);
    }
    {
        // Digits typed on the PC's keyboard, as the keypad takes them; no letter.
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 6, "Stitches", parameter.get()));
        // The unquoted 8 is the backspace character, not the digit. The text goes 7, then 78, back
        // to 7, then 79; the x and the space change nothing.
        for (const int key : std::initializer_list<int>{'7', 'x', '8', 8, '9', ' '}) push(PM_KEY, 0, 0, key);
        onWindowThread([] {});
        EXPECT_EQ(display(box), "79");
        push(PM_KEY, 0, 0, 13);
        EXPECT_TRUE(ends(box, 0));
        EXPECT_EQ(parameter->getValue(PARI::CParameter::Temp, false)->getLong(), 79);
    }
    {
        // Every digit of a large number arrives.
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 6, "Stitches", parameter.get()));
        // Nine digits still fit a 32-bit signed integer, but not a float, whose neighbouring
        // values lie 64 apart at this size. A detour through float would therefore show in the
        // value compared below.
        for (const char* key : {"key9", "key8", "key7", "key6", "key5", "key0", "key1", "key2", "key3"}) touchCentre(box, key);
        EXPECT_EQ(display(box), "987650123");
        touchCentre(box, "numberConfirm");
        EXPECT_TRUE(ends(box, 0));
        EXPECT_EQ(parameter->getValue(PARI::CParameter::Temp, false)->getLong(), 987650123);
    }
}

// A secret entry shows one '*' per digit typed and keeps the digits themselves for its caller;
// a plain number entry shows the digits.
TEST_F(MsgBoxWindowTest, ASecretEntryShowsAStarForEachDigit)
{
    for (const bool masked : {true, false}) {
        // The parameter holds a string, so the leading zero survives: 0473 would come back as 473
        // from a number.
        MMU::CRcPtr<PARI::CParameter> entry(new PARI::CParameter(234, new PARI::CVariant("")));
        RunningBox& box = newBox();
        onWindowThread([&box, masked, entry, this] {
            // The box runs in a handler of its own, because the call to the window thread must
            // return while the box is still open for the touches below. The lambdas copy the
            // entry's reference, which keeps the parameter alive as long as they need it.
            UICUtil::runInOwnHandler(window, [&box, masked, entry] {
                box.result = masked ? IUIWinMsgBox::executeMasked(6, "PIN", entry.get(), &box.open)
                                    : IUIWinMsgBox::execute(6, "PIN", entry.get(), &box.open);
                // Set last, so that the result is already there when done is seen.
                box.done = true;
            });
        });
        ASSERT_TRUE(eventually([&] { return shown(box); }));
        for (const char* key : {"key0", "key4", "key7", "key3"}) touchCentre(box, key);
        UIF::CUIFWidget* display = widget(box, "numberDisplay");
        std::string drawn;
        // Reads the text the display presents, not the input model's text, since the two differ in
        // a masked entry.
        onWindowThread([&] { drawn = display->getPresentationModel()->getValueTextProvider()->getText(); });
        EXPECT_EQ(drawn, masked ? "****" : "0473");
        touchCentre(box, "numberConfirm");
        EXPECT_TRUE(ends(box, 0));
        EXPECT_EQ(entry->getValue(PARI::CParameter::Temp, false)->getString(), "0473") << masked;
    }
}

// Each refused text leaves the box open and the Temp layer absent, so one box serves all the
// rounds and can still be confirmed with a proper number at the end.
TEST_F(MsgBoxWindowTest, AConfirmedEntryThatIsNoNumberKeepsTheBoxOpenAndTheValue)
{
    const std::int32_t id = firstParameterOf(PARI::CVariant::Long);
    ASSERT_GT(id, 0);
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, new PARI::CVariant(std::int32_t(123))));
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 6, "PIN", parameter.get()));
    // Besides empty text and letters, 12abc checks that leading digits are not enough, and inf
    // that a word which C's floating-point parsing accepts is refused.
    for (const char* text : {"", "abc", "12abc", "inf"}) {
        onWindowThread([&] {
            // The text goes straight into the model, as the keypad has no letters. Clearing first
            // keeps the rounds apart, or abc would be followed by 12abc in the same entry.
            box.open->getModelInput()->clear();
            box.open->getModelInput()->addText(text);
        });
        touchCentre(box, "numberConfirm");
        EXPECT_TRUE(shown(box)) << text;
        EXPECT_FALSE(parameter->hasLayer(PARI::CParameter::Temp)) << text;
    }
    EXPECT_TRUE(traced("the entry for parameter " + std::to_string(id) + " is no number"));
    // Removes the inf left by the last round, so that the entry is exactly 7.
    touchCentre(box, "numberDisplay");
    touchCentre(box, "key7");
    touchCentre(box, "numberConfirm");
    EXPECT_TRUE(ends(box, 0));
    EXPECT_EQ(parameter->getValue(PARI::CParameter::Temp, false)->getLong(), 7);
}

TEST_F(MsgBoxWindowTest, EachPageLooksAsItsGoldenPicture)
{
    struct Case {
        std::int32_t type;
        const char* text;
        const char* golden;
    };
    const Case cases[] = {
        {0, "The bobbin is empty.", "msgbox-message"},
        {1, "Please wait.", "msgbox-cancel-only"},
        {2, "Delete the combination?", "msgbox-question"},
        {6, "Enter the PIN", "msgbox-number"},
        {7, "Lower the presser foot.", "msgbox-first-picture"},
        {8, "Saving ...", "msgbox-veil"},
        {9, "Touch the screen to go on.", "msgbox-notice"},
        {11, "Raise the needle.", "msgbox-second-picture"},
    };
    for (const Case& c : cases) {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, c.type, c.text));
        EXPECT_TRUE(looksLike(c.golden)) << c.type;
        // A close request ends all these pages alike, including the veil of type 8, which stays
        // open on Return and Escape.
        sendClose(0);
        EXPECT_TRUE(ends(box, 1));
    }
}

// Compares one pixel near the corner under two boxes: the box of type 1 gives the colour behind,
// the veil gives the same spot covered.
TEST_F(MsgBoxWindowTest, TheVeilLetsFourFifthsOfWhatLiesBehindShowThrough)
{
    RunningBox& plain = newBox();
    ASSERT_NO_FATAL_FAILURE(open(plain, 1, ""));
    const std::uint32_t behind = at(pixels(), 2, 2);
    sendClose(0);
    ASSERT_TRUE(ends(plain, 1));

    RunningBox& veil = newBox();
    ASSERT_NO_FATAL_FAILURE(open(veil, 8, ""));
    const std::uint32_t veiled = at(pixels(), 2, 2);
    for (int shift : {16, 8, 0}) {
        const std::uint32_t below = (behind >> shift) & 0xFF;
        // White covers with weight 51 and the background keeps 204 of 255, which is four fifths. A
        // channel of 100 becomes (255 * 51 + 100 * 204) / 255 = 131, and a black one becomes 51.
        // The three colour bytes are checked one by one.
        EXPECT_EQ((veiled >> shift) & 0xFF, (255u * (255 - 204) + below * 204) / 255) << shift;
    }
}

TEST_F(MsgBoxWindowTest, ABoxOpenedFromAnotherClosesFirstAndACloseForAllEndsBoth)
{
    std::vector<std::string>& ended = endOrder;
    RunningBox& outer = newBox();
    RunningBox& inner = newBox();
    const auto run = [&](RunningBox& box, std::int32_t type, const char* name) {
        // The type and name are copied because they are run's own parameters and may be gone when
        // the handler runs; the box and the list are references to objects that outlive run.
        UICUtil::runInOwnHandler(window, [&box, type, name, &ended] {
            box.result = IUIWinMsgBox::execute(type, name, nullptr, &box.open);
            // Noted after execute has returned, so the list holds the order in which the calls
            // came back.
            ended.push_back(name);
            box.done = true;
        });
    };
    onWindowThread([&] { run(outer, 0, "outer"); });
    ASSERT_TRUE(eventually([&] { return shown(outer); }));
    // From the outer box's thread while it runs, as one of its actions would.
    onWindowThread([&] { run(inner, 8, "inner"); });
    ASSERT_TRUE(eventually([&] { return shown(inner); }));
    // Sent once both boxes are up. The outer box is of type 0, whose own buttons and keys give 0,
    // so its result of 1 shows that the request ended it.
    sendClose(0);
    EXPECT_TRUE(ends(inner, 1));
    EXPECT_TRUE(ends(outer, 1));
    // Both calls run on the window thread, the inner one on top of the outer, so the inner has to
    // return first.
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(MsgBoxWindowTest, TheHandedOutAddressIsClearedWhenTheBoxEnds)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 0, "Gone"));
    touchCentre(box, "messageConfirm");
    ASSERT_TRUE(ends(box, 0));
    IUIWinMsgBox* address = nullptr;
    // Read on the window thread, where execute was given the address to fill in. After the end it
    // must be null, so that a caller holding it cannot reach a box that is gone.
    onWindowThread([&] { address = box.open; });
    EXPECT_EQ(address, nullptr);
}
