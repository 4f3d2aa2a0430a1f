/*
 * Supplies the clock screen as one yellow panel with a centred text, reached only through
 * clockScreen. The registration is given that function's address, not the description itself.
 */
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kClockLooks[] = {
    {"placeholder", "s0: frame 1, fill (255,255,0), label 'Depricated' f4 (0,0,0) at C0/C0"},
};

// Larger than the display: only its top-left 480 x 272 pixels are seen.
constexpr Node kClockNodes[] = {
    {0, "root", "panel", 0, 0, 800, 480, "style=_wallpaper look=placeholder"},
};

constexpr Segment kClockSegments[] = {{kClockNodes}};

}  // namespace

const Description& clockScreen()
{
    // Built on the first call; later calls return the same object.
    static const Description description{"clock", kClockSegments, kClockLooks, {}, &mainWindowWords()};
    return description;
}

const CDescriptionRegistration kClockRegistration(&clockScreen);

}  // namespace UICZorva::screens
