// The key translation: table keys down and up, characters, the key-up that repeats the last
// character once, the copy, cut and paste keys, and Alt.
#include <gtest/gtest.h>

#include "ui/UUIWin32/CKeyTranslator.h"

using UUIWin32::CKeyTranslator;

namespace {

struct Step {
    char kind;  // 'd' key-down, 'u' key-up, 'c' character
    int code;
    std::uint32_t flags;
    int type;  // 0: nothing sent
    std::int32_t value;
    bool copy;
};

}  // namespace

TEST(KeyTranslatorTest, TheTableOfKeys)
{
    struct Key {
        int virtualKey;
        std::int32_t value;
    };
    for (const Key& k : {Key{46, 600}, Key{45, 601}, Key{36, 602}, Key{35, 603}, Key{33, 604}, Key{34, 605}, Key{38, 606},
                         Key{40, 607}, Key{37, 608}, Key{39, 609}, Key{18, 610}, Key{17, 611}, Key{16, 612}, Key{20, 613},
                         Key{144, 614}, Key{145, 615}, Key{112, 650}, Key{123, 661}, Key{65, 0}, Key{124, 0}}) {
        EXPECT_EQ(CKeyTranslator::tableValue(k.virtualKey), k.value) << k.virtualKey;
    }
}

TEST(KeyTranslatorTest, SequencesOfKeys)
{
    const std::vector<std::vector<Step>> sequences = {
        // A table key down and up, with the key flags in user word 0.
        {{'d', 46, KF_SHIFT, PM_KEY, 600, false}, {'u', 46, 0, PM_KEY_RELEASE, 600, false}},
        // A key without a value is left to the character it types; its key-up repeats it once.
        {{'d', 65, 0, 0, 0, false}, {'c', 'a', 0, PM_KEY, 'a', false}, {'u', 65, 0, PM_KEY_RELEASE, 'a', false},
         {'u', 66, 0, 0, 0, false}},
        // Control+C copies (and asks for a copy of the display), Control+Insert only copies.
        {{'c', 3, KF_CTRL, PM_COPY, 3, true}, {'d', 45, KF_CTRL, PM_COPY, 601, false}},
        {{'c', 22, KF_CTRL, PM_PASTE, 22, false}, {'c', 24, KF_CTRL, PM_CUT, 24, false}},
        {{'d', 45, KF_SHIFT, PM_PASTE, 601, false}, {'d', 45, KF_SHIFT | KF_CTRL, PM_COPY, 601, false}},
        // Tab with Control is 9.
        {{'d', 9, KF_CTRL, PM_KEY, 9, false}, {'d', 9, 0, 0, 0, false}},
        // With Alt a table key is dropped, a character is not.
        {{'d', 112, KF_ALT, 0, 0, false}, {'c', 'x', KF_ALT, PM_KEY, 'x', false}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        CKeyTranslator keys;
        for (const Step& step : sequences[s]) {
            std::optional<CKeyTranslator::CResult> result;
            if (step.kind == 'd') result = keys.keyDown(step.code, step.flags);
            if (step.kind == 'u') result = keys.keyUp(step.code, step.flags);
            if (step.kind == 'c') result = keys.character(static_cast<std::uint8_t>(step.code), step.flags);
            if (step.type == 0) {
                EXPECT_FALSE(result) << "sequence " << s << ", " << step.kind << " " << step.code;
                continue;
            }
            ASSERT_TRUE(result) << "sequence " << s << ", " << step.kind << " " << step.code;
            EXPECT_EQ(result->message.wType, step.type) << "sequence " << s;
            EXPECT_EQ(result->message.lData, step.value) << "sequence " << s;
            EXPECT_EQ(result->message.lUserData[0], step.flags) << "sequence " << s;
            EXPECT_EQ(result->copyScreen, step.copy) << "sequence " << s;
            EXPECT_EQ(keys.getKeyFlags(), step.flags);
        }
    }
}
