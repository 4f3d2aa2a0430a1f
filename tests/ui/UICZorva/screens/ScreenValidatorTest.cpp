// The checks of a description: each fault is named with the window and the widget, and a
// description with faults is not built; the registered descriptions have none, and their
// compiled forms, kept for the program's life, hold room for their nodes only; a check keeps
// no compiled form.
#include "ui/UICZorva/screens/ScreenTesting.h"

#include "framework/OSSI/CMemoryAccount.h"

#include "support/TraceLineCollector.h"
#include "ui/UICZorva/screens/GalleryScreen.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"

using namespace screen_testing;

namespace {

// Each look carries a single fault: "bad" has a frame number outside 0 to 8, while "strange" has a
// frame in range, so that only its picture name is reported.
constexpr LookDef kFaultLooks[] = {
    {"bad", "s0: frame 12"},
    {"strange", "s0: frame 1, back NOT_A_NAME at C0/C0"},
};

// One fault per row (besides the root).
constexpr Node kFaultNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "kind", "slider", 0, 0, 10, 10, "look=plain"},
    {1, "look", "panel", 0, 0, 10, 10, "look=nowhere"},
    {1, "badLook", "panel", 0, 0, 10, 10, "look=bad"},
    {1, "name", "panel", 0, 0, 10, 10, "look=strange"},
    {1, "action", "button", 0, 0, 10, 10, "look=plain click=teleport(3)"},
    {1, "id", "button", 0, 0, 10, 10, "look=plain nav=nodeck:1"},
    {1, "later", "button", 0, 0, 10, 10, "look=plain click=card(deck, 1)"},
    {1, "args", "button", 0, 0, 10, 10, "look=plain click=select(value(1), x)"},
    {1, "key", "panel", 0, 0, 10, 10, "look=plain colour=red"},
    {1, "misplaced", "panel", 0, 0, 10, 10, "look=plain repeat=1"},
    {1, "help", "panel", 0, 0, 10, 10, "look=plain help=x12"},
    {1, "deck", "deck", 0, 0, 10, 10, "model=value(0, 0, 9) mode=1 look=plain"},
    {2, "first", "panel", 0, 0, 10, 10, "look=plain card=3"},
    {2, "second", "panel", 0, 0, 10, 10, "look=plain card=3"},
    {2, "bare", "panel", 0, 0, 10, 10, "card=4"},
    {3, "", "panel", 0, 0, 5, 5, "look=plain"},
    {1, "list", "list", 0, 0, 10, 10, "model=value(0, 0, 3) scroll=2 look=plain"},
    {2, "entry", "panel", 0, 0, 10, 10, "look=plain"},
    {1, "message", "button", 0, 0, 10, 10, "look=plain click=sendMsg(CMsgNothingOfThat, '')"},
    {3, "deep", "panel", 0, 0, 10, 10, "look=plain"},
    {1, "kind", "panel", 0, 0, 10, 10, "look=plain"},
};
constexpr Segment kFaultSegments[] = {{kFaultNodes}};
// One fault per step: the first is a known step with an existing deck and a missing widget, the
// second an unknown step on an existing widget.
constexpr const char* kFaultWiring[] = {"previous(deck, ghost)", "fly(root)"};
const Description kFaultScreen{"faulty", kFaultSegments, kFaultLooks, kFaultWiring};

// Whether one problem both starts with the prefix and contains the text. The widget "kind" has two
// faults, an unknown kind and a repeated id, so the prefix alone would not tell them apart.
bool mentions(const std::vector<std::string>& problems, const std::string& prefix, const std::string& text)
{
    for (const std::string& problem : problems) {
        if (problem.rfind(prefix, 0) == 0 && problem.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(ScreenValidator, NamesTheWindowAndTheWidgetOfEachFault)
{
    // True also checks the message class names; without it the row "message" would have no fault
    // to report.
    const std::vector<std::string> problems = validateScreen(kFaultScreen, true);
    struct Case {
        const char* where;
        const char* what;
    };
    // A fault is not always on the first row involved. Card value 3 is reported at "second", which
    // repeats it, and the depth fault at "deep", which goes from 1 to 3. "later" differs from "id"
    // in that its deck exists, but further down the rows. The list has two faults on two widgets:
    // "list" scrolls by 2 with one entry, and that entry is a panel.
    const Case cases[] = {
        {"faulty: kind: ", "unknown kind 'slider'"},
        {"faulty: look: ", "unknown look 'nowhere'"},
        {"faulty: badLook: ", "style 0 to 8"},
        {"faulty: name: ", "unknown bitmap NAME 'NOT_A_NAME'"},
        {"faulty: action: ", "unknown action 'teleport'"},
        {"faulty: id: ", "unresolved id 'nodeck'"},
        {"faulty: later: ", "'deck' is built later"},
        {"faulty: args: ", "argument 2 is a number"},
        {"faulty: key: ", "unknown attribute 'colour=red'"},
        {"faulty: misplaced: ", "'repeat' does not apply to a panel"},
        {"faulty: help: ", "'w' and four digits"},
        {"faulty: second: ", "card value 3 is used by first too in deck deck"},
        {"faulty: bare: ", "a card without a look"},
        {"faulty: list: ", "scrolls by 2 entries but has 1"},
        {"faulty: entry: ", "a list's entries are buttons"},
        {"faulty: message: ", "unknown message class 'CMsgNothingOfThat'"},
        {"faulty: deep: ", "depth jumps"},
        {"faulty: kind: ", "the id is used twice"},
        {"faulty: wiring: ", "unresolved id 'ghost'"},
        {"faulty: wiring: ", "unknown wiring step 'fly'"},
    };
    for (const Case& c : cases) EXPECT_TRUE(mentions(problems, c.where, c.what)) << c.where << c.what;
    // The loop above finds missing problems, this finds surplus ones: a row that sets off a second
    // message fails here. A new faulty row therefore needs its own case. The lambda runs only on
    // failure and lists everything that was reported.
    EXPECT_EQ(problems.size(), std::size(cases)) << [&] {
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        return all;
    }();
}

TEST(ScreenValidator, ADescriptionWithFaultsIsNotBuilt)
{
    testing_support::TraceLineCollector traces;
    ScopedOSService os;
    TCSI::setTraceController(&traces);
    const CBuiltScreen built = buildTree(kFaultScreen, nullptr);
    // Unhooked before the checks, since the ASSERT below can leave the test early and the
    // collector is a local that must not stay registered. The lines it has gathered remain
    // readable.
    TCSI::setTraceController(nullptr);
    EXPECT_EQ(built.root, nullptr);
    // The whole refusal is one trace line, however many faults there are. Only its start is
    // compared, so the rest may change with the fault rows.
    ASSERT_EQ(traces.texts("UICZorva").size(), 1u);
    EXPECT_EQ(traces.texts("UICZorva")[0].rfind("faulty: not built, ", 0), 0u) << traces.texts("UICZorva")[0];
}

TEST(ScreenValidator, TheRegisteredDescriptionsAreSound)
{
    bool gallery = false;
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        // Compared by address: the registry has to hand out the same object as galleryScreen(),
        // not an equal copy.
        gallery = gallery || &accessor() == &galleryScreen();
        // The message names need the program's registrations; the rest is checked here.
        EXPECT_EQ(validateScreen(accessor(), false), std::vector<std::string>()) << accessor().name;
    }
    // With an empty registry the loop would check nothing and pass; this makes that fail.
    EXPECT_TRUE(gallery);
}

TEST(ScreenValidator, ACompiledScreenHoldsRoomForItsNodesOnly)
{
    for (CDescriptionAccessor accessor : registeredDescriptions()) {
        // A vector that grew row by row can keep spare room, for example space for 8 nodes when it
        // holds 5, and that would stay allocated as long as the compiled form does.
        const CCompiledScreen& compiled = compileScreen(accessor());
        EXPECT_EQ(compiled.nodes.capacity(), compiled.nodes.size()) << accessor().name;
    }
}

// The start checks every description: the screens of modes never entered must not stay in
// memory for it. (Copies at addresses of their own, so that nothing can be met again.)
TEST(ScreenValidator, ACheckKeepsNoCompiledForm)
{
    const std::vector<Description> copies(3, galleryScreen());
    // A first check before the total is read, so that anything allocated just once is not counted
    // as growth.
    validateScreen(copies[0], false);
    const std::uint32_t before = OSSI::CMemoryAccount::global().getTotal();
    validateScreen(copies[1], false);
    validateScreen(copies[2], false);
    // The total must match exactly after two more checks. The copies are still alive here, so they
    // weigh equally on both sides, and the returned problem lists are already gone.
    EXPECT_EQ(OSSI::CMemoryAccount::global().getTotal(), before);
}
