// The text-input page of the message box: typing on the four keyboards into a string
// parameter, the paging keys of the letter cards, the keyboard switch list, the widgets that
// lie over others and the buttons that end the entry.
#include "MsgBoxTesting.h"

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "platform/peg/PegCharacters.h"
#include "platform/peg/PegFont.h"
#include "ui/UICZorva/screens/MsgBoxPages.h"
#include "ui/UICZorva/screens/MsgBoxScreen.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFBitmapDescriptor.h"
#include "ui/UIF/CUIFVisualAspect.h"

using namespace msgbox_window_testing;

namespace {

// Searches the ids 1 to 799 for the first existing parameter of the string type and gives -1 if
// there is none, which SetUp turns into a failure.
std::int32_t firstStringParameter()
{
    for (std::int32_t id = 1; id < 800; ++id) {
        if (PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == PARI::CVariant::String) return id;
    }
    return -1;
}

// Gives each test a string parameter that starts as "abc". The helpers reach the box's model and
// widgets on the window thread and hand back copies or plain flags.
class MsgBoxTextPageTest : public MsgBoxWindowTest {
protected:
    void SetUp() override
    {
        MsgBoxWindowTest::SetUp();
        const std::int32_t id = firstStringParameter();
        ASSERT_GT(id, 0);
        parameter = new PARI::CParameter(id, new PARI::CVariant(std::string("abc")));
    }
    std::string text(RunningBox& box)
    {
        // Goes through box.open without a check, so the box must still be open; after its end only
        // written() may be asked.
        std::string t;
        onWindowThread([&] { t = box.open->getModelInput()->getText(); });
        return t;
    }
    void setText(RunningBox& box, const std::string& t)
    {
        // Sets the entry directly, past the keys, to bring it to a given length or to empty it
        // between steps.
        onWindowThread([&] { box.open->getModelInput()->setText(t.c_str()); });
    }
    bool enabled(RunningBox& box, const char* id)
    {
        UIF::CUIFWidget* w = widget(box, id);
        bool is = false;
        onWindowThread([&] { is = w && w->isEnabled(); });
        return is;
    }
    // The id's widget is the card its deck shows.
    bool showsCard(RunningBox& box, const char* deckId, const char* cardId)
    {
        auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(widget(box, deckId));
        UIF::CUIFWidget* card = widget(box, cardId);
        bool is = false;
        // Compares widget pointers, so it holds only if the deck's current card is that very
        // widget. A deck of another type or without a current card gives false.
        onWindowThread([&] { is = deck && deck->getCurrentCard() && deck->getCurrentCard()->getWidget() == card; });
        return is;
    }
    std::string written() const
    {
        // The temporary layer exists only once an entry has been confirmed. The placeholder text
        // lets the cases compare a cancelled entry as a plain string too.
        if (!parameter->hasLayer(PARI::CParameter::Temp)) return "(nothing)";
        return parameter->getValue(PARI::CParameter::Temp, false)->getString();
    }

    MMU::CRcPtr<PARI::CParameter> parameter;
};

}  // namespace

// One box first goes through typing, deleting, the length limit and clearing, and is then
// cancelled. After that a new box for each ending button shows which of them write the entry to
// the parameter.
TEST_F(MsgBoxTextPageTest, ATextEntryTypesDeletesAndEndsAsItsButtonsSay)
{
    {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
        EXPECT_EQ(text(box), "abc");
        // The key for \xC4 lies on the second card of the capitals, so that card has to be shown
        // before its key can be touched.
        touchCentre(box, "upper1Next");
        touchCentre(box, "upper2Key0");
        EXPECT_EQ(text(box), "abc\xC4");
        touchCentre(box, "digitsSwitch");
        touchCentre(box, "digitsKey13");
        EXPECT_EQ(text(box), "abc\xC4&#8364;") << "the euro key appends its reference";
        touchCentre(box, "deleteKey");
        EXPECT_EQ(text(box), "abc\xC4") << "one delete takes the whole reference";
        // At the limit further keys change nothing, and a reference goes whole or not at all.
        setText(box, std::string(349, 'x'));
        touchCentre(box, "digitsKey0");
        touchCentre(box, "digitsKey1");
        EXPECT_EQ(text(box), std::string(349, 'x') + "1");
        // The euro reference has 7 characters, and 345 + 7 = 352 is over the limit. Nothing is
        // added, although 5 of them would fit.
        setText(box, std::string(345, 'x'));
        touchCentre(box, "digitsKey13");
        EXPECT_EQ(text(box), std::string(345, 'x'));
        // A touch on the input line clears the whole entry.
        touchCentre(box, "inputLine");
        EXPECT_EQ(text(box), "");
        touchCentre(box, "textCancel");
        EXPECT_TRUE(ends(box, 1));
        // The edits above changed only the box's own text; cancelling leaves the parameter without
        // a temporary value.
        EXPECT_EQ(written(), "(nothing)");
    }
    struct Case {
        const char* button;
        std::int32_t result;
        const char* written;
    };
    // The close (x) of this page confirms like the confirm button.
    const Case cases[] = {{"textConfirm", 0, "abcZ"}, {"textClose", 0, "abcZ"}, {"textCancel", 1, "(nothing)"}};
    for (const Case& c : cases) {
        // A new parameter with the same id for each round, as the value written by the round
        // before would otherwise still be there when the cancel case looks for none.
        parameter = new PARI::CParameter(parameter->getId(), new PARI::CVariant(std::string("abc")));
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
        // Keys are counted from 0, so key 25 is the twenty-sixth letter, Z.
        touchCentre(box, "upper1Key25");
        EXPECT_EQ(text(box), "abcZ");
        touchCentre(box, c.button);
        EXPECT_TRUE(ends(box, c.result)) << c.button;
        EXPECT_EQ(written(), c.written) << c.button;
    }
}

TEST_F(MsgBoxTextPageTest, CharactersTypedOnThePcKeyboardGoIntoTheEntryAfterATouchOnItToo)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    // Pushes the codes as key messages and then waits with empty work on the window thread, so the
    // entry can be read right after it.
    const auto type = [&](std::initializer_list<int> keys) {
        for (const int key : keys) push(PM_KEY, 0, 0, key);
        onWindowThread([] {});
    };
    // Letters, a blank, a Latin-1 sign, the euro sign as the euro key enters it, Backspace; a
    // control code and a key without a character add nothing.
    type({'d', ' ', 'Q', 0xE4, 0x80, 8, 8, 1, PK_LEFT});
    EXPECT_EQ(text(box), "abcd Q");
    // The touch clears the entry, and the keys that follow must still arrive there.
    touchCentre(box, "inputLine");
    type({'x', 0x80});
    EXPECT_EQ(text(box), "x&#8364;");
    // Enter (13) confirms like the confirm button: the result is 0 and the text is written to the
    // parameter.
    push(PM_KEY, 0, 0, 13);
    EXPECT_TRUE(ends(box, 0));
    EXPECT_EQ(written(), "x&#8364;");
}

// The PC's characters 150 to 159 are those of Windows-1252 (157 has none): each goes into the
// entry as its character reference.
TEST_F(MsgBoxTextPageTest, ThePcCharacters150To159GoIntoTheEntryAsTheirReferences)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    setText(box, "");
    const std::pair<int, const char*> keys[] = {{150, "&#8211;"}, {151, "&#8212;"}, {152, "&#732;"},  {153, "&#8482;"},
                                                {154, "&#353;"},  {155, "&#8250;"}, {156, "&#339;"},  {157, ""},
                                                {158, "&#382;"},  {159, "&#376;"}};
    for (const auto& [key, reference] : keys) {
        push(PM_KEY, 0, 0, key);
        onWindowThread([] {});
        EXPECT_EQ(text(box), reference) << key;
        // Emptied after each key, so that every comparison sees the effect of one key alone.
        setText(box, "");
    }
}

TEST_F(MsgBoxTextPageTest, ThePagingKeysOfBothLetterCardsAreRightOnEachOfTheirCards)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    // Both letter decks go through the same steps, from the first card to the second and back. The
    // widget ids differ only in their prefix, such as "upper1Next" and "lower1Next".
    for (const char* letters : {"upper", "lower"}) {
        const std::string l = letters;
        const auto id = [&](const char* rest) { return l + rest; };
        // The box opens with the capitals, so only the small letters have to be switched to.
        if (l == "lower") touchCentre(box, "lowerSwitch");
        ASSERT_TRUE(showsCard(box, id("Pages").c_str(), id("1").c_str())) << l;
        EXPECT_FALSE(enabled(box, id("1Previous").c_str())) << l;
        EXPECT_TRUE(enabled(box, id("1Next").c_str())) << l;
        // A touch on the disabled key must leave the first card showing; the same is tried with
        // the next key on the second card.
        touchCentre(box, id("1Previous").c_str());
        EXPECT_TRUE(showsCard(box, id("Pages").c_str(), id("1").c_str())) << l;
        touchCentre(box, id("1Next").c_str());
        ASSERT_TRUE(showsCard(box, id("Pages").c_str(), id("2").c_str())) << l;
        EXPECT_TRUE(enabled(box, id("2Previous").c_str())) << l;
        EXPECT_FALSE(enabled(box, id("2Next").c_str())) << l;
        touchCentre(box, id("2Next").c_str());
        EXPECT_TRUE(showsCard(box, id("Pages").c_str(), id("2").c_str())) << l;
        touchCentre(box, id("2Previous").c_str());
        EXPECT_TRUE(showsCard(box, id("Pages").c_str(), id("1").c_str())) << l;
        // Back on the first card the keys must have changed their state again, not only on the way
        // forward.
        EXPECT_FALSE(enabled(box, id("1Previous").c_str())) << l;
        EXPECT_TRUE(enabled(box, id("1Next").c_str())) << l;
    }
    EXPECT_EQ(text(box), "abc") << "paging types nothing";
    // A disabled paging key draws its own picture in its own colours.
    for (const char* id : {"upper1Previous", "upper2Next", "lower1Previous", "lower2Next"}) {
        UIF::CUIFWidget* key = widget(box, id);
        onWindowThread([&] {
            // Aspect 0 is the normal look and aspect 1 the disabled one. The assertion below
            // leaves only this lambda, so the remaining keys are still looked at.
            UIF::CUIFVisualAspect* normal = key->findAspect(0);
            UIF::CUIFVisualAspect* disabled = key->findAspect(1);
            ASSERT_TRUE(normal && disabled) << id;
            EXPECT_EQ(disabled->contentBitmap()->getDrawMode(), 0) << id;
            EXPECT_NE(disabled->contentBitmap()->getBitmap(), normal->contentBitmap()->getBitmap()) << id;
        });
    }
}

TEST_F(MsgBoxTextPageTest, TheSwitchListShowsCardNAndMarksEntryN)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    // The two arrays run in parallel: entry n must show card n of the keyboard deck.
    const char* entries[] = {"upperSwitch", "lowerSwitch", "digitsSwitch", "signsSwitch"};
    const char* cards[] = {"upper", "lower", "digits", "signs"};
    // Reads the mark of all four entries, so that a mark left behind on an earlier entry shows up
    // as well as a missing one.
    const auto marked = [&] {
        std::vector<bool> m;
        for (const char* e : entries) {
            UIF::CUIFWidget* w = widget(box, e);
            onWindowThread([&] { m.push_back(w && w->isSelected()); });
        }
        return m;
    };
    EXPECT_TRUE(showsCard(box, "keyboardDeck", "upper"));
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, false, false}));
    // Entry 0 is marked from the start, so it comes last, where touching it has to change both the
    // card and the mark.
    for (int n : {2, 3, 1, 0}) {
        touchCentre(box, entries[n]);
        EXPECT_TRUE(showsCard(box, "keyboardDeck", cards[n])) << n;
        std::vector<bool> expected(4, false);
        expected[std::size_t(n)] = true;
        EXPECT_EQ(marked(), expected) << n;
    }
}

TEST_F(MsgBoxTextPageTest, WhereWidgetsOverlapTheLaterOneTakesTheTouch)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    // Added to a height within the keyboard deck to get the screen row: 51 + 150 = 201 for the
    // first touch.
    constexpr int kDeckTop = 51;
    // The previous key over the space key (x 311 to 318).
    touchCentre(box, "upper1Next");
    // Had the space key taken this touch, the second card would still be showing and the entry
    // would have gained a blank.
    touch(314, kDeckTop + 150);
    EXPECT_TRUE(showsCard(box, "upperPages", "upper1"));
    EXPECT_EQ(text(box), "abc");
    // On lower case "2 / 2" the space key over "\xFE" (x 161 to 164).
    touchCentre(box, "lowerSwitch");
    touchCentre(box, "lower1Next");
    // Column 162 lies in the overlap and types a blank. Column 140 in the same row lies left of it
    // and reaches the key for \xFE, which shows that this key works where it is not covered.
    touch(162, kDeckTop + 140);
    EXPECT_EQ(text(box), "abc ");
    touch(140, kDeckTop + 140);
    EXPECT_EQ(text(box), "abc \xFE");
}

TEST_F(MsgBoxTextPageTest, TheTextPageAndEachKeyboardCardLookAsTheirGoldenPictures)
{
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 5, "Name", parameter.get()));
    struct Step {
        const char* touched;  // null: as the box opens
        const char* golden;
    };
    const Step steps[] = {
        {nullptr, "msgbox-text-upper1"}, {"upper1Next", "msgbox-text-upper2"}, {"lowerSwitch", "msgbox-text-lower1"},
        {"lower1Next", "msgbox-text-lower2"}, {"digitsSwitch", "msgbox-text-digits"}, {"signsSwitch", "msgbox-text-signs"},
    };
    // The steps build on each other: each touch starts from the card the step before left showing,
    // so their order matters.
    for (const Step& s : steps) {
        if (s.touched) touchCentre(box, s.touched);
        EXPECT_TRUE(looksLike(s.golden)) << s.golden;
    }
}

// Builds the screen twice without opening a box, once with the shipped wiring and once with the
// two pairs of the capitals swapped, and runs the paging keys' click actions directly.
TEST_F(MsgBoxTextPageTest, OnlyTheFirstPairWiredBeforeTheSecondMakesBothCardsRight)
{
    // Both cards of the capitals are right: previous disabled and next enabled on "1 / 2",
    // the other way round on "2 / 2".
    int builds = 0;
    const auto pagingRight = [&builds](const UICZorva::screens::Description& description) {
        CUIWinMsgBox box(5, "Name", nullptr);
        UICZorva::screens::CBuiltScreen built = UICZorva::screens::buildTree(description, &box);
        // Owns the built tree. It is declared after the box, so the tree is deleted first, while
        // the box it was built for still exists.
        std::unique_ptr<PegThing> root(built.root);
        if (!root) return false;
        // Counted only after a successful build. A failed build also returns false, which alone
        // would look like the expected result of the swapped wiring.
        ++builds;
        UIF::CUIFWidget* previous1 = built.find("upper1Previous");
        UIF::CUIFWidget* next1 = built.find("upper1Next");
        UIF::CUIFWidget* previous2 = built.find("upper2Previous");
        UIF::CUIFWidget* next2 = built.find("upper2Next");
        // Read before any click, so this is the state that the wiring itself leaves on the first
        // card.
        const bool first = !previous1->isEnabled() && next1->isEnabled();
        // Moves to the second card; its keys are judged there before the click on its previous key
        // leads back.
        next1->runClickActions();
        const bool second = previous2->isEnabled() && !next2->isEnabled();
        previous2->runClickActions();
        // The first card has to be right both at the start and after the return from the second.
        return first && second && !previous1->isEnabled() && next1->isEnabled();
    };
    // The pair of the second card comes before that of the first; the order of these lines is what
    // makes the difference.
    static const char* const kSwapped[] = {
        "previous(upperPages, upper2Previous)", "next(upperPages, upper2Next)",
        "previous(upperPages, upper1Previous)", "next(upperPages, upper1Next)",
    };
    // A copy of the shipped description in which only the wiring is replaced, so a different
    // outcome can come only from there.
    static UICZorva::screens::Description swapped = UICZorva::screens::msgBoxScreen();
    swapped.wiring = kSwapped;
    // Both start as the opposite of what is expected, so neither check can pass unless the work on
    // the window thread has set them.
    bool shipped = false, wrong = true;
    onWindowThread([&] {
        shipped = pagingRight(UICZorva::screens::msgBoxScreen());
        wrong = pagingRight(swapped);
    });
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(shipped);
    EXPECT_FALSE(wrong);
}

TEST_F(MsgBoxTextPageTest, TheShippedFontsHoldAGlyphForEveryKey)
{
    // The literals of the keys, as their click actions append them.
    std::vector<std::string> literals;
    // Takes the literals from the page's own node descriptions, so a key added there is tested
    // without a second list. Nodes without an addText action are passed over.
    for (const UICZorva::screens::Node& node : UICZorva::screens::textInputPageNodes()) {
        const std::string attrs = node.attrs;
        const std::size_t at = attrs.find("addText('");
        if (at == std::string::npos) continue;
        std::string literal;
        // Starts behind the 9 characters of the search text and runs to the closing quote. A
        // backslash is skipped and the character after it taken as it is, so an escaped quote does
        // not end the literal.
        for (std::size_t i = at + 9; i < attrs.size() && attrs[i] != '\''; ++i) {
            if (attrs[i] == '\\') ++i;
            literal += attrs[i];
        }
        // The blank is left out because its glyph has no pixels and would be reported as empty.
        if (literal != " ") literals.push_back(literal);
    }
    // 152 literals in all. A wrong total shows that keys were added, removed or not recognised,
    // which would otherwise quietly narrow the check below.
    EXPECT_EQ(literals.size(), 26u + 30 + 27 + 30 + 29 + 10);
    std::vector<std::string> empty;
    onWindowThread([&] {
        // The keys' labels (font 5) and the input line (font 2).
        for (int index : {5, 2}) {
            const PegFont* font = fonts->getFontByIndex(index);
            for (const std::string& literal : literals) {
                int length = 0;
                const int code = PegReadCode(literal.c_str(), 0, -1, length);
                // The whole literal has to be read as one character: for "&#8364;" the length is
                // 7, not 1.
                EXPECT_EQ(std::size_t(length), literal.size()) << literal;
                const PegGlyph glyph = PegFindGlyph(font, std::uint16_t(code));
                // A glyph counts as present once one of its pixels has coverage. A glyph without a
                // page or of zero width stays undrawn.
                bool drawn = false;
                for (int x = 0; x < glyph.width && !drawn; ++x) {
                    for (int y = 0; glyph.page && y < glyph.page->uHeight && !drawn; ++y) drawn = PegGlyphCoverage(glyph, x, y) > 0;
                }
                // Gathers every gap as font index and literal, such as "5: A", so that one run
                // names them all.
                if (!drawn) empty.push_back(std::to_string(index) + ": " + literal);
            }
        }
    });
    EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
}

namespace {

// Held, a delete key of the text page or of the number page deletes at once, again after 9
// display timer ticks and then every 7, until it is let go.
TEST_F(MsgBoxTextPageTest, AHeldDeleteKeyDeletesAtOnceAgainAfterNineTicksAndThenEverySeven)
{
    // Finds the first existing parameter of the Long type, as the number page needs one; the loop
    // stops as soon as number is set.
    std::int32_t number = -1;
    for (std::int32_t id = 1; id < 800 && number < 0; ++id) {
        if (PARI::CParamInfo::exists(id) && PARI::CParamInfo::getType(id) == PARI::CVariant::Long) number = id;
    }
    ASSERT_GT(number, 0);
    // Keeps the parameter alive for the whole test, since the cases hold plain pointers.
    MMU::CRcPtr<PARI::CParameter> numberParameter(new PARI::CParameter(number, new PARI::CVariant(std::int32_t(7))));
    struct Case {
        std::int32_t type;
        const char* key;
        PARI::CParameter* parameter;
    };
    for (const Case& c : {Case{5, "deleteKey", parameter.get()}, Case{6, "backspaceKey", numberParameter.get()}}) {
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, c.type, "Hold", c.parameter));
        // Ten characters, so that the lengths below count the deletes directly.
        setText(box, "1234567890");
        UIF::CUIFWidget* key = widget(box, c.key);
        ASSERT_NE(key, nullptr);
        int x = 0, y = 0;
        // The centre is worked out here because touchCentre would release the key at once, and
        // this test has to hold it.
        onWindowThread([&] {
            x = (key->mReal.wLeft + key->mReal.wRight) / 2;
            y = (key->mReal.wTop + key->mReal.wBottom) / 2;
        });
        // Gives the ticks one by one on the window thread and then waits with empty work, so that
        // a repeat they set off is done before the length is read.
        const auto ticks = [&](int n) {
            for (int i = 0; i < n; ++i) onWindowThread([] { PegThing::MessageQueue()->TimerTick(); });
            onWindowThread([] {});
        };
        // The key clicks on the press already.
        push(PM_LBUTTONDOWN, x, y, 1);
        onWindowThread([] {});
        EXPECT_EQ(text(box).size(), 9u) << c.key;
        // Eight ticks are one short of the first repeat, so the length stays 9. The ninth brings
        // it to 8, and seven more bring it to 7.
        ticks(8);
        EXPECT_EQ(text(box).size(), 9u) << c.key;
        ticks(1);
        EXPECT_EQ(text(box).size(), 8u) << c.key;
        ticks(7);
        EXPECT_EQ(text(box).size(), 7u) << c.key;
        push(PM_LBUTTONUP, x, y);
        // Twenty ticks would be enough for two more repeats, at 7 and 14, if the key were still
        // taken as held.
        ticks(20);
        EXPECT_EQ(text(box).size(), 7u) << c.key << ": let go";
        // The close request from the tool thread ends the box with 1, so that the next case starts
        // with a box of its own.
        sendClose(0);
        EXPECT_TRUE(ends(box, 1)) << c.key;
    }
}

}  // namespace
