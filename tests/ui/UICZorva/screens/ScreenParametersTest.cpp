// The parameters a description binds, found at every depth of its references: in a widget's
// model and enable model (shown), in its actions (set only), in the wiring, and through the
// parameters a model word reads by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenParameters.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"

using namespace UICZorva::screens;

namespace {

// Ids that the word "watched" reads by itself. Its attribute text is the bare word, so they can
// only be found through its vocabulary entry.
constexpr std::int32_t kReadsOfWatched[] = {641, 646};

const CVocabulary& watchedWords()
{
    // Made on the first call and kept until the program ends, because the description below stores
    // its address.
    static const CVocabulary words(&CVocabulary::base(), {{"watched", "", true, nullptr, nullptr, kReadsOfWatched}}, {});
    return words;
}

// "nested" has its parameter two calls deep, and "enabled" has one shown (184) and one set (307).
// The plain numbers 10, 1 and 900 must not be taken for parameters, and the rows without a
// reference must add nothing.
constexpr Node kNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "shown", "panel", 0, 0, 10, 10, "model=param(14) look=plain"},
    {1, "nested", "valueButton", 0, 0, 10, 10, "model=snapped(multiplied(param(300), 10), 1) look=plain"},
    {1, "enabled", "button", 0, 0, 10, 10, "enable=param(184) click=select(param(307), 900) look=plain"},
    {1, "reads", "panel", 0, 0, 10, 10, "model=watched look=plain"},
    {1, "list", "list", 0, 0, 10, 10, "look=plain"},
    {2, "", "button", 0, 0, 10, 10, "look=plain"},
};
constexpr Segment kSegments[] = {{kNodes}};
// The second step names the widget "shown", yet its parameters are expected under "wiring". Both
// arguments of copy count as set.
constexpr const char* kWiring[] = {"listModel(list, param(662))", "addClick(shown, copy(param(641), param(659)))"};

const Description& bindingScreen()
{
    static const Description description{"bindings", kSegments, {}, kWiring, &watchedWords()};
    return description;
}

std::string describe(const CParameterUse& use)
{
    return std::to_string(use.id) + " " + use.widget + " " + use.word + (use.shown ? " shown" : " set");
}

}  // namespace

TEST(ScreenParameters, EveryDepthOfTheReferencesAndTheWordsReadsAreFound)
{
    std::vector<std::string> uses;
    for (const CParameterUse& use : parameterUses(bindingScreen())) uses.push_back(describe(use));
    // The order counts: rows first, enable before click within a row, the wiring last. 641 is
    // expected twice, since uses are not merged by id.
    EXPECT_EQ(uses, (std::vector<std::string>{
                        "14 shown param shown",
                        "300 nested param shown",
                        "184 enabled param shown",
                        "307 enabled param set",
                        "641 reads watched shown",
                        "646 reads watched shown",
                        "662 wiring param shown",
                        "641 wiring param set",
                        "659 wiring param set",
                    }));
}

TEST(ScreenParameters, AParameterArgumentMustNameACatalogueParameter)
{
    std::string error;
    CRef ref;
    ASSERT_TRUE(parseRef("param(707)", ref, error)) << error;
    // Both texts parse, as parsing does not look at the id; only the signature check tells 707
    // from 706.
    EXPECT_FALSE(CVocabulary::checkSignature(ref, "p", error));
    EXPECT_EQ(error, "argument 1 is a parameter id, not 707");
    ASSERT_TRUE(parseRef("param(706)", ref, error)) << error;
    EXPECT_TRUE(CVocabulary::checkSignature(ref, "p", error)) << error;
}
